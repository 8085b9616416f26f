#!/usr/bin/env python3
"""Measures the readings of the built Mandarin front end against the reading teacher over the
held-out sentences: every sentence goes through the engine's front end (ttsengine-readings, which
reads each syllable back from the labels with its tone after sandhi) and every Chinese character is
compared with the reading teacher's syllable, the teacher's tone changes of 一 and 不 included.

The teacher does not change tone 3 before tone 3, so the engine's tone 6 counts as 3. Characters are
paired with the engine's syllables through the front end's normalised text: each character of the
pronunciation dictionary takes one syllable (an erhua syllable also takes the 儿 after it), and the
sentence's own characters are matched to the normalised ones where normalisation left them alone.

Where the teachers agree (as for the polyphone training): the reading teacher's syllable (without its
tone changes) is one of the character's readings in the pronunciation dictionary (CC-CEDICT), and
inside a word of the segmenting teacher that is a dictionary word, the word's reading of the character
is the same. The figures are given there and, for comparison, over every character the reading
teacher reads.

  measure_readings.py [--build DIR] [--front FILE] [--tool FILE] [--limit N] [--misses N]
                      [--dump FILE] [--sentences FILE] [--char C] [--wei-roles]

  --build DIR      the build directory with tools/readings/ttsengine-readings and voices/mandarin.front
                   (default: build)
  --dump FILE      writes every sentence with a miss: the sentence, the engine's and the teacher's
                   readings, the misses marked
  --sentences FILE measures the sentences of FILE (one per line, the teacher labels of
                   tools/gen/zh_teachers/data/heldout.jsonl.zst format) instead of the held-out set
  --char C         the figures of the character C apart
  --wei-roles      each 为 read as the polyphone trainer's role rule labels it where the rule decides
                   (tools/train/mandarin_front/wei_labels.py), in place of the reading teacher
  --smoke          a few sentences; exits 0 when they were measured (77 when the tool is not built)
"""
import argparse
import collections
import json
import os
import subprocess
import sys
from difflib import SequenceMatcher

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zh_data  # noqa: E402

ER = "儿"


def run_engine(tool, front, sentences):
    """[(normalised text, [syllable])] of each sentence, from the engine."""
    data = "".join(s.replace("\n", " ") + "\n" for s in sentences).encode("utf-8")
    r = subprocess.run([tool, "--front", front], input=data, stdout=subprocess.PIPE, check=True)
    lines = r.stdout.decode("utf-8").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if len(lines) != len(sentences):
        raise SystemExit("ttsengine-readings gave %d lines for %d sentences" % (len(lines), len(sentences)))
    out = []
    for line in lines:
        text, _, syl = line.partition("\t")
        out.append((text.replace("|", ""), syl.split()))
    return out


def split_tone(s):
    """("hao", "3") of "hao3"; the engine's changed tone 3 ("6") as "3"; o as ou, which the engine's
    phones do not tell apart."""
    if not s or not s[-1].isdigit():
        return s, ""
    base, tone = s[:-1], s[-1]
    return "ou" if base == "o" else base, "3" if tone == "6" else tone


def pair(norm, syllables, chars, inventory):
    """The engine's syllable for each character of the normalised text (None where it takes none),
    or None when the syllables do not line up with the text."""
    out = [None] * len(norm)
    k = 0
    i = 0
    while i < len(norm):
        c = norm[i]
        if c in chars:
            if k >= len(syllables):
                return None
            s = syllables[k]
            k += 1
            base, tone = split_tone(s)
            if base.endswith("r") and base not in inventory and i + 1 < len(norm) and norm[i + 1] == ER:
                out[i] = base[:-1] + tone
                out[i + 1] = "er5"  # the 儿 of an erhua, spoken with the syllable before it
                i += 2
                continue
            out[i] = base + tone
        i += 1
    return out if k == len(syllables) else None


def align(sentence, norm):
    """Index in the normalised text of each character of the sentence that normalisation kept."""
    m = {}
    sm = SequenceMatcher(None, sentence, norm, autojunk=False)
    for a, b, n in sm.get_matching_blocks():
        for j in range(n):
            m[a + j] = b + j
    return m


def agrees(ex, chars, words):
    """Per character: True where the teachers agree on its reading (see the module's text)."""
    out = []
    for w, _ in ex["w"]:
        in_word = w in words and len(words[w]) == len(w)
        for j, c in enumerate(w):
            label = ex["p"][len(out)] if len(out) < len(ex["p"]) else ""
            ok = bool(label) and label in chars.get(c, [])
            if ok and in_word:
                ok = words[w][j] == label
            out.append(ok)
    return out


def role_readings(examples, chars, words):
    """The examples with the reading of each 为 that the role rule of the polyphone trainer's labels
    decides (wei_labels) in place of the reading teacher's."""
    import train_polyphones
    lexicon = {}
    for w, _, t in zh_data.read_teacher_lexicon():
        lexicon.setdefault(w, zh_data.map_tag(t, w))
    out = []
    for ex in examples:
        if "为" in ex["s"] and ex["p"] is not None and len(ex["p"]) == len(ex["s"]):
            ex = dict(ex)
            ex["p"], ex["q"] = list(ex["p"]), list(ex.get("q") or ex["p"])
            for k, r in train_polyphones.wei_readings(ex, chars, words, lexicon.get).items():
                ex["p"][k] = ex["q"][k] = r
        out.append(ex)
    return out


def measure(examples, engine, chars, words, inventory, char=None):
    counts = collections.Counter()
    misses = collections.Counter()
    by_class = collections.Counter()
    disagreements = collections.Counter()
    dumped = []
    for ex, (norm, syllables) in zip(examples, engine):
        s = ex["s"]
        if ex["p"] is None or len(ex["p"]) != len(s):
            counts["sentences without teacher readings"] += 1
            continue
        ref = ex.get("q") or ex["p"]
        ok_teachers = agrees(ex, chars, words)
        if len(ok_teachers) != len(s):
            ok_teachers = [False] * len(s)
        paired = pair(norm, syllables, chars, inventory)
        if paired is None:
            counts["sentences whose syllables do not line up"] += 1
        where = align(s, norm)
        marks = []
        for i, c in enumerate(s):
            if not zh_data.is_han(c) or not ref[i]:
                continue
            teacher = ref[i]
            ours = paired[where[i]] if paired is not None and i in where else None
            for scope, counted in (("all", True), ("agree", ok_teachers[i]), ("char", ok_teachers[i] and c == char)):
                if not counted:
                    continue
                counts[scope + " syllables"] += 1
                if ours is None:
                    counts[scope + " not compared"] += 1
                    continue
                counts[scope + " compared"] += 1
                tb, tt = split_tone(teacher)
                ob, ot = split_tone(ours)
                counts[scope + " toneless hits"] += ob == tb
                counts[scope + " hits"] += ob == tb and ot == tt
                if ob == tb and ot == tt:
                    continue
                if scope == "agree":
                    misses[(c, ob + ot, teacher)] += 1
                    by_class[miss_class(ob, ot, tb, tt)] += 1
                    marks.append(i)
                elif not ok_teachers[i]:
                    disagreements[(c, ob + ot, teacher)] += 1
        if marks:
            dumped.append((s, norm, syllables, ref, marks))
    return counts, misses, by_class, disagreements, dumped


def miss_class(ob, ot, tb, tt):
    if ob != tb:
        return "other syllable"
    if ot == "5":
        return "tone: ours neutral, teacher %s" % tt
    if tt == "5":
        return "tone: teacher neutral, ours %s" % ot
    return "tone: ours %s, teacher %s" % (ot, tt)


def report(counts, misses, by_class, disagreements, top, char=None):
    lines = []
    for scope, name in (("agree", "where the teachers agree"), ("all", "every character the teacher reads"),
                        ("char", "%s where the teachers agree" % char)):
        n = counts[scope + " syllables"]
        if scope == "char" and not char:
            continue
        hits, tl = counts[scope + " hits"], counts[scope + " toneless hits"]
        lines.append("%s: %d syllables, accuracy %.4f with tones, %.4f without (%d not compared)" % (
            name, n, hits / max(n, 1), tl / max(n, 1), counts[scope + " not compared"]))
    for key in ("sentences whose syllables do not line up", "sentences without teacher readings"):
        if counts[key]:
            lines.append("%s: %d" % (key, counts[key]))
    lines.append("misses by class (where the teachers agree):")
    for k, n in by_class.most_common():
        lines.append("  %6d  %s" % (n, k))
    lines.append("most frequent misses (character, ours, teacher):")
    for (c, o, t), n in misses.most_common(top):
        lines.append("  %6d  %s  %s  %s" % (n, c, o, t))
    lines.append("where the teachers disagree, the engine and the reading teacher differ most often on "
                 "(character, ours, teacher; %d in all):" % sum(disagreements.values()))
    for (c, o, t), n in disagreements.most_common(top):
        lines.append("  %6d  %s  %s  %s" % (n, c, o, t))
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(zh_data.ROOT, "build"))
    ap.add_argument("--front")
    ap.add_argument("--tool")
    ap.add_argument("--limit", type=int)
    ap.add_argument("--misses", type=int, default=30)
    ap.add_argument("--dump")
    ap.add_argument("--sentences")
    ap.add_argument("--char")
    ap.add_argument("--wei-roles", action="store_true")
    ap.add_argument("--smoke", action="store_true")
    args = ap.parse_args()
    missing = zh_data.missing_zstd()
    if missing is not None:
        return missing
    tool = args.tool or os.path.join(args.build, "tools", "readings", "ttsengine-readings")
    front = args.front or os.path.join(args.build, "voices", "mandarin.front")
    for path, what in ((tool, "ttsengine-readings"), (front, "the built Mandarin front model")):
        if not os.path.isfile(path):
            print("skipped: missing %s (%s)" % (what, path))
            return 77 if args.smoke else 1
    if args.smoke:
        args.limit = 40
    if args.sentences:
        with open(args.sentences, encoding="utf-8") as f:
            examples = [json.loads(line) for line in f if line.strip()]
    else:
        examples = zh_data.read_labels("heldout", args.limit)
    chars, words = zh_data.read_dictionary()
    inventory = set(b for r in chars.values() for b, _ in map(split_tone, r))
    if args.wei_roles:
        examples = role_readings(examples, chars, words)
    engine = run_engine(tool, front, [ex["s"] for ex in examples])
    counts, misses, by_class, disagreements, dumped = measure(examples, engine, chars, words, inventory, args.char)
    lines = report(counts, misses, by_class, disagreements, args.misses, args.char)
    if args.dump:
        with open(args.dump, "w", encoding="utf-8") as f:
            for s, norm, syllables, ref, marks in dumped:
                f.write("%s\n  norm: %s\n  ours: %s\n  miss: %s\n" % (
                    s, norm, " ".join(syllables), " ".join("%s %s" % (s[i], ref[i]) for i in marks)))
    if args.smoke:
        ok = counts["agree syllables"] > 0 and counts["agree compared"] > 0
        print("smoke run: " + ("ok" if ok else "nothing measured"))
        return 0 if ok else 1
    for line in lines:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
