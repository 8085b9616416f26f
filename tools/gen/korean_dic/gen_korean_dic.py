#!/usr/bin/env python3
"""Writes the sources of the Korean analysis dictionary (MeCab source format) from open data.

Sources:
  ../shared/data/mecab-ko-dic-csv/*.csv   the lexicon of the Korean dictionary mecab-ko-dic 2.1.1
                                          (Apache-2.0; 186,320 rows, without its general-noun list and
                                          without the trained connection matrix)
  /usr/share/libhangul/hanja/hanja.txt    Sino-Korean words with their Hangul readings (Debian package
                                          libhangul-data, BSD-3)

What it makes (tools/gen/korean_dic/data/, committed):
  lexicon.csv.zst  every lexicon row with its cost and feature, its context ids collapsed to tag
                   classes (left id from the first tag of the row's tag string, right id from the
                   last); then the general nouns harvested from the rows' decomposition column and the
                   multi-syllable Hangul readings of hanja.txt that no row or harvested noun has
  matrix.def       connection costs over the tag classes: 0, or 10000 for joins that Korean morphology
                   excludes (an ending not after a predicate stem or a pre-final ending, a stem or a
                   pre-final ending not before an ending, a particle, ending, suffix or copula at the
                   start of a sentence)
  left-id.def, right-id.def  the tag classes
  pos-id.def       one line per tag string: endings 100, particles 120, copula 172, XSA 183, XSN 184,
                   XSV 185; compound tags by their first tag 200, 210, 230, 220-222; other tags outside
                   the left-space penalty list
  char.def, unk.def, dicrc  authored here

  --check  regenerate into memory and compare with the committed files (exit 1 on a difference,
           77 when the lexicon folder, libhangul-data or zstd is missing).
"""
import csv
import io
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import committed_files  # noqa: E402  (tools/gen/committed_files.py)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
LEXICON_DIR = os.path.join(ROOT, "..", "shared", "data", "mecab-ko-dic-csv")
HANJA_TXT = "/usr/share/libhangul/hanja/hanja.txt"
OUT_DIR = os.path.join(HERE, "data")
GENERATOR = "tools/gen/korean_dic/gen_korean_dic.py"

BOS_FEATURE = "BOS/EOS,*,*,*,*,*,*,*"
ENDINGS = ("EP", "EC", "EF", "ETM", "ETN")
PARTICLES = ("JKS", "JKC", "JKG", "JKO", "JKB", "JKV", "JKQ", "JX", "JC")
PREDICATE_STEMS = ("VV", "VA", "VX", "VCP", "VCN", "XSV", "XSA")
SUFFIXES = ("XSA", "XSN", "XSV")
COPULA = ("VCP",)
UNKNOWN_TAGS = ("SN", "SL", "SH", "SY", "NNG")
EXCLUDED_JOIN = 10000
# Tags on the left-space penalty list: single tags, and compound tags by their first tag.
SINGLE_POSID = dict([(t, 100) for t in ENDINGS] + [(t, 120) for t in PARTICLES] +
                    [("VCP", 172), ("XSA", 183), ("XSN", 184), ("XSV", 185)])
COMPOUND_POSID = dict([(t, 200) for t in ENDINGS] + [(t, 210) for t in PARTICLES] +
                      [("VCP", 230), ("XSA", 220), ("XSN", 221), ("XSV", 222)])
PENALISED_IDS = set(SINGLE_POSID.values()) | set(COMPOUND_POSID.values())
UNKNOWN_COST = 9000  # above every noun of the lexicon (the dearest costs 8942)


class MissingSource(Exception):
    pass


def is_hangul_syllable(c):
    return 0xAC00 <= ord(c) <= 0xD7A3


def has_final_consonant(word):
    return (ord(word[-1]) - 0xAC00) % 28 != 0


def csv_field(s):
    if any(c in s for c in ',"\n'):
        return '"' + s.replace('"', '""') + '"'
    return s


def read_lexicon():
    if not os.path.isdir(LEXICON_DIR):
        raise MissingSource("lexicon folder " + LEXICON_DIR)
    rows = []
    for name in sorted(os.listdir(LEXICON_DIR)):
        if not name.endswith(".csv"):
            continue
        with open(os.path.join(LEXICON_DIR, name), encoding="utf-8", newline="") as f:
            for r in csv.reader(f):
                if len(r) != 12:
                    raise ValueError("%s: row of %d fields: %r" % (name, len(r), r))
                rows.append(r)
    return rows


def read_hanja_readings():
    if not os.path.isfile(HANJA_TXT):
        raise MissingSource("Debian package libhangul-data (" + HANJA_TXT + ")")
    readings = set()
    with open(HANJA_TXT, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or ":" not in line:
                continue
            word = line.split(":", 1)[0]
            if len(word) >= 2 and all(is_hangul_syllable(c) for c in word):
                readings.add(word)
    return readings


def read_hanja_notice():
    lines = []
    with open(HANJA_TXT, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                break
            lines.append(line[2:] if line.startswith("# ") else line[1:])
    return "".join(lines)


def tag_classes(rows):
    tags = set(UNKNOWN_TAGS)
    for r in rows:
        tags.update(r[4].split("+"))
    return ["BOS/EOS"] + sorted(tags)


def harvested_nouns(rows):
    nng = set(r[0] for r in rows if r[4] == "NNG")
    found = set()
    for r in rows:
        if r[11] == "*":
            continue
        for part in r[11].split("+"):
            fields = part.split("/")
            if len(fields) >= 2 and fields[1] == "NNG" and fields[0] and \
                    all(is_hangul_syllable(c) for c in fields[0]):
                found.add(fields[0])
    return sorted(found - nng)


def noun_row(surface, lid, cost):
    flag = "T" if has_final_consonant(surface) else "F"
    return "%s,%d,%d,%d,NNG,*,%s,%s,*,*,*,*\n" % (surface, lid, lid, cost, flag, surface)


def build(rows, readings):
    classes = tag_classes(rows)
    cid = dict((t, i) for i, t in enumerate(classes))
    nng_cost = int(statistics.median(int(r[3]) for r in rows if r[4] == "NNG"))
    nnp_cost = int(statistics.median(int(r[3]) for r in rows if r[4] == "NNP"))
    out = io.StringIO()
    for r in rows:
        tags = r[4].split("+")
        out.write(",".join([csv_field(r[0]), str(cid[tags[0]]), str(cid[tags[-1]]), r[3]] +
                           [csv_field(x) for x in r[4:]]) + "\n")
    harvested = harvested_nouns(rows)
    for s in harvested:
        out.write(noun_row(s, cid["NNG"], nng_cost))
    known = set(r[0] for r in rows) | set(harvested)
    hanja = sorted(readings - known)
    for s in hanja:
        out.write(noun_row(s, cid["NNG"], nnp_cost))
    files = {
        "lexicon.csv": out.getvalue(),
        "matrix.def": matrix_def(classes),
        "left-id.def": id_def(classes),
        "right-id.def": id_def(classes),
        "pos-id.def": pos_id_def(rows),
        "char.def": CHAR_DEF,
        "unk.def": unk_def(cid),
        "dicrc": DICRC,
    }
    stats = {"rows": len(rows), "harvested": len(harvested), "hanja": len(hanja),
             "nng_cost": nng_cost, "nnp_cost": nnp_cost, "classes": len(classes)}
    return files, stats


def join_cost(left, right):
    """Cost of a word whose last tag is `left` followed by one whose first tag is `right`."""
    if left == "BOS/EOS":
        return EXCLUDED_JOIN if right in PARTICLES + ENDINGS + SUFFIXES + COPULA else 0
    if right in ENDINGS and left not in PREDICATE_STEMS + ("EP",):
        return EXCLUDED_JOIN
    if left in PREDICATE_STEMS + ("EP",) and right not in ENDINGS:
        return EXCLUDED_JOIN
    return 0


def matrix_def(classes):
    lines = ["%d %d\n" % (len(classes), len(classes))]
    for r, right in enumerate(classes):
        for l, left in enumerate(classes):
            lines.append("%d %d %d\n" % (l, r, join_cost(left, right)))
    return "".join(lines)


def id_def(classes):
    return "".join("%d %s\n" % (i, BOS_FEATURE if t == "BOS/EOS" else t + ",*,*,*,*,*,*,*")
                   for i, t in enumerate(classes))


def pos_id_def(rows):
    tag_strings = sorted(set(r[4] for r in rows) | set(UNKNOWN_TAGS))
    singles = sorted(set(t for s in tag_strings for t in s.split("+")))
    # Tags off the penalty list get ids from 1 upward (single) and 300 upward (compound by first tag),
    # skipping every id on the list.
    free = [i for i in range(1, 100)]
    other_single = {}
    for t in singles:
        if t not in SINGLE_POSID:
            other_single[t] = free.pop(0)
    lines = []
    for s in tag_strings:
        tags = s.split("+")
        if len(tags) == 1:
            posid = SINGLE_POSID.get(s, other_single.get(s))
        else:
            posid = COMPOUND_POSID.get(tags[0]) or 300 + other_single[tags[0]]
        lines.append("%s %d\n" % (s, posid))
    return "".join(lines)


def unk_def(cid):
    entries = [("DEFAULT", "SY"), ("SPACE", "SY"), ("SYMBOL", "SY"), ("NUMERIC", "SN"),
               ("ALPHA", "SL"), ("HANJA", "SH"), ("HANGUL", "NNG"), ("JAMO", "NNG")]
    return "".join("%s,%d,%d,%d,%s,*,*,*,*,*,*,*\n" % (cat, cid[t], cid[t], UNKNOWN_COST, t)
                   for cat, t in entries)


CHAR_DEF = """\
# Character categories of the Korean analysis dictionary (written by tools/gen/korean_dic/gen_korean_dic.py).
# NAME INVOKE GROUP LENGTH: INVOKE 1 tries an unknown word even where a dictionary word starts;
# GROUP 1 makes one unknown word of the whole run of the category; LENGTH adds the runs of 1..LENGTH
# characters.
DEFAULT 0 1 0
SPACE   0 1 0
SYMBOL  1 1 0
NUMERIC 1 1 0
ALPHA   1 1 0
HANJA   0 0 2
HANGUL  0 0 4
JAMO    0 1 0

# white space
0x0009..0x000D SPACE
0x0020 SPACE
0x00A0 SPACE
0x2000..0x200B SPACE
0x3000 SPACE
# digits
0x0030..0x0039 NUMERIC
0xFF10..0xFF19 NUMERIC
# letters: Latin (with Latin-1 and Extended-A/B), Greek, Cyrillic, full-width Latin
0x0041..0x005A ALPHA
0x0061..0x007A ALPHA
0x00C0..0x00D6 ALPHA
0x00D8..0x00F6 ALPHA
0x00F8..0x024F ALPHA
0x0370..0x03FF ALPHA
0x0400..0x04FF ALPHA
0xFF21..0xFF3A ALPHA
0xFF41..0xFF5A ALPHA
# symbols and punctuation
0x0021..0x002F SYMBOL
0x003A..0x0040 SYMBOL
0x005B..0x0060 SYMBOL
0x007B..0x007E SYMBOL
0x00A1..0x00BF SYMBOL
0x00D7 SYMBOL
0x00F7 SYMBOL
0x2010..0x206F SYMBOL
0x2190..0x2BFF SYMBOL
0x3001..0x303F SYMBOL
0xFF01..0xFF0F SYMBOL
0xFF1A..0xFF20 SYMBOL
0xFF3B..0xFF40 SYMBOL
0xFF5B..0xFF65 SYMBOL
# hanja
0x3400..0x4DBF HANJA
0x4E00..0x9FFF HANJA
0xF900..0xFAFF HANJA
# Hangul syllables and jamo
0xAC00..0xD7A3 HANGUL
0x1100..0x11FF JAMO
0x3131..0x318E JAMO
0xA960..0xA97F JAMO
0xD7B0..0xD7FF JAMO
"""

DICRC = """\
; Settings of the Korean analysis dictionary (written by tools/gen/korean_dic/gen_korean_dic.py).
cost-factor = 800
bos-feature = BOS/EOS,*,*,*,*,*,*,*
eval-size = 4
unk-eval-size = 2
config-charset = UTF-8
; Extra connection cost of a word of the given part-of-speech id when white space stands before it:
; pairs of id and cost (endings 100, particles 120, copula 172, suffixes 183-185, compound tags 200-230).
left-space-penalty-factor = 100,3000,120,6000,172,3000,183,3000,184,3000,185,3000,200,3000,210,6000,220,3000,221,3000,222,3000,230,3000
"""

CHANGES = """\
Korean analysis dictionary: what was changed
=============================================

Written by tools/gen/korean_dic/gen_korean_dic.py from

- the 36 lexicon files of mecab-ko-dic 2.1.1 (Apache-2.0, see COPYING and AUTHORS), as mirrored in the
  project's shared data folder;
- hanja.txt of libhangul (Debian package libhangul-data; BSD-3, see NOTICE-libhangul).

Changes:

- All {rows} lexicon rows keep their surfaces, costs and features. Their context ids indexed a trained
  connection matrix that no reachable copy holds; they are replaced by tag classes ({classes} ids,
  0 for sentence begin and end): the left id is the class of the first tag of the row's tag string,
  the right id the class of its last tag.
- The connection matrix is written here: 0 for every join, except {excluded} for joins that Korean
  morphology excludes (an ending after anything but a predicate stem or a pre-final ending; a
  predicate stem or a pre-final ending before anything but an ending; a particle, ending, suffix or
  copula at the start of a sentence). Preferences between analyses come from the word costs alone.
- {harvested} general nouns (NNG) taken from the parts of the rows' decomposition column that no
  NNG row has, at cost {nng_cost} (the median cost of the NNG rows); their feature is
  NNG,*,T|F,reading,*,*,*,* with the final-consonant flag of the last syllable.
- {hanja} Sino-Korean nouns: the multi-syllable Hangul readings of hanja.txt that no row and no
  harvested noun has, at cost {nnp_cost} (the median cost of the NNP rows), with the same feature form.
- pos-id.def, char.def, unk.def and dicrc are written here (not taken from any copy).

Not included (absent from every reachable copy): the general-noun list NNG.csv (only the harvested
nouns above stand for it), the Hanja and Person lists, and a trained connection matrix; analyses
are therefore approximate.
"""


def render_all():
    rows = read_lexicon()
    readings = read_hanja_readings()
    files, stats = build(rows, readings)
    stats["excluded"] = EXCLUDED_JOIN
    files["CHANGES"] = CHANGES.format(**stats)
    files["NOTICE-libhangul"] = ("hanja.txt of libhangul (Debian package libhangul-data), the source of "
                                 "the Sino-Korean nouns:\n\n" + read_hanja_notice())
    with open(os.path.join(LEXICON_DIR, "COPYING"), encoding="utf-8") as f:
        files["COPYING"] = f.read()
    with open(os.path.join(LEXICON_DIR, "AUTHORS"), encoding="utf-8") as f:
        files["AUTHORS"] = f.read()
    return files, stats


def zstd_bytes(data, decompress=False):
    args = ["zstd", "-q", "-c"] + (["-d"] if decompress else ["-19"])
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


def committed_name(name):
    return name + ".zst" if name == "lexicon.csv" else name


# The lexicon is committed compressed; it is compared by its text, as the compressor's output may
# change from one zstd release to the next.
def committed_form(name, data):
    return zstd_bytes(data) if name == "lexicon.csv" else data


def committed_text(name, data):
    return zstd_bytes(data, decompress=True) if name == "lexicon.csv" else data


def main():
    check = "--check" in sys.argv[1:]
    try:
        if shutil.which("zstd") is None:
            raise MissingSource("zstd command (Debian package zstd)")
        files, stats = render_all()
    except MissingSource as e:
        print("skipped: missing %s" % e)
        return 77 if check else 1
    if check:
        return committed_files.check(OUT_DIR, files, "differs from the committed sources",
                                     "committed Korean dictionary sources are up to date",
                                     path_of=committed_name, read_back=committed_text)
    committed_files.write(OUT_DIR, files, path_of=committed_name, store=committed_form)
    print("rows %(rows)d, harvested nouns %(harvested)d, Sino-Korean nouns %(hanja)d, "
          "tag classes %(classes)d, NNG cost %(nng_cost)d, NNP cost %(nnp_cost)d" % stats)
    return 0


if __name__ == "__main__":
    sys.exit(main())
