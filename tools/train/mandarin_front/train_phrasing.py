#!/usr/bin/env python3
"""Trains the CRF phrasing model of the Mandarin front end on phrase breaks taken from punctuation.

Data: the teacher-segmented corpus (words and tags mapped onto the segmenter's tags). In each sentence
the punctuation inside it is removed and the word before each removed mark is labelled B2 (a phrase
ends); the sentence's final punctuation stays, labelled PU, and the word before it B2. The other words
take the prosodic-word labels of the hand-set model: B0 when the next word is a particle or when this
word and the next are both one character long, else B1.

Model: a linear-chain CRF over the three columns the engine gives each word (text, length, tag) with
the unigram templates of TEMPLATES, trained by maximum likelihood with an L2 penalty (torch, full
forward algorithm); features seen fewer than --min-count times are left out. The engine scores a word
by the sum of its features' weights (cost factor 1) and adds the transition weights in Viterbi.

Figures (printed and written into the output's header): precision and recall of B2 at the removed
punctuation of held-out sentences (a B2 or PU elsewhere counts against precision), beside the
hand-set model's rule "a phrase ends before punctuation", which finds none of them.

  train_phrasing.py [--out FILE] [--epochs N] [--limit N] [--heldout-limit N] [--smoke]

Output (default tools/voices/data/mandarin_phrasing.txt.zst, zstd): "#" comment lines, then
  classes B0 B1 B2 PU       template TEXT (one line each, in order)
  transition Y*Y floats (from i to j at i * Y + j)      feature TEXT Y floats
"""
import argparse
import collections
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zh_data  # noqa: E402

OUT = os.path.join(zh_data.ROOT, "tools", "voices", "data", "mandarin_phrasing.txt.zst")
CLASSES = ["B0", "B1", "B2", "PU"]
B0, B1, B2, PU = range(4)
TEMPLATES = [
    "U00:%x[0,2]", "U01:%x[1,2]", "U02:%x[0,1]", "U03:%x[0,1]/%x[1,1]", "U04:%x[0,0]", "U05:%x[1,0]",
    "U06:%x[-1,2]/%x[0,2]", "U07:%x[0,2]/%x[1,2]", "U08:%x[0,0]/%x[1,2]", "U09:%x[0,2]/%x[1,0]",
    "U10:%x[-1,0]/%x[0,0]", "U11:%x[0,0]/%x[1,0]", "U12:%x[2,2]", "U13:%x[-1,1]/%x[0,1]/%x[1,1]",
]
SENTENCE_END = set("。！？；…")


def sequence(ex):
    """(columns, labels) of one sentence: punctuation inside removed, its breaks kept as labels."""
    words = [(w, zh_data.map_tag(t, w)) for w, t in ex["w"] if w.strip()]
    cols, labels = [], []
    for i, (w, t) in enumerate(words):
        last = i == len(words) - 1
        if t == "w":
            if labels and labels[-1] != PU:
                labels[-1] = B2
            if last and w in SENTENCE_END:
                cols.append((w, str(len(w)), t))
                labels.append(PU)
            continue
        cols.append((w, str(len(w)), t))
        labels.append(B1)
    # Prosodic words where no punctuation was: the hand-set model's rules.
    for i in range(len(cols) - 1):
        if labels[i] == B1 and (cols[i + 1][2] == "u" or (cols[i][1] == "1" and cols[i + 1][1] == "1")):
            labels[i] = B0
    return cols, labels


def expand(template, cols, t):
    """The engine's template expansion: %x[row,col] with _B-n / _B+n beyond the sentence."""
    out, i = "", 0
    while i < len(template):
        if template.startswith("%x[", i):
            j = template.index("]", i)
            r, c = template[i + 3:j].split(",")
            n = t + int(r)
            if n < 0:
                out += "_B%d" % n
            elif n >= len(cols):
                out += "_B+%d" % (n - len(cols) + 1)
            else:
                out += cols[n][int(c)]
            i = j + 1
        else:
            out += template[i]
            i += 1
    return out


def features(cols):
    return [[expand(tp, cols, t) for tp in TEMPLATES] for t in range(len(cols))]


def viterbi(np, emissions, trans):
    T, Y = emissions.shape
    score = emissions[0].copy()
    back = np.zeros((T, Y), dtype=int)
    for t in range(1, T):
        cand = score[:, None] + trans + emissions[t][None, :]
        back[t] = cand.argmax(0)
        score = cand.max(0)
    k = int(score.argmax())
    path = [k]
    for t in range(T - 1, 0, -1):
        k = int(back[t, k])
        path.append(k)
    return path[::-1]


def break_figures(np, data, weights, trans, index):
    tp = fp = fn = 0
    for cols, labels in data:
        if not cols:
            continue
        em = np.zeros((len(cols), 4))
        for t, fs in enumerate(features(cols)):
            for f in fs:
                i = index.get(f)
                if i is not None:
                    em[t] += weights[i]
        got = viterbi(np, em, trans)
        for t, (g, p) in enumerate(zip(labels, got)):
            if cols[t][2] == "w" or t == len(cols) - 1 or (t + 1 < len(cols) and cols[t + 1][2] == "w"):
                continue  # breaks at kept punctuation are the repairs' and the rules' business
            tp += g == B2 and p in (B2, PU)
            fp += g != B2 and p in (B2, PU)
            fn += g == B2 and p not in (B2, PU)
    p = tp / (tp + fp) if tp + fp else 0.0
    r = tp / (tp + fn) if tp + fn else 0.0
    return p, r, tp + fn


def train(args, log=print):
    import numpy as np
    import torch
    torch.manual_seed(1)
    random.seed(1)
    torch.set_num_threads(args.threads)
    trainset = [sequence(ex) for ex in zh_data.read_labels("train", args.limit)]
    trainset = [x for x in trainset if x[0]]
    held = [sequence(ex) for ex in zh_data.read_labels("heldout", args.heldout_limit)]
    counts = collections.Counter(f for cols, _ in trainset for fs in features(cols) for f in fs)
    names = sorted(f for f, n in counts.items() if n >= args.min_count and "\t" not in f and "\0" not in f)
    index = {f: i for i, f in enumerate(names)}
    log("features: %d" % len(names))
    encoded = []
    for cols, labels in trainset:
        ids = [[index[f] for f in fs if f in index] for fs in features(cols)]
        encoded.append((ids, labels))
    W = torch.zeros(len(names), 4, requires_grad=True)
    A = torch.zeros(4, 4, requires_grad=True)
    opt = torch.optim.Adam([W, A], lr=args.lr)
    for epoch in range(args.epochs):
        random.shuffle(encoded)
        encoded.sort(key=lambda e: len(e[1]))
        batches = [encoded[i:i + args.batch] for i in range(0, len(encoded), args.batch)]
        random.shuffle(batches)
        total = 0.0
        for batch in batches:
            T = max(len(l) for _, l in batch)
            B = len(batch)
            flat, offsets, gold = [], [], torch.zeros(B, T, dtype=torch.long)
            mask = torch.zeros(B, T)
            for b, (ids, labels) in enumerate(batch):
                for t in range(T):
                    offsets.append(len(flat))
                    if t < len(labels):
                        flat += ids[t]
                gold[b, :len(labels)] = torch.tensor(labels)
                mask[b, :len(labels)] = 1
            em = torch.nn.functional.embedding_bag(torch.tensor(flat, dtype=torch.long), W,
                                                   torch.tensor(offsets, dtype=torch.long), mode="sum")
            em = em.reshape(B, T, 4)
            # Gold path score.
            g = em.gather(2, gold.unsqueeze(-1)).squeeze(-1) * mask
            tr = A[gold[:, :-1], gold[:, 1:]] * mask[:, 1:]
            gold_score = g.sum(1) + tr.sum(1)
            # Partition function.
            alpha = em[:, 0]
            for t in range(1, T):
                nxt = torch.logsumexp(alpha.unsqueeze(2) + A.unsqueeze(0), 1) + em[:, t]
                m = mask[:, t:t + 1]
                alpha = m * nxt + (1 - m) * alpha
            logz = torch.logsumexp(alpha, 1)
            loss = (logz - gold_score).mean() + args.l2 * (W * W).sum()
            opt.zero_grad()
            loss.backward()
            opt.step()
            total += float(loss)
        log("epoch %d: loss %.4f" % (epoch + 1, total / max(len(batches), 1)))
    weights = W.detach().numpy()
    trans = A.detach().numpy()
    p, r, n = break_figures(np, held, weights, trans, index)
    figures = ["held-out sentences: %d, phrase breaks at removed punctuation: %d" % (len(held), n),
               "break precision %.4f, recall %.4f (the hand-set model: recall 0)" % (p, r),
               "features: %d, templates: %d, %d epochs" % (len(names), len(TEMPLATES), args.epochs)]
    for f in figures:
        log(f)
    lines = zh_data.made_by("train_phrasing.py", sys.argv[1:],
                            "tools/gen/zh_teachers/data (teacher segmentation, punctuation as phrase breaks)", figures)
    lines.append("classes\t" + "\t".join(CLASSES))
    for tp in TEMPLATES:
        lines.append("template\t" + tp)
    lines.append("transition\t" + "\t".join("%.6g" % v for v in trans.reshape(-1)))
    for i, f in enumerate(names):
        if np.abs(weights[i]).max() >= args.min_weight:
            lines.append("feature\t%s\t%s" % (f, "\t".join("%.6g" % v for v in weights[i])))
    zh_data.write_zstd(args.out, lines)
    log("wrote " + args.out)
    return p, r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=OUT)
    ap.add_argument("--epochs", type=int, default=6)
    zh_data.add_corpus_limits(ap)
    zh_data.add_fit_arguments(ap, min_count=3, l2=1e-7, lr=0.05)
    ap.add_argument("--batch", type=int, default=256)
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--smoke", action="store_true")
    args = ap.parse_args()
    missing = zh_data.missing_prerequisites(args.smoke)
    if missing is not None:
        return missing
    if args.smoke:
        return zh_data.smoke_run(
            args, "phrasing.txt.zst", train,
            lambda kinds, _: (kinds["classes"] == 1 and kinds["template"] == len(TEMPLATES)
                              and kinds["transition"] == 1 and kinds["feature"] > 0),
            limit=200, heldout_limit=50, epochs=2, min_count=1)
    train(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
