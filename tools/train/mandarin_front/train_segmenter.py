#!/usr/bin/env python3
"""Trains the Mandarin word segmenter: its lexicon from the teacher dictionary and its bidirectional
GRU tagger on teacher-segmented sentences; writes the trained segmenter file that the voice builder
turns into the segmenter block (tools/voices/front_model_builder.cpp, through the segmenter-block
writer).

The segmenter first cuts a sentence by greedy longest match against its lexicon (each match one fixed
unit "_" + tag, white space "_w") and the tagger decides the rest, one class per unit: 0 continues the
word, k >= 1 ends a word tagged POS_TAGS[k - 1]. So the lexicon must hold the words whose longest match
agrees with the teacher: candidates are the teacher dictionary's words of 2 or more Chinese characters
with a frequency of at least --min-freq, and a word is dropped when, over the training sentences, its
longest matches cut the teacher's words more often than they equal one, at least --min-bad times (three
rounds, since dropping a word changes the matches around it). A word's tag is its most frequent teacher tag in the corpus (else
the dictionary's), mapped onto the segmenter's tags. A Chinese character that the teacher gives as a
word by itself in at least 95% of its 50 or more training occurrences is listed alone (你, 的).

Where the longest match [i, j) overlaps a lexicon word [k, l) that reaches further (你好|奇 against
你|好奇), the segmenter chooses between the two cuts: a side that leaves one character listed alone wins,
otherwise the tagger's odds of continuing and ending at k - 1 and j - 1, scored character by
character, decide; the cut side keeps the longest lexicon word that ends by k.

The tagger (embedding C, hidden H per direction, D = 66 classes; the cell is the engine's: reset gate
applied to the state before the candidate's product, new state u * h + (1 - u) * c) is trained with
cross-entropy on the units that are not fixed; in a quarter of the sentences the lexicon is left out,
so that the tagger learns words by itself. The embedding is quantised per column to 8-bit codes
((code + 0.5) * scale + offset) and the held-out figures are measured with the quantised model and the
engine's decoding.

Figures (printed, and written into the output's header): word precision, recall and F1 against the
teacher on held-out sentences, with and without the lexicon, and the share of held-out words of the
lexicon that the tagger alone recovers.

  train_segmenter.py [--out FILE] [--epochs N] [--limit N] [--heldout-limit N] [--smoke]
  train_segmenter.py --evaluate FILE [--relexicon]   (measures a trained file again, rewriting its
                     figures; --relexicon first chooses its lexicon again, keeping the tagger)
  --smoke: a few sentences, one epoch, output into a temporary folder; checks the file and exits 0
  (77 when torch is missing).

Output (default tools/voices/data/mandarin_segmenter.txt.zst, zstd), lines of TAB-separated fields:
  "#" comment lines (the command and the figures)
  dims V C H D          scale C floats      offset C floats
  unit TEXT ROW         (vocabulary; rows 0 padding and 1 unknown have no unit)
  code ROW C codes      weights 2H*D floats (row-major)     bias D floats
  forward / backward    the GRU cell's floats in block order (gate kernel, gate bias, candidate
                        kernel, candidate bias)
  word TEXT TAG         the lexicon
"""
import argparse
import collections
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zh_data  # noqa: E402
from zh_data import POS_TAGS, TAG_INDEX, CLASS_W, CLASS_N, WHITE  # noqa: E402

OUT = os.path.join(zh_data.ROOT, "tools", "voices", "data", "mandarin_segmenter.txt.zst")
PUNCTUATION = ["，", "。", "！", "？", "；", "：", "、", "…", "—", "·", "“", "”", "‘", "’", "（", "）",
               "《", "》", "【", "】", "「", "」", "～", "＂", "＇", "－", "．", "／", "＜", "＞", "＿",
               ",", ".", "!", "?", ";", ":", "(", ")", "\"", "'", "-"]
MAX_WORD = 12


# ---------------------------------------------------------------- lexicon and units (the engine's cut)

class Lexicon:
    def __init__(self, words):
        self.words = dict(words)  # word -> tag
        self.maxlen = max((len(w) for w in self.words), default=1)

    def longest(self, s, i):
        for n in range(min(self.maxlen, len(s) - i), 0, -1):
            tag = self.words.get(s[i:i + n])
            if tag is not None:
                return s[i:i + n], tag
        return None, None


def overlap_cut(sentence, lexicon, i, j, tagger):
    """The engine's choice where the longest word [i, j) overlaps a lexicon word [k, l) reaching
    further: k when the word should end before k, else 0. A side whose leftover is one character that
    the lexicon lists alone wins; otherwise the tagger's odds of the two cuts decide (tagger() gives
    the log odds of continuing and of ending at each character)."""
    def alone(c):
        t = lexicon.words.get(c)
        return t is not None and t != "w"
    for k in range(i + 1, j):
        other, tag = lexicon.longest(sentence, k)
        if not other or tag == "w" or k + len(other) <= j:
            continue
        l = k + len(other)
        cut_word = k - i == 1 and alone(sentence[i])
        keep_word = l - j == 1 and alone(sentence[j])
        if cut_word != keep_word:
            return k if cut_word else 0
        cont, end = tagger()
        return k if end[k - 1] + cont[j - 1] > cont[k - 1] + end[j - 1] else 0
    return 0


def units_of(sentence, lexicon, tagger=None):
    """[(unit, text, fixed, start)]: the engine's units of one sentence; with tagger (see
    overlap_cut) also the engine's choice between overlapping lexicon words."""
    out, i = [], 0
    odds = []

    def lazy():
        if not odds:
            odds.append(tagger(sentence))
        return odds[0]
    while i < len(sentence):
        c = sentence[i]
        if c in WHITE:
            out.append(("_w", c, True, i))
            i += 1
            continue
        word, tag = lexicon.longest(sentence, i) if lexicon else (None, None)
        if word and tagger and len(word) >= 2 and tag != "w":
            cut = overlap_cut(sentence, lexicon, i, i + len(word), lazy)
            if cut:
                word = None
                for n in range(cut - i, 0, -1):
                    if sentence[i:i + n] in lexicon.words:
                        word, tag = sentence[i:i + n], lexicon.words[sentence[i:i + n]]
                        break
                if not word:
                    for q in range(i, cut):
                        out.append((sentence[q], sentence[q], False, q))
                    i = cut
                    continue
        if word:
            out.append(("_" + tag, word, True, i))
            i += len(word)
        else:
            out.append((c, c, False, i))
            i += 1
    return out


SENTENCE_PUNCTUATION = set("。,，?？!！;；")


def sentences_of(text):
    """The engine's sentences of a text: each a run of other characters and the run of sentence
    punctuation that closes it."""
    out, cur, i = [], "", 0
    while i < len(text):
        if text[i] not in SENTENCE_PUNCTUATION:
            cur += text[i]
            i += 1
            continue
        while i < len(text) and text[i] in SENTENCE_PUNCTUATION:
            cur += text[i]
            i += 1
        out.append(cur)
        cur = ""
    if cur:
        out.append(cur)
    return out


def segment(np, m, vocab, lexicon, text):
    """[(word, tag)] of a text as the engine's segmenter gives them (white space included)."""
    tagger = char_odds(np, m, vocab)
    words = []
    for sentence in sentences_of(text):
        units = units_of(sentence, lexicon, tagger)
        classes = decode(units, numpy_scores(np, m, [vocab.get(u, 1) for u, _, _, _ in units]))
        pending = ""
        for (u, piece, fixed, start), c in zip(units, classes):
            pending += piece
            if c != 0:
                words.append((pending, POS_TAGS[c - 1]))
                pending = ""
    return words


def char_odds(np, m, vocab):
    """The tagger's log odds of continuing and of ending at each character of a sentence, scored
    character by character (white space as "_w"), as the engine's vote takes them."""
    def odds(sentence):
        ids = [vocab.get("_w" if c in WHITE else c, 1) for c in sentence]
        S = numpy_scores(np, m, ids).astype(np.float32)
        S = S - S.max(1, keepdims=True)
        P = np.exp(S)
        cont = P[:, 0] / P.sum(1)
        return np.log(cont + np.float32(1e-9)), np.log(np.float32(1) - cont + np.float32(1e-9))
    return odds


def gold_classes(units, words):
    """Class of each unit from the teacher's words: 0 inside a word, 1 + tag at a word's end."""
    end_tag = {}
    pos = 0
    for w, t in words:
        pos += len(w)
        end_tag[pos] = zh_data.map_tag(t, w)
    classes = []
    for u, text, fixed, start in units:
        end = start + len(text)
        if fixed:
            classes.append(1 + TAG_INDEX[u[1:]])
        elif end in end_tag:
            classes.append(1 + TAG_INDEX[end_tag[end]])
        else:
            classes.append(0)
    return classes


def decode(units, scores):
    """The engine's decision: fixed units keep their class; class 0 never before a fixed unit nor at
    the end; the lowest class wins a tie; a unit the tagger calls "w" becomes "n"."""
    classes = []
    T = len(units)
    for t, (u, text, fixed, start) in enumerate(units):
        if fixed:
            classes.append(1 + TAG_INDEX[u[1:]])
            continue
        allow0 = t + 1 < T and not units[t + 1][2]
        row = scores[t]
        best, bestd = -1e10, 0
        for d in range(0 if allow0 else 1, len(row)):
            if row[d] > best:
                best, bestd = row[d], d
        classes.append(CLASS_N if bestd == CLASS_W else bestd)
    return classes


def spans_of(units, classes):
    spans, start = [], None
    for (u, text, fixed, s), c in zip(units, classes):
        if start is None:
            start = s
        if c != 0:
            if text not in WHITE:
                spans.append((start, s + len(text)))
            start = None
    return spans


def choose_lexicon(train, teacher_rows, min_freq, min_bad=3, rounds=3, log=print, alone_share=0.95,
                   alone_min=50):
    counts = collections.defaultdict(collections.Counter)
    for ex in train:
        for w, t in ex["w"]:
            counts[w][zh_data.map_tag(t, w)] += 1
    cand = {}
    for w, f, t in teacher_rows:
        if 2 <= len(w) <= MAX_WORD and f >= min_freq and all(zh_data.is_han(c) for c in w):
            cand[w] = counts[w].most_common(1)[0][0] if w in counts else zh_data.map_tag(t, w)
    # Characters that stand as words by themselves nearly always, listed alone.
    alone, seen, alone_tags = collections.Counter(), collections.Counter(), collections.defaultdict(collections.Counter)
    for ex in train:
        for w, t in ex["w"]:
            for c in w:
                seen[c] += 1
            if len(w) == 1 and zh_data.is_han(w):
                alone[w] += 1
                alone_tags[w][zh_data.map_tag(t, w)] += 1
    for c, n in alone.items():
        if seen[c] >= alone_min and n / seen[c] >= alone_share:
            cand[c] = alone_tags[c].most_common(1)[0][0]
    for p in PUNCTUATION:
        cand[p] = "w"
    for r in range(rounds):
        lex = Lexicon(cand)
        good, bad = collections.Counter(), collections.Counter()
        for ex in train:
            gold = set(zh_data.word_spans([w for w, _ in ex["w"]]))
            for u, text, fixed, start in units_of(ex["s"], lex):
                if fixed and u != "_w":
                    (good if (start, start + len(text)) in gold else bad)[text] += 1
        drop = [w for w in bad if bad[w] > good[w] and bad[w] >= min_bad and cand.get(w) != "w"]
        log("lexicon round %d: %d words, %d dropped" % (r + 1, len(cand), len(drop)))
        for w in drop:
            del cand[w]
        if not drop:
            break
    return cand


# ---------------------------------------------------------------- the tagger

def build_model(torch, V, C, H, D):
    nn = torch.nn

    class Cell(nn.Module):
        def __init__(self):
            super().__init__()
            self.gk = nn.Parameter(torch.randn(C + H, 2 * H) * (1.0 / (C + H) ** 0.5))
            self.gb = nn.Parameter(torch.zeros(2 * H))
            self.ck = nn.Parameter(torch.randn(C + H, H) * (1.0 / (C + H) ** 0.5))
            self.cb = nn.Parameter(torch.zeros(H))

        def forward(self, x, mask):  # x: B x T x C, mask: B x T (1 where a unit is)
            B, T, _ = x.shape
            h = x.new_zeros(B, H)
            xg = x @ self.gk[:C] + self.gb
            xc = x @ self.ck[:C] + self.cb
            out = []
            for t in range(T):
                g = torch.sigmoid(xg[:, t] + h @ self.gk[C:])
                r, u = g[:, :H], g[:, H:]
                c = torch.tanh(xc[:, t] + (r * h) @ self.ck[C:])
                nh = u * h + (1 - u) * c
                m = mask[:, t:t + 1]
                h = m * nh + (1 - m) * h
                out.append(h)
            return torch.stack(out, 1)

    class Tagger(nn.Module):
        def __init__(self):
            super().__init__()
            self.emb = nn.Embedding(V, C)
            self.fw, self.bw = Cell(), Cell()
            self.out = nn.Linear(2 * H, D)

        def forward(self, ids, mask, lengths):
            x = self.emb(ids)
            f = self.fw(x, mask)
            # Backward: reverse each sequence within its own length (padding stays at the end).
            idx = reverse_index(torch, lengths, ids.shape[1])
            xr = torch.gather(x, 1, idx.unsqueeze(-1).expand_as(x))
            b = self.bw(xr, mask)
            b = torch.gather(b, 1, idx.unsqueeze(-1).expand(-1, -1, H))
            return self.out(torch.cat([f, b], -1))

    return Tagger()


def reverse_index(torch, lengths, T):
    ar = torch.arange(T).unsqueeze(0)
    L = lengths.unsqueeze(1)
    return torch.where(ar < L, L - 1 - ar, ar)


def cell_floats(cell):
    vals = []
    for p in (cell.gk, cell.gb, cell.ck, cell.cb):
        vals.extend(p.detach().reshape(-1).tolist())
    return vals


def quantise(E):
    """Per-column 8-bit codes: value = (code + 0.5) * scale + offset."""
    import numpy as np
    lo, hi = E.min(0), E.max(0)
    scale = np.maximum((hi - lo) / 256.0, 1e-8)
    codes = np.clip(np.floor((E - lo) / scale), 0, 255).astype(np.uint8)
    return codes, scale.astype(np.float32), lo.astype(np.float32)


def numpy_scores(np, m, ids):
    """Scores of one sentence with the exported (quantised) weights, as the engine computes them."""
    X = (m["codes"][ids].astype(np.float32) + 0.5) * m["scale"] + m["offset"]

    def run(cell, X):
        C = X.shape[1]
        H = m["H"]
        gk, gb, ck, cb = cell
        h = np.zeros(H, np.float32)
        out = np.zeros((len(X), H), np.float32)
        for t in range(len(X)):
            g = 1.0 / (1.0 + np.exp(-(np.concatenate([X[t], h]) @ gk + gb)))
            r, u = g[:H], g[H:]
            c = np.tanh(np.concatenate([X[t], r * h]) @ ck + cb)
            h = u * h + (1 - u) * c
            out[t] = h
        return out

    F = run(m["fw"], X)
    B = run(m["bw"], X[::-1])[::-1]
    return np.concatenate([F, B], 1) @ m["W"] + m["b"]


def export_arrays(np, model, C, H):
    E = model.emb.weight.detach().numpy()
    codes, scale, offset = quantise(E)

    def cell(c):
        return (c.gk.detach().numpy(), c.gb.detach().numpy(), c.ck.detach().numpy(), c.cb.detach().numpy())

    return {"codes": codes, "scale": scale, "offset": offset, "H": H,
            "fw": cell(model.fw), "bw": cell(model.bw),
            "W": model.out.weight.detach().numpy().T.copy(), "b": model.out.bias.detach().numpy()}


def evaluate(np, m, vocab, data, lexicon):
    gold_all, got_all = [], []
    tagger = char_odds(np, m, vocab)
    for k, ex in enumerate(data):
        s = ex["s"]
        units = units_of(s, lexicon, tagger if lexicon else None)
        ids = [vocab.get(u, 1) for u, _, _, _ in units]
        scores = numpy_scores(np, m, ids) if units else []
        got = spans_of(units, decode(units, scores))
        gold = zh_data.word_spans([w for w, _ in ex["w"]])
        gold_all += [(k,) + g for g in gold]
        got_all += [(k,) + g for g in got]
    return zh_data.boundary_f1(gold_all, got_all)


def tagger_alone_share(np, m, vocab, data, lexicon):
    """Share of the held-out words that are lexicon words which the tagger cuts right without it."""
    total = hit = 0
    for ex in data:
        units = units_of(ex["s"], None)
        ids = [vocab.get(u, 1) for u, _, _, _ in units]
        got = set(spans_of(units, decode(units, numpy_scores(np, m, ids)))) if units else set()
        pos = 0
        for w, _ in ex["w"]:
            if w in lexicon.words and lexicon.words[w] != "w":
                total += 1
                hit += (pos, pos + len(w)) in got
            pos += len(w)
    return hit / total if total else 0.0


def fmt(values):
    return "\t".join("%.9g" % float(v) for v in values)


def write_output(path, header, m, vocab, lexicon, C, H, D):
    V = len(m["codes"])
    lines = ["# " + h for h in header]
    lines.append("dims\t%d\t%d\t%d\t%d" % (V, C, H, D))
    lines.append("scale\t" + fmt(m["scale"]))
    lines.append("offset\t" + fmt(m["offset"]))
    for u, row in sorted(vocab.items(), key=lambda x: x[1]):
        lines.append("unit\t%s\t%d" % (u, row))
    for row in range(V):
        lines.append("code\t%d\t%s" % (row, "\t".join(str(int(c)) for c in m["codes"][row])))
    lines.append("weights\t" + fmt(m["W"].reshape(-1)))
    lines.append("bias\t" + fmt(m["b"]))
    for name in ("fw", "bw"):
        vals = []
        for a in m[name]:
            vals.extend(a.reshape(-1).tolist())
        lines.append(("forward\t" if name == "fw" else "backward\t") + fmt(vals))
    for w, t in sorted(lexicon.words.items()):
        lines.append("word\t%s\t%s" % (w, t))
    zh_data.write_zstd(path, lines)


def read_output(np, path):
    """The arrays, vocabulary, lexicon and header of a trained segmenter file."""
    m, vocab, words, header = {}, {}, {}, []
    codes = None
    for line in zh_data.read_zstd(path).splitlines():
        f = line.split("\t")
        if line.startswith("#"):
            header.append(line[2:])
        elif f[0] == "dims":
            V, C, H, D = map(int, f[1:])
            codes = np.zeros((V, C), np.uint8)
        elif f[0] in ("scale", "offset", "weights", "bias", "forward", "backward"):
            m[f[0]] = np.array([float(x) for x in f[1:]], np.float32)
        elif f[0] == "unit":
            vocab[f[1]] = int(f[2])
        elif f[0] == "code":
            codes[int(f[1])] = [int(x) for x in f[2:]]
        elif f[0] == "word":
            words[f[1]] = f[2]

    def cell(v):
        a = (C + H) * 2 * H
        b = a + 2 * H
        return (v[:a].reshape(C + H, 2 * H), v[a:b], v[b:b + (C + H) * H].reshape(C + H, H), v[b + (C + H) * H:])

    arrays = {"codes": codes, "scale": m["scale"], "offset": m["offset"], "H": H, "fw": cell(m["forward"]),
              "bw": cell(m["backward"]), "W": m["weights"].reshape(2 * H, D), "b": m["bias"]}
    return arrays, vocab, Lexicon(words), header, (C, H, D)


def figures_of(np, m, vocab, held, lexicon, n_train):
    p, r, f1 = evaluate(np, m, vocab, held, lexicon)
    p0, r0, f0 = evaluate(np, m, vocab, held, None)
    alone = tagger_alone_share(np, m, vocab, held, lexicon)
    return f1, [
        "held-out sentences: %d; training sentences: %d" % (len(held), n_train),
        "word F1 against the teacher: %.4f (precision %.4f, recall %.4f)" % (f1, p, r),
        "without the lexicon: F1 %.4f (precision %.4f, recall %.4f)" % (f0, p0, r0),
        "held-out words of the lexicon that the tagger alone recovers: %.4f" % alone,
    ]


def reevaluate(path, args, log=print):
    """Measures a trained file again on the held-out sentences and rewrites its figures; with
    --relexicon it first chooses the lexicon again (the tagger stays)."""
    import numpy as np
    m, vocab, lexicon, header, (C, H, D) = read_output(np, path)
    held = zh_data.read_labels("heldout")
    trainset = zh_data.read_labels("train")
    n_train = len(trainset)
    if args.relexicon:
        lexicon = Lexicon(choose_lexicon(trainset, zh_data.read_teacher_lexicon(), args.min_freq, args.min_bad, log=log))
        header = header[:3] + ["lexicon chosen again: min frequency %d, min bad %d, %d words" % (
            args.min_freq, args.min_bad, len(lexicon.words))]
    f1, figures = figures_of(np, m, vocab, held, lexicon, n_train)
    for line in figures:
        log(line)
    keep = [h for h in header if not h.startswith(("held-out", "word F1", "without the lexicon"))]
    write_output(path, keep[:4] + figures, m, vocab, lexicon, C, H, D)
    return f1


def train(args, log=print):
    import numpy as np
    import torch
    torch.manual_seed(1)
    random.seed(1)
    torch.set_num_threads(args.threads)
    C, H, D = args.embedding, args.hidden, 1 + len(POS_TAGS)
    trainset = zh_data.read_labels("train", args.limit)
    held = zh_data.read_labels("heldout", args.heldout_limit)
    lex_words = choose_lexicon(trainset, zh_data.read_teacher_lexicon(), args.min_freq, args.min_bad, log=log)
    lexicon = Lexicon(lex_words)

    chars = collections.Counter(c for ex in trainset for c in ex["s"] if c not in WHITE)
    vocab = {}
    for u in ["_w", "_def"] + ["_" + t for t in POS_TAGS]:
        vocab.setdefault(u, len(vocab) + 2)
    for c, n in chars.most_common():
        if n >= args.min_char and c not in vocab:
            vocab[c] = len(vocab) + 2
    V = len(vocab) + 2
    log("vocabulary: %d rows; lexicon: %d words" % (V, len(lex_words)))

    examples = []
    for ex in trainset:
        for use_lex in (True, False):
            units = units_of(ex["s"], lexicon if use_lex else None)
            if not units:
                continue
            if not use_lex and random.random() >= args.no_lexicon_share:
                continue
            ids = [vocab.get(u, 1) for u, _, _, _ in units]
            # Rare characters teach the unknown row too.
            ids = [1 if (i > 1 and not units[k][2] and chars[units[k][0]] < 3 and random.random() < 0.5) else i
                   for k, i in enumerate(ids)]
            gold = gold_classes(units, ex["w"])
            weight = [0.0 if f else 1.0 for _, _, f, _ in units]
            examples.append((ids, gold, weight))
    model = build_model(torch, V, C, H, D)
    opt = torch.optim.Adam(model.parameters(), lr=args.lr)
    for epoch in range(args.epochs):
        random.shuffle(examples)
        examples_sorted = sorted(examples, key=lambda e: len(e[0]))
        batches = [examples_sorted[i:i + args.batch] for i in range(0, len(examples_sorted), args.batch)]
        random.shuffle(batches)
        total, n = 0.0, 0
        for batch in batches:
            T = max(len(e[0]) for e in batch)
            ids = torch.zeros(len(batch), T, dtype=torch.long)
            gold = torch.zeros(len(batch), T, dtype=torch.long)
            w = torch.zeros(len(batch), T)
            mask = torch.zeros(len(batch), T)
            lengths = torch.tensor([len(e[0]) for e in batch])
            for k, (i, g, wt) in enumerate(batch):
                ids[k, :len(i)] = torch.tensor(i)
                gold[k, :len(g)] = torch.tensor(g)
                w[k, :len(wt)] = torch.tensor(wt)
                mask[k, :len(i)] = 1
            logits = model(ids, mask, lengths)
            loss = torch.nn.functional.cross_entropy(logits.reshape(-1, D), gold.reshape(-1), reduction="none")
            loss = (loss * w.reshape(-1)).sum() / w.sum().clamp(min=1)
            opt.zero_grad()
            loss.backward()
            torch.nn.utils.clip_grad_norm_(model.parameters(), 5.0)
            opt.step()
            total += float(loss)
            n += 1
        log("epoch %d: loss %.4f" % (epoch + 1, total / max(n, 1)))
        if args.lr_decay and epoch + 1 >= args.epochs // 2:
            for g in opt.param_groups:
                g["lr"] *= 0.5

    m = export_arrays(np, model, C, H)
    f1, figures = figures_of(np, m, vocab, held, lexicon, len(trainset))
    for line in figures:
        log(line)
    header = ["made by tools/train/mandarin_front/train_segmenter.py " + " ".join(sys.argv[1:]),
              "from tools/gen/zh_teachers/data (teacher segmentation of tools/gen/zh_corpus/data/train.txt.zst)",
              "C %d H %d D %d, lexicon min frequency %d, %d epochs" % (C, H, D, args.min_freq, args.epochs)] + figures
    write_output(args.out, header, m, vocab, lexicon, C, H, D)
    log("wrote " + args.out)
    return f1


def smoke_output_ok(kinds, text):
    """Whether a smoke run's file has its dimensions, a code row per vocabulary row, the punctuation and
    more in its lexicon, and both cells."""
    dims = [l for l in text.splitlines() if l.startswith("dims\t")][0].split("\t")
    return (kinds["dims"] == 1 and kinds["code"] == int(dims[1]) and kinds["word"] > len(PUNCTUATION)
            and kinds["forward"] == 1 and kinds["backward"] == 1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=OUT)
    ap.add_argument("--epochs", type=int, default=8)
    zh_data.add_corpus_limits(ap)
    ap.add_argument("--embedding", type=int, default=32)
    ap.add_argument("--hidden", type=int, default=32)
    ap.add_argument("--min-freq", type=int, default=3)
    ap.add_argument("--min-char", type=int, default=2)
    ap.add_argument("--min-bad", type=int, default=3)
    ap.add_argument("--relexicon", action="store_true", help="with --evaluate: choose the lexicon again")
    ap.add_argument("--no-lexicon-share", type=float, default=0.25)
    ap.add_argument("--batch", type=int, default=64)
    ap.add_argument("--lr", type=float, default=0.005)
    ap.add_argument("--lr-decay", action="store_true", default=True)
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--smoke", action="store_true")
    ap.add_argument("--evaluate", metavar="FILE", help="measure a trained file again and rewrite its figures")
    args = ap.parse_args()
    missing = zh_data.missing_prerequisites(args.smoke)
    if missing is not None:
        return missing
    if args.evaluate:
        reevaluate(args.evaluate, args)
        return 0
    if args.smoke:
        return zh_data.smoke_run(args, "segmenter.txt.zst", train, smoke_output_ok,
                                 limit=60, heldout_limit=20, epochs=1, min_freq=1, embedding=8, hidden=8)
    train(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
