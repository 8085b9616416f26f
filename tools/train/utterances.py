#!/usr/bin/python3
"""Mandarin training utterances joined from the syllable recordings.

    utterances.py --build BUILD_DIR --out DIR [--set train|heldout] [--count N] [--first K]

For each sentence of the Mandarin corpus (tools/gen/zh_corpus/data, from Debian's Chinese text; the
held-out part is never trained on) our front end gives the labels (ttsengine-features); the syllables,
their tones after sandhi and the pauses come from the labels. The recordings of those syllables are
joined: each trimmed and brought to one level, faded in and out over 5 ms, silence at the pauses.
Syllable boundaries are exact (on frame edges); the boundary between
initial and final inside a syllable comes from a voicing and energy detector (`split_syllable`). Every
phone's frames are shared out over its five states.

Each utterance DIR/NNNNN/ gets text.txt, utt.wav (16 kHz), utt.lab (the labels), utt.dur (five state
durations per label, frames), utt.frames.npy (the analysed frames, one per 5 ms, as many as the
durations give), utt.dur.npy (the duration network's rows, from ttsengine-features) and utt.pos.npy
(the acoustic rows' last 11 columns). The acoustic network's row of a frame is its label's duration row
followed by those 11 columns: the tool's whole acoustic rows are checked to be exactly that, then only
the 11 columns are kept (the whole rows took 1.1 GB per 150 utterances, these 10 MB).
Sentences with phones that the recordings do not cover (English words, rhotacised finals) are skipped.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "analysis"))
import analyse  # noqa: E402
import syllables  # noqa: E402

CORPUS = os.path.join(ROOT, "tools", "gen", "zh_corpus", "data")
HOP = analyse.HOP
PAUSE_FRAMES = {"sil": 30, "pau": 24}
# RMS of the loud part of every syllable. Our vocoder renders the voice learned from them with a higher
# crest factor than the recordings have: joined at 3000, the trained voice reached full scale on
# held-out sentences. 1600 is 5.5 dB lower (weights/mandarin/README.md gives the packed voice's level).
LEVEL = 1600.0
POSITION = 11                       # the acoustic rows' columns after the questions
UNVOICED_INITIALS = set("b p d t g k f h j q x zh ch sh z c s".split())
LABEL = re.compile(r"^-(?P<phone>[^+]+)\+[^#]*#[^+]*\+(?:x|\d+)\$(?:x|\d+)\+(?:x|\d+)&(?:x|\d+)\+(?P<tone>x|\d+)"
                   r"!(?:x|\d+)\+(?:x|\d+)\|(?P<pos>x|\d+)\+")


class UtteranceError(Exception):
    pass


def sentences(which):
    path = os.path.join(CORPUS, f"{which}.txt.zst")
    r = subprocess.run(["zstd", "-dc", path], stdout=subprocess.PIPE, check=True)
    for line in r.stdout.decode("utf-8").splitlines():
        line = line.strip()
        # Chinese text only: no Latin letters or digits (English fragments and numbers are read by other
        # voices' rules), 6 to 40 characters.
        if 6 <= len(line) <= 40 and not re.search(r"[A-Za-z0-9０-９Ａ-Ｚａ-ｚ]", line):
            yield line


def pinyin_table(build, rec):
    """(initial, final) -> toneless pinyin, through the front end's own split."""
    names = rec.names()
    r = subprocess.run([os.path.join(build, "tools", "train", "ttsengine-pinyin")], input="\n".join(names) + "\n",
                       stdout=subprocess.PIPE, text=True, check=True)
    table = {}
    for line in r.stdout.splitlines():
        name, initial, final = line.split()
        if initial != "-":
            table.setdefault((initial, final), name[:-1])
    return table


def parse_labels(labels):
    """Items in label order: ("pause", name, [label index]) or ("syllable", (initial, final), tone, [indices])."""
    items = []
    open_syl = None
    for i, label in enumerate(labels):
        m = LABEL.match(label)
        if not m:
            raise UtteranceError(f"label {i} not of the Mandarin form")
        phone, tone, pos = m.group("phone"), m.group("tone"), m.group("pos")
        if phone in ("sil", "pau"):
            if open_syl:
                raise UtteranceError("a pause inside a syllable")
            items.append(("pause", phone, [i]))
            continue
        if phone.startswith("eng_") or phone in ("eng_sil", "eng_sp"):
            raise UtteranceError("English phones")
        if pos == "0":
            if open_syl:
                raise UtteranceError("two initials")
            open_syl = (phone, i)
        elif pos == "2":
            if not open_syl:
                raise UtteranceError("a final without its initial")
            items.append(("syllable", (open_syl[0], phone), int(tone), [open_syl[1], i]))
            open_syl = None
        elif pos == "3":
            if open_syl:
                raise UtteranceError("an initial without its final")
            items.append(("syllable", ("0", phone), int(tone), [i]))
        else:
            raise UtteranceError(f"position class {pos}")
    if open_syl:
        raise UtteranceError("a syllable cut short")
    return items


def recording_name(rec, table, phones, tone):
    base = table.get(phones)
    if base is None:
        raise UtteranceError(f"no recording of the phones {phones}")
    order = {6: [6, 2, 3], 5: [5, 1, 2, 3, 4]}.get(tone, [tone])
    order += [t for t in (1, 2, 3, 4, 5, 6) if t not in order]
    for t in order:
        if f"{base}{t}" in rec.ranges:
            return f"{base}{t}"
    raise UtteranceError(f"no recording of {base}")


class SyllableAudio:
    """Decoded, trimmed, levelled recordings, frame-aligned, with their initial/final split."""

    def __init__(self, rec, cache):
        self.rec = rec
        self.cache = cache
        self.done = {}
        os.makedirs(cache, exist_ok=True)

    def get(self, name):
        if name not in self.done:
            path = os.path.join(self.cache, name + ".wav")
            if not os.path.exists(path):
                self.rec.decode(name, path)
            x = analyse.read_wav(path)
            x = trim(x)
            loud = frame_rms(x)
            ref = np.sqrt(np.mean(np.square(loud[loud > 0.3 * loud.max()]))) if loud.max() > 0 else 1.0
            x = x * (LEVEL / max(ref, 1.0))
            self.done[name] = x
        return self.done[name]


def frame_rms(x):
    n = len(x) // HOP
    return np.sqrt(np.mean(x[:n * HOP].reshape(n, HOP) ** 2, axis=1)) if n else np.zeros(0)


def trim(x):
    """Leading and trailing quiet frames cut; the length a whole number of frames."""
    e = frame_rms(x)
    if len(e) == 0 or e.max() <= 0:
        raise UtteranceError("a silent recording")
    on = np.nonzero(e > 0.04 * e.max())[0]
    a, b = on[0], on[-1] + 1
    y = x[a * HOP:b * HOP].copy()
    ramp = np.linspace(0.0, 1.0, HOP)
    y[:HOP] *= ramp
    y[-HOP:] *= ramp[::-1]
    return y


def split_syllable(x, initial):
    """Frames of the initial in a trimmed syllable: for an unvoiced initial the frames before voicing
    starts (the first of two voiced frames in a row), for a voiced one (m, n, l, r) the frames before the
    energy first reaches half of its peak; held between 2 frames and 60% of the syllable."""
    frames = len(x) // HOP
    if frames < 5:
        return max(1, frames // 2)
    if initial in UNVOICED_INITIALS:
        f0 = analyse.f0_track(x)[:frames]
        voiced = np.nonzero((f0[:-1] > 0) & (f0[1:] > 0))[0]
        # The tracker's 25 ms window sees voicing about a frame after it begins (checked against the
        # spectrograms of shi4 and xue2: onsets at 190 and 140 ms, the detector one frame later).
        k = int(voiced[0]) - 1 if len(voiced) else frames // 3
    else:
        e = frame_rms(x)
        k = int(np.nonzero(e >= 0.5 * e.max())[0][0])
    return int(min(max(2, k), int(0.6 * frames)))


def states(n):
    """n frames shared out over five states, the remainder to the middle ones."""
    base, rest = divmod(n, 5)
    out = [base] * 5
    for k in [2, 1, 3, 0, 4][:rest]:
        out[k] += 1
    return out


def build_utterance(text, build, audio, table, work):
    feats = os.path.join(build, "tools", "features", "ttsengine-features")
    prefix = os.path.join(work, "utt")
    r = subprocess.run([feats, "--lang", "c", "-o", prefix, text], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        raise UtteranceError(r.stderr.strip())
    labels = open(prefix + ".lab", encoding="utf-8").read().splitlines()
    items = parse_labels(labels)
    phone_frames = [0] * len(labels)
    pieces = []            # (samples, frames it owns)
    for k, item in enumerate(items):
        if item[0] == "pause":
            n = PAUSE_FRAMES[item[1]] if k in (0, len(items) - 1) or item[1] == "pau" else PAUSE_FRAMES["pau"]
            phone_frames[item[2][0]] = n
            pieces.append(np.zeros(n * HOP))
            continue
        _, phones, tone, idx = item
        x = audio.get(recording_name(audio.rec, table, phones, tone))
        frames = len(x) // HOP
        if len(idx) == 2:
            ini = split_syllable(x, phones[0])
            phone_frames[idx[0]] = ini
            phone_frames[idx[1]] = frames - ini
        else:
            phone_frames[idx[0]] = frames
        pieces.append(x)
    # Joined end to end: every syllable fades in and out over one frame (trim), pauses are silence, so
    # every boundary lies on a frame edge.
    total = sum(phone_frames)
    y = np.concatenate(pieces)
    if len(y) != total * HOP:
        raise UtteranceError("samples and durations differ")
    frames = analyse.analyse(y)[0][:total]
    if len(frames) != total:
        raise UtteranceError("frames and durations differ")
    with open(os.path.join(work, "utt.dur"), "w") as f:
        for n in phone_frames:
            f.write(" ".join(str(s) for s in states(n)) + "\n")
    r = subprocess.run([feats, "--lang", "c", "--labels", prefix + ".lab", "--durations",
                        os.path.join(work, "utt.dur"), "-o", prefix], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        raise UtteranceError(r.stderr.strip())
    compact_rows(prefix, phone_frames)
    analyse.write_wav(os.path.join(work, "utt.wav"), y)
    np.save(os.path.join(work, "utt.frames.npy"), frames.astype(np.float32))
    with open(os.path.join(work, "text.txt"), "w", encoding="utf-8") as f:
        f.write(text + "\n")
    return total


def compact_rows(prefix, phone_frames):
    """PREFIX.aco.npy replaced by PREFIX.pos.npy, its last 11 columns, once its first columns are found
    to be each frame's label's duration row."""
    dur_rows = np.load(prefix + ".dur.npy")
    aco_rows = np.load(prefix + ".aco.npy")
    q = dur_rows.shape[1]
    frame_label = np.repeat(np.arange(len(phone_frames)), phone_frames)
    if aco_rows.shape != (len(frame_label), q + POSITION) or not np.array_equal(aco_rows[:, :q], dur_rows[frame_label]):
        raise UtteranceError("the acoustic rows are not the labels' rows and 11 columns")
    np.save(prefix + ".pos.npy", np.ascontiguousarray(aco_rows[:, q:], dtype=np.float32))
    os.remove(prefix + ".aco.npy")


def acoustic_rows(folder):
    """The acoustic network's whole rows of an utterance folder (utt.aco.npy, or rebuilt from
    utt.dur.npy, utt.dur and utt.pos.npy)."""
    whole = os.path.join(folder, "utt.aco.npy")
    if os.path.exists(whole):
        return np.load(whole)
    dur_rows = np.load(os.path.join(folder, "utt.dur.npy"))
    phone_frames = np.loadtxt(os.path.join(folder, "utt.dur"), dtype=int, ndmin=2).sum(axis=1)
    pos = np.load(os.path.join(folder, "utt.pos.npy"))
    return np.concatenate([dur_rows[np.repeat(np.arange(len(phone_frames)), phone_frames)], pos], axis=1).astype(np.float32)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--set", default="train", choices=["train", "heldout"])
    ap.add_argument("--count", type=int, default=20)
    ap.add_argument("--first", type=int, default=0)
    a = ap.parse_args(argv[1:])
    if not shutil.which("sox") or not shutil.which("zstd"):
        sys.stderr.write("utterances.py: needs sox and zstd (Debian packages sox, zstd)\n")
        return 1
    rec = syllables.Recordings()
    table = pinyin_table(a.build, rec)
    audio = SyllableAudio(rec, os.path.join(a.out, "syllables"))
    made = skipped = 0
    for k, text in enumerate(sentences(a.set)):
        if k < a.first:
            continue
        if made >= a.count:
            break
        work = os.path.join(a.out, f"{a.set}-{k:05d}")
        os.makedirs(work, exist_ok=True)
        try:
            frames = build_utterance(text, a.build, audio, table, work)
            made += 1
            print(f"{os.path.basename(work)} {frames} frames {text}")
        except (UtteranceError, syllables.DataError, analyse.InputError) as e:
            skipped += 1
            shutil.rmtree(work, ignore_errors=True)
            print(f"skipped {text}: {e}", file=sys.stderr)
    print(f"utterances.py: {made} utterances, {skipped} sentences skipped")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
