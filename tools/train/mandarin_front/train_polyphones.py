#!/usr/bin/env python3
"""Trains the polyphone classifiers of the Mandarin pronunciation model: one maximum-entropy classifier
per polyphonic character (two or more readings in tools/voices/data/mandarin_dict.txt.zst), over the
pronunciation stage's 41 context features, on sentences whose readings come from the reading teacher.

Labels: each occurrence of a polyphonic character in a training sentence takes the reading teacher's
syllable (为: the reading its role in the clause gives, see wei_labels.py, where that rule decides),
kept only when it is one of the character's dictionary readings and, inside a dictionary word (a
CC-CEDICT word), when the word's dictionary reading of that character agrees; the disagreements are
counted and printed (the agreement is judged on the segmenting teacher's words). Words and tags of
the features are the engine's own segmenter's (--segmenter FILE, the trained segmenter file, run as
the engine runs it), so that training and run time see the same words; --teacher-words takes the
segmenting teacher's instead. The input of one pronunciation call is one sentence.

Each classifier is a softmax over sums of weights of (feature, class) pairs, as the engine evaluates it
(exponentials of the sums themselves), trained by full-batch gradient descent with an L2 penalty; a
feature must occur at least --min-count times for its character. Characters with fewer than --min-cases
labelled occurrences, or whose only observed reading is the default, get no classifier (the default
reading stays).

Figures (printed and written into the output's header): per-character accuracy on held-out sentences
against the default-reading baseline, over the 100 most frequent polyphonic characters of the corpus,
over all, and over the occurrences that the pronunciation stage leaves to a classifier (no dictionary
word covers them); 为 apart, as its labels come from the role rule of wei_labels.py.

  train_polyphones.py [--out FILE] [--limit N] [--heldout-limit N] [--segmenter FILE] [--teacher-words]
                      [--evaluate FILE] [--smoke]

--evaluate FILE gives the figures of a trained file on the same labels and writes nothing.

Output (default tools/voices/data/mandarin_polyphones.txt.zst, zstd): "#" comment lines, then per
classifier a line "classes TAB CHAR TAB label..." followed by lines "weight TAB CHAR TAB predicate TAB
label TAB weight" (predicate: template "=" value, as the context generator writes it).
"""
import argparse
import collections
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wei_labels  # noqa: E402
import zh_data  # noqa: E402

OUT = os.path.join(zh_data.ROOT, "tools", "voices", "data", "mandarin_polyphones.txt.zst")
SEGMENTER = os.path.join(zh_data.ROOT, "tools", "voices", "data", "mandarin_segmenter.txt.zst")


def contexts(words, tags):
    """The 41 feature strings of every character of one input, as the pronunciation stage builds them
    (padded word list, character sequence, position in word and in input)."""
    W = [("_", "_", 0)] * 2 + [(w, t, len(w)) for w, t in zip(words, tags)] + [("_", "_", 0)] * 2
    chars = ["_", "_"] + [c for w in words for c in w] + ["_", "_"]
    n_chars = len(chars) - 4
    wpos = []
    for w in words:
        wpos += ["S"] if len(w) == 1 else ["B"] + ["I"] * (len(w) - 2) + ["E"]
    spos = ["S"] if n_chars == 1 else ["B"] + ["I"] * (n_chars - 2) + ["E"]
    n = len(W)
    out = []
    ci = 2
    for wi in range(2, n - 2):
        for _ in range(W[wi][2]):
            C = lambda k: chars[ci + k]  # noqa: E731
            T = lambda k: W[wi + k][0]  # noqa: E731
            P = lambda k: W[wi + k][1]  # noqa: E731
            L = lambda k: str(W[wi + k][2])  # noqa: E731
            f = [
                "LC-2=" + C(-2), "LC-1=" + C(-1), "LC+1=" + C(1), "LC+2=" + C(2),
                "LW-1=" + T(-1), "LW+1=" + T(1), "LW0=" + T(0), "LW-2=" + T(-2), "LW+2=" + T(2),
                "POS-1=" + P(-1), "POS+1=" + P(1), "POS0=" + P(0), "POS-2=" + P(-2), "POS+2=" + P(2),
                "LEN-2=_" if wi in (2, 3) else "LEN-2=" + L(-2),
                "LEN-1=_" if wi == 2 else "LEN-1=" + L(-1),
                "LEN0=" + L(0),
                "LEN+1=_" if wi + 1 in (n - 1, n - 2) else "LEN+1=" + L(1),
                "LEN+2=_" if wi + 2 in (n - 1, n - 2) else "LEN+2=" + L(2),
                "POSINWORD=" + wpos[ci - 2], "POSINSEN=" + spos[ci - 2],
                "LW+1,LW+2=" + T(1) + "," + T(2), "LW-1,LW-2=" + T(-1) + "," + T(-2),
                "LC-1,LC+1=" + C(-1) + "," + C(1),
                "POS-1,POS+1=" + P(-1) + "," + P(1), "POS-2,POS+1=" + P(-2) + "," + P(1),
                "POS-1,POS+2=" + P(-1) + "," + P(2), "POS+1,POS+2=" + P(1) + "," + P(2),
                "POS-2,POS-1=" + P(-2) + "," + P(-1), "POS-1,POS0=" + P(-1) + "," + P(0),
                "POS0,POS+1=" + P(0) + "," + P(1),
                "POS-1,POS0,POS+1=" + P(-1) + "," + P(0) + "," + P(1),
                "LW-1,POS+1=" + T(-1) + "," + P(1), "LW+1,POS-1=" + T(1) + "," + P(-1),
                "LW+1,POS+2=" + T(1) + "," + P(2), "LW-1,POS-2=" + T(-1) + "," + P(-2),
                "LC-1,POS+1=" + C(-1) + "," + P(1), "LC+1,POS-1=" + C(1) + "," + P(-1),
                "LC+1,POS0=" + C(1) + "," + P(0), "LC-1,POS0=" + C(-1) + "," + P(0),
                "default=default",
            ]
            out.append(f)
            ci += 1
    return out


def dictionary_cover(word, chars, words):
    """Per character of a word: the dictionary reading the pronunciation stage gives it, or None where
    a classifier decides (a polyphonic word that no dictionary word covers at that character)."""
    if not word or word[0] not in chars:
        return [None] * len(word)
    if not any(len(chars.get(c, [])) > 1 for c in word):
        return [chars[c][0] if c in chars else "" for c in word]
    if word in words:
        return list(words[word])
    out, p = [], 0
    while p < len(word):
        best = None
        for q in range(len(word), p, -1):
            if word[p:q] in words:
                best = words[word[p:q]]
                break
        if best:
            out += best
            p += len(best)
        else:
            out.append(None if len(chars.get(word[p], [])) > 1 else (chars[word[p]][0] if word[p] in chars else ""))
            p += 1
    return out


def teacher_word_readings(ex, words):
    """Per character: the dictionary reading of the character inside its teacher word when that word
    is a dictionary word, else None."""
    out = []
    for w, _ in ex["w"]:
        reading = words.get(w) if w in words and len(words[w]) == len(w) else None
        out += list(reading) if reading else [None] * len(w)
    return out


def wei_readings(ex, chars, words, lexicon_tag):
    """{character offset: reading} of the 为 of one example that the role rule decides (wei_labels)."""
    def in_dictionary_word(word, at):
        return dictionary_cover(word, chars, words)[at]
    pairs = [(w, zh_data.map_tag(t, w)) for w, t in ex["w"]]
    return wei_labels.sentence_labels(pairs, in_dictionary_word, lexicon_tag)


def cases_of(data, chars, words, stats, segmented=None, lexicon_tag=None):
    """(char, features, label, reached) of every usable occurrence of a polyphonic character. The
    features' words and tags are segmented[i] for example i (the engine's segmentation) or, without
    it, the segmenting teacher's; the teachers' agreement is judged on the teacher's words. With
    lexicon_tag (the teacher lexicon's tag of a word, or None) the role rule of wei_labels gives
    为 its label where it decides, in place of the reading teacher's."""
    out = []
    for n, ex in enumerate(data):
        if ex["p"] is None or sum(len(w) for w, _ in ex["w"]) != len(ex["p"]):
            continue
        wei = wei_readings(ex, chars, words, lexicon_tag) if lexicon_tag and "为" in ex["s"] else {}
        pairs = segmented[n] if segmented is not None else [(w, zh_data.map_tag(t, w)) for w, t in ex["w"]]
        if sum(len(w) for w, _ in pairs) != len(ex["p"]):
            stats["sentences whose segmentation does not cover them"] += 1
            continue
        ws = [w for w, _ in pairs]
        feats = contexts(ws, [t for _, t in pairs])
        in_teacher_word = teacher_word_readings(ex, words)
        k = 0
        for w in ws:
            cover = dictionary_cover(w, chars, words)
            for j, c in enumerate(w):
                label = wei.get(k, ex["p"][k])
                if k in wei and wei[k] != ex["p"][k]:
                    stats["为 relabelled by its role"] += 1
                f = feats[k]
                word_reading = in_teacher_word[k]
                k += 1
                if len(chars.get(c, [])) < 2 or not label:
                    continue
                stats["occurrences"] += 1
                if label not in chars[c]:
                    stats["teacher reading not in the dictionary"] += 1
                    continue
                if word_reading is not None and word_reading != label:
                    stats["teacher and dictionary word disagree"] += 1
                    continue
                out.append((c, f, label, cover[j] is None))
    return out


def engine_segmentation(path, data):
    """The engine segmenter's [(word, tag)] of each example's sentence (the trained segmenter file)."""
    import numpy as np
    import train_segmenter
    m, vocab, lexicon, _, _ = train_segmenter.read_output(np, path)
    return [train_segmenter.segment(np, m, vocab, lexicon, ex["s"]) for ex in data]


def train_one(np, cases, classes, min_count, l2, steps, lr):
    counts = collections.Counter(f for _, fs, _, _ in cases for f in set(fs))
    feats = sorted(f for f, n in counts.items() if n >= min_count and len(f.split("=", 1)[1].encode()) <= 127)
    index = {f: i for i, f in enumerate(feats)}
    K = len(classes)
    rows = [[index[f] for f in fs if f in index] for _, fs, _, _ in cases]
    flat = np.array([i for r in rows for i in r], dtype=np.int64)
    lens = np.array([len(r) for r in rows])
    starts = np.concatenate([[0], np.cumsum(lens)[:-1]])
    y = np.array([classes.index(lb) for _, _, lb, _ in cases])
    Y = np.eye(K)[y]
    W = np.zeros((len(feats), K))
    m = np.zeros_like(W)
    v = np.zeros_like(W)
    rep = np.repeat(np.arange(len(rows)), lens)
    for t in range(1, steps + 1):
        S = np.add.reduceat(W[flat], starts, axis=0) if len(flat) else np.zeros((len(rows), K))
        S -= S.max(1, keepdims=True)
        P = np.exp(S)
        P /= P.sum(1, keepdims=True)
        G = np.zeros_like(W)
        np.add.at(G, flat, (P - Y)[rep])
        G = G / len(rows) + l2 * W
        m = 0.9 * m + 0.1 * G
        v = 0.999 * v + 0.001 * G * G
        W -= lr * (m / (1 - 0.9 ** t)) / (np.sqrt(v / (1 - 0.999 ** t)) + 1e-8)
    return feats, W


def classify(np, model, fs):
    classes, weights = model
    s = [sum(weights.get((f, c), 0.0) for f in fs) for c in classes]
    return classes[int(np.argmax(s))]


def read_models(path):
    """{char: (classes, {(predicate, class): weight})} of a trained file."""
    models = {}
    for line in zh_data.read_zstd(path).splitlines():
        f = line.split("\t")
        if f[0] == "classes":
            models[f[1]] = (f[2:], {})
        elif f[0] == "weight":
            models[f[1]][1][(f[2], f[3])] = float(f[4])
    return models


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=OUT)
    zh_data.add_corpus_limits(ap)
    ap.add_argument("--min-cases", type=int, default=8)
    ap.add_argument("--min-count", type=int, default=2)
    ap.add_argument("--l2", type=float, default=1e-3)
    ap.add_argument("--steps", type=int, default=150)
    ap.add_argument("--min-weight", type=float, default=0.01)
    ap.add_argument("--lr", type=float, default=0.1)
    ap.add_argument("--segmenter", default=SEGMENTER)
    ap.add_argument("--teacher-words", action="store_true")
    ap.add_argument("--evaluate", metavar="FILE")
    ap.add_argument("--smoke", action="store_true")
    args = ap.parse_args()
    missing = zh_data.missing_prerequisites(args.smoke, torch=False)
    if missing is not None:
        return missing
    import numpy as np
    tmp = None
    if args.smoke:
        tmp = tempfile.TemporaryDirectory()
        args.out = os.path.join(tmp.name, "polyphones.txt.zst")
        args.limit, args.heldout_limit, args.min_cases, args.min_count, args.steps = 300, 100, 3, 1, 20
    chars, words = zh_data.read_dictionary()
    stats = collections.Counter()
    train_data = zh_data.read_labels("train", args.limit)
    held_data = zh_data.read_labels("heldout", args.heldout_limit)
    own = not args.teacher_words
    lexicon = {}
    for w, _, t in zh_data.read_teacher_lexicon():
        lexicon.setdefault(w, zh_data.map_tag(t, w))
    train = cases_of(train_data, chars, words, stats, engine_segmentation(args.segmenter, train_data) if own else None,
                     lexicon.get)
    held_stats = collections.Counter()
    held = cases_of(held_data, chars, words, held_stats,
                    engine_segmentation(args.segmenter, held_data) if own else None, lexicon.get)
    by_char = collections.defaultdict(list)
    for case in train:
        by_char[case[0]].append(case)
    models = read_models(args.evaluate) if args.evaluate else {}
    for c, cases in sorted(by_char.items()) if not args.evaluate else ():
        labels = collections.Counter(lb for _, _, lb, _ in cases)
        if len(cases) < args.min_cases or list(labels) == [chars[c][0]]:
            continue
        # The dictionary's order, default first; other readings never seen get no class. The default
        # stays a class, so that a character whose one seen reading is not its default (听 ting1
        # beside yin3) still gets a classifier that reads it.
        classes = [r for r in chars[c] if r in labels or r == chars[c][0]]
        feats, W = train_one(np, cases, classes, args.min_count, args.l2, args.steps, args.lr)
        weights = {}
        for i, f in enumerate(feats):
            for j, cl in enumerate(classes):
                if abs(W[i, j]) >= args.min_weight:
                    weights[(f, cl)] = float(W[i, j])
        models[c] = (classes, weights)

    freq = collections.Counter(c for c, _, _, _ in held + train)
    top100 = set(c for c, _ in freq.most_common(100))

    def accuracy(subset):
        n = hit = base = 0
        for c, fs, label, reached in subset:
            n += 1
            base += chars[c][0] == label
            hit += (classify(np, models[c], fs) if c in models else chars[c][0]) == label
        return n, (hit / n if n else 0.0), (base / n if n else 0.0)

    figures = []
    for name, subset in (("100 most frequent polyphonic characters", [x for x in held if x[0] in top100]),
                         ("all polyphonic characters", held),
                         ("occurrences left to a classifier", [x for x in held if x[3]]),
                         ("polyphonic characters but 为", [x for x in held if x[0] != "为"]),
                         ("为", [x for x in held if x[0] == "为"]),
                         ("为 left to a classifier", [x for x in held if x[0] == "为" and x[3]])):
        n, acc, base = accuracy(subset)
        figures.append("held-out %s: %d occurrences, accuracy %.4f (default reading %.4f)" % (name, n, acc, base))
    total = stats["occurrences"]
    figures.append("training occurrences %d: teacher reading outside the dictionary's readings %.4f, "
                   "teacher and dictionary word reading disagree %.4f" % (
                       total, stats["teacher reading not in the dictionary"] / max(total, 1),
                       stats["teacher and dictionary word disagree"] / max(total, 1)))
    figures.append("为 relabelled by its role: %d of %d training occurrences" % (
        stats["为 relabelled by its role"], sum(1 for x in train if x[0] == "为")))
    figures.append("classifiers: %d characters" % len(models))
    if args.evaluate:
        for f in figures:
            print(f)
        return 0
    lines = zh_data.made_by("train_polyphones.py", sys.argv[1:],
                            "tools/gen/zh_teachers/data and tools/voices/data/mandarin_dict.txt.zst", figures)
    for c, (classes, weights) in sorted(models.items()):
        lines.append("classes\t%s\t%s" % (c, "\t".join(classes)))
        for (f, cl), w in sorted(weights.items()):
            if "\t" in f or "\n" in f:
                continue
            lines.append("weight\t%s\t%s\t%s\t%.6g" % (c, f, cl, w))
    zh_data.write_zstd(args.out, lines)
    if args.smoke:
        ok = bool(models) and all(len(m[0]) >= 2 for m in models.values())
        print("smoke run: " + ("ok" if ok else "no classifier trained"))
        tmp.cleanup()
        return 0 if ok else 1
    for f in figures:
        print(f)
    print("wrote " + args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
