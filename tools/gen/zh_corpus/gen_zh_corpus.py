#!/usr/bin/env python3
"""Builds the Mandarin sentence corpus of the front-end trainers from Debian's Chinese documentation.

Sources (Debian packages, fetched with `apt-get download` and unpacked with `dpkg-deb -x` into a
temporary folder, never installed; pass --from DIR to read an already unpacked tree instead):

  libreoffice-help-zh-cn   help pages of the office suite (MPL-2.0)
  debian-reference-zh-cn   Debian's reference manual in Chinese (GPL-2+)
  manpages-zh              manual pages in simplified Chinese, usr/share/man/zh_CN only (GFDL-1.2+,
                           a few pages GPL-2)
  fortunes-zh              the fortune file "chinese" (the poetry files left out; GPL-3+)

Cleaning: paragraphs of the HTML pages (<p> elements, tags dropped, entities decoded), of the manual
pages (roff requests and font escapes dropped, text lines joined) and of the fortunes (a fortune's
lines joined, colour escapes and attribution lines dropped). A paragraph's line breaks are joined
without a blank between two Chinese characters and with one otherwise; white space is collapsed. Each
paragraph is split after 。！？ and a sentence is kept when it is 6 to 120 characters long, ends in
one of them, holds no URL, path, tab or roff escape, has at least 4 Han characters and at least 60% of
its non-blank characters are Han characters or Chinese punctuation. Duplicates are dropped, keeping the
first in source order (packages in the order above, files in path order).

Held-out part: a sentence whose MD5 digest (of its UTF-8 bytes) ends in a byte below 26 (one in ten)
is held out; trainers never read it. The split depends on the sentence alone, so it stays stable when
sources change.

Outputs (committed, tools/gen/zh_corpus/data/): train.txt.zst, heldout.txt.zst (one sentence per
line, each file one zstd frame, level 19), SOURCES.md (counts and package versions), and the licence
texts COPYING-* (from /usr/share/common-licenses). The corpus is training data: nothing of it is
compiled into the library.

  --check  regenerate and compare with the committed files (exit 1 on a difference, 77 when the
           packages cannot be fetched or zstd is missing).
"""
import gzip
import hashlib
import html
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import committed_files  # noqa: E402  (tools/gen/committed_files.py)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.join(HERE, "data")
GENERATOR = "tools/gen/zh_corpus/gen_zh_corpus.py"
PACKAGES = ["libreoffice-help-zh-cn", "debian-reference-zh-cn", "manpages-zh", "fortunes-zh"]
LICENCES = {
    "libreoffice-help-zh-cn": "MPL-2.0",
    "debian-reference-zh-cn": "GPL-2+",
    "manpages-zh": "GFDL-1.2+ (a few pages GPL-2)",
    "fortunes-zh": "GPL-3+",
}
COMMON_LICENCES = {"COPYING-MPL-2.0": "MPL-2.0", "COPYING-GPL-2": "GPL-2", "COPYING-GPL-3": "GPL-3"}
# Licences named by a pointer to their full text instead of a copy of it.
REFERENCED_LICENCES = {
    "COPYING-GFDL-1.2": (
        "The manual pages of manpages-zh in this corpus are licensed under the GNU Free Documentation\n"
        "License, Version 1.2 (a few pages under the GNU General Public License, version 2; see COPYING-GPL-2).\n"
        "Its full text is /usr/share/common-licenses/GFDL-1.2 on Debian systems (package base-files) and\n"
        "https://www.gnu.org/licenses/old-licenses/fdl-1.2.txt.\n"),
}

P_RE = re.compile(r"<p\b[^>]*>(.*?)(?=</p>|<p\b|</div>|<div\b|<h\d|</td>|</li>)", re.S | re.I)
TAG_RE = re.compile(r"<[^>]*>")
SKIP_RE = re.compile(r'class="switch(inline)?"')
BAD_RE = re.compile(r"(https?:|www\.|ftp:|\t|[A-Za-z]:\\|/usr/|/etc/|/var/|~/|\.html|\.xml|\$\[|%PRODUCT"
                    r"|\\f|\\\(|\\\*|\\-|@)")
SPLIT_RE = re.compile(r"(?<=[。！？])")
ANSI_RE = re.compile(r"\x1b\[[0-9;]*m")
ROFF_ESC_RE = re.compile(r"\\f(\[[^]]*\]|\(..|.)|\\s[+-]?\d+|\\&|\\e|\\ |\\\||\\\^|\\c")
FINAL = "。！？"
ZH_PUNCT = set("，。！？；：、“”‘’（）《》〈〉「」『』—…·")


def is_han(c):
    o = ord(c)
    return 0x4E00 <= o <= 0x9FFF or 0x3400 <= o <= 0x4DBF or 0xF900 <= o <= 0xFAFF


MissingSource = committed_files.MissingSource


def keep(s):
    if not 6 <= len(s) <= 120 or s[-1] not in FINAL or BAD_RE.search(s):
        return False
    chars = [c for c in s if not c.isspace()]
    han = sum(1 for c in chars if is_han(c))
    good = han + sum(1 for c in chars if c in ZH_PUNCT)
    return han >= 4 and 10 * good >= 6 * len(chars)


def join_lines(lines):
    """Joins wrapped lines: no blank between two Chinese characters, one otherwise."""
    out = ""
    for line in lines:
        line = " ".join(line.split())
        if not line:
            continue
        if out and not (is_han(out[-1]) or out[-1] in ZH_PUNCT) or out and not (is_han(line[0]) or line[0] in ZH_PUNCT):
            out += " "
        out += line
    return out.strip()


def html_paragraphs(text):
    for m in P_RE.finditer(text):
        body = m.group(1)
        if SKIP_RE.search(body):
            continue
        body = html.unescape(TAG_RE.sub("", body))
        para = join_lines(body.split("\n"))
        if para:
            yield para


def man_paragraphs(text):
    lines = []
    for raw in text.split("\n"):
        if raw.startswith(".") or raw.startswith("'"):
            # A request ends the paragraph; the text of .B/.I lines belongs to it.
            m = re.match(r"^\.(B|I|BI|BR|IR|RB|RI|IB)\s+(.*)$", raw)
            if m:
                lines.append(m.group(2).replace('"', ""))
                continue
            if lines:
                yield join_lines(lines)
                lines = []
            continue
        raw = ROFF_ESC_RE.sub("", raw)
        if not raw.strip():
            if lines:
                yield join_lines(lines)
                lines = []
            continue
        lines.append(raw)
    if lines:
        yield join_lines(lines)


def fortune_paragraphs(text):
    for fortune in text.split("\n%\n"):
        lines = []
        for raw in fortune.split("\n"):
            raw = ANSI_RE.sub("", raw)
            if raw.strip().startswith("--") or raw.strip().startswith("——"):
                continue
            if not raw.strip():
                if lines:
                    yield join_lines(lines)
                    lines = []
                continue
            lines.append(raw)
        if lines:
            yield join_lines(lines)


def files_under(root, suffixes):
    found = []
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(suffixes):
                found.append(os.path.join(dirpath, name))
    return sorted(found)


def read_text(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        return f.read().decode("utf-8", errors="replace")


def package_paragraphs(tree, pkg):
    share = os.path.join(tree, "usr", "share")
    if pkg == "libreoffice-help-zh-cn":
        root = os.path.join(share, "libreoffice", "help", "zh-CN")
        paths, reader = files_under(root, (".html",)), html_paragraphs
    elif pkg == "debian-reference-zh-cn":
        root = os.path.join(share, "debian-reference")
        paths, reader = files_under(root, (".zh-cn.html",)), html_paragraphs
    elif pkg == "manpages-zh":
        root = os.path.join(share, "man", "zh_CN")
        paths, reader = files_under(root, (".gz",)), man_paragraphs
    else:
        root = os.path.join(share, "games", "fortunes")
        paths = [p for p in [os.path.join(root, "chinese.u8"), os.path.join(root, "chinese")]
                 if os.path.isfile(p)][:1]
        reader = fortune_paragraphs
    if not paths:
        raise MissingSource("files of " + pkg + " under " + root)
    for path in paths:
        for para in reader(read_text(path)):
            yield para


def held_out(sentence):
    return hashlib.md5(sentence.encode("utf-8")).digest()[-1] < 26


def package_version(tree, pkg):
    for name in ("changelog.Debian.gz", "changelog.gz"):
        path = os.path.join(tree, "usr", "share", "doc", pkg, name)
        if os.path.isfile(path):
            with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
                m = re.search(r"\(([^)]*)\)", f.readline())
            return m.group(1) if m else "unknown"
    return "unknown"


def collect(tree):
    seen = set()
    per_pkg = {}
    train, held = [], []
    for pkg in PACKAGES:
        n = 0
        for para in package_paragraphs(tree, pkg):
            for s in SPLIT_RE.split(para):
                s = s.strip()
                if s and s not in seen and keep(s):
                    seen.add(s)
                    n += 1
                    (held if held_out(s) else train).append(s)
        per_pkg[pkg] = n
    return train, held, per_pkg


def zstd_bytes(text):
    if shutil.which("zstd") is None:
        raise MissingSource("the zstd command (Debian package zstd)")
    r = subprocess.run(["zstd", "-q", "-19", "-c", "--no-check"], input=text.encode("utf-8"),
                       stdout=subprocess.PIPE, check=True)
    return r.stdout


SOURCES_MD = """\
# Mandarin sentence corpus

Written by {gen}; do not edit. One sentence per line, UTF-8, each file one zstd frame.

| file | sentences |
|---|---|
| train.txt.zst | {train} |
| heldout.txt.zst | {held} (never trained on) |

| Debian package | version | sentences kept | licence |
|---|---|---|---|
{rows}

Changes: markup, roff requests and escapes, colour escapes and attribution lines removed, wrapped
lines joined, white space collapsed, paragraphs cut into sentences, duplicates dropped; the wording
is unchanged. The licence texts are in the COPYING-* files beside this one.
"""


def render(tree):
    train, held, per_pkg = collect(tree)
    rows = "\n".join("| %s | %s | %d | %s |" % (p, package_version(tree, p), per_pkg[p], LICENCES[p])
                     for p in PACKAGES)
    files = {}
    for name, lic in COMMON_LICENCES.items():
        path = os.path.join("/usr/share/common-licenses", lic)
        if not os.path.isfile(path):
            raise MissingSource(path + " (Debian package base-files)")
        with open(path, encoding="utf-8") as f:
            files[name] = f.read()
    files.update(REFERENCED_LICENCES)
    return dict(files, **{
        "train.txt.zst": "".join(s + "\n" for s in train),
        "heldout.txt.zst": "".join(s + "\n" for s in held),
        "SOURCES.md": SOURCES_MD.format(gen=GENERATOR, train=len(train), held=len(held), rows=rows),
    })


def store(name, data):
    return zstd_bytes(data.decode("utf-8")) if name.endswith(".zst") else data


def main():
    return committed_files.run(sys.argv[1:], render, PACKAGES, OUT_DIR, "differs from the committed files",
                               "committed corpus matches its sources", "SOURCES.md",
                               commands=[("zstd", "Debian package zstd")], read_back=committed_files.read_back_zst, store=store)


if __name__ == "__main__":
    sys.exit(main())
