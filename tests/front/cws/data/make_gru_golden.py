#!/usr/bin/env python3
"""Reference outputs of the segmenter's GRU cell, computed independently with NumPy.

Writes gru_golden.bin: for each case, int32 H, I, T, then the serialized cell (gate kernel
(I+H)x2H row-major, gate bias 2H, candidate kernel (I+H)xH, candidate bias H), the T x I inputs and
the T x H expected states, all little-endian float32. A final int32 0 ends the file.
Run: /usr/bin/python3 make_gru_golden.py  (Debian python3-numpy)
"""
import os
import numpy as np

f32 = np.float32


def sigmoid(x):
    e = np.exp(-x.astype(f32)).astype(f32)
    return (1.0 / (1.0 + e.astype(np.float64))).astype(f32)


def gru(x, gk, gb, ck, cb):
    T, I = x.shape
    H = cb.shape[0]
    h = np.zeros(H, f32)
    out = np.zeros((T, H), f32)
    for t in range(T):
        z = np.concatenate([x[t], h]).astype(f32)
        g = sigmoid((z @ gk + gb).astype(f32))
        r, u = g[:H], g[H:]
        z2 = np.concatenate([x[t], (r * h).astype(f32)]).astype(f32)
        c = np.tanh((z2 @ ck + cb).astype(f32)).astype(f32)
        h = (u * h + (f32(1) - u) * c).astype(f32)
        out[t] = h
    return out


def main():
    rng = np.random.default_rng(20261226)
    cases = [(2, 1, 4, 1.0), (4, 3, 6, 0.8), (8, 5, 9, 1.5), (16, 12, 20, 0.6)]
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gru_golden.bin")
    with open(path, "wb") as f:
        for H, I, T, scale in cases:
            gk = (rng.standard_normal((I + H, 2 * H)) * scale).astype(f32)
            gb = (rng.standard_normal(2 * H) * 0.5).astype(f32)
            ck = (rng.standard_normal((I + H, H)) * scale).astype(f32)
            cb = (rng.standard_normal(H) * 0.5).astype(f32)
            x = (rng.standard_normal((T, I)) * 2.0).astype(f32)
            y = gru(x, gk, gb, ck, cb)
            np.array([H, I, T], "<i4").tofile(f)
            for a in (gk, gb, ck, cb, x, y):
                a.astype("<f4").tofile(f)
        np.array([0], "<i4").tofile(f)


if __name__ == "__main__":
    main()
