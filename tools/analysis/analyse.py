#!/usr/bin/python3
"""Analysis of 16 kHz mono recordings into the engine's acoustic frames, and its round trip.

    analyse.py frames IN.wav OUT.npy        frames of IN.wav (float32, T x 48)
    analyse.py round-trip IN.wav --vocode BIN [--keep DIR]
                                            IN.wav analysed, rendered by our vocoder (BIN is
                                            ttsengine-vocode) and analysed again; prints the
                                            mel-cepstral distortion, the F0 error and the level
    analyse.py --self-test                  the numeric helpers on made-up signals

A frame per 5 ms (frame t centred on sample 80 t), in the vocoder's layout: voicing (1 or 0), natural-log
F0 (voiced frames; unvoiced ones carry the value interpolated between their voiced neighbours), its delta
and delta-delta (windows -0.5 0 0.5 and 1 -2 1), three band aperiodicities and the mel-cepstrum c0..c40 at
all-pass constant 0.42. The cepstrum is fitted by least squares through the vocoder's own conversion
(mel-cepstrum -> cepstrum by the truncated all-pass recursion -> log amplitude per bin), and the band
aperiodicities through its band-to-bin tables (read from src/vocoder/aperiodicity_tables.cpp), so that
what the vocoder makes of a frame is as close as those forms allow to what was measured.

Input this tool cannot take (another rate, not mono, not 16-bit PCM, a damaged or empty file) gives one
error line and status 1, and nothing is written. Uses python3-numpy only.
"""

import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 16000
HOP = 80                     # 5 ms
FFT = 1024
BINS = FFT // 2 + 1
ORDER = 40                   # mel-cepstrum order: frame dimension 48
DIM = ORDER + 8
ALPHA = 0.42
F0_MIN, F0_MAX = 60.0, 500.0
UNVOICED_F0 = 500.0
BAP_RIDGE = 1e-3
GROSS_CENTS = 1200.0 * math.log2(1.2)
VOICING_THRESHOLD = 0.5   # largest normalised difference at the period of a voiced frame
BAP_LIMIT = 20.0          # window length of unvoiced frames (3 periods of this F0)
# The vocoder's highest output coefficient while it takes in input coefficient i.
CEP_OPT = [126, 123, 121, 118, 115, 113, 110, 107, 105, 102, 99, 97, 94, 91, 89, 86, 83, 80, 78, 75, 72, 69,
           67, 64, 61, 58, 55, 53, 50, 47, 44, 41, 38, 35, 32, 29, 25, 22, 18, 14, 0]
# Log amplitude of a frame whose rendering is silent: the vocoder skips pulses whose c0 is below 0.3.
SILENT_C0 = -2.0
# Added to the log amplitude: the vocoder renders the fitted envelope 1.5 dB (ln: 0.17) below the level
# of the recording it was measured from (mean over 40 syllable recordings); this brings it back.
LEVEL_OFFSET = 0.17
HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = os.path.join(HERE, "..", "..", "src", "vocoder", "aperiodicity_tables.cpp")


class InputError(Exception):
    pass


# ----------------------------------------------------------------------------------------------- input

def read_wav(path):
    """Samples of a 16 kHz mono 16-bit PCM WAV file as floats on the 16-bit scale."""
    try:
        with wave.open(path, "rb") as w:
            if w.getnchannels() != 1:
                raise InputError(f"{path}: {w.getnchannels()} channels, not mono")
            if w.getframerate() != RATE:
                raise InputError(f"{path}: {w.getframerate()} Hz, not {RATE}")
            if w.getsampwidth() != 2 or w.getcomptype() != "NONE":
                raise InputError(f"{path}: not 16-bit PCM")
            n = w.getnframes()
            data = w.readframes(n)
    except (wave.Error, EOFError, struct.error) as e:
        raise InputError(f"{path}: not a readable WAV file ({e})")
    except OSError as e:
        raise InputError(f"{path}: cannot be read ({e.strerror or e})")
    if len(data) != 2 * n:
        raise InputError(f"{path}: cut short ({len(data) // 2} of {n} samples)")
    if n < 2 * HOP:
        raise InputError(f"{path}: too short to analyse ({n} samples)")
    return np.frombuffer(data, dtype="<i2").astype(np.float64)


def write_wav(path, samples):
    pcm = np.clip(np.round(samples), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def write_npy_atomic(path, frames):
    tmp = path + ".tmp"
    try:
        with open(tmp, "wb") as f:
            np.save(f, frames.astype(np.float32))
        os.replace(tmp, path)
    except OSError as e:
        try:
            os.remove(tmp)
        except OSError:
            pass
        raise InputError(f"cannot write {path} ({e.strerror or e})")


# ------------------------------------------------------------------------------------------------- F0

def frame_count(n):
    return n // HOP + 1


def frames_at(x, length):
    """Windows of `length` samples centred on every frame position (zero beyond the signal)."""
    half = length // 2
    padded = np.concatenate([np.zeros(half), x, np.zeros(length)])
    starts = np.arange(frame_count(len(x))) * HOP
    idx = starts[:, None] + np.arange(length)[None, :]
    return padded[idx]


def f0_track(x):
    """F0 in Hz per frame (0 where unvoiced) by the cumulative mean normalised difference."""
    W = 400                                  # 25 ms integration window
    tau_min = int(RATE / F0_MAX)
    tau_max = int(RATE / F0_MIN) + 1
    seg = frames_at(x, W + tau_max + 1)
    T = seg.shape[0]
    d = np.zeros((T, tau_max + 1))
    base = seg[:, :W]
    for tau in range(1, tau_max + 1):
        diff = base - seg[:, tau:tau + W]
        d[:, tau] = np.sum(diff * diff, axis=1)
    cum = np.cumsum(d[:, 1:], axis=1) / np.arange(1, tau_max + 1)[None, :]
    cmnd = np.ones_like(d)
    cmnd[:, 1:] = np.where(cum > 0, d[:, 1:] / np.maximum(cum, 1e-12), 1.0)
    energy = np.sqrt(np.mean(base * base, axis=1))
    loud = energy > max(30.0, 0.02 * np.percentile(energy, 95))
    f0 = np.zeros(T)
    strength = np.ones(T)
    for t in range(T):
        c = cmnd[t]
        tau = -1
        below = np.nonzero(c[tau_min:tau_max] < 0.3)[0]
        if len(below):
            tau = tau_min + below[0]
            while tau + 1 < tau_max and c[tau + 1] < c[tau]:
                tau += 1
        else:
            tau = tau_min + int(np.argmin(c[tau_min:tau_max]))
        strength[t] = c[tau]
        if c[tau] >= VOICING_THRESHOLD or not loud[t]:
            continue
        a, b, e = c[tau - 1], c[tau], c[min(tau + 1, tau_max)]
        den = a - 2 * b + e
        shift = 0.5 * (a - e) / den if den > 0 else 0.0
        f0[t] = RATE / (tau + max(-0.5, min(0.5, shift)))
    f0 = _clean_runs(f0)
    return f0


def _clean_runs(f0):
    """Frames more than 20% away from the median of the 7 nearest in their voiced run take
    that median: octave and fifth jumps of the period search; voiced runs shorter than 3 frames become
    unvoiced."""
    f0 = f0.copy()
    T = len(f0)
    t = 0
    while t < T:
        if f0[t] <= 0:
            t += 1
            continue
        e = t
        while e < T and f0[e] > 0:
            e += 1
        if e - t < 3:
            f0[t:e] = 0.0
        else:
            run = f0[t:e].copy()
            for k in range(len(run)):
                lo = min(max(0, k - 3), max(0, len(run) - 7))
                local = np.median(run[lo:lo + 7])
                if abs(run[k] / local - 1.0) > 0.2:
                    f0[t + k] = local
        t = e
    return f0


def interpolated_log_f0(f0):
    """Natural-log F0 with unvoiced frames filled by linear interpolation (ends held)."""
    voiced = f0 > 0
    lf0 = np.zeros(len(f0))
    if not voiced.any():
        lf0[:] = math.log(100.0)
        return lf0
    idx = np.nonzero(voiced)[0]
    lf0 = np.interp(np.arange(len(f0)), idx, np.log(f0[idx]))
    return lf0


def deltas(v):
    p = np.concatenate([[v[0]], v, [v[-1]]])
    d1 = 0.5 * (p[2:] - p[:-2])
    d2 = p[2:] - 2 * p[1:-1] + p[:-2]
    return d1, d2


# ------------------------------------------------------------------------------------ vocoder's forms

def mcep_to_cep_matrix(order=ORDER, alpha=ALPHA):
    """The vocoder's linear map from mel-cepstrum c0..c(order) to the cepstrum row c[0..512]."""
    H = FFT // 2
    M = np.zeros((H + 1, order + 1))
    for j in range(order + 1):
        mc = np.zeros(order + 1)
        mc[j] = 1.0
        M[:, j] = _mcep2cep(mc, order, -alpha, H)
    return M


def _mcep2cep(mc, order, a, H):
    b = np.zeros(H + 1)
    b[:order + 1] = mc
    b[0] *= 0.5
    N = H + 1
    g = np.zeros(N)
    beta = 1 - a * a
    for i in range(order, -1, -1):
        d = g.copy()
        g[0] = b[i] + a * d[0]
        g[1] = beta * d[0] + a * d[1]
        g[2:] = d[1:-1]
        top = CEP_OPT[i]
        for j in range(2, top + 1):
            g[j] = d[j - 1] + a * (d[j] - g[j - 1])
    g[0] *= 2
    g[H] *= 2
    return g


def cep_to_logamp_matrix():
    """ln|S(w_k)| = c0 + 2 sum c_n cos(n w_k) + c_H cos(H w_k), k = 0..512, as the vocoder folds it."""
    H = FFT // 2
    k = np.arange(H + 1)[:, None]
    n = np.arange(H + 1)[None, :]
    C = 2.0 * np.cos(2 * np.pi * k * n / FFT)
    C[:, 0] = 1.0
    C[:, H] = np.cos(np.pi * np.arange(H + 1))
    return C


_FORMS = {}


def forms():
    """(log-amplitude-from-mcep matrix, its least-squares inverse, ap_average, ap_coeff)."""
    if not _FORMS:
        A = cep_to_logamp_matrix() @ mcep_to_cep_matrix()
        _FORMS["A"] = A
        _FORMS["Ainv"] = np.linalg.pinv(A)
        avg, coeff = aperiodicity_tables()
        _FORMS["avg"] = avg
        _FORMS["coeff"] = coeff
        # The three band rows are nearly parallel: a weighted ridge fit (low bins weigh most, where
        # the periodic share decides what is heard) keeps the values in a usable range.
        A = coeff.T
        w = 1.0 / (1.0 + np.arange(BINS) / 128.0)
        Aw = A * w[:, None]
        _FORMS["coeff_fit"] = np.linalg.solve(Aw.T @ Aw + BAP_RIDGE * np.eye(3), Aw.T * w[None, :])
    return _FORMS


def aperiodicity_tables(path=TABLES):
    try:
        text = open(path, encoding="utf-8").read()
    except OSError as e:
        raise InputError(f"cannot read the vocoder's aperiodicity tables {path} ({e.strerror or e})")

    def block(name):
        at = text.index(name)
        body = text[text.index("{", at):text.index("};", at)]
        return np.array([float(v) for v in re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", body)])

    avg = block("ap_average[513]")
    coeff = block("ap_coeff[3][513]").reshape(3, BINS)
    if avg.shape != (BINS,):
        raise InputError(f"{path}: ap_average has {avg.shape[0]} values")
    return avg, coeff


# ---------------------------------------------------------------------------- envelope, aperiodicity

def power_spectra(x, f0):
    """Pitch-adaptive power spectra (Hann window of three periods), smoothed over one F0 in frequency."""
    T = len(f0)
    spectra = np.zeros((T, BINS))
    half_max = FFT // 2
    padded = np.concatenate([np.zeros(FFT), x, np.zeros(FFT)])
    grid = None
    for t in range(T):
        f = f0[t] if f0[t] > 0 else UNVOICED_F0
        half = min(half_max - 1, int(round(1.5 * RATE / f)))
        centre = FFT + t * HOP
        seg = padded[centre - half:centre + half + 1]
        w = np.hanning(len(seg) + 2)[1:-1]
        w = w / np.sqrt(np.sum(w * w))
        spec = np.fft.rfft(seg * w, FFT)
        p = (spec.real ** 2 + spec.imag ** 2)
        # Rectangular smoothing of width f0 (linear power), on a grid finer than the bins.
        width = f / (RATE / FFT)
        c = np.concatenate([[0.0], np.cumsum(np.concatenate([p[::-1][:-1], p, p[::-1][1:]]))])
        pos = np.arange(BINS) + (BINS - 1)
        lo = pos - width / 2
        hi = pos + width / 2
        if grid is None:
            grid = np.arange(len(c))
        spectra[t] = (np.interp(hi + 0.5, grid, c) - np.interp(lo + 0.5, grid, c)) / width
    return np.maximum(spectra, 1e-10)


def aperiodic_share(x, f0):
    """Per frame and bin, the share of aperiodic power measured between the harmonics (0 .. 1)."""
    T = len(f0)
    share = np.ones((T, BINS))
    padded = np.concatenate([np.zeros(FFT), x, np.zeros(FFT)])
    bins = np.arange(BINS)
    for t in range(T):
        if f0[t] <= 0:
            continue
        # Six periods of a Hann window: the main lobe (a third of F0 on each side) leaves the point
        # half-way between two harmonics free.
        half = min(FFT // 2 - 1, int(round(3.0 * RATE / f0[t])))
        centre = FFT + t * HOP
        seg = padded[centre - half:centre + half + 1]
        w = np.hanning(len(seg) + 2)[1:-1]
        p = np.abs(np.fft.rfft(seg * w, FFT)) ** 2
        step = f0[t] * FFT / RATE
        h = np.arange(1, int((BINS - 1) / step))
        if len(h) < 2:
            continue
        peaks_at, peaks, valleys_at, valleys = [], [], [], []
        for k in h:
            c = int(round(k * step))
            r = max(1, int(step * 0.25))
            lo, hi = max(0, c - r), min(BINS, c + r + 1)
            peaks_at.append(k * step)
            peaks.append(p[lo:hi].max())
            m = int(round((k + 0.5) * step))
            lo, hi = max(0, m - r), min(BINS, m + r + 1)
            valleys_at.append((k + 0.5) * step)
            valleys.append(p[lo:hi].mean())
        pk = np.interp(bins, peaks_at, peaks)
        vl = np.interp(bins, valleys_at, valleys)
        share[t] = np.clip(vl / np.maximum(pk, 1e-12), 0.0, 1.0)
    return share


def band_aperiodicities(share, voiced):
    """The three band values whose bins (by the vocoder's tables and its voiced adjustment) come closest
    to the measured aperiodic share."""
    F = forms()
    T = share.shape[0]
    target = np.ones((T, BINS))
    # A voiced pulse mixes a periodic part of weight (1 - x) with noise of weight x, where x is 2.8 times
    # the squared bin value (held in 0.05 .. 1); the noise burst carries about 1.27 times the pulse's
    # power. The measured share r = 1.27 x^2 / ((1 - x)^2 + 1.27 x^2) gives x, and the bin value is
    # sqrt(x / 2.8).
    r = np.clip(share, 1e-4, 0.9999)
    s = np.sqrt(r / (1.27 * (1 - r)))
    xv = np.clip(s / (1 + s), 0.05, 1.0)
    target = np.where(voiced[:, None], np.sqrt(xv / 2.8), 1.0)
    bap = (target - F["avg"][None, :]) @ F["coeff_fit"].T
    return np.clip(bap, -BAP_LIMIT, BAP_LIMIT)


def mel_cepstra(power):
    """Mel-cepstra c0..c40 whose log amplitude through the vocoder's conversion fits ln sqrt(power)."""
    F = forms()
    logamp = 0.5 * np.log(power) + LEVEL_OFFSET
    mc = logamp @ F["Ainv"].T
    return mc


# -------------------------------------------------------------------------------------------- frames

def analyse(x):
    f0 = f0_track(x)
    voiced = f0 > 0
    lf0 = interpolated_log_f0(f0)
    d1, d2 = deltas(lf0)
    power = power_spectra(x, f0)
    mc = mel_cepstra(power)
    # Frames of silence are rendered silent.
    quiet = mc[:, 0] < SILENT_C0
    mc[quiet, 0] = min(SILENT_C0, 0.0)
    bap = band_aperiodicities(aperiodic_share(x, f0), voiced)
    frames = np.zeros((len(f0), DIM))
    frames[:, 0] = voiced.astype(float)
    frames[:, 1] = lf0
    frames[:, 2] = d1
    frames[:, 3] = d2
    frames[:, 4:7] = bap
    frames[:, 7:] = mc
    return frames, f0


def mcd(a, b):
    """Mean mel-cepstral distortion in dB over c1..c40 of two frame arrays of the same length."""
    diff = a[:, 8:] - b[:, 8:]
    return float(np.mean(10.0 / math.log(10.0) * np.sqrt(2.0 * np.sum(diff * diff, axis=1))))


def sample_lag(x, y, limit=160):
    """The delay of y against x in samples (within +-limit), by the cross-correlation of their energy
    envelopes (the waveforms themselves correlate at every pitch period)."""
    n = min(len(x), len(y))
    k = np.ones(80) / 80.0
    ex = np.sqrt(np.convolve(x[:n] * x[:n], k, "same"))
    ey = np.sqrt(np.convolve(y[:n] * y[:n], k, "same"))
    ex -= ex.mean()
    ey -= ey.mean()
    best, lag = None, 0
    for d in range(-limit, limit + 1):
        v = float(np.dot(ey[d:], ex[:n - d])) if d >= 0 else float(np.dot(ey[:n + d], ex[-d:]))
        if best is None or v > best:
            best, lag = v, d
    return lag


def compare(ref_frames, ref_f0, out_frames, out_f0):
    """Figures of a rendering against its source, frame by frame."""
    n = min(len(ref_frames), len(out_frames))
    ra, oa, rf, of = ref_frames[:n], out_frames[:n], ref_f0[:n], out_f0[:n]
    loud = ra[:, 7] > SILENT_C0 + 1.0
    if loud.sum() < 3:
        raise InputError("the recording has no frames to compare")
    both = (rf > 0) & (of > 0)
    cents = 1200.0 * np.log2(of[both] / rf[both]) if both.any() else np.zeros(1)
    # Gross errors (more than 20% off: octave jumps of either F0 track) are counted apart.
    gross = np.abs(cents) > GROSS_CENTS
    fine = cents[~gross] if (~gross).any() else np.zeros(1)
    return {
        "mcd_db": mcd(ra[loud], oa[loud]),
        "f0_rmse_cents": float(np.sqrt(np.mean(fine ** 2))),
        "f0_gross": float(np.mean(gross)),
        "voicing_agreement": float(np.mean((rf > 0) == (of > 0))),
        "voiced_frames": int(both.sum()),
    }


def rms_db(x):
    return 20.0 * math.log10(max(1e-9, math.sqrt(float(np.mean(x * x)))))


def round_trip(path, vocode, keep=None):
    x = read_wav(path)
    frames, f0 = analyse(x)
    work = keep or tempfile.mkdtemp(prefix="analysis_")
    npy = os.path.join(work, "frames.npy")
    out = os.path.join(work, "rendered.wav")
    write_npy_atomic(npy, frames)
    r = subprocess.run([vocode, npy, out], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        raise InputError(f"the vocoder failed: {r.stderr.strip()}")
    y = read_wav(out)
    # The vocoder's output is shifted by a fraction of a frame: compare at the waveforms' alignment.
    lag = sample_lag(x, y)
    y = np.concatenate([y[lag:], np.zeros(lag)]) if lag >= 0 else np.concatenate([np.zeros(-lag), y[:lag]])
    frames2, f02 = analyse(y)
    figures = compare(frames, f0, frames2, f02)
    figures["lag_samples"] = lag
    figures["level_db"] = rms_db(y) - rms_db(x)
    if not keep:
        for p in (npy, out):
            os.remove(p)
        os.rmdir(work)
    return figures


# --------------------------------------------------------------------------------------------- tests

def synthetic(f0_start=110.0, f0_end=180.0, seconds=0.6, noise=0.0, seed=1):
    """A vowel-like test signal: a glottal pulse train gliding in F0, through three formant resonators."""
    rng = np.random.default_rng(seed)
    n = int(seconds * RATE)
    f0 = np.linspace(f0_start, f0_end, n)
    phase = np.cumsum(f0 / RATE)
    pulses = np.zeros(n)
    idx = np.nonzero(np.diff(np.floor(phase)) > 0)[0] + 1
    pulses[idx] = 1.0
    src = np.convolve(pulses, np.exp(-np.arange(40) / 6.0))
    src = src[:n] + noise * rng.standard_normal(n)
    y = src
    for fc, bw in ((700.0, 90.0), (1200.0, 110.0), (2600.0, 160.0)):
        r = math.exp(-math.pi * bw / RATE)
        a1, a2 = -2 * r * math.cos(2 * math.pi * fc / RATE), r * r
        out = np.zeros(n)
        for i in range(n):
            out[i] = y[i] - a1 * (out[i - 1] if i > 0 else 0.0) - a2 * (out[i - 2] if i > 1 else 0.0)
        y = out
    ramp = np.minimum(1.0, np.minimum(np.arange(n), n - 1 - np.arange(n)) / 400.0)
    y = y * ramp
    y = y / np.max(np.abs(y)) * 12000.0
    return y, f0[::HOP][:frame_count(n)]


def self_test():
    # The conversion matrix reproduces the vocoder's documented values: c1 = 1 at alpha 0.42 gives
    # cepstrum -0.84, 0.8236, 0.345912, 0.145283, ...
    M = mcep_to_cep_matrix()
    col = M[:, 1]
    assert abs(col[0] + 0.84) < 1e-6 and abs(col[1] - 0.8236) < 1e-6, col[:4]
    assert abs(col[2] - 0.345912) < 1e-5 and abs(col[3] - 0.145283) < 1e-5, col[:4]
    assert np.all(M[127:, :] == 0.0)
    # A mel-cepstrum goes through the log-amplitude form and back unchanged.
    F = forms()
    mc = np.random.default_rng(3).standard_normal(ORDER + 1) * np.exp(-np.arange(ORDER + 1) / 8.0)
    assert np.max(np.abs(F["Ainv"] @ (F["A"] @ mc) - mc)) < 1e-6
    # All band values 0 give the average row.
    assert F["avg"][0] == np.float64(np.float32(0.416807)) or abs(F["avg"][0] - 0.416807) < 1e-6
    # F0 of a gliding synthetic vowel within 1.5% on voiced frames.
    y, truth = synthetic()
    f0 = f0_track(y)
    n = min(len(f0), len(truth))
    v = f0[:n] > 0
    assert v.mean() > 0.8, v.mean()
    err = np.abs(f0[:n][v] / truth[:n][v] - 1.0)
    assert np.median(err) < 0.015, np.median(err)
    # Silence is unvoiced and silent.
    frames, f0 = analyse(np.zeros(RATE // 4))
    assert not (f0 > 0).any() and np.all(frames[:, 7] <= SILENT_C0)
    print("analyse.py self-test: 4 passed, 0 failed")


def main(argv):
    if argv[1:2] == ["--self-test"]:
        self_test()
        return 0
    if len(argv) == 4 and argv[1] == "frames":
        frames, _ = analyse(read_wav(argv[2]))
        write_npy_atomic(argv[3], frames)
        return 0
    if len(argv) >= 5 and argv[1] == "round-trip" and argv[3] == "--vocode":
        keep = None
        if len(argv) == 7 and argv[5] == "--keep":
            keep = argv[6]
            os.makedirs(keep, exist_ok=True)
        elif len(argv) != 5:
            return usage()
        f = round_trip(argv[2], argv[4], keep)
        print(" ".join(f"{k}={v:.4f}" if isinstance(v, float) else f"{k}={v}" for k, v in f.items()))
        return 0
    return usage()


def usage():
    sys.stderr.write("usage: analyse.py frames IN.wav OUT.npy | round-trip IN.wav --vocode BIN [--keep DIR] "
                     "| --self-test\n")
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except InputError as e:
        sys.stderr.write(f"analyse.py: {e}\n")
        sys.exit(1)
