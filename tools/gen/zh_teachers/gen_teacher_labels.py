#!/usr/bin/env python3
"""Labels the Mandarin corpus with two teachers, for training only.

Teachers (npm packages, MIT, installed into a temporary folder and never committed; none of their
code goes into the project):

  nodejieba 3.5.8    segmentation with part-of-speech tags, and its dictionary of words with
                     frequencies and tags (submodules/cppjieba/dict/jieba.dict.utf8)
  pinyin-pro 3.29.5  readings in context (numbered pinyin, without and with its tone changes of
                     一 and 不)

Input: tools/gen/zh_corpus/data/{train,heldout}.txt.zst (tools/gen/zh_corpus/gen_zh_corpus.py).
Outputs (committed, tools/gen/zh_teachers/data/, each one zstd frame):

  train.jsonl.zst, heldout.jsonl.zst  one JSON object per sentence: "s" the sentence, "w" the
        segmenter's [word, tag] pairs, "p" one syllable per character (v for ü, "" where the reading teacher
        gives none, the neutral tone as 5), or null when its items do not line up with the characters;
        "q", only where it differs from "p", the same readings with the reading teacher's tone changes
        of 一 and 不 (so 一个 yi2 ge4, 不是 bu2 shi4)
  lexicon.tsv.zst  the segmenting teacher's dictionary: word TAB frequency TAB tag, in its order

  --npm DIR  use the packages already installed in DIR/node_modules instead of installing them
  --check    regenerate and compare with the committed files (exit 1 on a difference, 77 when node,
             npm or the packages are unavailable); without --npm it reads the folder named by the
             environment variable TTS_ZH_TEACHERS_NPM and is skipped when that is not set, so that
             tests never reach the network
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
CORPUS = os.path.join(ROOT, "tools", "gen", "zh_corpus", "data")
OUT_DIR = os.path.join(HERE, "data")
PACKAGES = ["nodejieba@3.5.8", "pinyin-pro@3.29.5"]
DICT = os.path.join("nodejieba", "submodules", "cppjieba", "dict", "jieba.dict.utf8")


class MissingSource(Exception):
    pass


def zstd(data, decompress=False):
    if shutil.which("zstd") is None:
        raise MissingSource("the zstd command (Debian package zstd)")
    cmd = ["zstd", "-q", "-d", "-c"] if decompress else ["zstd", "-q", "-19", "-c", "--no-check"]
    return subprocess.run(cmd, input=data, stdout=subprocess.PIPE, check=True).stdout


def install(tmp):
    if shutil.which("npm") is None or shutil.which("node") is None:
        raise MissingSource("node and npm")
    env = dict(os.environ, npm_config_yes="true")
    subprocess.run(["npm", "init", "-y"], cwd=tmp, stdout=subprocess.DEVNULL, check=True)
    for args in (["@mapbox/node-pre-gyp"] + PACKAGES[1:], PACKAGES[:1]):
        r = subprocess.run(["npm", "install", "--no-audit", "--no-fund"] + args, cwd=tmp, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if r.returncode != 0:
            raise MissingSource("npm packages " + " ".join(args))
    # The segmenter's native part: a prebuilt binary, else built from source.
    jieba = os.path.join(tmp, "node_modules", "nodejieba")
    r = subprocess.run(["npx", "--yes", "@mapbox/node-pre-gyp", "install", "--fallback-to-build"],
                       cwd=jieba, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if r.returncode != 0:
        raise MissingSource("the native part of nodejieba")
    return tmp


def label(npm_dir, sentences):
    env = dict(os.environ, NODE_PATH=os.path.join(npm_dir, "node_modules"))
    r = subprocess.run(["node", os.path.join(HERE, "teach.js")], input="".join(s + "\n" for s in sentences).encode(),
                       stdout=subprocess.PIPE, env=env)
    if r.returncode != 0:
        raise MissingSource("a working teacher script (node exited %d)" % r.returncode)
    lines = r.stdout.decode("utf-8").splitlines()
    if len(lines) != len(sentences):
        raise MissingSource("one teacher line per sentence")
    return "".join(json.dumps(json.loads(l), ensure_ascii=False, separators=(",", ":")) + "\n" for l in lines)


def render(npm_dir):
    if not os.path.isfile(os.path.join(npm_dir, "node_modules", DICT)):
        raise MissingSource("nodejieba in " + npm_dir)
    files = {}
    for part in ("train", "heldout"):
        path = os.path.join(CORPUS, part + ".txt.zst")
        sentences = zstd(open(path, "rb").read(), decompress=True).decode("utf-8").splitlines()
        files[part + ".jsonl.zst"] = label(npm_dir, sentences)
    rows = []
    with open(os.path.join(npm_dir, "node_modules", DICT), encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3:
                rows.append("\t".join(parts) + "\n")
    files["lexicon.tsv.zst"] = "".join(rows)
    return files


def main():
    args = sys.argv[1:]
    check = "--check" in args
    npm_dir = args[args.index("--npm") + 1] if "--npm" in args else None
    if check and not npm_dir:
        npm_dir = os.environ.get("TTS_ZH_TEACHERS_NPM")
        if not npm_dir:
            print("skipped: missing TTS_ZH_TEACHERS_NPM (a folder with nodejieba and pinyin-pro installed)")
            return 77
    try:
        if npm_dir:
            files = render(npm_dir)
        else:
            with tempfile.TemporaryDirectory() as tmp:
                files = render(install(tmp))
    except MissingSource as e:
        print("skipped: missing %s" % e)
        return 77 if check else 1
    if check:
        differ = [n for n, text in sorted(files.items())
                  if not os.path.isfile(os.path.join(OUT_DIR, n))
                  or zstd(open(os.path.join(OUT_DIR, n), "rb").read(), True).decode("utf-8") != text]
        if differ:
            print("differs from the committed files: " + ", ".join(differ))
            return 1
        print("committed teacher labels match the teachers")
        return 0
    os.makedirs(OUT_DIR, exist_ok=True)
    for name, text in sorted(files.items()):
        with open(os.path.join(OUT_DIR, name), "wb") as f:
            f.write(zstd(text.encode("utf-8")))
    print("wrote " + ", ".join(sorted(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
