#!/usr/bin/python3
"""Builds the compiled-in question sets from their generation rules.

Each set is an ordered list of wildcard questions over one language's full-context labels; question k
is network input column k, so the lists must come out exactly, string for string. The rule tables
below (phone lists, classes, field delimiters and value ranges, and the irregular strings every voice
of a language was trained with) are the only source; this script applies them and checks the column
ranges of every group as it goes.

  gen_questions.py --out DIR     writes qs_mandarin.cpp, qs_english.cpp, qs_japanese.cpp,
                                 qs_korean.cpp and qs_russian.cpp into DIR (src/inference)
  gen_questions.py --dump SET    prints the questions of SET (mandarin, english, japanese, korean,
                                 russian), one per line
  gen_questions.py --check       compares the committed sources in src/inference with what the rules
                                 give now; exit status 1 when one differs
"""

import argparse
import os
import sys

GENERATOR = "tools/gen/questions/gen_questions.py"


class Builder:
    """An ordered question list with checks on where each group starts and ends."""

    def __init__(self, name):
        self.name = name
        self.qs = []

    def add(self, question):
        self.qs.append(question)

    def group(self, first, last, questions):
        if len(self.qs) != first:
            raise SystemExit("%s: group %d-%d starts at %d" % (self.name, first, last, len(self.qs)))
        self.qs.extend(questions)
        if len(self.qs) != last + 1:
            raise SystemExit("%s: group %d-%d ends at %d" % (self.name, first, last, len(self.qs) - 1))


def star(before, after, values):
    """One question over several values: "*" before value after "*", joined by commas."""
    return ",".join("*%s%s%s*" % (before, v, after) for v in values)


def split(text):
    return text.split()


def rng(a, b):
    return [str(v) for v in range(a, b + 1)]


# ---------------------------------------------------------------------------------------------------
# English phone classes, shared by the Mandarin, English, Japanese and Korean sets.

ENGLISH_CLASSES = [split(row) for row in [
    "aa ae ah ao aw ax axr ay eh el em en er ey ih ix iy ow oy uh uw",
    "b ch d dh dx f g hh hv jh k l m n nx ng p r s sh t th v w y z zh",
    "b d dx g k p t",
    "m n en ng",
    "ch dh f hh hv s sh th v z zh",
    "el hh l r w y",
    "ae b eh em f ih ix iy m p v w",
    "ah ao axr d dh dx el en er l n r s t th z zh",
    "aa ax ch g hh jh k ng ow sh uh uw y",
    "ae eh ey ih iy",
    "aa ah ao axr er",
    "ax ow uh uw",
    "ao aw el em en en iy ow uw",
    "aa ah ax ay eh ey ih ix oy uh",
    "aw axr ay el em en er ey oy",
    "aw axr er ey",
    "ay ey oy",
    "ih ix iy uh uw",
    "ae ah ax axr eh el em en er ey ow",
    "aa ae ah ao aw ay oy",
    "ao ow oy uh uw w",
    "aa ae ah aw ax axr ay eh el em en er ey hh ih ix iy l r y",
    "ax axr ix",
    "ih ix iy",
    "eh ey",
    "aa ae aw axr ay er",
    "ao ow oy",
    "ah ax el em en uh uw",
    "ch f hh k p s sh t th",
    "b d dh dx el em en g jh l m n ng r v w y",
    "b em f m p v w",
    "d dh dx el en l n r s t th z zh",
    "ch g hh jh k ng sh y",
    "ch f k p s sh t th",
    "b d dh g jh v z zh",
    "el em en hh l m n ng r w y",
    "ch d dh dx el en jh l n r s sh t th z zh",
    "b em f g hh k m ng p v w y",
    "b d dh dx el em en f l m n p s t th v w z",
    "ch g hh jh k ng r sh y zh",
    "dh el em en f hh l m n ng r s sh th v w y z zh",
    "b ch d g jh k p t",
    "ch jh s sh z zh",
    "dh f hh th v",
    "b d el em en g k l m n ng p r t w y",
    "hh l el r y w",
    "axr el em en er",
    "b d g",
    "p t k",
    "b p",
    "d t",
    "g k",
    "jh dh v z zh",
    "ch f s sh th",
    "f v",
    "dh s th z",
    "ch jh sh zh",
    "ch jh",
    "dh f s sh th v z zh",
]]
assert len(ENGLISH_CLASSES) == 59

# The English phones that the Mandarin, Japanese and Korean sets name one by one (not sorted).
ENGLISH_PHONES_FOREIGN = split(
    "sil sp ay b ih l iy v dh ae t ey w aa n uw ah d f y g s ow ao er sh uh aw k r eh m ng hh ch z p th jh oy zh")
assert len(ENGLISH_PHONES_FOREIGN) == 41


def eng(names):
    return ["eng_" + n for n in names]


# ---------------------------------------------------------------------------------------------------
# Mandarin

MANDARIN_PHONES = split(
    "a ai an ang angr ao aor ar b c ch d e ei eir en eng engr er f g h i ia ian iang iangr iao iaor iar "
    "ie ier ii iii in ing ingr io iong iongr iou iour ir j k l m n o ong ongr or ou our p pau ppau q r s "
    "sh sil t u ua uai uan uang uangr uar uei ueir uen ueng uengr uo uor ur v van vanr ve ver vn vr x z zh")
assert len(MANDARIN_PHONES) == 88

MANDARIN_CLASSES = [split(row) for row in [
    "b d g p t k h f j q x z c s zh ch sh l m n r",
    "a ai an ang angr ao aor ar e ei eir en eng engr er i ii iii ia ian iang iangr iao iaor iar ie ier "
    "in ing ingr io iong iongr iou iour ir o ong ongr or ou our u ua uai uan uang uangr uar uei ueir uen "
    "ueng uengr uo uor ur v van vanr ve ver vn vr",
    "pau sil",
    "zh ch sh r",
    "d t z c s n l",
    "g k h",
    "j q x",
    "b p m",
    "c ch q",
    "b d g",
    "z zh j",
    "p t k",
    "m n",
    "f s sh r x h",
    "ier iangr iongr i ia ian iang iao iaor iar ie in ing ingr io iong iou iour ir",
    "ongr or a ar ai an ang angr ao aor o ong ou our e ei eir en eng engr er ii iii",
    "u ua uai uar uan uang uangr uei ueir uen ueng uengr uo uor ur",
    "m n ng",
    "v van vanr ve ver vn vr",
    "ai ei i uai uei",
    "a ao e ia iao ie io o ua uo ve ii iii",
    "ar uengr ongr iangr iongr or ier angr aor eir engr er iaor iar ingr iour ir our uar uangr ueir "
    "uor ur vanr ver vr",
    "iou ou u",
    "m n ng an en ian in uan uen van vn ang eng iang ing iong ong uang ueng",
]]
assert len(MANDARIN_CLASSES) == 24

# (order for C and L, order for R, Mandarin phone, English phone)
MANDARIN_PAIRS = [
    (1, 1, "d", "d"), (2, 2, "k", "k"), (3, 3, "l", "l"), (4, 4, "m", "m"), (5, 5, "n", "n"),
    (6, 6, "b", "b"), (7, 7, "f", "f"), (8, 8, "g", "g"), (9, 9, "p", "p"), (10, 10, "r", "r"),
    (11, 11, "s", "s"), (12, 12, "t", "t"), (13, 13, "v", "v"), (14, 14, "w", "w"), (15, 15, "z", "z"),
    (16, 18, "h", "hh"), (17, 16, "ai", "ay"), (18, 17, "ei", "ey"), (19, 19, "ii", "iy"),
    (20, 20, "i", "ih"), (21, 21, "ou", "ow"), (22, 22, "u", "uh"), (23, 23, "u", "uw"),
    (24, 24, "pau", "sp"), (25, 25, "sil", "sil"),
]

# Separator after each of the numeric fields N1 .. N27.
MANDARIN_SEPARATORS = ["$", "+", "&", "+", "!", "+", "|", "+", ";", "+", "=", "+", "@", "+",
                       "^", "+", "_", "+", "-", "#", "$", "#", "&", "#", "!", "#", "|"]

MANDARIN_EQUALITY = [  # (first column, last column, field, values)
    (336, 338, 1, "x 0 1"), (339, 341, 2, "x 0 1"), (342, 348, 3, "x 1 2 3 4 5 6"),
    (349, 355, 4, "x 1 2 3 4 5 6"), (356, 362, 5, "x 1 2 3 4 5 6"), (363, 369, 6, "x 1 2 3 4 5 6"),
    (370, 376, 7, "x 1 2 3 4 5 6"), (377, 381, 8, "x 0 1 2 3"), (382, 386, 9, "x 0 1 2 3"),
    (387, 391, 10, "x 0 1 2 3"), (392, 396, 11, "x 0 1 2 3"), (397, 401, 12, "x 0 1 2 3"),
]

MANDARIN_RUNS = [  # (first column, last column, field, lo, hi)
    (402, 430, 13, 0, 14), (431, 531, 14, 0, 50), (532, 552, 15, 0, 10), (553, 561, 16, 0, 4),
    (562, 590, 17, 0, 14), (591, 691, 18, 0, 50), (692, 712, 19, 0, 10), (713, 721, 20, 0, 4),
    (722, 748, 21, 1, 14), (749, 847, 22, 1, 50), (848, 866, 23, 1, 10), (867, 873, 24, 1, 4),
    (874, 884, 25, 0, 5), (885, 895, 26, 0, 5), (896, 904, 27, 1, 5),
]


def mandarin():
    b = Builder("mandarin")
    positions = [("-", "+"), ("+", "#"), ("#", "+")]  # C, L, R
    for p, (before, after) in enumerate(positions):
        first = 112 * p
        b.group(first, first + 87, [star(before, after, [ph]) for ph in MANDARIN_PHONES])
        b.group(first + 88, first + 111, [star(before, after, row) for row in MANDARIN_CLASSES])

    def field_delims(k):
        before = "+" if k == 1 else MANDARIN_SEPARATORS[k - 2]
        return before, MANDARIN_SEPARATORS[k - 1]

    def field_question(k, values):
        before, after = field_delims(k)
        if k == 27:  # the last field's patterns are written without their closing star
            return ",".join("*%s%s%s" % (before, v, after) for v in values)
        return star(before, after, values)

    for first, last, k, values in MANDARIN_EQUALITY:
        b.group(first, last, [field_question(k, [v]) for v in split(values)])
    for first, last, k, lo, hi in MANDARIN_RUNS:
        qs = [field_question(k, [str(lo)])]
        for v in range(lo + 1, hi + 1):
            qs.append(field_question(k, [str(v)]))
            qs.append(field_question(k, rng(lo, v)))
        b.group(first, last, qs)

    english_positions = [("-eng_", "+"), ("+eng_", "#"), ("#eng_", "+")]
    for p, (before, after) in enumerate(english_positions):
        first = 905 + 101 * p
        b.group(first, first + 40, [star(before, after, [e]) for e in ENGLISH_PHONES_FOREIGN])
        b.group(first + 41, first + 99, [star(before, after, row) for row in ENGLISH_CLASSES])
        b.group(first + 100, first + 100, [star(before, after, ["sp", "sil"])])

    for p, ((before, after), (ebefore, eafter)) in enumerate(zip(positions, english_positions)):
        first = 1208 + 26 * p
        order = 1 if p == 2 else 0
        pairs = sorted(MANDARIN_PAIRS, key=lambda row: row[order])
        qs = [star(before, after, [m]) + "," + star(ebefore, eafter, [e]) for _, _, m, e in pairs]
        qs.append(star(before, after, ["pau", "sil"]) + "," + star(ebefore, eafter, ["sp", "sil"]))
        b.group(first, first + 25, qs)
    assert len(b.qs) == 1286
    return b.qs


# ---------------------------------------------------------------------------------------------------
# English

ENGLISH_IDENTITY = split(
    "aa ae ah ao aw ax axr ay b ch d dh dx eh el em en er ey f g hh hv ih iy jh k l m n nx ng ow oy p r "
    "s sh t th uh uw v w y z zh pau h# brth")
assert len(ENGLISH_IDENTITY) == 50

ENGLISH_B16_VOWELS = split("aa ae ah ao aw ax axr ay eh el em en er ey ih iy ow oy uh uw")

WORD_CLASSES = "aux cc content det in md pps punc to wp"

# Cumulative forms: the values of the question for m.
CUMULATIVE = {
    "x,1..m": lambda m: ["x"] + rng(1, m),
    "x,0..m": lambda m: ["x"] + rng(0, m),
    "0..m": lambda m: rng(0, m),
    "1..m": lambda m: rng(1, m),
    "x,0..9,1x,10..m": lambda m: ["x"] + rng(0, 9) + ["1x"] + rng(10, m),
}

# (first, last, field, before, after, equality values, [(form, m from, m to), ...])
ENGLISH_FIELDS_1 = [
    (550, 564, "P6", "@", "_", "x 1 2 3 4 5 6 7", [("x,1..m", 1, 7)]),
    (565, 580, "P7", "_", "/A:", "x 1 2 3 4 5 6 7", [("x,0..m", 0, 7)]),
    (581, 582, "A1", "/A:", "_", "1 0", []),
    (583, 584, "A2", "_", "_", "1 0", []),
    (585, 599, "A3", "_", "/B:", "0 1 2 3 4 5 6 7", [("0..m", 1, 7)]),
    (600, 602, "B1", "/B:", "-", "1 0 x", []),
    (603, 605, "B2", "-", "-", "1 0 x", []),
    (606, 620, "B3", "-", "@", "x 1 2 3 4 5 6 7", [("x,1..m", 1, 7)]),
    (621, 635, "B4", "@", "-", "x 1 2 3 4 5 6 7", [("x,1..m", 1, 7)]),
    (636, 650, "B5", "-", "&", "x 1 2 3 4 5 6 7", [("x,1..m", 1, 7)]),
    (651, 691, "B6", "&", "-", "x " + " ".join(rng(1, 20)), [("x,0..m", 1, 18), ("x,0..9,1x,10..m", 19, 20)]),
    (692, 732, "B7", "-", "#", "x " + " ".join(rng(1, 20)),
     [("x,1..m", 1, 8), ("x,0..m", 9, 18), ("x,0..9,1x,10..m", 19, 20)]),
    (733, 757, "B8", "#", "-", "x " + " ".join(rng(1, 12)), [("x,1..m", 1, 8), ("x,0..m", 9, 12)]),
    (758, 782, "B9", "-", "$", "x " + " ".join(rng(1, 12)), [("x,1..m", 1, 8), ("x,0..m", 9, 12)]),
    (783, 795, "B10", "$", "-", "x 1 2 3 4 5 6", [("x,1..m", 1, 6)]),
    (796, 810, "B11", "-", "!", "x 1 2 3 4 5 6 7", [("x,1..m", 1, 7)]),
    (811, 823, "B12", "!", "-", "x 0 1 2 3 4 5", [("x,0..m", 0, 5)]),
    (824, 836, "B13", "-", ";", "x 0 1 2 3 4 5", [("x,0..m", 0, 5)]),
    (837, 871, "B14", ";", "-", "x " + " ".join(rng(0, 16)), [("x,0..m", 0, 16)]),
    (872, 906, "B15", "-", "|", "x " + " ".join(rng(0, 16)), [("x,0..m", 0, 16)]),
]

ENGLISH_FIELDS_2 = [
    (949, 950, "C1", "/C:", "+", "1 0", []),
    (951, 952, "C2", "+", "+", "1 0", []),
    (953, 967, "C3", "+", "/D:", "0 1 2 3 4 5 6 7", [("0..m", 1, 7)]),
    (968, 978, "D1", "/D:", "_", "0 " + WORD_CLASSES, []),
    (979, 993, "D2", "_", "/E:", "0 1 2 3 4 5 6 7", [("0..m", 1, 7)]),
    (994, 1004, "E1", "/E:", "+", "x " + WORD_CLASSES, []),
    (1005, 1019, "E2", "+", "@", "x 1 2 3 4 5 6 7", [("x,1..m", 1, 7)]),
    (1020, 1046, "E3", "@", "+", "x " + " ".join(rng(1, 13)), [("x,1..m", 1, 8), ("x,0..m", 9, 13)]),
    (1047, 1074, "E4", "+", "&", "x " + " ".join(rng(0, 13)), [("x,0..m", 1, 13)]),
    (1075, 1093, "E5", "&", "+", "x " + " ".join(rng(1, 9)), [("x,1..m", 1, 8), ("x,0..m", 9, 9)]),
    (1094, 1112, "E6", "+", "#", "x " + " ".join(rng(0, 8)), [("x,0..m", 0, 8)]),
    (1113, 1125, "E7", "#", "+", "x 0 1 2 3 4 5", [("x,0..m", 0, 5)]),
    (1126, 1138, "E8", "+", "/F:", "x 0 1 2 3 4 5", [("x,0..m", 0, 5)]),
    (1139, 1149, "F1", "/F:", "_", "0 " + WORD_CLASSES, []),
    (1150, 1164, "F2", "_", "/G:", "0 1 2 3 4 5 6 7", [("0..m", 1, 7)]),
    (1165, 1205, "G1", "/G:", "_", " ".join(rng(0, 20)),
     [("0..m", 1, 8), ("x,0..m", 9, 18), ("x,0..9,1x,10..m", 19, 20)]),
    (1206, 1232, "G2", "_", "/H:", " ".join(rng(0, 13)), [("0..m", 1, 8), ("x,0..m", 9, 13)]),
    (1233, 1275, "H1", "/H:", "=", "x " + " ".join(rng(0, 20)), [("x,0..m", 0, 18), ("x,0..9,1x,10..m", 19, 20)]),
    (1276, 1304, "H2", "=", "^", "x " + " ".join(rng(0, 13)), [("x,0..m", 0, 13)]),
    (1305, 1311, "H3", "^", "=", "1 2 3 4", [("1..m", 2, 4)]),
    (1312, 1318, "H4", "=", "|", "1 2 3 4", [("1..m", 2, 4)]),
    (1319, 1323, "H5", "|", "/I:", "L-L% L-H% H-H% NONE 0", []),
    (1324, 1364, "I1", "/I:", "=", " ".join(rng(0, 20)),
     [("0..m", 1, 8), ("x,0..m", 9, 18), ("x,0..9,1x,10..m", 19, 20)]),
    (1365, 1395, "I2", "=", "/J:", " ".join(rng(0, 15)), [("0..m", 1, 8), ("x,0..m", 9, 15)]),
    (1396, 1450, "J1", "/J:", "+", " ".join(rng(1, 28)),
     [("1..m", 2, 8), ("x,0..m", 9, 18), ("x,0..9,1x,10..m", 19, 28)]),
    (1451, 1475, "J2", "+", "-", " ".join(rng(1, 13)), [("1..m", 2, 8), ("x,0..m", 9, 13)]),
    (1476, 1482, "J3", "-", None, "1 2 3 4", [("1..m", 2, 4)]),
]


def english_field_group(b, fields):
    for first, last, _name, before, after, values, cumulative in fields:
        if after is None:  # the label's last field: patterns without their closing star
            def q(vs, before=before):
                return ",".join("*%s%s" % (before, v) for v in vs)
        else:
            def q(vs, before=before, after=after):
                return star(before, after, vs)
        qs = [q([v]) for v in split(values)]
        for form, m0, m1 in cumulative:
            qs.extend(q(CUMULATIVE[form](m)) for m in range(m0, m1 + 1))
        b.group(first, last, qs)


def english():
    b = Builder("english")
    positions = [("", "^"), ("^", "-"), ("-", "+"), ("+", "="), ("=", "@")]
    for p, (before, after) in enumerate(positions):
        first = 110 * p
        b.group(first, first + 58, [star(before, after, row) for row in ENGLISH_CLASSES])
        b.group(first + 59, first + 59, [star(before, after, ["pau", "h#", "brth"])])
        b.group(first + 60, first + 109, [star(before, after, [ph]) for ph in ENGLISH_IDENTITY])
    english_field_group(b, ENGLISH_FIELDS_1)
    qs = [star("|", "/C:", [v]) for v in ["x", "novowel"]]
    qs += [star("|", "/C:", ENGLISH_CLASSES[c - 1]) for c in [1] + list(range(10, 29))]
    qs += [star("|", "/C:", [v]) for v in ENGLISH_B16_VOWELS]
    b.group(907, 948, qs)
    english_field_group(b, ENGLISH_FIELDS_2)
    assert len(b.qs) == 1483
    return b.qs


# ---------------------------------------------------------------------------------------------------
# Japanese

JAPANESE_PHONES = split("A E I N O U a b by ch cl d dy e f g gy h hy i j k ky m my n ny o p pau py r ry s sh sil "
                        "t ts ty u v w y z")
assert len(JAPANESE_PHONES) == 44

JAPANESE_CLASSES = [split(row) for row in [
    "a i u e o v b by m my w z j d dy n ny N r ry g gy y",
    "A I U E O f p py s sh ts ch t ty k ky h hy",
    "sil pau",
    "a i u e o A I U E O",
    "a i u e o",
    "A I U E O",
    "i e I E",
    "i e",
    "I E",
    "a u o A U O",
    "a u o",
    "A U O",
    "i u I U",
    "i u",
    "I U",
    "e o E O",
    "e o",
    "E O",
    "a A",
    "a",
    "A",
    "a A",
    "i I",
    "u U",
    "e E",
    "o O",
    "v b by m my w z j d dy n ny N r ry g gy y",
    "f p py s sh ts ch t ty k ky h hy",
    "v b by m my w f p py",
    "z j d dy n ny N r ry s sh ts ch t ty",
    "g gy y k ky",
    "h hy",
    "v z j f s sh h hy",
    "ts ch",
    "b by d dy g gy p py t ty k ky",
    "m my n ny N",
    "w r ry y",
    "b by",
    "m my",
    "z j",
    "d dy",
    "n ny N",
    "r ry",
    "g gy",
    "p py",
    "s sh",
    "ts ch",
    "t ty",
    "k ky",
    "h hy",
    "by my j dy ny ry gy py sh ch ty ky hy",
]]
assert len(JAPANESE_CLASSES) == 51

PART_OF_SPEECH_CLASSES = [split(row) for row in [
    "01 02 03 04 06 07 08 09 15 16 17 18 19 20",
    "10 11 12 13 14 22 23 24",
    "01 17 20",
    "01 02 03 04 06 07 08 15 16 18 19",
    "17 20",
    "02 03 04",
    "02 03 18 19",
    "06 07",
    "01 02 03 04 06 07 15 16 17 18 19 20",
    "11 12 13 14 22 23 24",
]]
PART_OF_SPEECH_CODES = ["%02d" % c for c in list(range(1, 21)) + list(range(22, 26))]

JAPANESE_PAIRS = [("b", "b"), ("ch", "ch"), ("d", "d"), ("e", "eh"), ("f", "f"), ("g", "g"), ("h", "h"),
                  ("i", "iy"), ("k", "k"), ("m", "m"), ("n", "n"), ("o", "ow"), ("p", "p"), ("pau", "sp"),
                  ("r", "r"), ("s", "s"), ("sh", "sh"), ("sil", "sil"), ("t", "t"), ("u", "uh"), ("v", "v"),
                  ("w", "w"), ("y", "y"), ("z", "z")]

JAPANESE_CLASSES_EN = ENGLISH_CLASSES + [["sp", "sil"]]


def japanese():
    b = Builder("japanese")
    # Phone positions LL, L, C, R, RR: the text around a phone, without the stars.
    pos = {"LL": ("", "^"), "L": ("^", "-"), "C": ("-", "+"), "R": ("+", "="), "RR": ("=", "/A:")}
    for p, name in enumerate(["LL", "L", "C", "R", "RR"]):
        before, after = pos[name]
        first = 95 * p
        b.group(first, first + 50, [star(before, after, row) for row in JAPANESE_CLASSES])
        b.group(first + 51, first + 94, [star(before, after, [ph]) for ph in JAPANESE_PHONES])

    def count_to(before, after, m, xx=True, skip=()):
        qs = [star(before, after, ["xx"])] if xx else []
        qs += [star(before, after, [str(v)]) for v in range(1, m + 1) if v not in skip]
        qs += [star(before, after, rng(1, n)) for n in range(2, m)]
        return qs

    def flag(before, after):
        return [star(before, after, [v]) for v in ["xx", "0", "1"]]

    def conj_type(before, after):
        return [star(before, after, v) for v in [["xx"], ["0"], ["1"], ["2", "3"], ["4"], ["5"], ["6"], ["7"]]]

    def conj_form(before, after):
        return [star(before, after, [v]) for v in ["xx"] + rng(0, 6)]

    def part_of_speech(before, after):
        qs = [star(before, after, ["xx"])]
        qs += [star(before, after, row) for row in PART_OF_SPEECH_CLASSES]
        qs += [star(before, after, [c]) for c in PART_OF_SPEECH_CODES]
        return qs

    # A1: position relative to the accent nucleus, with its irregular at-most questions.
    a1 = [star("/A:", "+", ["xx"])] + [star("/A:", "+", [str(v)]) for v in range(-11, 12)]
    far = [str(v) for v in range(-10, -100, -1)]
    down9 = [str(v) for v in range(-1, -10, -1)]
    for n in range(-9, 10):
        if n <= -2:
            vals = far + [str(v) for v in range(-9, n + 1)]
        elif n == -1:
            vals = far + down9
        elif n <= 8:
            vals = far + down9 + rng(0, n)
        else:
            vals = far + down9 + rng(1, 9)
        a1.append(star("/A:", "+", vals))
    b.group(475, 517, a1)

    fields = [
        (518, 542, count_to("+", "+", 13)),
        (543, 567, count_to("+", "/B:", 13)),
        (568, 602, part_of_speech("/B:", "-")),
        (603, 610, conj_type("-", "_")),
        (611, 618, conj_form("_", "/C:")),
        (619, 653, part_of_speech("/C:", "_")),
        (654, 661, conj_type("_", "+")),
        (662, 669, conj_form("+", "/D:")),
        (670, 704, part_of_speech("/D:", "+")),
        (705, 712, conj_type("+", "_")),
        (713, 720, conj_form("_", "/E:")),
        (721, 745, count_to("/E:", "_", 13)),
        (746, 768, count_to("_", "!", 12)),
        (769, 771, flag("!", "_")),
        (772, 774, flag("-", "/F:")),
        (775, 799, count_to("/F:", "_", 13)),
        (800, 822, count_to("_", "#", 12)),
        (823, 825, flag("#", "_")),
        (826, 850, count_to("@", "_", 13)),
        (851, 875, count_to("_", "|", 13)),
        (876, 948, count_to("|", "_", 37)),
        (949, 1021, count_to("_", "/G:", 37)),
        (1022, 1046, count_to("/G:", "_", 13)),
        (1047, 1069, count_to("_", "%", 12)),
        (1070, 1072, flag("%", "_")),
        (1073, 1075, flag("_", "/H:")),
        (1076, 1094, count_to("/H:", "_", 10)),
        (1095, 1167, count_to("_", "/I:", 37)),
        (1168, 1186, count_to("/I:", "-", 10)),
        (1187, 1259, count_to("-", "@", 37)),
        (1260, 1276, count_to("@", "+", 9)),
        (1277, 1293, count_to("+", "&", 9)),
        (1294, 1328, count_to("&", "-", 18)),
        (1329, 1363, count_to("-", "|", 18)),
        (1364, 1526, count_to("|", "+", 82)),
        (1527, 1689, count_to("+", "/J:", 82)),
        (1690, 1708, count_to("/J:", "_", 10)),
        (1709, 1781, count_to("_", "/K:", 37)),
        (1782, 1797, count_to("/K:", "+", 9, xx=False)),
        (1798, 1831, count_to("+", "-", 18, xx=False)),
        (1832, 1992, count_to("-", "", 82, xx=False, skip=(11,))),
    ]
    for first, last, qs in fields:
        b.group(first, last, qs)

    en_order = ["C", "LL", "L", "R", "RR"]
    for p, name in enumerate(en_order):
        before, after = pos[name]
        first = 1993 + 101 * p
        b.group(first, first + 40, [star(before, after, [e]) for e in eng(ENGLISH_PHONES_FOREIGN)])
        b.group(first + 41, first + 100, [star(before, after, eng(row)) for row in JAPANESE_CLASSES_EN])

    for p, name in enumerate(en_order):
        before, after = pos[name]
        first = 2498 + 25 * p
        qs = []
        for jp, en in JAPANESE_PAIRS:
            if jp in ("b", "k"):  # written with the English pattern's leading star missing
                qs.append(star(before, after, [jp]) + ",%seng_%s%s*" % (before, en, after))
            else:
                qs.append(star(before, after, [jp, "eng_" + en]))
        qs.append(star(before, after, ["pau", "sil", "eng_sp", "eng_sil"]))
        b.group(first, first + 24, qs)
    assert len(b.qs) == 2623
    return b.qs


# ---------------------------------------------------------------------------------------------------
# Korean

KOREAN_PHONES = ["sil", "pau"] + split(
    "B BX D DX G GX LX MX NX OX S Ui Z a ae b c d e g h i k m n o oe p r s t u ua uae ue ui uv v ya ye "
    "yea yo yu yv z")
assert len(KOREAN_PHONES) == 47

KOREAN_CLASSES = [split(row) for row in [
    "b B BX", "d D DX", "g G GX", "m MX", "n NX", "o OX", "s S", "Ui ui", "z Z", "o oe",
    "u ua uae ue ui uv", "ya ye yea yo yu yv", "sil pau",
]]

KOREAN_MIXED = [split(row) for row in [
    "d D eng_d", "k eng_k", "m eng_m", "n eng_n", "b B eng_b", "g G eng_g", "p eng_p", "s eng_s",
    "t eng_t", "v eng_v", "z eng_z", "h eng_hh", "i eng_ih", "u eng_uh", "u eng_uw", "pau eng_sp",
    "sil eng_sil", "pau sil eng_sp eng_sil",
]]

KOREAN_FIELDS = [  # (first, last, before, after, values or (lo, hi))
    (180, 184, "|", "+", "x 0 1 2 3"), (185, 189, "+", ";", "x 0 1 2 3"),
    (190, 194, ";", "+", "x 0 1 2 3"), (195, 199, "+", "=", "x 0 1 2 3"),
    (200, 204, "=", "+", "x 0 1 2 3"),
    (205, 233, "+", "@", (0, 14)), (234, 334, "@", "+", (0, 50)), (335, 355, "+", "^", (0, 10)),
    (356, 364, "^", "+", (0, 4)), (365, 393, "+", "_", (0, 14)), (394, 494, "_", "+", (0, 50)),
    (495, 515, "+", "-", (0, 10)), (516, 524, "-", "#", (0, 4)), (525, 551, "#", "$", (1, 14)),
    (552, 650, "$", "#", (1, 50)), (651, 669, "#", "&", (1, 10)), (670, 676, "&", "#", (1, 4)),
    (677, 687, "#", "!", (0, 5)), (688, 698, "!", "#", (0, 5)), (699, 707, "#", "|", (1, 5)),
]


def korean():
    b = Builder("korean")
    phones = [("-", "+"), ("+", "#"), ("#", "+")]  # current, previous, next
    for p, (before, after) in enumerate(phones):
        first = 60 * p
        b.group(first, first + 46, [star(before, after, [ph]) for ph in KOREAN_PHONES])
        b.group(first + 47, first + 59, [star(before, after, row) for row in KOREAN_CLASSES])
    for first, last, before, after, values in KOREAN_FIELDS:
        if isinstance(values, str):
            qs = [star(before, after, [v]) for v in split(values)]
        else:
            lo, hi = values
            qs = []
            for n in range(lo, hi + 1):
                qs.append(star(before, after, [str(n)]))
                if n > lo:
                    qs.append(star(before, after, rng(lo, n)))
        b.group(first, last, qs)
    for p, (before, after) in enumerate(phones):
        first = 708 + 101 * p
        b.group(first, first + 40, [star(before, after, [e]) for e in eng(ENGLISH_PHONES_FOREIGN)])
        b.group(first + 41, first + 100, [star(before, after, eng(row)) for row in JAPANESE_CLASSES_EN])
    for p, (before, after) in enumerate(phones):
        first = 1011 + 18 * p
        b.group(first, first + 17, [star(before, after, row) for row in KOREAN_MIXED])
    assert len(b.qs) == 1065
    return b.qs


# ---------------------------------------------------------------------------------------------------
# Russian

RUSSIAN_PHONES = split("i I e a o u p pP b bP t tP d dP k kP g gP ts tSP f fP v vP s sP z zP S SM Z x xP "
                       "m mP n nP l lP r rP j pau sil")
assert len(RUSSIAN_PHONES) == 44

RUSSIAN_CLASSES = [split(row) for row in [
    "i I e a o u", "p pP b bP t tP d dP k kP g gP", "ts tSP", "f fP v vP s sP z zP S SM Z x xP",
    "m mP n nP l lP r rP j", "tps tpSP", "ts tps", "tSP tpSP", "pau sil",
]]

RUSSIAN_WORD_CLASSES = ["0", "content", "A", "C", "I", "M", "P", "Q", "R", "S", "V"]

# "one by one" values and "at most" descriptors: (first, last, field, before, after, one by one,
# at-most range or None, form up to n = 8)
RUSSIAN_FIELDS = [
    (265, 279, "P6", "@", "_", ["x"] + rng(1, 7), (1, 7), "x,1"),
    (280, 295, "P7", "_", "/A:", ["x"] + rng(1, 7), (0, 7), "x,0"),
    (296, 297, "A1", "/A:", "_", ["1", "0"], None, None),
    (298, 299, "A2", "_", "_", ["1", "0"], None, None),
    (300, 314, "A3", "_", "/B:", rng(0, 7), (1, 7), "0"),
    (315, 317, "B1", "/B:", "-", ["1", "0", "x"], None, None),
    (318, 320, "B2", "-", "-", ["1", "0", "x"], None, None),
    (321, 335, "B3", "-", "@", ["x"] + rng(1, 7), (1, 7), "x,1"),
    (336, 350, "B4", "@", "-", ["x"] + rng(1, 7), (1, 7), "x,1"),
    (351, 365, "B5", "-", "&", ["x"] + rng(1, 7), (1, 7), "x,1"),
    (366, 406, "B6", "&", "-", ["x"] + rng(1, 20), (1, 20), "x,0"),
    (407, 447, "B7", "-", "#", ["x"] + rng(1, 20), (1, 20), "x,1"),
    (448, 472, "B8", "#", "-", ["x"] + rng(1, 12), (1, 12), "x,1"),
    (473, 497, "B9", "-", "$", ["x"] + rng(1, 12), (1, 12), "x,1"),
    (498, 510, "B10", "$", "-", ["x"] + rng(1, 6), (1, 6), "x,1"),
    (511, 525, "B11", "-", "!", ["x"] + rng(1, 7), (1, 7), "x,1"),
    (526, 538, "B12", "!", "-", ["x"] + rng(0, 5), (0, 5), "x,0"),
    (539, 551, "B13", "-", ";", ["x"] + rng(0, 5), (0, 5), "x,0"),
    (552, 586, "B14", ";", "-", ["x"] + rng(0, 16), (0, 16), "x,0"),
    (587, 621, "B15", "-", "|", ["x"] + rng(0, 16), (0, 16), "x,0"),
    "B16",
    (631, 632, "C1", "/C:", "+", ["1", "0"], None, None),
    (633, 634, "C2", "+", "+", ["1", "0"], None, None),
    (635, 649, "C3", "+", "/D:", rng(0, 7), (1, 7), "0"),
    "D1",
    (703, 717, "D2", "_", "/E:", rng(0, 7), (1, 7), "0"),
    "E1",
    (771, 785, "E2", "+", "@", ["x"] + rng(1, 7), (1, 7), "x,1"),
    (786, 812, "E3", "@", "+", ["x"] + rng(1, 13), (1, 13), "x,1"),
    (813, 840, "E4", "+", "&", ["x"] + rng(0, 13), (1, 13), "x,0"),
    (841, 859, "E5", "&", "+", ["x"] + rng(1, 9), (1, 9), "x,1"),
    (860, 878, "E6", "+", "#", ["x"] + rng(0, 8), (0, 8), "x,0"),
    (879, 891, "E7", "#", "+", ["x"] + rng(0, 5), (0, 5), "x,0"),
    (892, 904, "E8", "+", "/F:", ["x"] + rng(0, 5), (0, 5), "x,0"),
    "F1",
    (958, 972, "F2", "_", "/G:", rng(0, 7), (1, 7), "0"),
    (973, 1013, "G1", "/G:", "_", rng(0, 20), (1, 20), "0"),
    (1014, 1040, "G2", "_", "/H:", rng(0, 13), (1, 13), "0"),
    (1041, 1083, "H1", "/H:", "=", ["x"] + rng(0, 20), (0, 20), "x,0"),
    (1084, 1112, "H2", "=", "^", ["x"] + rng(0, 13), (0, 13), "x,0"),
    (1113, 1119, "H3", "^", "=", rng(1, 4), (2, 4), "1"),
    (1120, 1126, "H4", "=", "|", rng(1, 4), (2, 4), "1"),
    (1127, 1131, "H5", "|", "/I:", ["L-L%", "L-H%", "H-H%", "NONE", "0"], None, None),
    (1132, 1172, "I1", "/I:", "=", rng(0, 20), (1, 20), "0"),
    (1173, 1203, "I2", "=", "/J:", rng(0, 15), (1, 15), "0"),
    (1204, 1258, "J1", "/J:", "+", rng(1, 28), (2, 28), "1"),
    (1259, 1283, "J2", "+", "-", rng(1, 13), (2, 13), "1"),
    (1284, 1290, "J3", "-", "/K:", rng(1, 4), (2, 4), "1"),
]


def russian_at_most(n, form):
    """The values of a field's at-most question for n."""
    if n <= 8:
        head = form.split(",")  # "x,1" means x, 1 .. n; "0" means 0 .. n
        start = int(head[-1])
        return head[:-1] + rng(start, n)
    return ["x"] + rng(0, 9) + (["1x"] if n >= 19 else []) + rng(10, n)


def russian():
    b = Builder("russian")
    places = [("|", "^"), ("^", "-"), ("-", "+"), ("+", "="), ("=", "@")]
    for p, (before, after) in enumerate(places):
        first = 53 * p
        if p == 0:  # the first place's patterns lack their leading star
            def q(vs, before=before, after=after):
                return ",".join("%s%s%s*" % (before, v, after) for v in vs)
        else:
            def q(vs, before=before, after=after):
                return star(before, after, vs)
        b.group(first, first + 8, [q(row) for row in RUSSIAN_CLASSES])
        b.group(first + 9, first + 52, [q([ph]) for ph in RUSSIAN_PHONES])

    def word_classes(before, after):
        qs = [star(before, after, [v]) for v in RUSSIAN_WORD_CLASSES]
        for prefix in ["Ncm", "Ncf", "Ncn", "Ncp", "Nc", "Np"]:
            vals = [prefix + str(i) for i in range(1, 7)]
            qs += [star(before, after, [v]) for v in vals]
            qs.append(star(before, after, vals))
        return qs

    for field in RUSSIAN_FIELDS:
        if field == "B16":
            vals = [["x"], ["novowel"], RUSSIAN_CLASSES[0]] + [[v] for v in RUSSIAN_CLASSES[0]]
            b.group(622, 630, [star("|", "/C:", v) for v in vals])
            continue
        if field in ("D1", "E1", "F1"):
            first, before, after = {"D1": (650, "/D:", "_"), "E1": (718, "/E:", "+"),
                                    "F1": (905, "/F:", "_")}[field]
            b.group(first, first + 52, word_classes(before, after))
            continue
        first, last, _name, before, after, single, at_most, form = field
        qs = [star(before, after, [v]) for v in single]
        if at_most:
            qs += [star(before, after, russian_at_most(n, form)) for n in range(at_most[0], at_most[1] + 1)]
        b.group(first, last, qs)
    assert len(b.qs) == 1291
    return b.qs


# ---------------------------------------------------------------------------------------------------
# Output

SETS = {  # name: (builder, holder class, file, what it holds)
    "mandarin": (mandarin, "chi_qs", "qs_mandarin.cpp", "Mandarin question set"),
    "english": (english, "eng_qs", "qs_english.cpp", "English question set"),
    "japanese": (japanese, "jap_qs", "qs_japanese.cpp", "Japanese question set"),
    "korean": (korean, "kor_qs", "qs_korean.cpp", "Korean question set"),
    "russian": (russian, "ru_qs", "qs_russian.cpp", "Russian question set"),
}


def c_literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '\\n"'


def source(name):
    build, holder, _file, title = SETS[name]
    qs = build()
    for q in qs:
        if "\n" in q:
            raise SystemExit("%s: a question holds a newline" % name)
    lines = [
        "// Generated by %s from the rule tables in that script; do not edit." % GENERATOR,
        "// %s: %d questions, one per line of the table below, question k on its line k (from 0)." % (title, len(qs)),
        '#include "inference/question_sets.h"',
        "",
        "namespace inference {",
        "",
        "namespace {",
        "",
        "constexpr char kQuestions[] =",
    ]
    lines += ["    " + c_literal(q) for q in qs]
    lines[-1] += ";"
    lines += [
        "",
        "}  // namespace",
        "",
        "%s::%s() { detail::splitQuestions(kQuestions, questions.data(), kCount); }" % (holder, holder),
        "",
        "}  // namespace inference",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--out", metavar="DIR")
    group.add_argument("--dump", choices=sorted(SETS))
    group.add_argument("--check", action="store_true")
    args = parser.parse_args()
    if args.check:
        here = os.path.dirname(os.path.abspath(__file__))
        src = os.path.join(here, "..", "..", "..", "src", "inference")
        stale = []
        for name, (_build, _holder, file, _title) in SETS.items():
            path = os.path.join(src, file)
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    committed = f.read()
            except OSError:
                committed = None
            if committed != source(name):
                stale.append(file)
        if stale:
            sys.exit("out of date (run %s --out src/inference): %s" % (GENERATOR, ", ".join(stale)))
        print("question set sources match their rules")
        return
    if args.dump:
        sys.stdout.write("".join(q + "\n" for q in SETS[args.dump][0]()))
        return
    for name, (_build, _holder, file, _title) in SETS.items():
        with open(os.path.join(args.out, file), "w", encoding="utf-8", newline="\n") as f:
            f.write(source(name))


if __name__ == "__main__":
    main()
