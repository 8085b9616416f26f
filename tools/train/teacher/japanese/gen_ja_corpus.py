#!/usr/bin/env python3
"""Builds the Japanese sentence corpus the Japanese neural voice is trained on, from Debian's Japanese
help pages.

Source: the Debian package libreoffice-help-ja (MPL-2.0), fetched with `apt-get download` and unpacked
with `dpkg-deb -x` into a temporary folder (never installed: installing it pulls in the whole office
suite). Pass --from DIR to read an already unpacked tree instead.

Cleaning: the paragraphs of the help pages as the tests' sentence corpus reads them
(tools/gen/sentences/gen_sentences.py: <p> elements, tags dropped, entities decoded, white space
collapsed, platform-dependent variants skipped), split after 。！？. A sentence is kept when it is 8 to
60 characters long (the teacher renders it in one piece and the trainer pads a batch to its longest
utterance), ends in 。！？, holds no tab, URL, path or placeholder, at least 80% of its letters are kana
or kanji, and it is none of the measurement sentences (tools/measure/japanese_sentences.txt).
Duplicates are dropped, keeping the first in page order.

Held-out part: a sentence whose MD5 digest (of its UTF-8 bytes) ends in a byte below 26 (one in ten)
is held out; the trainer never reads it. The split depends on the sentence alone.

Outputs (committed, tools/train/teacher/japanese/data/): train.txt.zst and heldout.txt.zst (one
sentence per line, each one zstd frame, level 19), SOURCES.md (counts and the package version) and
COPYING-MPL-2.0. The corpus is training data: nothing of it is compiled into the library.

  --check  regenerate and compare with the committed files (exit 1 on a difference, 77 when the
           package cannot be fetched or zstd is missing).
"""
import hashlib
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "gen"))
sys.path.insert(0, os.path.join(ROOT, "tools", "gen", "sentences"))
import committed_files  # noqa: E402  (tools/gen/committed_files.py)
import gen_sentences  # noqa: E402  (the help pages' paragraphs, as the tests' corpus reads them)

OUT_DIR = os.path.join(HERE, "data")
GENERATOR = "tools/train/teacher/japanese/gen_ja_corpus.py"
PACKAGE = "libreoffice-help-ja"
MPL = "/usr/share/common-licenses/MPL-2.0"
MEASURE = os.path.join(ROOT, "tools", "measure", "japanese_sentences.txt")
MIN_CHARS, MAX_CHARS = 8, 60
FINAL = "。！？"


MissingSource = committed_files.MissingSource


def keep(sentence, excluded):
    """Whether a candidate sentence goes into the corpus."""
    if not MIN_CHARS <= len(sentence) <= MAX_CHARS or sentence[-1] not in FINAL:
        return False
    if gen_sentences.BAD_RE.search(sentence) or sentence in excluded:
        return False
    letters = [c for c in sentence if c.isalpha()]
    japanese = sum(1 for c in letters if gen_sentences.is_japanese(c))
    return bool(letters) and 5 * japanese >= 4 * len(letters)


def held_out(sentence):
    return hashlib.md5(sentence.encode("utf-8")).digest()[-1] < 26


def measurement_sentences():
    if not os.path.isfile(MEASURE):
        raise MissingSource(MEASURE)
    with open(MEASURE, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip()}


def collect(help_dir, excluded):
    """(train, held) in page order, duplicates dropped."""
    pages = []
    for dirpath, dirnames, filenames in os.walk(help_dir):
        dirnames.sort()
        pages += [os.path.join(dirpath, n) for n in sorted(filenames) if n.endswith(".html")]
    seen = set()
    train, held = [], []
    for page in sorted(pages):
        with open(page, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for para in gen_sentences.paragraphs(text):
            for s in gen_sentences.JA_SPLIT.split(para):
                s = s.strip()
                if s and s not in seen and keep(s, excluded):
                    seen.add(s)
                    (held if held_out(s) else train).append(s)
    return train, held


def package_version(tree):
    path = os.path.join(tree, "usr", "share", "doc", PACKAGE, "changelog.Debian.gz")
    if not os.path.isfile(path):
        return "unknown"
    import gzip
    with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
        m = re.search(r"\(([^)]*)\)", f.readline())
    return m.group(1) if m else "unknown"


SOURCES_MD = """\
# Japanese sentence corpus of the Japanese neural voice

Written by {gen}; do not edit. One sentence per line, UTF-8, each file one zstd frame.

| file | sentences |
|---|---|
| train.txt.zst | {train} |
| heldout.txt.zst | {held} (never trained on) |

Source: the help pages of Debian {pkg} {version}, MPL-2.0 (COPYING-MPL-2.0 beside this file).
Changes: markup removed, white space collapsed, paragraphs cut into sentences, sentences of 8 to 60
characters ending in 。！？ and at least 80% kana or kanji kept, duplicates and the measurement
sentences dropped; the wording is unchanged.
"""


def render(tree):
    help_dir = os.path.join(tree, "usr", "share", "libreoffice", "help", "ja")
    if not os.path.isdir(help_dir):
        raise MissingSource("help pages of " + PACKAGE + " under " + help_dir)
    if not os.path.isfile(MPL):
        raise MissingSource(MPL + " (Debian package base-files)")
    train, held = collect(help_dir, measurement_sentences())
    with open(MPL, encoding="utf-8") as f:
        licence = f.read()
    return {
        "train.txt.zst": "".join(s + "\n" for s in train),
        "heldout.txt.zst": "".join(s + "\n" for s in held),
        "SOURCES.md": SOURCES_MD.format(gen=GENERATOR, train=len(train), held=len(held), pkg=PACKAGE,
                                        version=package_version(tree)),
        "COPYING-MPL-2.0": licence,
    }


def store(name, data):
    """The bytes kept on disk: .zst files one zstd frame at level 19."""
    if not name.endswith(".zst"):
        return data
    return subprocess.run(["zstd", "-q", "-19", "-c", "--no-check"], input=data, stdout=subprocess.PIPE,
                          check=True).stdout


def main():
    return committed_files.run(sys.argv[1:], render, [PACKAGE], OUT_DIR, "differs from the committed corpus",
                               "committed Japanese corpus matches its source", "SOURCES.md",
                               commands=[("zstd", "Debian package zstd")], read_back=committed_files.read_back_zst, store=store)


if __name__ == "__main__":
    sys.exit(main())
