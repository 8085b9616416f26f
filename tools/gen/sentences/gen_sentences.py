#!/usr/bin/env python3
"""Builds the Japanese and Korean sentence corpus of the tests from the office suite's help pages.

Source: the Debian packages libreoffice-help-ja and libreoffice-help-ko (MPL-2.0), fetched with
`apt-get download` and unpacked with `dpkg-deb -x` into a temporary folder (never installed: installing
them pulls in the whole office suite). Pass --from DIR to read an already unpacked tree instead.

Cleaning: the text of every <p> element of the help pages (tags dropped, entities decoded, white space
collapsed; paragraphs with platform-dependent inline variants skipped), split into sentences after the
language's sentence-final punctuation; a sentence is kept when it is 8 to 200 characters long, ends in
sentence-final punctuation, holds no tab, URL or path, and at least half of its letters are of the
language's script (Hangul for Korean; kana and kanji for Japanese). Duplicates are dropped, keeping the
first in page order (pages in path order). From the N candidates of a language, 2,000 evenly spaced ones
are written, one per line, in page order.

Outputs (committed): tests/data/sentences/ja.txt, ko.txt, README.md, COPYING-MPL-2.0.

  --check  regenerate and compare with the committed files (exit 1 on a difference, 77 when the
           packages cannot be fetched or no unpacked tree is given).
"""
import html
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import committed_files  # noqa: E402  (tools/gen/committed_files.py)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
OUT_DIR = os.path.join(ROOT, "tests", "data", "sentences")
GENERATOR = "tools/gen/sentences/gen_sentences.py"
PACKAGES = {"ja": "libreoffice-help-ja", "ko": "libreoffice-help-ko"}
COUNT = 2000
MPL = "/usr/share/common-licenses/MPL-2.0"

P_RE = re.compile(r"<p\b[^>]*>(.*?)</p>", re.S)
TAG_RE = re.compile(r"<[^>]*>")
SKIP_RE = re.compile(r'class="switch(inline)?"')
BAD_RE = re.compile(r"(https?:|www\.|\t|[A-Za-z]:\\|/usr/|\.xml|\.html|\$\[|%PRODUCT)")
KO_SPLIT = re.compile(r"(?<=[.!?])\s+")
JA_SPLIT = re.compile(r"(?<=[。！？])")


MissingSource = committed_files.MissingSource


def is_hangul(c):
    return 0xAC00 <= ord(c) <= 0xD7A3 or 0x1100 <= ord(c) <= 0x11FF or 0x3130 <= ord(c) <= 0x318F


def is_japanese(c):
    o = ord(c)
    return 0x3040 <= o <= 0x30FF or 0x4E00 <= o <= 0x9FFF or 0x3400 <= o <= 0x4DBF or 0x31F0 <= o <= 0x31FF


def keep(sentence, lang):
    if not 8 <= len(sentence) <= 200 or BAD_RE.search(sentence):
        return False
    if lang == "ko":
        if sentence[-1] not in ".!?":
            return False
        script = is_hangul
    else:
        if sentence[-1] not in "。！？":
            return False
        script = is_japanese
    letters = [c for c in sentence if c.isalpha()]
    return bool(letters) and 2 * sum(1 for c in letters if script(c)) >= len(letters)


def paragraphs(page_text):
    for m in P_RE.finditer(page_text):
        body = m.group(1)
        if SKIP_RE.search(body):
            continue
        text = html.unescape(TAG_RE.sub("", body))
        text = " ".join(text.split())
        if text:
            yield text


def candidates(help_dir, lang):
    seen = set()
    out = []
    pages = []
    for dirpath, dirnames, filenames in os.walk(help_dir):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(".html"):
                pages.append(os.path.join(dirpath, name))
    pages.sort()
    split = KO_SPLIT if lang == "ko" else JA_SPLIT
    for page in pages:
        with open(page, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for para in paragraphs(text):
            for s in split.split(para):
                s = s.strip()
                if s and s not in seen and keep(s, lang):
                    seen.add(s)
                    out.append(s)
    return out


def evenly_spaced(items, count):
    if len(items) <= count:
        return list(items)
    return [items[(i * len(items)) // count] for i in range(count)]


def package_version(tree, lang):
    path = os.path.join(tree, "usr", "share", "doc", PACKAGES[lang], "changelog.Debian.gz")
    if not os.path.isfile(path):
        return "unknown"
    import gzip
    with gzip.open(path, "rt", encoding="utf-8") as f:
        first = f.readline()
    m = re.search(r"\(([^)]*)\)", first)
    return m.group(1) if m else "unknown"


def render(tree):
    files = {}
    counts = {}
    versions = {}
    for lang in sorted(PACKAGES):
        help_dir = os.path.join(tree, "usr", "share", "libreoffice", "help", lang)
        if not os.path.isdir(help_dir):
            raise MissingSource("help pages of " + PACKAGES[lang] + " under " + help_dir)
        cands = candidates(help_dir, lang)
        chosen = evenly_spaced(cands, COUNT)
        counts[lang] = (len(cands), len(chosen))
        versions[lang] = package_version(tree, lang)
        files[lang + ".txt"] = "".join(s + "\n" for s in chosen)
    files["README.md"] = README.format(
        ja_n=counts["ja"][0], ja_k=counts["ja"][1], ko_n=counts["ko"][0], ko_k=counts["ko"][1],
        ja_v=versions["ja"], ko_v=versions["ko"])
    if not os.path.isfile(MPL):
        raise MissingSource(MPL + " (Debian package base-files)")
    with open(MPL, encoding="utf-8") as f:
        files["COPYING-MPL-2.0"] = f.read()
    return files


README = """\
# Sentence corpus

Written by tools/gen/sentences/gen_sentences.py; do not edit.

| file | sentences | source | licence |
|---|---|---|---|
| ja.txt | {ja_k} of {ja_n} candidates | help pages of Debian libreoffice-help-ja {ja_v} | MPL-2.0 |
| ko.txt | {ko_k} of {ko_n} candidates | help pages of Debian libreoffice-help-ko {ko_v} | MPL-2.0 |

One sentence per line, UTF-8. The text of the help pages' paragraphs, split into sentences, kept when
8 to 200 characters long, ending in sentence-final punctuation and at least half in the language's
script; duplicates dropped; evenly spaced over the candidates in page order. Changes: markup removed,
white space collapsed, nothing else. The licence text is in COPYING-MPL-2.0.
"""


def main():
    return committed_files.run(sys.argv[1:], render, PACKAGES.values(), OUT_DIR, "differs from the committed corpus",
                               "committed sentence corpus is up to date", "README.md")


if __name__ == "__main__":
    sys.exit(main())
