"""The HMM voice's generated tracks turned into the neural vocoder's frames.

A track row of the HMM voice is [ln G, w1 .. wp]: the gain and the line spectral pairs (radians,
ascending, linear frequency at 16 kHz) of the all-pole filter G / A(z) that its waveform generator runs,
after smoothing every segment's rows over five frames and spacing the pairs apart as that generator
does. The filter's log amplitude on the vocoder's 513 bins becomes the mel-cepstrum c0 .. c40
(all-pass 0.42) by tools/analysis's least-squares fit through the vocoder's own conversion; the log F0
track (-1e10 where unvoiced) gives the voicing, the interpolated log F0 and its deltas; voiced frames
get the band aperiodicities measured on the HMM voice's own voiced frames (VOICED_APERIODICITY),
unvoiced ones are fully aperiodic.
"""

import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "analysis"))
import analyse  # noqa: E402

UNVOICED_BELOW = -1.0e9
# ln of the vocoder's envelope level against the HMM filter's gain: the HMM generator's stored pulses
# and noise table, its output factor at full volume and the vocoder's own level together. Measured by
# `check.py` (the level of the two renderings of the same frames; 0 leaves ours 4.0 dB below).
LEVEL = 0.46


# The band aperiodicities of voiced frames: the median that tools/analysis measures on the voiced frames of
# the English HMM voice's own WAVs (check.py over 40 training utterances). The HMM generator's stored
# pulses are not purely periodic: rendered with the values of a noiseless pulse train ([5.03, 1.39,
# 7.66]) the frames are buzzier than the HMM voice, and the recogniser's word error rate over
# tools/measure's 60 sentences is 15.7% against 14.0% with these (the HMM voice itself: 13.0%).
VOICED_APERIODICITY = np.array([3.7546, -0.0272, 5.2356])


class TrackError(Exception):
    pass


def smooth_rows(rows):
    """Rows 2 .. T-3 become the mean of five, each from the rows already smoothed before it, as the
    HMM generator does in place."""
    r = np.array(rows, dtype=np.float32)
    for t in range(2, len(r) - 2):
        r[t] = np.float32(0.2) * (r[t - 1] + r[t] + r[t + 1] + r[t - 2] + r[t + 2])
    return r


def space_pairs(lsp):
    """The generator's spacing of every row's pairs (frames x p): neighbours at least 0.2 pi / p apart,
    the first at least that far from 0 and the last from pi, in single precision, pass by pass (at most
    1000). A row whose pass changes no value is done: the generator's further passes change nothing
    either (some rows keep meeting a gap just below the spacing by rounding and leave unchanged)."""
    w = np.array(lsp, dtype=np.float32)
    p = w.shape[1]
    d = np.float32(0.6283185307179586 / p)
    top = np.float32(3.1415927) - d
    rows = np.arange(len(w))
    for _ in range(1000):
        if len(rows) == 0:
            break
        sub = w[rows]
        before = sub.copy()
        for j in range(p - 1):
            gap = sub[:, j + 1] - sub[:, j]
            close = gap < d
            if close.any():
                half = np.float32(0.5) * (d - gap[close])
                sub[close, j] -= half
                sub[close, j + 1] += half
        sub[:, 0] = np.where(sub[:, 0] < d, d, sub[:, 0])
        sub[:, -1] = np.where(sub[:, -1] > top, top, sub[:, -1])
        w[rows] = sub
        rows = rows[np.any(sub != before, axis=1)]
    return w


def lpc_from_pairs(w):
    """a[0..p] (a0 = 1) of A(z) per row from p ascending pairs: the sum polynomial holds w1, w3, ...,
    the difference polynomial w2, w4, ... (and the roots -1 and 1 for even p, 1 and -1 both in the
    difference polynomial for odd p)."""
    T, p = w.shape
    P = np.ones((T, 1))
    Q = np.ones((T, 1))

    def times_quad(X, c):
        Y = np.zeros((T, X.shape[1] + 2))
        Y[:, :-2] += X
        Y[:, 1:-1] += X * c[:, None]
        Y[:, 2:] += X
        return Y

    for i in range(p):
        c = -2.0 * np.cos(w[:, i].astype(np.float64))
        if i % 2 == 0:
            P = times_quad(P, c)
        else:
            Q = times_quad(Q, c)
    if p % 2 == 0:
        P = np.concatenate([P, np.zeros((T, 1))], 1) + np.concatenate([np.zeros((T, 1)), P], 1)
        Q = np.concatenate([Q, np.zeros((T, 1))], 1) - np.concatenate([np.zeros((T, 1)), Q], 1)
    else:
        Q = np.concatenate([Q, np.zeros((T, 2))], 1) - np.concatenate([np.zeros((T, 2)), Q], 1)
    return (0.5 * (P + Q))[:, :p + 1]


def log_amplitude(rows, level=LEVEL):
    """ln |G / A(e^jw)| on the vocoder's bins 0 .. 512, plus `level`, per spectrum row."""
    rows = np.asarray(rows)
    a = lpc_from_pairs(space_pairs(rows[:, 1:]))
    A = np.abs(np.fft.rfft(a, analyse.FFT, axis=1))
    return rows[:, :1].astype(np.float64) - np.log(np.maximum(A, 1e-12)) + level


def voiced_aperiodicities():
    """The three band values of a voiced frame."""
    return VOICED_APERIODICITY.copy()


def frames_from_tracks(lf0, spectrum, segments, level=LEVEL):
    """Vocoder frames (T x 48) from the HMM voice's per-frame log F0 and spectrum rows; `segments` lists
    each pause-delimited segment's frame count (the generator smooths each on its own)."""
    lf0 = np.asarray(lf0, dtype=np.float64)
    spectrum = np.asarray(spectrum)
    T = len(lf0)
    if spectrum.shape[0] != T or sum(segments) != T or T == 0:
        raise TrackError(f"tracks of {T} and {spectrum.shape[0]} frames for segments of {sum(segments)}")
    if not np.all(np.isfinite(spectrum)) or not np.all(np.isfinite(lf0)):
        raise TrackError("tracks that are not finite")
    smoothed = []
    at = 0
    for n in segments:
        smoothed.append(smooth_rows(spectrum[at:at + n]))
        at += n
    logamp = log_amplitude(np.concatenate(smoothed), level)
    mc = logamp @ analyse.forms()["Ainv"].T
    quiet = mc[:, 0] < analyse.SILENT_C0
    mc[quiet, 0] = analyse.SILENT_C0
    voiced = lf0 > UNVOICED_BELOW
    f0 = np.where(voiced, np.exp(np.where(voiced, lf0, 0.0)), 0.0)
    interp = analyse.interpolated_log_f0(f0)
    d1, d2 = analyse.deltas(interp)
    frames = np.zeros((T, analyse.DIM))
    frames[:, 0] = voiced
    frames[:, 1] = interp
    frames[:, 2] = d1
    frames[:, 3] = d2
    frames[:, 4:7] = np.where(voiced[:, None], voiced_aperiodicities()[None, :],
                              analyse.band_aperiodicities(np.ones((1, analyse.BINS)), np.array([False]))[0])
    frames[:, 7:] = mc
    return frames.astype(np.float32)


def mcd_db(a, b):
    """Mean mel-cepstral distortion over c1 .. c40 of two frame arrays (as tools/analysis states it)."""
    return analyse.mcd(a, b)


def self_test():
    # Pairs of a known filter give it back: A(z) = 1 - 0.9 z^-1 has the pairs of its sum and difference
    # polynomials; here through a round trip of a random stable filter's roots.
    rng = np.random.default_rng(2)
    roots = 0.9 * np.exp(1j * np.sort(rng.uniform(0.2, 2.9, 5)))
    a = np.real(np.poly(np.concatenate([roots, roots.conj()])))
    P = np.concatenate([a, [0]]) + np.concatenate([[0], a[::-1]])
    Q = np.concatenate([a, [0]]) - np.concatenate([[0], a[::-1]])
    angles = np.sort(np.concatenate([np.angle(np.roots(P)), np.angle(np.roots(Q))]))
    w = angles[(angles > 1e-6) & (angles < math.pi - 1e-6)]
    assert len(w) == 10, w
    back = lpc_from_pairs(w[None, :])[0]
    assert np.max(np.abs(back - a)) < 1e-8, (back, a)
    # Spacing leaves well-spaced pairs alone and spreads close ones.
    spaced = space_pairs(np.array([[0.01, 0.02, 1.0, 2.0]]))
    assert spaced[0, 0] >= 0.6283185307179586 / 4 - 1e-6 and np.all(np.diff(spaced[0]) >= 0.157 - 1e-5), spaced
    # A flat filter (G = 1, pairs evenly spread) has a flat log amplitude near 0.
    p = 40
    even = np.pi * np.arange(1, p + 1) / (p + 1)
    la = log_amplitude(np.concatenate([[0.0], even])[None, :], level=0.0)
    assert np.max(np.abs(la)) < 1e-5, np.max(np.abs(la))
    print("hmm_frames self-test: 3 passed")


if __name__ == "__main__":
    self_test()
