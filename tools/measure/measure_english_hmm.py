#!/usr/bin/python3
"""Measures the converted English HMM voice against the reference engine (Debian's hts_engine).

For every sentence of english_sentences.txt: labels from ttsengine-labels --lang e; our engine through
ttsengine-hmmrun (dumps of leaves, state durations, log-F0 and spectrum tracks, and the WAV); the
reference engine on Debian's voice and on the voice re-exported from our decoded tables
(ttsengine-htsexport), one pause-delimited segment at a time as our voice cuts them (before the pause
halving of synthesis), and on the whole label list for its WAV. Then:
  - tree leaves of every state and stream, ours against the reference's trace;
  - on the re-exported voice: state durations, voicing and log F0 (equal within float rounding);
  - on Debian's voice: share of equal state durations, log-F0 RMSE on frames voiced in both;
  - mel-cepstral distortion between the reference's spectrum track and ours converted back
    (LSP -> LPC -> cepstrum), both as cepstra of the 0-8 kHz band at 16 kHz, coefficients 1..24;
  - word error rate of Debian's pocketsphinx (en-us) on both engines' WAVs at 16 kHz;
  - real-time factor and time to the first segment of our engine.

    /usr/bin/python3 tools/measure/measure_english_hmm.py [--build build] [--work DIR]
    /usr/bin/python3 tools/measure/measure_english_hmm.py --quick [--acoustic A] [--raw T.f32]
    /usr/bin/python3 tools/measure/measure_english_hmm.py --festival [--sentences S]
    /usr/bin/python3 tools/measure/measure_english_hmm.py --self-test

--quick measures only what an experiment with the conversion changes: the word error rates of our engine,
of the reference engine rendering our tables and of the reference with GV off and on, and the tracks against
the latter two.
--acoustic takes another converted voice than the build's; --raw (with the converter's --raw output)
replaces its decoded tables by the unquantised ones, in our engine and in the re-exported voice.

Exit status 77 (with a message) when a package or a built program it needs is absent.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

try:
    import numpy as np
except ImportError:
    print("SKIP: numpy is missing (Debian package python3-numpy)")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
DEBIAN_VOICE = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice"
UNVOICED = -1.0e9  # log F0 tracks hold -1e10 where unvoiced
MCD_ORDER = 24
RATE = 16000
SKIP = 77


# ---- signal helpers ----

def lsp_to_lpc(lsp):
    """a[0..p] (a[0] = 1) of A(z) from p ascending line spectral pairs (radians), p even or odd."""
    p = len(lsp)
    # The sum polynomial holds w1, w3, ... (and the root -1 for even p), the difference polynomial
    # w2, w4, ... (and the root 1; both 1 and -1 for odd p).
    P = np.array([1.0])
    Q = np.array([1.0])
    for i, w in enumerate(lsp):
        quad = np.array([1.0, -2.0 * np.cos(w), 1.0])
        if i % 2 == 0:
            P = np.convolve(P, quad)
        else:
            Q = np.convolve(Q, quad)
    if p % 2 == 0:
        P = np.convolve(P, [1.0, 1.0])
        Q = np.convolve(Q, [1.0, -1.0])
    else:
        Q = np.convolve(Q, [1.0, 0.0, -1.0])
    return (0.5 * (P + Q))[: p + 1]


def lpc_to_cepstrum(a, log_gain, n):
    """Cepstrum c[0..n-1] of G / A(z) (one-sided: ln|H| = c0 + sum c_k cos kw)."""
    p = len(a) - 1
    c = np.zeros(n)
    c[0] = log_gain
    for m in range(1, n):
        acc = -a[m] if m <= p else 0.0
        for k in range(max(1, m - p), m):
            acc -= (k / m) * c[k] * a[m - k]
        c[m] = acc
    return c


def log_amplitude_to_cepstrum(logamp, n):
    """Cepstrum c[0..n-1] of a log amplitude sampled at w = pi k / N, k = 0..N."""
    x = np.fft.irfft(logamp, n=2 * (len(logamp) - 1))
    c = 2.0 * x[:n]
    c[0] = x[0]
    return c


def mcep_log_amplitude(mcep, alpha, w):
    b = w + 2.0 * np.arctan2(alpha * np.sin(w), 1.0 - alpha * np.cos(w))
    return np.cos(np.outer(b, np.arange(mcep.shape[-1]))) @ mcep.T


class McepToBand:
    """Mel-cepstra of the source rate -> cepstra of the 0..target/2 band at the target rate."""

    def __init__(self, alpha, source_rate, target_rate, order, grid=512):
        w = np.pi * np.arange(grid + 1) / grid * (target_rate / source_rate)
        self.alpha = alpha
        self.w = w
        self.order = order
        self.power_log = 0.5 * np.log(target_rate / source_rate)  # band power share, as the converter

    def __call__(self, mceps):
        L = mcep_log_amplitude(mceps, self.alpha, self.w).T + self.power_log  # frames x grid
        return np.array([log_amplitude_to_cepstrum(l, self.order + 1) for l in L])


def smooth_rows(rows):
    """The waveform generator's spectrum smoothing: rows 2 .. T-3 become the mean of five, in place."""
    r = np.array(rows, dtype=np.float32)
    for t in range(2, len(r) - 2):
        r[t] = np.float32(0.2) * (r[t - 1] + r[t] + r[t + 1] + r[t - 2] + r[t + 2])
    return r


def stabilise(row):
    """The waveform generator's LSP spacing: neighbours at least 0.2 pi / m apart, both ends kept off."""
    lsp = np.array(row[1:], dtype=float)
    m = len(lsp)
    d = 0.2 * np.pi / m
    for _ in range(1000):
        gaps = np.diff(lsp)
        if not (gaps < d).any() and lsp[0] >= d and lsp[-1] <= np.pi - d:
            break
        for j in range(m - 1):
            gap = lsp[j + 1] - lsp[j]
            if gap < d:
                lsp[j] -= 0.5 * (d - gap)
                lsp[j + 1] += 0.5 * (d - gap)
        lsp[0] = max(lsp[0], d)
        lsp[-1] = min(lsp[-1], np.pi - d)
    return np.concatenate([[row[0]], lsp])


def rendered_cepstra(rows, order):
    """Cepstra of the spectrum rows as the waveform generator filters them (smoothed, spaced)."""
    return lsp_rows_to_cepstra([stabilise(r) for r in smooth_rows(rows)], order)


def lsp_rows_to_cepstra(rows, order):
    return np.array([lpc_to_cepstrum(lsp_to_lpc(r[1:]), r[0], order + 1) for r in rows])


def mcd(c1, c2):
    """Mel-cepstral distortion in dB per frame over coefficients 1..n."""
    d = c1[:, 1:] - c2[:, 1:]
    return (10.0 / np.log(10.0)) * np.sqrt(2.0 * np.sum(d * d, axis=1))


def state_alignment(ours, theirs):
    """Frame index pairs mapping our frames onto the reference's, state by state."""
    a, b = [], []
    oa = ob = 0
    for do, dt in zip(ours, theirs):
        if do > 0 and dt > 0:
            for k in range(do):
                a.append(oa + k)
                b.append(ob + min(dt - 1, int((k + 0.5) * dt / do)))
        oa += do
        ob += dt
    return np.array(a, dtype=int), np.array(b, dtype=int)


def words(text):
    return re.findall(r"[a-z']+", text.lower())


def edit_distance(ref, hyp):
    d = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        prev, d[0] = d[0], i
        for j, h in enumerate(hyp, 1):
            prev, d[j] = d[j], min(d[j] + 1, d[j - 1] + 1, prev + (r != h))
    return d[len(hyp)]


# ---- reference engine ----

def read_trace(path):
    lengths, leaves = [], []
    generated = False
    with open(path, errors="replace") as f:
        for line in f:
            if "[Generated sequence]" in line:
                generated = True
            if not generated or "->" not in line:
                continue
            value = re.match(r"\s*(-?\d+)", line.split("->")[1])
            if not value:
                continue
            value = value.group(1)
            if line.strip().startswith("Length") and "(frames)" in line:
                lengths.append(int(value))
            elif "PDF index" in line:
                leaves.append(int(value))
    return lengths, leaves


def floats(path):
    return np.fromfile(path, dtype="<f4")


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


# Our English labels write "x" for a missing previous or next syllable, word or phrase where Debian's
# voice was trained with "0" (the converter gives those patterns "x" twins): the reference engine on
# Debian's voice gets the labels in the voice's own form.
VOICE_FORM = [(r"/A:x_", "/A:0_"), (r"(/A:[^_/]*)_x_", r"\1_0_"), (r"_x/B:", "_0/B:"),
              (r"/C:x\+", "/C:0+"), (r"(/C:[^+/]*)\+x\+", r"\1+0+"), (r"\+x/D:", "+0/D:"),
              (r"/D:x_", "/D:0_"), (r"_x/E:", "_0/E:"), (r"/F:x_", "/F:0_"), (r"_x/G:", "_0/G:"),
              (r"/G:x_", "/G:0_"), (r"_x/H:", "_0/H:"), (r"/I:x=", "/I:0="), (r"=x/J:", "=0/J:")]


def voice_form(label):
    for pattern, repl in VOICE_FORM:
        label = re.sub(pattern, repl, label)
    return label


def reference_segment(voice, labels, path, options=("-jm", "0", "-jf", "0")):
    with open(path + ".lab", "w") as f:
        f.write("\n".join(labels) + "\n")
    run(["hts_engine", "-m", voice, *options, "-ot", path + ".trace", "-of", path + ".lf0", "-om", path + ".mgc",
         path + ".lab"])
    lengths, leaves = read_trace(path + ".trace")
    return lengths, leaves, floats(path + ".lf0"), floats(path + ".mgc")


def recognise(wav):
    out = run(["pocketsphinx_continuous", "-infile", wav, "-logfn", "/dev/null"]).stdout
    return " ".join(l.strip() for l in out.splitlines() if l.strip())


def without_gv(voice, path):
    """Debian's voice with its global-variance parts switched off in the header (as the converter drops
    them); the data positions count from [DATA], so the header may change."""
    with open(voice, "rb") as f:
        data = f.read()
    for stream in (b"MCP", b"LF0"):
        data = data.replace(b"USE_GV[" + stream + b"]:1", b"USE_GV[" + stream + b"]:0", 1)
    with open(path, "wb") as f:
        f.write(data)


class TrackComparison:
    """Our tracks against one reference's, frames mapped state by state."""

    def __init__(self, name):
        self.name = name
        self.states = self.equal_states = self.segments = self.equal_segments = 0
        self.voicing_diff = self.frames = 0
        self.lf0_sq = []
        self.mcd = []
        self.mcd_rendered = []

    def add(self, ours_dur, ours_lf0, ours_cep, lengths, ref_lf0, ref_cep, rendered_cep=None):
        self.states += len(ours_dur)
        self.equal_states += int(np.sum(ours_dur == np.array(lengths)))
        self.segments += 1
        self.equal_segments += int(sum(lengths) == int(np.sum(ours_dur)))
        a, b = state_alignment(ours_dur, lengths)
        v_o, v_r = ours_lf0[a] > UNVOICED, ref_lf0[b] > UNVOICED
        self.frames += len(a)
        self.voicing_diff += int(np.sum(v_o != v_r))
        both = v_o & v_r
        self.lf0_sq.extend(list((ours_lf0[a][both] - ref_lf0[b][both]) ** 2))
        self.mcd.extend(list(mcd(ours_cep[a], ref_cep[b])))
        if rendered_cep is not None:
            self.mcd_rendered.extend(list(mcd(rendered_cep[a], ref_cep[b])))

    def report(self):
        rmse = float(np.sqrt(np.mean(self.lf0_sq))) if self.lf0_sq else float("nan")
        return (f"{self.name}: equal state durations {self.equal_states}/{self.states} "
                f"({100.0 * self.equal_states / self.states:.1f}%), segments of equal length "
                f"{self.equal_segments}/{self.segments}; voicing differs on {self.voicing_diff} of {self.frames} "
                f"aligned frames; log-F0 RMSE on voiced frames {rmse:.4f} ({1200.0 * rmse / np.log(2.0):.1f} cents); "
                f"mel-cepstral distortion (0-8 kHz, c1..c{MCD_ORDER}) mean {np.mean(self.mcd):.2f} dB, "
                f"median {np.median(self.mcd):.2f} dB" +
                (f"; as rendered (the generator's smoothing and LSP spacing) mean {np.mean(self.mcd_rendered):.2f} dB"
                 if self.mcd_rendered else ""))


# ---- measurement ----

def run_ours(run_tool, acoustic, base, raw=None, repeat=1):
    """Our engine on BASE.lab: dumps in BASE_dump, WAV BASE_ours.wav; returns (audio s, synthesis s,
    first segment s) and the dumped tracks."""
    dump = base + "_dump"
    os.makedirs(dump, exist_ok=True)
    out = run([run_tool, base + ".lab", acoustic, "--dump-dir", dump, "-o", base + "_ours.wav",
               "--repeat", str(repeat)] + (["--raw", raw] if raw else [])).stdout
    m = re.search(r"audio_seconds (\S+) synthesis_seconds (\S+) rtf \S+ first_segment_seconds (\S+)", out)
    lf0 = floats(os.path.join(dump, "lf0.f32"))
    tracks = {
        "leaves": np.loadtxt(os.path.join(dump, "leaves.txt"), dtype=int, ndmin=2),
        "durations": np.loadtxt(os.path.join(dump, "durations.txt"), dtype=int, ndmin=2),
        "segments": np.loadtxt(os.path.join(dump, "segments.txt"), dtype=int, ndmin=2),
        "lf0": lf0,
        "spectrum": floats(os.path.join(dump, "spectrum.f32")).reshape(len(lf0), -1),
    }
    return (float(m.group(1)), float(m.group(2)), float(m.group(3))), tracks


def segment_tracks(tracks):
    """Per pause-delimited segment: (first label, last label, state durations, log F0, cepstra)."""
    offset = 0
    for first, last, frames in tracks["segments"]:
        lf0 = tracks["lf0"][offset:offset + frames]
        cep = lsp_rows_to_cepstra(tracks["spectrum"][offset:offset + frames], MCD_ORDER)
        spec = tracks["spectrum"][offset:offset + frames]
        offset += frames
        yield first, last, tracks["durations"][first:last + 1].ravel(), lf0, cep, spec


def sentence_labels(labels_tool, sentence, base):
    labels = [l for l in run([labels_tool, "--lang", "e", sentence]).stdout.split("\n") if l.strip()]
    labels_voice = [voice_form(l) for l in labels]
    with open(base + ".lab", "w") as f:
        f.write("\n".join(labels) + "\n")
    with open(base + "_voiceform.lab", "w") as f:
        f.write("\n".join(labels_voice) + "\n")
    return labels, labels_voice


def reference_wav(voice, options, lab, out):
    run(["hts_engine", "-m", voice, *options, "-ow", out + "_32k.wav", lab])
    run(["sox", out + "_32k.wav", "-r", str(RATE), out + ".wav"])
    return out + ".wav"


def print_transcripts(transcripts, kinds):
    """Each sentence with what the recogniser heard for each kind of WAV."""
    for sentence, heard in transcripts:
        print(f"  {sentence}")
        for kind in kinds:
            print(f"    {kind}: {heard[kind]}")


def festival(args, work):
    """Word error rate of Festival with its own front end and the same Debian voice (text2wave)."""
    if not shutil.which("text2wave"):
        print("SKIP: text2wave is missing (Debian package festival)")
        return SKIP
    with open(args.sentences) as f:
        sentences = [s.strip() for s in f if s.strip()]
    errors = ref_words = 0
    for n, sentence in enumerate(sentences):
        base = os.path.join(work, f"f{n:02d}")
        with open(base + ".txt", "w") as f:
            f.write(sentence + "\n")
        run(["text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)", base + ".txt", "-o", base + "_raw.wav"])
        run(["sox", base + "_raw.wav", "-r", str(RATE), base + ".wav"])
        ref = words(sentence)
        ref_words += len(ref)
        errors += edit_distance(ref, words(recognise(base + ".wav")))
    print(f"word error rate, Festival (text2wave, voice_cmu_us_slt_arctic_hts): {100.0 * errors / ref_words:.1f}% "
          f"({errors}/{ref_words})")
    return 0


def quick(args, labels_tool, run_tool, export_tool, acoustic, work):
    reexport = os.path.join(work, "reexport.htsvoice")
    run([export_tool, acoustic, reexport] + (["--raw", args.raw] if args.raw else []))
    nogv = os.path.join(work, "debian-nogv.htsvoice")
    without_gv(args.voice, nogv)
    with open(args.sentences) as f:
        sentences = [s.strip() for s in f if s.strip()]
    to_band = McepToBand(args.alpha, 32000, RATE, MCD_ORDER)
    track = TrackComparison("against hts_engine, Debian voice with GV off")
    track_gv = TrackComparison("against hts_engine, Debian voice with GV")
    kinds = ["ours", "hts_engine on our tables", "hts_engine, Debian voice with GV off", "hts_engine with GV, Debian voice"]
    errors = {k: 0 for k in kinds}
    ref_words = 0
    transcripts = []
    for n, sentence in enumerate(sentences):
        base = os.path.join(work, f"s{n:02d}")
        labels, labels_voice = sentence_labels(labels_tool, sentence, base)
        _, tracks = run_ours(run_tool, acoustic, base, args.raw)
        for k, (first, last, dur, lf0, cep, spec) in enumerate(segment_tracks(tracks)):
            lengths, _, ref_lf0, ref_mgc = reference_segment(nogv, labels_voice[first:last + 1],
                                                             f"{base}_r1_{k}", ())
            rendered = rendered_cepstra(spec, MCD_ORDER)
            track.add(dur, lf0, cep, lengths, ref_lf0, to_band(ref_mgc.reshape(len(ref_lf0), -1)), rendered)
            lengths, _, ref_lf0, ref_mgc = reference_segment(args.voice, labels_voice[first:last + 1],
                                                             f"{base}_r2_{k}", ())
            track_gv.add(dur, lf0, cep, lengths, ref_lf0, to_band(ref_mgc.reshape(len(ref_lf0), -1)), rendered)
        wavs = {"hts_engine with GV, Debian voice": reference_wav(args.voice, (), base + "_voiceform.lab", base + "_gv"),"ours": base + "_ours.wav",
                "hts_engine on our tables": reference_wav(reexport, ("-jm", "0", "-jf", "0"), base + ".lab",
                                                          base + "_rx"),
                "hts_engine, Debian voice with GV off": reference_wav(nogv, (), base + "_voiceform.lab", base + "_nogv")}
        ref = words(sentence)
        ref_words += len(ref)
        heard = {k: recognise(wavs[k]) for k in kinds}
        for k in kinds:
            errors[k] += edit_distance(ref, words(heard[k]))
        transcripts.append((sentence, heard))
    print(track.report())
    print(track_gv.report())
    for k in kinds:
        print(f"word error rate, {k}: {100.0 * errors[k] / ref_words:.1f}% ({errors[k]}/{ref_words})")
    if args.transcripts:
        print_transcripts(transcripts, kinds)
    return 0

def measure(args):
    build = os.path.abspath(args.build)
    labels_tool = os.path.join(build, "tools/labels/ttsengine-labels")
    run_tool = os.path.join(build, "tools/htsvoice/ttsengine-hmmrun")
    export_tool = os.path.join(build, "tools/htsvoice/ttsengine-htsexport")
    acoustic = os.path.abspath(args.acoustic) if args.acoustic else os.path.join(build, "voices/english-hmm.acoustic")
    if args.raw:
        args.raw = os.path.abspath(args.raw)
    for what, path in [("the Debian voice (festvox-us-slt-hts)", args.voice), ("ttsengine-labels", labels_tool),
                       ("ttsengine-hmmrun", run_tool), ("ttsengine-htsexport", export_tool),
                       ("the converted voice", acoustic)]:
        if not os.path.exists(path):
            print(f"SKIP: {what} is missing ({path})")
            return SKIP
    for cmd, pkg in [("hts_engine", "htsengine"), ("pocketsphinx_continuous", "pocketsphinx"), ("sox", "sox")]:
        if not shutil.which(cmd):
            print(f"SKIP: {cmd} is missing (Debian package {pkg})")
            return SKIP
    work = os.path.abspath(args.work or os.path.join(build, "measure-english-hmm"))
    os.makedirs(work, exist_ok=True)
    if args.festival:
        return festival(args, work)
    if args.quick:
        return quick(args, labels_tool, run_tool, export_tool, acoustic, work)
    reexport = os.path.join(work, "reexport.htsvoice")
    run([export_tool, acoustic, reexport] + (["--raw", args.raw] if args.raw else []))
    # For the tracks, the same voice without its filter options: told them, the reference engine adjusts
    # the spectrum track it writes (gain and LSP form) for its own filter.
    reexport_tracks = os.path.join(work, "reexport-tracks.htsvoice")
    with open(reexport, "rb") as f:
        data = re.sub(rb"OPTION\[MCP\]:[^\n]*", b"OPTION[MCP]:ALPHA=0.0", f.read(), count=1)
    with open(reexport_tracks, "wb") as f:
        f.write(data)
    nogv = os.path.join(work, "debian-nogv.htsvoice")
    without_gv(args.voice, nogv)
    with open(args.sentences) as f:
        sentences = [s.strip() for s in f if s.strip()]
    to_band = McepToBand(args.alpha, 32000, RATE, MCD_ORDER)
    # name, voice, options, labels in the voice's own form
    references = [("hts_engine -jm 0 -jf 0, Debian voice", args.voice, ("-jm", "0", "-jf", "0")),
                  ("hts_engine, Debian voice with GV off", nogv, ())]
    tracks = [TrackComparison(r[0]) for r in references]

    leaf_total = leaf_diff_same = leaf_diff_form = leaf_diff_rx = 0
    rx_states = rx_equal = rx_voicing = 0
    rx_lf0_max = rx_spec_max = 0.0
    rx_lf0_sq = []
    audio = synth = 0.0
    first_segment = []
    ref_words = 0
    # Beside the references: hts_engine with GV on Debian's voice, and hts_engine rendering our own
    # (converted, quantised) tables through its LSP filter, which tells the conversion's loss apart
    # from our waveform generator's.
    extra_wavs = [("hts_engine with GV, Debian voice", args.voice, ()),
                  ("hts_engine -jm 0 -jf 0, re-exported voice (our tables, its LSP filter)", reexport,
                   ("-jm", "0", "-jf", "0"))]
    wav_kinds = ["ours"] + [r[0] for r in references] + [w[0] for w in extra_wavs]
    errors = {k: 0 for k in wav_kinds}
    transcripts = []
    for n, sentence in enumerate(sentences):
        base = os.path.join(work, f"s{n:02d}")
        labels, labels_voice = sentence_labels(labels_tool, sentence, base)
        timing, ours = run_ours(run_tool, acoustic, base, args.raw, args.repeat)
        audio += timing[0]
        synth += timing[1]
        first_segment.append(timing[2])
        leaves = ours["leaves"]
        for k, (first, last, ours_dur, ours_lf0, ours_cep, ours_spec) in enumerate(segment_tracks(ours)):
            frames = len(ours_lf0)
            ours_leaves = leaves[first:last + 1].ravel()
            seg, seg_voice = labels[first:last + 1], labels_voice[first:last + 1]
            leaf_total += len(ours_leaves)
            # Leaves: the reference on the same labels, and on the labels in the voice's own form.
            _, same_leaves, _, _ = reference_segment(args.voice, seg, f"{base}_same{k}")
            leaf_diff_same += int(np.sum(ours_leaves != np.array(same_leaves)))
            for r, (name, voice, options) in enumerate(references):
                lengths, ref_leaves, ref_lf0, ref_mgc = reference_segment(voice, seg_voice, f"{base}_r{r}_{k}",
                                                                          options)
                if r == 0:
                    leaf_diff_form += int(np.sum(ours_leaves != np.array(ref_leaves)))
                tracks[r].add(ours_dur, ours_lf0, ours_cep, lengths, ref_lf0,
                              to_band(ref_mgc.reshape(len(ref_lf0), -1)))
            # Re-exported voice: the same tables, so durations and tracks must agree frame by frame.
            rx_lengths, rx_leaves, rx_lf0, rx_spec = reference_segment(reexport_tracks, seg, f"{base}_rx{k}")
            leaf_diff_rx += int(np.sum(ours_leaves != np.array(rx_leaves)))
            rx_states += len(ours_dur)
            rx_equal += int(np.sum(ours_dur == np.array(rx_lengths)))
            if np.array_equal(ours_dur, rx_lengths):
                v_o, v_r = ours_lf0 > UNVOICED, rx_lf0 > UNVOICED
                rx_voicing += int(np.sum(v_o != v_r))
                both = v_o & v_r
                if both.any():
                    rx_lf0_max = max(rx_lf0_max, float(np.max(np.abs(ours_lf0[both] - rx_lf0[both]))))
                    rx_lf0_sq.extend(list((ours_lf0[both] - rx_lf0[both]) ** 2))
                rx_spec_max = max(rx_spec_max, float(np.max(np.abs(ours_spec - rx_spec.reshape(frames, -1)))))

        # Intelligibility: whole utterances at 16 kHz.
        wavs = {"ours": base + "_ours.wav"}
        for i, (name, voice, options) in enumerate(references + extra_wavs):
            lab = base + (".lab" if voice == reexport else "_voiceform.lab")
            wavs[name] = reference_wav(voice, options, lab, f"{base}_w{i}")
        ref = words(sentence)
        ref_words += len(ref)
        heard = {}
        for kind in wav_kinds:
            heard[kind] = recognise(wavs[kind])
            errors[kind] += edit_distance(ref, words(heard[kind]))
        transcripts.append((sentence, heard))

    print(f"sentences {len(sentences)}, segments {tracks[0].segments}, states {rx_states}, leaves {leaf_total}")
    print(f"leaves differing from hts_engine's: Debian voice, same labels {leaf_diff_same} (the \"x\" twins); "
          f"Debian voice, labels in its \"0\" form {leaf_diff_form}; re-exported voice {leaf_diff_rx}")
    print(f"re-exported voice: equal state durations {rx_equal}/{rx_states}; voicing differs on {rx_voicing} frames; "
          f"log F0 difference RMS {np.sqrt(np.mean(rx_lf0_sq)):.2g}, max {rx_lf0_max:.3g}; max |spectrum difference| {rx_spec_max:.3g}")
    for t in tracks:
        print(t.report())
    print("word error rate (pocketsphinx en-us, 16 kHz):")
    for kind in wav_kinds:
        print(f"  {kind}: {100.0 * errors[kind] / ref_words:.1f}% ({errors[kind]}/{ref_words})")
    print(f"our engine (ttsengine-hmmrun, best of {args.repeat}): {audio:.2f} s of audio in {synth:.4f} s, RTF "
          f"{synth / audio:.4f}; first segment after {1000.0 * np.median(first_segment):.2f} ms (median), "
          f"{1000.0 * max(first_segment):.2f} ms (max)")
    if args.transcripts:
        print_transcripts(transcripts, wav_kinds)
    return 0


# ---- self-test of the helpers ----

def self_test():
    rng = np.random.default_rng(7)
    for p in (4, 5, 24):
        # A stable A(z) from reflection coefficients; its LSPs from the roots of the sum and difference.
        a = np.array([1.0])
        for k in rng.uniform(-0.7, 0.7, p):
            a = np.concatenate([a, [0.0]]) + k * np.concatenate([[0.0], a[::-1]])
        ext = np.concatenate([a, [0.0]])
        roots = np.concatenate([np.roots(ext + ext[::-1]), np.roots(ext - ext[::-1])])
        w = np.sort([np.angle(r) for r in roots if 1e-6 < np.angle(r) < np.pi - 1e-6])
        assert len(w) == p, (p, len(w))
        assert np.allclose(lsp_to_lpc(w), a, atol=1e-8), p
        # The LPC cepstrum and the cepstrum of the sampled log amplitude agree.
        grid = np.pi * np.arange(4097) / 4096
        A = np.exp(-1j * np.outer(grid, np.arange(p + 1))) @ a
        logamp = 0.3 - np.log(np.abs(A))
        assert np.allclose(lpc_to_cepstrum(a, 0.3, 30), log_amplitude_to_cepstrum(logamp, 30), atol=1e-6), p
    # alpha 0, same rates: the band cepstrum of a cepstrum is itself (plus nothing), order kept.
    c = np.array([[0.5, 0.2, -0.1, 0.05]])
    band = McepToBand(0.0, RATE, RATE, 3)(c)
    assert np.allclose(band, c, atol=1e-9), band
    # The generator's smoothing is recursive; its spacing pushes a close pair apart about its middle.
    impulse = np.array([0, 0, 5, 0, 0, 0, 0], dtype=float)[:, None]
    assert np.allclose(smooth_rows(impulse)[:, 0], [0, 0, 1, 0.2, 0.24, 0, 0], atol=1e-6)
    spaced = stabilise(np.array([0.5, 1.0, 1.01, 2.0]))
    assert np.allclose(spaced, [0.5, 1.005 - 0.1 * np.pi / 3, 1.005 + 0.1 * np.pi / 3, 2.0]), spaced
    assert edit_distance(words("the quick brown fox"), words("the quick fox jumped")) == 2
    assert list(state_alignment([2, 1], [4, 1])[1]) == [1, 3, 4]
    lengths, leaves = read_trace_from_text(
        "[Generated sequence]\n  Duration\n      PDF index  ->  7\n  State[ 2]\n    Length  ->  3(frames)\n"
        "        PDF index  ->  4\n")
    assert lengths == [3] and leaves == [7, 4], (lengths, leaves)
    assert voice_form("x^x-pau+ih=t@x_x/A:x_x_x/B:x-x-x@x-x/C:1+1+2/D:x_x/E:x+x/F:content_1/G:x_x/H:x=x^x=x|x"
                      "/I:7=6/J:7+6-1") == ("x^x-pau+ih=t@x_x/A:0_0_0/B:x-x-x@x-x/C:1+1+2/D:0_0/E:x+x/F:content_1"
                                            "/G:0_0/H:x=x^x=x|x/I:7=6/J:7+6-1")
    assert voice_form("a/C:x+x+x/D:c_2/F:x_x/G:x_x/H:1=1/I:x=x/J:1") == "a/C:0+0+0/D:c_2/F:0_0/G:0_0/H:1=1/I:0=0/J:1"
    print("self-test passed")
    return 0


def read_trace_from_text(text):
    import tempfile
    with tempfile.NamedTemporaryFile("w", suffix=".trace", delete=False) as f:
        f.write(text)
    try:
        return read_trace(f.name)
    finally:
        os.remove(f.name)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--work", default=None, help="working directory (default BUILD/measure-english-hmm)")
    ap.add_argument("--voice", default=DEBIAN_VOICE)
    ap.add_argument("--alpha", type=float, default=0.45, help="all-pass constant of the Debian voice")
    ap.add_argument("--sentences", default=os.path.join(HERE, "english_sentences.txt"))
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--transcripts", action="store_true")
    ap.add_argument("--quick", action="store_true", help="only our word error rate and tracks (experiments)")
    ap.add_argument("--acoustic", default=None, help="converted voice (default BUILD/voices/english-hmm.acoustic)")
    ap.add_argument("--raw", default=None, help="unquantised tables of that voice (ttsengine-htsvoice --raw)")
    ap.add_argument("--festival", action="store_true", help="only Festival's word error rate (text2wave)")
    ap.add_argument("--self-test", action="store_true")
    args = ap.parse_args()
    return self_test() if args.self_test else measure(args)


if __name__ == "__main__":
    sys.exit(main())
