#!/usr/bin/python3
"""Trainer of a neural voice's duration and acoustic networks, and their export for the engine.

    OPENBLAS_NUM_THREADS=1 train.py --data DIR [--data DIR ...] --out DIR --build BUILD_DIR
                                   [--lang c] [--steps N] [--seed S] [--sizes DH,DC,AH,AC]
                                   [--container OUT.acoustic] [--check]

DIR holds utterance folders as tools/train/utterances.py writes them (utt.dur.npy and utt.aco.npy: the
rows from ttsengine-features; utt.dur: five state durations per label; utt.frames.npy: the analysed
frames). The networks have the engine's layers: duration = fully connected ReLU (DH units), LSTM (DC
cells), fully connected to 6 (the phone's frames, then its five states' frames); acoustic = input scale,
fully connected ReLU (AH), LSTM (AC), fully connected to the frame; each output is de-normalised by a
multiply and an add layer. Defaults are the sizes of the built-in voices (128, 64, 256, 128).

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
        self.aco_rows = np.load(os.path.join(folder, "utt.aco.npy"), mmap_mode="r")
        states = np.loadtxt(os.path.join(folder, "utt.dur"), dtype=np.float32, ndmin=2)
        self.dur_target = np.concatenate([states.sum(axis=1, keepdims=True), states], axis=1)
        if self.dur_rows.shape[1] == MANDARIN_QUESTIONS:
            final = self.dur_rows[:, PHRASE_FINAL_QUESTION] == 1.0
            final[-1] = False
            self.dur_target[final, 0] /= PHRASE_FINAL_FACTOR
        self.frames = np.load(os.path.join(folder, "utt.frames.npy"))
        if len(self.frames) != len(self.aco_rows) or len(self.dur_rows) != len(self.dur_target):
            raise ValueError(f"{folder}: rows and targets differ in length")


def load(dirs):
    folders = []
    for d in dirs:
        folders += sorted(os.path.dirname(p) for p in glob.glob(os.path.join(d, "*", "utt.aco.npy")))
    if not folders:
        raise SystemExit("train.py: no utterances in " + ", ".join(dirs))
    return [Utterance(f) for f in folders]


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

    def forward(self, x):
        return self.normalised(x) * self.std + self.mean


def statistics(arrays):
    cat = np.concatenate(arrays, axis=0).astype(np.float64)
    mean = cat.mean(axis=0)
    std = np.maximum(cat.std(axis=0), 1e-3)
    return mean.astype(np.float32), std.astype(np.float32)


def batches(utts, field_x, field_y, rng, max_rows):
    """Lists of utterances whose rows add up to at most max_rows (one utterance at least)."""
    order = rng.permutation(len(utts))
    batch, rows = [], 0
    for i in order:
        n = len(getattr(utts[i], field_x))
        if batch and rows + n > max_rows:
            yield batch
            batch, rows = [], 0
        batch.append(utts[i])
        rows += n
    if batch:
        yield batch


def padded(batch, field_x, field_y, net):
    T = max(len(getattr(u, field_x)) for u in batch)
    nx = getattr(batch[0], field_x).shape[1]
    ny = getattr(batch[0], field_y).shape[1]
    x = np.zeros((len(batch), T, nx), dtype=np.float32)
    y = np.zeros((len(batch), T, ny), dtype=np.float32)
    m = np.zeros((len(batch), T, 1), dtype=np.float32)
    for b, u in enumerate(batch):
        n = len(getattr(u, field_x))
        x[b, :n] = getattr(u, field_x)
        y[b, :n] = getattr(u, field_y)
        m[b, :n] = 1.0
    y = (torch.from_numpy(y) - net.mean) / net.std
    return torch.from_numpy(x), y, torch.from_numpy(m)


def train_net(net, utts, field_x, field_y, steps, max_rows, seed, label):
    rng = np.random.default_rng(seed)
    opt = torch.optim.Adam(net.parameters(), lr=2e-3)
    losses = []
    step = 0
    start = time.time()
    while step < steps:
        for batch in batches(utts, field_x, field_y, rng, max_rows):
            x, y, m = padded(batch, field_x, field_y, net)
            pred = net.normalised(x)
            loss = (((pred - y) ** 2) * m).sum() / (m.sum() * y.shape[2])
            opt.zero_grad()
            loss.backward()
            torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
            opt.step()
            losses.append(float(loss))
            step += 1
            if step % 10 == 0 or step == 1 or step == steps:
                print(f"{label} step {step} loss {losses[-1]:.4f} ({time.time() - start:.0f} s)", flush=True)
            if step >= steps:
                break
    return losses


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


def write_folder(net, folder):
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
    save("mean.npy", net.mean.numpy()[None, :])
    lines = [f"input {n_in}"]
    if not np.all(net.in_scale.numpy() == 1.0):
        lines.append("mul in_scale.npy")
    lines += ["fcrelu fc.w.npy fc.b.npy", "lstm lstm.w.npy lstm.b.npy", "fc out.w.npy out.b.npy",
              "mul std.npy", "add mean.npy"]
    with open(os.path.join(folder, "layers.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def check(build, lang, model_data, utt, dur_net, aco_net):
    """What the engine's quantised networks give against the float ones, on one utterance."""
    tool = os.path.join(build, "tools", "train", "ttsengine-netexport")
    with tempfile.TemporaryDirectory() as d:
        dur_rows = os.path.join(d, "dur.npy")
        aco_rows = os.path.join(d, "aco.npy")
        np.save(dur_rows, utt.dur_rows.astype(np.float32))
        np.save(aco_rows, np.asarray(utt.aco_rows, dtype=np.float32))
        subprocess.run([tool, "--run", model_data, "--lang", lang, "--rows", dur_rows, aco_rows, "-o",
                        os.path.join(d, "q")], check=True)
        qd = np.load(os.path.join(d, "q.dur.npy"))
        qa = np.load(os.path.join(d, "q.aco.npy"))
    with torch.no_grad():
        fd = dur_net(torch.from_numpy(utt.dur_rows[None].astype(np.float32)))[0].numpy()
        fa = aco_net(torch.from_numpy(np.asarray(utt.aco_rows, dtype=np.float32)[None]))[0].numpy()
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
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--sizes", default="128,64,256,128")
    ap.add_argument("--max-rows", type=int, default=8000)
    ap.add_argument("--container")
    ap.add_argument("--check", action="store_true")
    a = ap.parse_args(argv[1:])
    torch.manual_seed(a.seed)
    dh, dc, ah, ac = (int(v) for v in a.sizes.split(","))
    utts = load(a.data)
    q = utts[0].dur_rows.shape[1]
    frame_dim = utts[0].frames.shape[1]
    dmean, dstd = statistics([u.dur_target for u in utts])
    amean, astd = statistics([u.frames for u in utts])
    scale = np.ones(q + POSITION, dtype=np.float32)
    scale[q + 9:] = LENGTH_SCALE
    dur_net = Net(q, dh, dc, 6, np.ones(q, dtype=np.float32), dmean, dstd)
    aco_net = Net(q + POSITION, ah, ac, frame_dim, scale, amean, astd)
    print(f"train.py: {len(utts)} utterances, {sum(len(u.frames) for u in utts)} frames, "
          f"torch threads {torch.get_num_threads()}", flush=True)
    dl = train_net(dur_net, utts, "dur_rows", "dur_target", a.steps, a.max_rows, a.seed, "duration")
    al = train_net(aco_net, utts, "aco_rows", "frames", a.steps, a.max_rows, a.seed + 1, "acoustic")
    os.makedirs(a.out, exist_ok=True)
    write_folder(dur_net, os.path.join(a.out, "duration"))
    write_folder(aco_net, os.path.join(a.out, "acoustic"))
    report = {"utterances": len(utts), "steps": a.steps, "sizes": [dh, dc, ah, ac],
              "duration_loss_first": dl[0], "duration_loss_last": float(np.mean(dl[-5:])),
              "acoustic_loss_first": al[0], "acoustic_loss_last": float(np.mean(al[-5:]))}
    if a.container:
        model_data = os.path.join(a.out, "model.data")
        subprocess.run([os.path.join(a.build, "tools", "train", "ttsengine-netexport"), "--lang", a.lang,
                        "--duration", os.path.join(a.out, "duration"), "--acoustic", os.path.join(a.out, "acoustic"),
                        "-o", a.container, "--model-data", model_data, "--name", f"trained-{a.lang}",
                        "--description", "neural voice trained by tools/train/train.py"], check=True)
        if a.check:
            report.update(check(a.build, a.lang, model_data, utts[0], dur_net, aco_net))
    with open(os.path.join(a.out, "report.json"), "w") as f:
        json.dump(report, f, indent=1)
    print("train.py: " + json.dumps(report), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
