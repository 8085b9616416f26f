#!/usr/bin/python3
"""Measures the converted Japanese HMM voice (tohoku-f01) against the reference engine (Debian's hts_engine).

For every sentence of japanese_sentences.txt: labels from ttsengine-labels --lang j; our engine through
ttsengine-hmmrun (dumps of leaves, state durations, log-F0 and spectrum tracks, and the WAV); the
reference engine on the original voice, one pause-delimited segment at a time as our voice cuts them.
Then:
  - tree leaves of every state of the duration, spectrum and log-F0 trees, ours against the reference's
    trace, on the same labels and on the labels in the voice's own form (the form our twins and the
    rewritten mora-position questions stand for: "-" before /H:, Japanese phones for English ones, the
    mora's position in its accent phrase counted one higher in /A:);
  - share of equal state durations, log-F0 RMSE on frames voiced in both;
  - mel-cepstral distortion of 0-8 kHz cepstra (c1..c24), ours from LSP -> LPC -> cepstrum, also after
    the waveform generator's spectrum smoothing and LSP spacing;
  - the accent fall: in every accent phrase whose nucleus n has a mora after it in the phrase
    (0 < n < morae; our labels write a flat phrase's type as its mora count), the share of phrases whose
    mean log F0 on the voiced frames of mora n + 1 lies below that of mora n, ours and the reference's;
  - the excitation filter stream: the reference engine's WAV with and without it (the share of the
    4-8 kHz band in the 0-8 kHz energy of voiced frames, and the log-spectral distance between the two);
  - real-time factor and time to the first segment of our engine.

    /usr/bin/python3 tools/measure/measure_japanese_hmm.py [--build build] [--work DIR] [--acoustic A]

Exit status 77 (with a message) when a package or a built program it needs is absent.
"""
import argparse
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import measure_english_hmm as common  # noqa: E402  (signal helpers and the reference engine's trace)

np = common.np
VOICE = os.path.join(HERE, "..", "htsvoice", "data", "tohoku-f01", "tohoku-f01-neutral.htsvoice")
SKIP = 77
MCD_ORDER = common.MCD_ORDER
UNVOICED = common.UNVOICED

# The English phones' Japanese stand-ins, as the converter's twins give them (label_twins.cpp).
STAND_INS = {"aa": "a", "ae": "a", "ah": "a", "ax": "a", "axr": "a", "er": "a", "ay": "a", "aw": "a", "ao": "o",
             "ow": "o", "oy": "o", "eh": "e", "ey": "e", "ih": "i", "iy": "i", "uh": "u", "uw": "u", "b": "b",
             "ch": "ch", "d": "d", "dh": "z", "dx": "r", "el": "r", "em": "m", "en": "N", "f": "f", "g": "g",
             "hh": "h", "jh": "j", "k": "k", "l": "r", "m": "m", "n": "n", "ng": "N", "p": "p", "r": "r", "s": "s",
             "sh": "sh", "t": "t", "th": "s", "v": "v", "w": "w", "y": "y", "z": "z", "zh": "j", "sp": "pau",
             "pau": "pau"}


def voice_form(label, mora_offset=1):
    """Our label in the form the voice's questions were written for (a mora's position in its accent
    phrase counted MORA_OFFSET higher, as the build's conversion takes it: --mora-offset)."""
    label = re.sub(r"/A:(-?\d+)\+(\d+)\+(\d+)/",
                   lambda m: "/A:%d+%d+%d/" % (int(m.group(1)) + mora_offset, int(m.group(2)) + mora_offset,
                                               int(m.group(3)) - mora_offset), label)
    label = re.sub(r"_([^_/%]+)/H:", r"-\1/H:", label)
    return re.sub(r"eng_([a-z_]+?)(?=[\^\-+=/])", lambda m: STAND_INS.get(m.group(1), m.group(0)), label)


def read_trace(path, streams):
    """Per HMM: duration leaf, then per state the leaves of streams 0 and 1; the state lengths."""
    leaves, lengths = [], []
    stream = None
    with open(path, errors="replace") as f:
        generated = False
        for line in f:
            if "[Generated sequence]" in line:
                generated = True
            if not generated:
                continue
            s = line.strip()
            if s.startswith("HMM["):
                leaves.append([])
                stream = "dur"
            elif s.startswith("Stream["):
                stream = int(re.match(r"Stream\[\s*(\d+)\]", s).group(1))
            elif s.startswith("Length") and "(frames)" in s:
                lengths.append(int(re.search(r"->\s*(-?\d+)", s).group(1)))
            elif s.startswith("PDF index"):
                value = int(re.search(r"->\s*(-?\d+)", s).group(1))
                if stream == "dur" or stream in streams:
                    leaves[-1].append(value)
    return leaves, lengths


def reference_segment(voice, labels, path):
    with open(path + ".lab", "w") as f:
        f.write("\n".join(labels) + "\n")
    common.run(["hts_engine", "-m", voice, "-ot", path + ".trace", "-of", path + ".lf0", "-om", path + ".mgc",
                path + ".lab"])
    leaves, lengths = read_trace(path + ".trace", (0, 1))
    return leaves, np.array(lengths), common.floats(path + ".lf0"), common.floats(path + ".mgc")


def without_lpf(voice, path):
    """The voice with its excitation filter stream taken out of the header (positions count from [DATA])."""
    with open(voice, "rb") as f:
        data = f.read()
    head, rest = data.split(b"[DATA]\n", 1)
    lines = [l for l in head.split(b"\n") if b"[LPF]" not in l]
    head = b"\n".join(lines).replace(b"NUM_STREAMS:3", b"NUM_STREAMS:2").replace(b"STREAM_TYPE:MCP,LF0,LPF",
                                                                                 b"STREAM_TYPE:MCP,LF0")
    with open(path, "wb") as f:
        f.write(head + b"[DATA]\n" + rest)


def fields(label):
    """(A: position of the mora in its accent phrase, phrase key, morae, type) or None for pauses."""
    a = re.search(r"/A:([^+/]+)\+([^+/]+)\+([^/]+)/", label)
    f = re.search(r"/F:([^_/]+)_([^#/]+)#[^@]*@([^_/]+)_", label)
    i = re.search(r"/I:([^/]+)/", label)
    if not a or a.group(2) == "xx" or not f or f.group(1) == "xx":
        return None
    return int(a.group(2)), (i.group(1), f.group(3)), int(f.group(1)), int(f.group(2))


def accent_falls(labels, label_frames, lf0):
    """Per accent phrase with 0 < n < morae: True when the F0 falls from mora n to mora n + 1, None when
    either mora has no voiced frame."""
    offsets = np.concatenate([[0], np.cumsum(label_frames)])
    phrases = {}
    for k, label in enumerate(labels):
        info = fields(label)
        if not info:
            continue
        mora, key, morae, acc = info
        p = phrases.setdefault(key, {"morae": morae, "type": acc, "f0": {}})
        track = lf0[offsets[k]:offsets[k + 1]]
        p["f0"].setdefault(mora, []).extend(list(track[track > UNVOICED]))
    out = []
    for p in phrases.values():
        n = p["type"]
        if not 0 < n < p["morae"]:
            continue
        a, b = p["f0"].get(n, []), p["f0"].get(n + 1, [])
        out.append(None if not a or not b else float(np.mean(b)) < float(np.mean(a)))
    return out


def band_share_and_distance(wav_a, wav_b, lf0):
    """Share of the 4-8 kHz band in the 0-8 kHz energy of voiced 5 ms frames of wav_a and wav_b (48 kHz,
    frame-aligned), and their log-spectral distance in dB over 0-8 kHz."""
    import wave

    def samples(path):
        with wave.open(path) as w:
            return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float)

    a, b = samples(wav_a), samples(wav_b)
    n = min(len(a), len(b)) // 240 - 4
    shares_a, shares_b, dist = [], [], []
    win = np.hanning(1024)
    freqs = np.fft.rfftfreq(1024, 1.0 / 48000)
    low, high = freqs < 8000, (freqs >= 4000) & (freqs < 8000)
    for t in range(2, min(n, len(lf0))):
        if lf0[t] <= UNVOICED:
            continue
        s = t * 240 - 392
        if s < 0 or s + 1024 > min(len(a), len(b)):
            continue
        pa = np.abs(np.fft.rfft(a[s:s + 1024] * win)) ** 2 + 1e-3
        pb = np.abs(np.fft.rfft(b[s:s + 1024] * win)) ** 2 + 1e-3
        shares_a.append(pa[high].sum() / pa[low].sum())
        shares_b.append(pb[high].sum() / pb[low].sum())
        d = 10 * np.log10(pa[low] / pb[low])
        dist.append(np.sqrt(np.mean(d * d)))
    return float(np.mean(shares_a)), float(np.mean(shares_b)), float(np.mean(dist))


def measure(args):
    build = os.path.abspath(args.build)
    labels_tool = os.path.join(build, "tools/labels/ttsengine-labels")
    run_tool = os.path.join(build, "tools/htsvoice/ttsengine-hmmrun")
    acoustic = os.path.abspath(args.acoustic) if args.acoustic else os.path.join(build, "voices/japanese-hmm.acoustic")
    front = os.path.join(build, "voices/japanese.front")
    for what, path in [("the voice tohoku-f01", args.voice), ("ttsengine-labels", labels_tool),
                       ("ttsengine-hmmrun", run_tool), ("the converted voice", acoustic),
                       ("the Japanese front model", front)]:
        if not os.path.exists(path):
            print(f"SKIP: {what} is missing ({path})")
            return SKIP
    for cmd, pkg in [("hts_engine", "htsengine")]:
        if not shutil.which(cmd):
            print(f"SKIP: {cmd} is missing (Debian package {pkg})")
            return SKIP
    work = os.path.abspath(args.work or os.path.join(build, "measure-japanese-hmm"))
    os.makedirs(work, exist_ok=True)
    nolpf = os.path.join(work, "tohoku-f01-nolpf.htsvoice")
    without_lpf(args.voice, nolpf)
    with open(args.sentences) as f:
        sentences = [s.strip() for s in f if s.strip()]
    to_band = common.McepToBand(0.55, 48000, common.RATE, MCD_ORDER)
    track = common.TrackComparison("against hts_engine on the original voice")
    leaf_total = leaf_diff_same = leaf_diff_form = 0
    falls_ours, falls_ref = [], []
    audio = synth = 0.0
    first_segment = []
    lpf = []
    for n, sentence in enumerate(sentences):
        base = os.path.join(work, f"s{n:02d}")
        labels = [l for l in common.run([labels_tool, "--lang", "j", "--front", front, sentence]).stdout.split("\n")
                  if l.strip()]
        labels_voice = [voice_form(l, args.mora_offset) for l in labels]
        with open(base + ".lab", "w") as f:
            f.write("\n".join(labels) + "\n")
        with open(base + "_voiceform.lab", "w") as f:
            f.write("\n".join(labels_voice) + "\n")
        timing, ours = common.run_ours(run_tool, acoustic, base, None, args.repeat)
        audio += timing[0]
        synth += timing[1]
        first_segment.append(timing[2])
        S = ours["durations"].shape[1]
        ref_frames_all, ref_lf0_all = [], []
        for k, (first, last, ours_dur, ours_lf0, ours_cep, ours_spec) in enumerate(common.segment_tracks(ours)):
            ours_leaves = ours["leaves"][first:last + 1]
            seg, seg_voice = labels[first:last + 1], labels_voice[first:last + 1]
            leaf_total += ours_leaves.size
            same, _, _, _ = reference_segment(args.voice, seg, f"{base}_same{k}")
            leaf_diff_same += int(np.sum(ours_leaves != np.array(same)))
            form, lengths, ref_lf0, ref_mgc = reference_segment(args.voice, seg_voice, f"{base}_ref{k}")
            leaf_diff_form += int(np.sum(ours_leaves != np.array(form)))
            track.add(ours_dur, ours_lf0, ours_cep, lengths, ref_lf0, to_band(ref_mgc.reshape(len(ref_lf0), -1)),
                      common.rendered_cepstra(ours_spec, MCD_ORDER))
            ref_frames_all.extend(list(lengths.reshape(-1, S).sum(axis=1)))
            ref_lf0_all.append(ref_lf0)
        ours_frames = ours["durations"].sum(axis=1)
        falls_ours += accent_falls(labels, ours_frames, ours["lf0"])
        falls_ref += accent_falls(labels, np.array(ref_frames_all), np.concatenate(ref_lf0_all))
        if n < args.lpf_sentences:
            common.run(["hts_engine", "-m", args.voice, "-ow", base + "_lpf.wav", "-of", base + "_lpf.lf0",
                        base + "_voiceform.lab"])
            common.run(["hts_engine", "-m", nolpf, "-ow", base + "_nolpf.wav", base + "_voiceform.lab"])
            lpf.append(band_share_and_distance(base + "_lpf.wav", base + "_nolpf.wav",
                                               common.floats(base + "_lpf.lf0")))

    def share(falls):
        known = [f for f in falls if f is not None]
        return f"{100.0 * sum(known) / len(known):.1f}% ({sum(known)}/{len(known)}; {len(falls) - len(known)} unvoiced)"

    print(f"sentences {len(sentences)}, segments {track.segments}, states {track.states}, leaves {leaf_total}")
    print(f"leaves differing from hts_engine's: same labels {leaf_diff_same}; labels in the voice's form "
          f"{leaf_diff_form}")
    print(track.report())
    print(f"accent fall from the nucleus to the next mora: ours {share(falls_ours)}; hts_engine {share(falls_ref)}")
    if lpf:
        a = np.array(lpf)
        print(f"hts_engine with / without the excitation filter ({len(lpf)} sentences): 4-8 kHz share of the "
              f"voiced energy {100 * a[:, 0].mean():.2f}% / {100 * a[:, 1].mean():.2f}%; log-spectral distance "
              f"{a[:, 2].mean():.2f} dB")
    print(f"our engine (ttsengine-hmmrun, best of {args.repeat}): {audio:.2f} s of audio in {synth:.4f} s, RTF "
          f"{synth / audio:.4f}; first segment after {1000.0 * np.median(first_segment):.2f} ms (median), "
          f"{1000.0 * max(first_segment):.2f} ms (max)")
    return 0


def self_test():
    label = ("a^eng_k-eng_ay+pau=n/A:xx+xx+xx/B:02-xx_xx/C:xx_xx+xx/D:02+xx_xx/E:3_1!0_xx-1/F:xx_xx#xx_xx@xx_xx|xx_xx"
             "/G:2_1%0_xx_1/H:1_3/I:xx-xx@xx+xx&xx-xx|xx+xx/J:xx_xx/K:1+3-11")
    form = voice_form(label, 0)
    assert "/A:-2+2+2/" in voice_form("x/A:-3+1+3/B:", 1)
    assert "a^k-a+pau=n/" in form, form
    assert "%0_xx-1/H:" in form, form
    assert voice_form("x/G:xx_xx%xx_xx_xx/H:xx_xx/I:", 0) == "x/G:xx_xx%xx_xx-xx/H:xx_xx/I:"
    # two phrases of three morae, accents 1 and 3 (flat-or-final: not counted)
    labels = ["sil/A:xx+xx+xx/F:xx_xx#", "x/A:0+1+3/F:3_1#0_xx@1_2|1_6/I:2-6@1+1/",
              "x/A:1+2+2/F:3_1#0_xx@1_2|1_6/I:2-6@1+1/", "x/A:0+1+3/F:3_3#0_xx@2_1|4_3/I:2-6@1+1/"]
    lf0 = np.array([UNVOICED, 5.0, 5.0, 4.9, 4.8, 5.2], dtype=float)
    assert accent_falls(labels, np.array([1, 2, 2, 1]), lf0) == [True]
    assert accent_falls(labels, np.array([1, 2, 2, 1]), np.array([UNVOICED] * 3 + [5.1, 5.2, 5.2])) == [None]
    print("self-test passed")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--work", default=None, help="working directory (default BUILD/measure-japanese-hmm)")
    ap.add_argument("--voice", default=VOICE)
    ap.add_argument("--sentences", default=os.path.join(HERE, "japanese_sentences.txt"))
    ap.add_argument("--acoustic", default=None, help="converted voice (default BUILD/voices/japanese-hmm.acoustic)")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--mora-offset", type=int, default=1, help="the converted voice's --mora-offset")
    ap.add_argument("--lpf-sentences", type=int, default=10, help="sentences rendered with and without the filter")
    ap.add_argument("--self-test", action="store_true")
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    return measure(args)


if __name__ == "__main__":
    sys.exit(main())
