#!/usr/bin/env python3
"""Trains the number classifier "number1" of the Mandarin normaliser on digit strings of the corpus.

Classes (what the normaliser does with each): N, read as a quantity (algorism); C, digit by digit with
1 as yi (telegramAsYi); T, digit by digit with 1 as yao (telegram).

The classifier decides exactly the digit strings that the Mandarin voice's rule texts
(tools/voices/data/mandarin_symbol_rules.txt and mandarin_normalization_rules.txt) leave open: those
typed "numberX" whose format the interpret rules leave "none" (no word on either side decides them).
It is trained on those pieces only.

Labels come from unambiguous cues beside the number in the corpus sentences: 年 after a four-digit
number from 1000 to 2999 (a year: C); a telephone word before it (电话, 热线, 拨打, 手机, 传真, 号码, 客服)
or a room word after it (房间, 号房, 室) (T); 第 before it, or a measure word, a unit or a per-cent sign
after it (N). Each labelled number gives two examples: the sentence as it is, and the sentence with
the cue removed, so that the classifier also learns the reading from the rest of the context and the
number's shape, where no cue stands; of these, the ones the voice's rules leave open are kept. The
predicates are the engine's own: the sentences go through ttsengine-numfeatures (tools/numfeatures),
which cuts them with the voice's rule texts and builds the window and plain-number features of the
normaliser.

Model: multinomial logistic regression (maximum entropy) with an L2 penalty, each class weighing as much
as the others in the loss, full-batch Adam (numpy);
predicates seen fewer than --min-count times are left out, weights below --min-weight are not written.

Figures (printed and written into the output's header): the share of the corpus digit strings the
classifier decides; its accuracy on the held-out corpus sentences' labelled numbers that the rules
leave open, beside the most frequent class.

  train_numbers.py [--numfeatures PROGRAM] [--symbols FILE --rules FILE] [--out FILE] [--iterations N] [--smoke]

Output (default tools/voices/data/mandarin_numbers.txt.zst, zstd): "#" comment lines, then
  classes <TAB> number1 <TAB> N <TAB> C <TAB> T
  weight <TAB> number1 <TAB> PREDICATE <TAB> CLASS <TAB> WEIGHT
"""
import argparse
import collections
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zh_data  # noqa: E402

CORPUS = os.path.join(zh_data.ROOT, "tools", "gen", "zh_corpus", "data")
VOICE_DATA = os.path.join(zh_data.ROOT, "tools", "voices", "data")
OUT = os.path.join(VOICE_DATA, "mandarin_numbers.txt.zst")
OPEN = "none"  # the format of a piece the rules leave to the classifier
NAME = "number1"
CLASSES = ["N", "C", "T"]

PHONE_LEFT = ("电话", "热线", "拨打", "手机", "传真", "号码", "客服")
ROOM_RIGHT = ("房间", "号房", "室")
MEASURE_RIGHT = (
    "元", "块", "个", "人", "次", "页", "行", "列", "种", "倍", "位", "项", "条", "张", "本", "件", "台", "字节",
    "比特", "像素", "秒", "毫秒", "分钟", "小时", "天", "周", "岁", "米", "厘米", "毫米", "公里", "千克", "克",
    "度", "%", "％", "万", "亿", "多", "余", "组", "级", "层", "步", "点", "字符", "个字",
)
BLANKS = " \t\u3000"


def half(s):
    return "".join(chr(ord(c) - 0xFEE0) if 0xFF01 <= ord(c) <= 0xFF5E else c for c in s)


def cue(line, start, end):
    """(class, cue start, cue end) of the number at line[start:end], or None without a cue."""
    number = half(line[start:end])
    left = line[:start].rstrip(BLANKS)
    right_at = end
    while right_at < len(line) and line[right_at] in BLANKS:
        right_at += 1
    right = line[right_at:]
    if number.isdigit() and len(number) == 4 and number[0] in "12" and right.startswith("年"):
        return "C", right_at, right_at + 1
    for w in PHONE_LEFT:
        if left.endswith(w):
            return "T", len(left) - len(w), len(left)
    for w in ROOM_RIGHT:
        if right.startswith(w):
            return "T", right_at, right_at + len(w)
    if left.endswith("第"):
        return "N", len(left) - 1, len(left)
    for w in sorted(MEASURE_RIGHT, key=len, reverse=True):
        if right.startswith(w):
            return "N", right_at, right_at + len(w)
    return None


def run_features(tool, lines):
    """{(line index, offset): (text, rules' format, predicates)} of every digit string of the lines."""
    data = "".join(l.replace("\n", " ") + "\n" for l in lines).encode("utf-8")
    r = subprocess.run(tool, input=data, stdout=subprocess.PIPE, check=True)
    out = {}
    for row in r.stdout.decode("utf-8").splitlines():
        f = row.split("\t")
        out[(int(f[0]) - 1, int(f[1]))] = (f[2], f[3], f[4:])
    return out


def examples(tool, lines, counts=None):
    """[(predicates, class, cue kept)] of the labelled numbers of lines, each with and without its cue,
    that the rules leave open. `counts`, when given, gains the number of digit strings ("all") and of
    those left open ("open") as the lines stand."""
    found = run_features(tool, lines)
    if counts is not None:
        counts["all"] += len(found)
        counts["open"] += sum(1 for _t, fmt, _p in found.values() if fmt == OPEN)
    cut_lines, wanted = [], []
    for (li, off), (text, fmt, preds) in sorted(found.items()):
        c = cue(lines[li], off, off + len(text))
        if c is None:
            continue
        label, a, b = c
        if fmt == OPEN:
            wanted.append((preds, label, True))
        cut = lines[li][:a] + lines[li][b:]
        cut_lines.append(cut)
        wanted.append((len(cut_lines) - 1, off - (b - a) if a < off else off, label))
    cut_found = run_features(tool, cut_lines) if cut_lines else {}
    out = []
    for w in wanted:
        if w[2] is True:
            out.append(w)
        else:
            li, off, label = w
            hit = cut_found.get((li, off))
            if hit is not None and hit[1] == OPEN:
                out.append((hit[2], label, False))
    return out


def read_corpus(part, limit):
    lines = zh_data.read_zstd(os.path.join(CORPUS, part + ".txt.zst")).splitlines()
    lines = [l for l in lines if l and not l.startswith("#") and any(c.isdigit() for c in l)]
    return lines[:limit] if limit else lines


def train(args, log=print):
    import numpy as np
    rng = np.random.default_rng(1)
    tool = [args.numfeatures, "--symbols", args.symbols, "--rules", args.rules]
    counts = collections.Counter()
    train_ex = examples(tool, read_corpus("train", args.limit), counts)
    held_ex = examples(tool, read_corpus("heldout", args.heldout_limit), counts)
    seen = collections.Counter(p for preds, _, _ in train_ex for p in set(preds))
    names = sorted(p for p, n in seen.items() if n >= args.min_count)
    index = {p: i for i, p in enumerate(names)}
    log("examples: %d train, %d held out; predicates: %d" % (len(train_ex), len(held_ex), len(names)))

    def matrix(ex):
        X = np.zeros((len(ex), len(names)), dtype=np.float32)
        for r, (preds, _, _) in enumerate(ex):
            for p in preds:
                i = index.get(p)
                if i is not None:
                    X[r, i] += 1.0
        y = np.array([CLASSES.index(l) for _, l, _ in ex], dtype=np.int64)
        return X, y

    X, y = matrix(train_ex)
    W = np.zeros((len(names), len(CLASSES)), dtype=np.float64)
    m, v = np.zeros_like(W), np.zeros_like(W)
    Y = np.eye(len(CLASSES))[y]
    # Each class weighs as much as the others in the loss, so that the rare ones are not drowned.
    seen = np.bincount(y, minlength=len(CLASSES)).astype(np.float64)
    balance = np.where(seen > 0, len(y) / (np.maximum(seen, 1) * np.count_nonzero(seen)), 0.0)[y][:, None]
    for it in range(1, args.iterations + 1):
        s = X @ W
        s -= s.max(1, keepdims=True)
        p = np.exp(s)
        p /= p.sum(1, keepdims=True)
        g = X.T @ ((p - Y) * balance) / len(y) + args.l2 * W
        m = 0.9 * m + 0.1 * g
        v = 0.999 * v + 0.001 * g * g
        W -= args.lr * (m / (1 - 0.9 ** it)) / (np.sqrt(v / (1 - 0.999 ** it)) + 1e-8)
    W[np.abs(W) < args.min_weight] = 0.0

    def accuracy(ex):
        if not ex:
            return 0.0
        Xh, yh = matrix(ex)
        return float(((Xh @ W).argmax(1) == yh).mean())

    majority = collections.Counter(l for _, l, _ in train_ex).most_common(1)[0][0] if train_ex else "N"
    kept = [e for e in held_ex if e[2]]
    cut = [e for e in held_ex if not e[2]]
    base = sum(l == majority for _, l, _ in held_ex) / len(held_ex) if held_ex else 0.0
    classes = collections.Counter(l for _, l, _ in held_ex)
    figures = [
        "corpus digit strings the classifier decides: %d of %d (%.4f)"
        % (counts["open"], counts["all"], counts["open"] / max(counts["all"], 1)),
        "held-out labelled numbers left open: %d (%s; %d as written, %d with the cue removed)"
        % (len(held_ex), ", ".join("%s %d" % (c, classes[c]) for c in CLASSES), len(kept), len(cut)),
        "agreement with the labels %.4f (as written %.4f, cue removed %.4f; most frequent class %s: %.4f)"
        % (accuracy(held_ex), accuracy(kept), accuracy(cut), majority, base),
        "training examples: %d, predicates: %d, %d iterations" % (len(train_ex), len(names), args.iterations),
    ]
    for f in figures:
        log(f)
    paths = ("--numfeatures", "--symbols", "--rules")
    shown = [a for i, a in enumerate(sys.argv[1:]) if a not in paths and sys.argv[i] not in paths]
    lines = zh_data.made_by("train_numbers.py", shown, "tools/gen/zh_corpus/data (numbers labelled by the cues beside them)",
                            figures)
    lines.append("classes\t%s\t%s" % (NAME, "\t".join(CLASSES)))
    for i, p in enumerate(names):
        for k, c in enumerate(CLASSES):
            if W[i, k] != 0.0:
                lines.append("weight\t%s\t%s\t%s\t%.6g" % (NAME, p, c, W[i, k]))
    zh_data.write_zstd(args.out, lines)
    log("wrote " + args.out)
    return accuracy(held_ex)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--numfeatures", default=os.environ.get(
        "TTS_NUMFEATURES", os.path.join(zh_data.ROOT, "build", "tools", "numfeatures", "ttsengine-numfeatures")))
    ap.add_argument("--symbols", default=os.path.join(VOICE_DATA, "mandarin_symbol_rules.txt"))
    ap.add_argument("--rules", default=os.path.join(VOICE_DATA, "mandarin_normalization_rules.txt"))
    ap.add_argument("--out", default=OUT)
    ap.add_argument("--iterations", type=int, default=400)
    zh_data.add_corpus_limits(ap)
    zh_data.add_fit_arguments(ap, min_count=2, l2=1e-3, lr=0.05)
    ap.add_argument("--smoke", action="store_true")
    args = ap.parse_args()
    missing = zh_data.missing_prerequisites(args.smoke, torch=False)
    if missing is not None:
        return missing
    if not os.access(args.numfeatures, os.X_OK):
        print("skipped: no ttsengine-numfeatures at %s (build the target, or give --numfeatures)" % args.numfeatures)
        return 77 if args.smoke else 1
    if args.smoke:
        return zh_data.smoke_run(
            args, "numbers.txt.zst", train,
            lambda kinds, _: kinds["classes"] == 1 and kinds["weight"] > 0 and set(kinds) == {"classes", "weight"},
            limit=300, heldout_limit=100, iterations=50, min_count=1)
    train(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
