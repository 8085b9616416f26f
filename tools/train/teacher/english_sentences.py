#!/usr/bin/python3
"""English sentences for the teacher pipeline, from Debian's fortunes (package fortunes).

    english_sentences.py --out DIR [--fortunes /usr/share/games/fortunes]

Every fortune (the text between "%" lines of each file; the Chinese and verse collections and the
ASCII drawings left out) is joined into one line and cut into sentences at ". ", "! " and "? ". A
sentence is kept when it has 4 to 24 words of letters (an apostrophe or hyphen inside), separated by
single spaces and only , ; : between them, ends in . ! or ?, and is not one of tools/measure's sentences
(those are never trained on). Each is kept once. One in twenty (by the MD5 of the sentence) goes to
DIR/heldout.txt, the others to DIR/train.txt, both in the order of their MD5.
"""

import argparse
import hashlib
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MEASURE = os.path.join(HERE, "..", "..", "measure")
SKIPPED = {"chinese", "tang300", "song100", "songs-poems", "art", "ascii-art", "translate-me", "paradoxum"}
WORD = r"[A-Za-z]+(?:['-][A-Za-z]+)*"
SENTENCE = re.compile(rf"^{WORD}(?:[,;:]? {WORD}){{3,23}}[.!?]$")


def fortunes(folder):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name in SKIPPED or "." in name or not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for block in re.split(r"^%\s*$", text, flags=re.M):
            # Attribution lines ("-- Someone") and indented verse end the prose of a fortune.
            lines = []
            for line in block.splitlines():
                if re.match(r"^\s*--", line):
                    break
                lines.append(line.strip())
            yield " ".join(l for l in lines if l)


def sentences(text):
    for s in re.split(r"(?<=[.!?])\s+", text):
        s = s.strip().strip('"')
        if SENTENCE.match(s):
            yield s


def measured():
    out = set()
    for name in ("english_sentences.txt", "english_sentences_more.txt"):
        with open(os.path.join(MEASURE, name), encoding="utf-8") as f:
            out.update(l.strip().lower() for l in f if l.strip())
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--fortunes", default="/usr/share/games/fortunes")
    a = ap.parse_args(argv[1:])
    if not os.path.isdir(a.fortunes):
        sys.stderr.write(f"english_sentences.py: no {a.fortunes} (Debian package fortunes)\n")
        return 1
    keep_out = measured()
    seen = {}
    for text in fortunes(a.fortunes):
        for s in sentences(text):
            if s.lower() not in keep_out:
                seen.setdefault(s.lower(), s)
    by_hash = sorted((hashlib.md5(s.encode()).hexdigest(), s) for s in seen.values())
    held = [s for h, s in by_hash if int(h, 16) % 20 == 0]
    train = [s for h, s in by_hash if int(h, 16) % 20 != 0]
    os.makedirs(a.out, exist_ok=True)
    for name, rows in (("train.txt", train), ("heldout.txt", held)):
        with open(os.path.join(a.out, name), "w", encoding="utf-8") as f:
            f.write("\n".join(rows) + "\n")
    print(f"english_sentences.py: {len(train)} training and {len(held)} held-out sentences")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
