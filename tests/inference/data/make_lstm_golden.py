#!/usr/bin/python3
# Makes the golden files of the quantised LSTM test (net_lstm_test.cpp) with NumPy:
#   lstm_golden_case.bin      int32 in, h, T, batch; float32 weights [in+h][4h], bias [4h], inputs [batch*T][in]
#   lstm_golden_expect.bin    int8 gate codes [4h][in+h]; float32 column scales [4h];
#                             float32 first-step gate pre-activations [batch][4h]; float32 outputs [batch*T][h]
#   logistic_golden.bin       int32 n; float32 x[n]; float32 fast logistic of x[n]
# The emulation follows the layer's arithmetic: int8 codes truncated toward zero, int32 sums, single
# precision gate maths with the bit-level fast logistic; tanh is taken in double and rounded to float,
# so outputs may differ from the library's tanhf by an ulp (the test allows a small tolerance there).
# Run: /usr/bin/python3 make_lstm_golden.py  (from this directory)
import numpy as np

f32 = np.float32
RNG = np.random.default_rng(20240611)


def fast_logistic(x):
    x = np.asarray(x, dtype=np.float32)
    b = f32(1065353216.0) - (x * f32(12102203.0)).astype(np.float32)
    b = b.astype(np.float32)
    b = np.where(np.isnan(b), f32(2139095040.0), np.clip(b, f32(0.0), f32(2139095040.0))).astype(np.float32)
    v = b.astype(np.int32).view(np.uint32)
    m = ((v & np.uint32(0x007FFFFF)) | np.uint32(0x3F800000)).view(np.float32)
    s = (v & np.uint32(0x7F800000)).view(np.float32)
    p = (f32(0.013555747456848621) * m).astype(np.float32)
    for c in (-0.0021906199399381876, 0.16661714017391205, 0.31214672327041626):
        p = (p + f32(c)).astype(np.float32)
        p = (p * m).astype(np.float32)
    p = (p + f32(0.5098710060119629)).astype(np.float32)
    e = (p * s).astype(np.float32)
    return (1.0 / (e.astype(np.float64) + 1.0)).astype(np.float32)


def scale_of(v):
    m = np.float32(np.finfo(np.float32).tiny)
    for a in np.abs(v.astype(np.float32)):
        if a > m:
            m = a
    return f32(np.float64(m) * 0.007874015748031496)


def to_codes(q):
    q = np.nan_to_num(q.astype(np.float32), nan=0.0)
    return np.trunc(np.clip(q, -127.0, 127.0)).astype(np.int8)


def gen_weights_c(w):
    K, G = w.shape
    scales = np.array([scale_of(w[:, j]) for j in range(G)], dtype=np.float32)
    codes = np.empty((G, K), dtype=np.int8)
    for j in range(G):
        codes[j] = to_codes((w[:, j] / scales[j]).astype(np.float32))
    return codes, scales


def tanh32(x):
    return np.tanh(x.astype(np.float64)).astype(np.float32)


def lstm(w, bias, xs, h, batch, T):
    codes, scales = gen_weights_c(w)
    in_dim = xs.shape[1]
    outs = np.zeros((batch * T, h), dtype=np.float32)
    first_gates = np.zeros((batch, 4 * h), dtype=np.float32)
    for b in range(batch):
        hp = np.zeros(h, dtype=np.float32)
        cp = np.zeros(h, dtype=np.float32)
        for t in range(T):
            v = np.concatenate([xs[b * T + t], hp]).astype(np.float32)
            s = scale_of(v)
            r = f32(f32(1.0) / s)
            xc = to_codes((v * r).astype(np.float32))
            acc = (codes.astype(np.int32) @ xc.astype(np.int32)).astype(np.int32)
            k = (s * scales).astype(np.float32)
            g = ((k * acc.astype(np.float32)).astype(np.float32) + bias).astype(np.float32)
            if t == 0:
                first_gates[b] = g
            gi, gj, gf, go = g[:h], g[h:2 * h], g[2 * h:3 * h], g[3 * h:]
            f = fast_logistic((gf + f32(1.0)).astype(np.float32))
            fc = (cp * f).astype(np.float32)
            i = fast_logistic(gi)
            j = tanh32(gj)
            c = ((j * i).astype(np.float32) + fc).astype(np.float32)
            o = fast_logistic(go)
            hn = (tanh32(c) * o).astype(np.float32)
            outs[b * T + t] = hn
            hp, cp = hn, c
    return codes, scales, first_gates, outs


def main():
    in_dim, h, T, batch = 7, 5, 20, 2
    K, G = in_dim + h, 4 * h
    w = RNG.uniform(-0.8, 0.8, size=(K, G)).astype(np.float32)
    w[:, 3] = 0.0  # a gate column of zeros contributes nothing
    bias = RNG.uniform(-0.5, 0.5, size=G).astype(np.float32)
    xs = RNG.uniform(-2.0, 2.0, size=(batch * T, in_dim)).astype(np.float32)
    codes, scales, first_gates, outs = lstm(w, bias, xs, h, batch, T)
    with open("lstm_golden_case.bin", "wb") as fh:
        np.array([in_dim, h, T, batch], dtype="<i4").tofile(fh)
        w.astype("<f4").tofile(fh)
        bias.astype("<f4").tofile(fh)
        xs.astype("<f4").tofile(fh)
    with open("lstm_golden_expect.bin", "wb") as fh:
        codes.tofile(fh)
        scales.astype("<f4").tofile(fh)
        first_gates.astype("<f4").tofile(fh)
        outs.astype("<f4").tofile(fh)
    xs_l = np.concatenate([np.linspace(-30, 30, 241), RNG.uniform(-90, 90, 200), [0.0, 1.0, -5.0, 20.0, -100.0, 88.0,
                                                                                 -88.0, 1e-8, -1e-8]]).astype(np.float32)
    with open("logistic_golden.bin", "wb") as fh:
        np.array([xs_l.size], dtype="<i4").tofile(fh)
        xs_l.astype("<f4").tofile(fh)
        fast_logistic(xs_l).astype("<f4").tofile(fh)


if __name__ == "__main__":
    main()
