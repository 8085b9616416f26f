#!/usr/bin/python3
"""Trainer of a neural voice's duration and acoustic networks, and their export for the engine.

    OPENBLAS_NUM_THREADS=1 train.py --data DIR [--data DIR ...] --out DIR --build BUILD_DIR
                                   [--lang c] [--steps N] [--duration-steps N] [--seed S]
                                   [--sizes DH,DC,AH,AC] [--lr R] [--decay] [--threads T]
                                   [--held DIR] [--container OUT.acoustic] [--check]

DIR holds utterance folders as tools/train/utterances.py or tools/train/teacher/teacher.py write them
(utt.dur.npy: the duration rows from ttsengine-features; the acoustic rows either whole in utt.aco.npy
or as utt.pos.npy, their last 11 columns, each frame's first q columns being its label's duration row;
utt.dur: five state durations per label; utt.frames.npy: the target frames). The input sizes come from
the rows. The networks have the engine's layers: duration = fully connected ReLU (DH units), LSTM (DC
cells), fully connected to 6 (the phone's frames, then its five states' frames); acoustic = input scale,
fully connected ReLU (AH), LSTM (AC), fully connected to the frame; each output is de-normalised by a
multiply and an add layer. Defaults are the sizes of the built-in voices (128, 64, 256, 128).
The acoustic network's first layer is computed once per label for the q question columns and once per
frame for the 11 position columns (the same sums as on whole rows, far fewer of them).

--steps counts the acoustic network's steps, --duration-steps the duration network's (default: as
many; 0 leaves a network as it starts, so that two runs can train one each at the same time); --decay lowers the learning rate (--lr, default 0.002) linearly to a tenth over the second half
of each network's steps; --held DIR reports both networks' losses on held-out utterances after
training; --threads sets torch's threads (default 4); --save-every K writes the networks' folders every
K acoustic steps; --chunk N trains the acoustic network on pieces of N frames cut from the utterances
at a random phase each pass (default: whole utterances); --gain-db G writes the acoustic network with
an exact output gain of G dB (its log-amplitude column's add layer moved).

The trained networks are written to OUT/duration and OUT/acoustic (layers.txt and .npy tensors, the
folder form of ttsengine-netexport) and, with --container, exported through ttsengine-netexport (the
network writer with the engine's 16-bit and 8-bit quantisation). --check runs the exported networks
through the engine's reader on the first utterance and prints what quantisation costs (RMS difference
on the normalised outputs, and the MCD and log-F0 difference of the frames against the float networks).

Use /usr/bin/python3 with Debian's python3-torch and python3-numpy. Set OPENBLAS_NUM_THREADS=1 and let
torch use its own threads: with both thread pools on, a step is many times slower.
"""

import argparse
import glob
import json
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
import torch  # noqa: E402

STATES = 5
POSITION = 11
LOG_AMPLITUDE_COLUMN = 7  # c0 of the vocoder's frame
LENGTH_SCALE = 0.01      # the acoustic rows' two length columns (frames) are multiplied by this
# The engine shortens the phone length of every Mandarin phone for which question 562 ("*+0_*", the last
# syllable of an intonational phrase) holds, the utterance's last label excepted, by 0.8: the targets of
# those phones are lengthened by as much, so that the voice gives the recordings' lengths.
MANDARIN_QUESTIONS = 1286
PHRASE_FINAL_QUESTION = 562
PHRASE_FINAL_FACTOR = 0.8


class Utterance:
    def __init__(self, folder):
        self.folder = folder
        self.dur_rows = np.load(os.path.join(folder, "utt.dur.npy"))
        states = np.loadtxt(os.path.join(folder, "utt.dur"), dtype=np.float32, ndmin=2)
        if states.shape[1] != STATES or not np.all(states >= 0) or states.sum() <= 0:
            raise ValueError(f"{folder}: utt.dur is not five frame counts per label")
        self.dur_target = np.concatenate([states.sum(axis=1, keepdims=True), states], axis=1)
        if self.dur_rows.shape[1] == MANDARIN_QUESTIONS:
            final = self.dur_rows[:, PHRASE_FINAL_QUESTION] == 1.0
            final[-1] = False
            self.dur_target[final, 0] /= PHRASE_FINAL_FACTOR
        self.frames = np.load(os.path.join(folder, "utt.frames.npy"))
        if self.dur_rows.ndim != 2 or self.frames.ndim != 2 or len(self.dur_rows) != len(self.dur_target):
            raise ValueError(f"{folder}: rows and targets differ in length")
        q = self.dur_rows.shape[1]
        phone_frames = states.sum(axis=1).astype(np.int64)
        self.frame_label = np.repeat(np.arange(len(phone_frames)), phone_frames)
        pos_path = os.path.join(folder, "utt.pos.npy")
        if os.path.exists(pos_path):
            self.pos = np.load(pos_path)
        else:
            aco = np.load(os.path.join(folder, "utt.aco.npy"), mmap_mode="r")
            if aco.shape != (len(self.frame_label), q + POSITION) or \
                    not np.array_equal(aco[:, :q], self.dur_rows[self.frame_label]):
                raise ValueError(f"{folder}: the acoustic rows are not the labels' rows and 11 columns")
            self.pos = np.array(aco[:, q:], dtype=np.float32)
        if len(self.frames) != len(self.frame_label) or self.pos.shape != (len(self.frames), POSITION) or \
                not np.all(np.isfinite(self.frames)) or not np.all(np.isfinite(self.pos)):
            raise ValueError(f"{folder}: rows and targets differ in length")

    def aco_rows(self):
        """The acoustic network's whole input rows."""
        return np.concatenate([self.dur_rows[self.frame_label].astype(np.float32), self.pos], axis=1)


def load(dirs):
    """The utterances of the folders; a damaged one ends the run with one line naming it."""
    folders = []
    for d in dirs:
        folders += sorted(os.path.dirname(p) for p in glob.glob(os.path.join(d, "*", "utt.frames.npy")))
    if not folders:
        raise SystemExit("train.py: no utterances in " + ", ".join(dirs))
    utts = []
    for f in folders:
        try:
            utts.append(Utterance(f))
        except (OSError, ValueError, EOFError) as e:
            raise SystemExit(f"train.py: {f}: {str(e).splitlines()[0] if str(e) else type(e).__name__}")
    return utts


class Net(torch.nn.Module):
    """fully connected ReLU -> LSTM -> fully connected, with fixed input scale and output statistics."""

    def __init__(self, n_in, hidden, cells, n_out, in_scale, mean, std):
        super().__init__()
        self.fc = torch.nn.Linear(n_in, hidden)
        self.lstm = torch.nn.LSTM(hidden, cells, batch_first=True)
        self.out = torch.nn.Linear(cells, n_out)
        self.register_buffer("in_scale", torch.tensor(in_scale, dtype=torch.float32))
        self.register_buffer("mean", torch.tensor(mean, dtype=torch.float32))
        self.register_buffer("std", torch.tensor(std, dtype=torch.float32))

    def normalised(self, x):
        h = torch.relu(self.fc(x * self.in_scale))
        y, _ = self.lstm(h)
        return self.out(y)

    def normalised_packed(self, label_rows, frame_label, pos, slots, shape):
        """normalised() of a batch given without padding: label_rows (labels of all items, q columns),
        frame_label (each frame's label among them), pos (each frame's 11 columns, or None when the
        frames are the labels), slots (each frame's place in the padded batch, shape B x T). The first
        layer's sums over the question columns are made once per label and shared by its frames: the
        same sums as on whole rows, far fewer of them."""
        q = label_rows.shape[1]
        w = self.fc.weight * self.in_scale
        h = label_rows @ w[:, :q].T
        if pos is not None:
            h = h[frame_label] + pos @ w[:, q:].T
        h = torch.relu(h + self.fc.bias)
        B, T = shape
        grid = torch.zeros(B * T, h.shape[1]).index_copy(0, slots, h).view(B, T, -1)
        y, _ = self.lstm(grid)
        return self.out(y)

    def forward(self, x):
        return self.normalised(x) * self.std + self.mean


def statistics(arrays):
    cat = np.concatenate(arrays, axis=0).astype(np.float64)
    mean = cat.mean(axis=0)
    std = np.maximum(cat.std(axis=0), 1e-3)
    return mean.astype(np.float32), std.astype(np.float32)


def batches(utts, length, rng, max_rows):
    """Lists of utterances whose rows add up to at most max_rows (one utterance at least)."""
    order = rng.permutation(len(utts))
    batch, rows = [], 0
    for i in order:
        n = length(utts[i])
        if batch and rows + n > max_rows:
            yield batch
            batch, rows = [], 0
        batch.append(utts[i])
        rows += n
    if batch:
        yield batch


def padded(arrays, dtype=np.float32):
    """[B x T x n] of the arrays (T x n each), zero-padded, and the mask [B x T x 1]."""
    T = max(len(a) for a in arrays)
    x = np.zeros((len(arrays), T) + arrays[0].shape[1:], dtype=dtype)
    m = np.zeros((len(arrays), T, 1), dtype=np.float32)
    for b, a in enumerate(arrays):
        x[b, :len(a)] = a
        m[b, :len(a)] = 1.0
    return torch.from_numpy(x), torch.from_numpy(m)


class Piece:
    """Frames s..e-1 of an utterance with the labels they belong to."""

    def __init__(self, u, s, e):
        a, b = int(u.frame_label[s]), int(u.frame_label[e - 1]) + 1
        self.dur_rows = u.dur_rows[a:b]
        self.frame_label = u.frame_label[s:e] - a
        self.pos = u.pos[s:e]
        self.frames = u.frames[s:e]


def pieces(utts, length, rng):
    """The utterances cut into pieces of `length` frames at a random phase (each piece's LSTM starts
    from a zero state; a short piece is cut only at an utterance's end)."""
    out = []
    for u in utts:
        n = len(u.frames)
        if n <= length:
            out.append(u)
            continue
        cuts = list(range(int(rng.integers(length // 2, length + 1)), n - length // 4, length))
        edges = [0] + cuts + [n]
        out += [Piece(u, s, e) for s, e in zip(edges[:-1], edges[1:])]
    return out


def packed(batch, field):
    """The batch's items side by side: their `field` rows concatenated, each row's place in the padded
    B x T grid, the targets and mask padded."""
    lengths = [len(getattr(u, field)) for u in batch]
    T = max(lengths)
    slots = np.concatenate([b * T + np.arange(n) for b, n in enumerate(lengths)])
    return torch.from_numpy(slots), (len(batch), T)


class DurationTask:
    name = "duration"

    @staticmethod
    def length(u):
        return len(u.dur_rows)

    @staticmethod
    def step(net, batch):
        rows = torch.from_numpy(np.concatenate([u.dur_rows for u in batch]).astype(np.float32))
        slots, shape = packed(batch, "dur_rows")
        y, m = padded([u.dur_target for u in batch])
        return net.normalised_packed(rows, None, None, slots, shape), (y - net.mean) / net.std, m


class AcousticTask:
    name = "acoustic"

    @staticmethod
    def length(u):
        return len(u.frames)

    @staticmethod
    def step(net, batch):
        rows = torch.from_numpy(np.concatenate([u.dur_rows for u in batch]).astype(np.float32))
        first = np.cumsum([0] + [len(u.dur_rows) for u in batch[:-1]])
        frame_label = torch.from_numpy(np.concatenate([u.frame_label + f for u, f in zip(batch, first)]))
        pos = torch.from_numpy(np.concatenate([u.pos for u in batch]).astype(np.float32))
        slots, shape = packed(batch, "frames")
        y, m = padded([u.frames for u in batch])
        return net.normalised_packed(rows, frame_label, pos, slots, shape), (y - net.mean) / net.std, m


def masked_mse(pred, y, m):
    return (((pred - y) ** 2) * m).sum() / (m.sum() * y.shape[2])


def train_net(net, utts, task, steps, max_rows, seed, lr=2e-3, decay=False, save=None, save_every=0, chunk=0):
    rng = np.random.default_rng(seed)
    opt = torch.optim.Adam(net.parameters(), lr=lr)
    losses = []
    step = 0
    start = time.time()
    while step < steps:
        items = pieces(utts, chunk, rng) if chunk > 0 else utts
        for batch in batches(items, task.length, rng, max_rows):
            if decay:
                for g in opt.param_groups:
                    g["lr"] = lr * min(1.0, max(0.1, 1.0 - 1.8 * (step / steps - 0.5)))
            pred, y, m = task.step(net, batch)
            loss = masked_mse(pred, y, m)
            opt.zero_grad()
            loss.backward()
            torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
            opt.step()
            losses.append(float(loss))
            step += 1
            if save and save_every and step % save_every == 0:
                save()
            if step % 10 == 0 or step == 1 or step == steps:
                print(f"{task.name} step {step} loss {losses[-1]:.4f} ({time.time() - start:.0f} s)", flush=True)
            if step >= steps:
                break
    return losses


def held_loss(net, utts, task, max_rows):
    """Mean normalised loss over held-out utterances (weighted by their rows)."""
    total = rows = 0.0
    with torch.no_grad():
        for batch in batches(utts, task.length, np.random.default_rng(0), max_rows):
            pred, y, m = task.step(net, batch)
            n = float(m.sum())
            total += float(masked_mse(pred, y, m)) * n
            rows += n
    return total / max(rows, 1.0)


def engine_lstm(lstm):
    """torch LSTM weights as the engine's [in + h][4h] matrix and bias, gates (input, candidate,
    forget, output), the forget bias less the 1 the engine adds."""
    h = lstm.hidden_size
    w_ih = lstm.weight_ih_l0.detach().numpy()
    w_hh = lstm.weight_hh_l0.detach().numpy()
    b = (lstm.bias_ih_l0 + lstm.bias_hh_l0).detach().numpy().copy()
    gi, gf, gg, go = (slice(k * h, (k + 1) * h) for k in range(4))
    order = [gi, gg, gf, go]
    w = np.concatenate([w_ih, w_hh], axis=1)            # [4h][in + h]
    w = np.concatenate([w[s] for s in order], axis=0)    # engine gate order
    bias = np.concatenate([b[s] for s in order])
    bias[2 * h:3 * h] -= 1.0
    return w.T.astype(np.float32), bias[None, :].astype(np.float32)


def write_folder(net, folder, gain_db=0.0):
    """The network as layers.txt and .npy tensors; gain_db (acoustic networks) moves the log amplitude
    c0 (frame column 7) of the de-normalising add layer by ln(10^(gain_db / 20)): an exact gain of
    the voice's output."""
    os.makedirs(folder, exist_ok=True)

    def save(name, a):
        np.save(os.path.join(folder, name), np.ascontiguousarray(a, dtype=np.float32))

    n_in = net.fc.in_features
    save("in_scale.npy", net.in_scale.numpy()[None, :])
    save("fc.w.npy", net.fc.weight.detach().numpy().T)
    save("fc.b.npy", net.fc.bias.detach().numpy()[None, :])
    w, b = engine_lstm(net.lstm)
    save("lstm.w.npy", w)
    save("lstm.b.npy", b)
    save("out.w.npy", net.out.weight.detach().numpy().T)
    save("out.b.npy", net.out.bias.detach().numpy()[None, :])
    save("std.npy", net.std.numpy()[None, :])
    mean = net.mean.numpy()[None, :].copy()
    if gain_db:
        mean[0, LOG_AMPLITUDE_COLUMN] += gain_db / 20.0 * math.log(10.0)
    save("mean.npy", mean)
    lines = [f"input {n_in}"]
    if not np.all(net.in_scale.numpy() == 1.0):
        lines.append("mul in_scale.npy")
    lines += ["fcrelu fc.w.npy fc.b.npy", "lstm lstm.w.npy lstm.b.npy", "fc out.w.npy out.b.npy",
              "mul std.npy", "add mean.npy"]
    with open(os.path.join(folder, "layers.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def check(build, lang, model_data, utt, dur_net, aco_net, gain_db=0.0):
    """What the engine's quantised networks give against the float ones, on one utterance."""
    tool = os.path.join(build, "tools", "train", "ttsengine-netexport")
    with tempfile.TemporaryDirectory() as d:
        dur_rows = os.path.join(d, "dur.npy")
        aco_rows = os.path.join(d, "aco.npy")
        np.save(dur_rows, utt.dur_rows.astype(np.float32))
        whole = utt.aco_rows()
        np.save(aco_rows, whole)
        subprocess.run([tool, "--run", model_data, "--lang", lang, "--rows", dur_rows, aco_rows, "-o",
                        os.path.join(d, "q")], check=True)
        qd = np.load(os.path.join(d, "q.dur.npy"))
        qa = np.load(os.path.join(d, "q.aco.npy"))
        qa[:, LOG_AMPLITUDE_COLUMN] -= gain_db / 20.0 * math.log(10.0)
    with torch.no_grad():
        fd = dur_net(torch.from_numpy(utt.dur_rows[None].astype(np.float32)))[0].numpy()
        fa = aco_net(torch.from_numpy(whole[None]))[0].numpy()
    nd = np.sqrt(np.mean(((qd - fd) / dur_net.std.numpy()) ** 2))
    na = np.sqrt(np.mean(((qa - fa) / aco_net.std.numpy()) ** 2))
    diff = qa[:, 8:] - fa[:, 8:]
    mcd = float(np.mean(10.0 / math.log(10.0) * np.sqrt(2.0 * np.sum(diff * diff, axis=1))))
    lf0 = float(np.sqrt(np.mean((qa[:, 1] - fa[:, 1]) ** 2)))
    return {"duration_rms_normalised": float(nd), "acoustic_rms_normalised": float(na),
            "mcd_db_quantised_vs_float": mcd, "lf0_rmse_quantised_vs_float": lf0}


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--data", action="append", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--lang", default="c")
    ap.add_argument("--steps", type=int, default=2000)
    ap.add_argument("--duration-steps", type=int)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--sizes", default="128,64,256,128")
    ap.add_argument("--max-rows", type=int, default=8000)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--decay", action="store_true")
    ap.add_argument("--threads", type=int, default=4)
    ap.add_argument("--held", action="append", default=[])
    ap.add_argument("--save-every", type=int, default=0)
    ap.add_argument("--chunk", type=int, default=0)
    ap.add_argument("--gain-db", type=float, default=0.0)
    ap.add_argument("--container")
    ap.add_argument("--check", action="store_true")
    a = ap.parse_args(argv[1:])
    torch.manual_seed(a.seed)
    torch.set_num_threads(max(1, a.threads))
    dh, dc, ah, ac = (int(v) for v in a.sizes.split(","))
    utts = load(a.data)
    q = utts[0].dur_rows.shape[1]
    frame_dim = utts[0].frames.shape[1]
    if any(u.dur_rows.shape[1] != q or u.frames.shape[1] != frame_dim for u in utts):
        raise SystemExit("train.py: utterances with rows or frames of different widths")
    dmean, dstd = statistics([u.dur_target for u in utts])
    amean, astd = statistics([u.frames for u in utts])
    scale = np.ones(q + POSITION, dtype=np.float32)
    scale[q + 9:] = LENGTH_SCALE
    dur_net = Net(q, dh, dc, 6, np.ones(q, dtype=np.float32), dmean, dstd)
    aco_net = Net(q + POSITION, ah, ac, frame_dim, scale, amean, astd)
    print(f"train.py: {len(utts)} utterances, {sum(len(u.frames) for u in utts)} frames, q {q}, "
          f"torch threads {torch.get_num_threads()}", flush=True)
    os.makedirs(a.out, exist_ok=True)

    def save():
        write_folder(dur_net, os.path.join(a.out, "duration"))
        write_folder(aco_net, os.path.join(a.out, "acoustic"), a.gain_db)

    dsteps = a.steps if a.duration_steps is None else a.duration_steps
    # Losses over a fixed sample of the training utterances before and after training (the per-step
    # losses are of different batches).
    sample = utts[::max(1, len(utts) // 64)][:64]
    before = (held_loss(dur_net, sample, DurationTask, a.max_rows), held_loss(aco_net, sample, AcousticTask, a.max_rows))
    dl = train_net(dur_net, utts, DurationTask, dsteps, a.max_rows, a.seed, a.lr, a.decay)
    al = train_net(aco_net, utts, AcousticTask, a.steps, a.max_rows, a.seed + 1, a.lr, a.decay, save, a.save_every,
                  a.chunk)
    save()
    report = {"utterances": len(utts), "steps": a.steps, "duration_steps": dsteps, "sizes": [dh, dc, ah, ac],
              "duration_loss_first": dl[0] if dl else None,
              "duration_loss_last": float(np.mean(dl[-5:])) if dl else None,
              "acoustic_loss_first": al[0] if al else None,
              "acoustic_loss_last": float(np.mean(al[-5:])) if al else None,
              "duration_loss_before": before[0], "duration_loss_after": held_loss(dur_net, sample, DurationTask, a.max_rows),
              "acoustic_loss_before": before[1], "acoustic_loss_after": held_loss(aco_net, sample, AcousticTask, a.max_rows)}
    if a.held:
        held = load(a.held)
        report["held_utterances"] = len(held)
        report["duration_loss_held"] = held_loss(dur_net, held, DurationTask, a.max_rows)
        report["acoustic_loss_held"] = held_loss(aco_net, held, AcousticTask, a.max_rows)
    if a.container:
        model_data = os.path.join(a.out, "model.data")
        subprocess.run([os.path.join(a.build, "tools", "train", "ttsengine-netexport"), "--lang", a.lang,
                        "--duration", os.path.join(a.out, "duration"), "--acoustic", os.path.join(a.out, "acoustic"),
                        "-o", a.container, "--model-data", model_data, "--name", f"trained-{a.lang}",
                        "--description", "neural voice trained by tools/train/train.py"], check=True)
        if a.check:
            report.update(check(a.build, a.lang, model_data, utts[0], dur_net, aco_net, a.gain_db))
    with open(os.path.join(a.out, "report.json"), "w") as f:
        json.dump(report, f, indent=1)
    print("train.py: " + json.dumps(report), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
