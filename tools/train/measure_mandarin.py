#!/usr/bin/python3
"""Figures of a trained Mandarin voice on held-out utterances, against the joined recordings.

    measure_mandarin.py --build BUILD_DIR (--model-data MODEL_DATA | --acoustic CONTAINER) --held DIR
                        [--durations voice|recordings] [--level L] [--json OUT]
    measure_mandarin.py --build BUILD_DIR (--model-data MODEL_DATA | --acoustic CONTAINER) --wav WAV TEXT
    measure_mandarin.py --self-test

MODEL_DATA is the neural model data that ttsengine-netexport --model-data wrote (or the model data of
an acoustic model container, the seeded built-in voice's for instance); DIR holds held-out
utterances of tools/train/utterances.py (--set heldout). The voice's frames come from its networks as
the engine runs them (ttsengine-netexport --run). With --durations voice (the default) the phones last
what the voice's own duration network gives them, turned into state frames by the engine's rule (the
phrase-final shortening, rounding, the first label's three frames per state); the voice's frames are
set against the recording's state by state, each state's frames spread evenly over the recording's.
With --durations recordings the networks are given the recordings' durations, frame for frame.
--level names the level the held-out utterances were joined at when it is not utterances.py's LEVEL.
Figures: mel-cepstral distortion (c1..c40, frames where the recording is not silent), F0 RMSE in cents
on the frames voiced in both, voicing agreement, and tone agreement: the share of syllables whose F0
contour over the final has the shape of their tone (1 level and high, 2 and the sandhi tone 6 rising, 3
low or dipping, 4 falling; neutral tones not counted), for the voice and for the recordings. With
--acoustic and the voice's durations each sentence is also spoken through ttsengine-say: its length must
be what the durations give (within a frame or two), and the spoken waveform, analysed again, gets its own tone agreement.

--wav measures one spoken sentence (ttsengine-say's output for TEXT with that voice): the tone of every
syllable of TEXT against the contour analysed from WAV, the syllables placed by the voice's durations.
"""

import argparse
import glob
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import utterances  # noqa: E402
import analyse  # noqa: E402  (tools/analysis, put on the path by utterances)

# The engine's duration rule for the neural voice: the phone length of a Mandarin phone for which
# question 562 ("*+0_*") holds, the utterance's last label excepted, is multiplied by 0.8; the phone
# length is shared out over the states in the ratio of the five state outputs and rounded (at least 1,
# at most 2000 frames a state); the first label gets three frames a state, and the first 16 frames
# are not spoken.
MANDARIN_QUESTIONS = 1286
PHRASE_FINAL_QUESTION = 562
PHRASE_FINAL_FACTOR = 0.8
MAX_STATE_FRAMES = 2000
FIRST_LABEL_STATE_FRAMES = 3
DROPPED_FRAMES = 16
# The analysis frames of a spoken utterance agree best with the voice's frames 15 frames on (voicing
# agreement over held-out sentences, leads of 12 to 20 frames tried).
SPOKEN_LEAD = 15
# Frames whose log amplitude lies below this are silence for the MCD: -1.0 for recordings joined at a
# level of 3000, moved with the level.
def loud_c0(level):
    return -1.0 + math.log(level / 3000.0)


LOUD_C0 = loud_c0(utterances.LEVEL)


def semitones(lf0):
    return 12.0 * np.asarray(lf0) / math.log(2.0)


def tone_shape(contour, median):
    """The tones whose shape a contour (semitones, voiced frames of a final) has, against the speaker's
    median over the utterance."""
    if len(contour) < 4:
        return set()
    k = max(1, len(contour) // 4)
    start, end = float(np.mean(contour[:k])), float(np.mean(contour[-k:]))
    low = float(np.min(contour))
    mean = float(np.mean(contour))
    shapes = set()
    if abs(end - start) < 2.0 and mean > median - 0.5:
        shapes.add(1)
    if end - start > 1.0 and end - low > 1.5:
        shapes.add(2)
    if mean < median - 1.0 or (low < start - 1.0 and low < end - 1.0):
        shapes.add(3)
    if start - end > 2.0:
        shapes.add(4)
    return shapes


def syllable_spans(labels, phone_frames):
    """(tone, first frame, end frame) of every syllable's final, from the frames of each label."""
    starts = np.concatenate([[0], np.cumsum(phone_frames)])
    spans = []
    for item in utterances.parse_labels(labels):
        if item[0] != "syllable":
            continue
        final = item[3][-1]
        spans.append((item[2], int(starts[final]), int(starts[final + 1])))
    return spans


def read_labels(path):
    return open(path, encoding="utf-8").read().splitlines()


def read_states(path):
    return np.loadtxt(path, dtype=int, ndmin=2)


def engine_state_durations(raw, dur_rows):
    """The state frames the engine makes of the duration network's outputs (one row of 6 per label),
    in its single-precision arithmetic."""
    out = np.array(raw, dtype=np.float32, copy=True)
    n = len(out)
    if dur_rows.shape[1] == MANDARIN_QUESTIONS:
        final = dur_rows[:, PHRASE_FINAL_QUESTION] == 1.0
        final[-1] = False
        out[final, 0] = (out[final, 0].astype(np.float64) * PHRASE_FINAL_FACTOR).astype(np.float32)
    if n == 1:
        out[0, 1:6] = 5.0
    states = np.zeros((n, 5), dtype=int)
    for i in range(n):
        r = out[i]
        total = np.float32(r[1] + r[2] + r[3] + r[4] + r[5])
        equal = not (total > 0.0) or not np.isfinite(total)
        g = np.float32(r[0] / (np.float32(5.0) if equal else total))
        for k in range(5):
            x = np.float32(g * (np.float32(1.0) if equal else r[1 + k]))
            if not (x >= 1.0):
                states[i, k] = 1
            elif x >= MAX_STATE_FRAMES:
                states[i, k] = MAX_STATE_FRAMES
            else:
                states[i, k] = int(math.floor(float(x) + 0.5))
    if n >= 2:
        states[0, :] = FIRST_LABEL_STATE_FRAMES
    return states


def state_map(ref_states, voice_states):
    """For every frame of the voice, the recording's frame at the same place of the same state."""
    index = []
    ref_start = 0
    for r, v in zip(np.asarray(ref_states).ravel(), np.asarray(voice_states).ravel()):
        r, v = int(r), int(v)
        if v > 0:
            pos = (np.arange(v) + 0.5) * (r / v) if r > 0 else np.zeros(v)
            index.append(ref_start + np.minimum(np.floor(pos).astype(int), max(r - 1, 0)))
        ref_start += r
    return np.concatenate(index) if index else np.zeros(0, dtype=int)


def tone_agreement(frames, spans):
    voiced = frames[:, 0] >= 0.5
    st = semitones(frames[:, 1])
    if not voiced.any():
        return 0, 0
    median = float(np.median(st[voiced]))
    hit = total = 0
    for tone, a, b in spans:
        if tone == 5:
            continue
        want = 2 if tone == 6 else tone
        total += 1
        v = voiced[a:b]
        if want in tone_shape(st[a:b][v], median):
            hit += 1
    return hit, total


def container_model_data(path, out_path):
    """The model data of a neural acoustic model container (information block, checksum, payload
    length, model type and language skipped)."""
    with open(path, "rb") as f:
        data = f.read()
    n = int.from_bytes(data[0:4], "little", signed=True)
    at = 4 + n + 128
    payload = int.from_bytes(data[at:at + 8], "little", signed=True)
    if n < 0 or payload < 2 or at + 8 + payload > len(data) or data[at + 8] != 0:
        raise SystemExit(f"measure_mandarin.py: {path} is not a neural acoustic model container")
    with open(out_path, "wb") as f:
        f.write(data[at + 10:at + 8 + payload])


def figures(ref, out, loud_threshold=None):
    n = min(len(ref), len(out))
    ref, out = ref[:n], out[:n]
    loud = ref[:, 7] > (LOUD_C0 if loud_threshold is None else loud_threshold)
    diff = ref[loud, 8:] - out[loud, 8:]
    mcd = float(np.mean(10.0 / math.log(10.0) * np.sqrt(2.0 * np.sum(diff * diff, axis=1)))) if loud.any() else 0.0
    both = (ref[:, 0] >= 0.5) & (out[:, 0] >= 0.5)
    cents = 1200.0 / math.log(2.0) * (out[both, 1] - ref[both, 1])
    return mcd, cents, float(np.mean((ref[:, 0] >= 0.5) == (out[:, 0] >= 0.5)))


class Tools:
    def __init__(self, build):
        self.build = build
        self.netexport = os.path.join(build, "tools", "train", "ttsengine-netexport")
        self.features = os.path.join(build, "tools", "features", "ttsengine-features")
        self.say = os.path.join(build, "tools", "say", "ttsengine-say")
        self.front = os.path.join(build, "voices", "mandarin.front")

    def run_networks(self, model_data, dur_rows, aco_rows, prefix):
        subprocess.run([self.netexport, "--run", model_data, "--lang", "c", "--rows", dur_rows, aco_rows,
                        "-o", prefix], check=True)
        return np.load(prefix + ".dur.npy"), np.load(prefix + ".aco.npy")

    def voice_durations(self, model_data, dur_rows_path, d):
        """State frames per label from the voice's duration network."""
        dur_rows = np.load(dur_rows_path)
        probe = os.path.join(d, "probe.aco.npy")
        np.save(probe, np.zeros((1, dur_rows.shape[1] + 11), dtype=np.float32))
        raw, _ = self.run_networks(model_data, dur_rows_path, probe, os.path.join(d, "dur"))
        return engine_state_durations(raw, dur_rows)

    def voice_frames(self, model_data, labels_path, dur_rows_path, states, d):
        """The acoustic network's frames for the labels lasting `states`."""
        dur_file = os.path.join(d, "voice.dur")
        np.savetxt(dur_file, states, fmt="%d")
        prefix = os.path.join(d, "rows")
        subprocess.run([self.features, "--lang", "c", "--labels", labels_path, "--durations", dur_file, "-o",
                        prefix], check=True, stdout=subprocess.DEVNULL)
        _, frames = self.run_networks(model_data, dur_rows_path, prefix + ".aco.npy", os.path.join(d, "q"))
        return frames

    def speak(self, container, text, wav):
        subprocess.run([self.say, "--quiet", "--front", self.front, "--acoustic", container, "-o", wav, text],
                       check=True, stdout=subprocess.DEVNULL)
        return analyse.read_wav(wav)


def spoken_frames(samples, total_frames):
    """The analysed frames of a spoken utterance, placed on the voice's frames (the first ones are not
    spoken: they are taken as silence)."""
    frames = analyse.analyse(samples)[0]
    lead = np.zeros((SPOKEN_LEAD, frames.shape[1]))
    return np.concatenate([lead, frames])[:total_frames]


def measure(build, model_data, held, durations="voice", container=None, level=utterances.LEVEL):
    tools = Tools(build)
    folders = sorted(os.path.dirname(p) for p in glob.glob(os.path.join(held, "*", "utt.frames.npy")))
    if not folders:
        raise SystemExit(f"measure_mandarin.py: no utterances in {held}")
    mcds, cents, voicing = [], [], []
    hits = {"voice": [0, 0], "recordings": [0, 0], "spoken": [0, 0]}
    length_errors = []
    frames_voice = frames_ref = 0
    with tempfile.TemporaryDirectory() as d:
        for f in folders:
            labels = read_labels(os.path.join(f, "utt.lab"))
            ref_states = read_states(os.path.join(f, "utt.dur"))
            dur_rows = os.path.join(f, "utt.dur.npy")
            ref = np.load(os.path.join(f, "utt.frames.npy"))
            if durations == "voice":
                states = tools.voice_durations(model_data, dur_rows, d)
                out = tools.voice_frames(model_data, os.path.join(f, "utt.lab"), dur_rows, states, d)
                aligned = ref[state_map(ref_states, states)]
            else:
                states = ref_states
                rows = os.path.join(d, "rows.aco.npy")
                np.save(rows, utterances.acoustic_rows(f))
                _, out = tools.run_networks(model_data, dur_rows, rows, os.path.join(d, "q"))
                aligned = ref
            frames_voice += int(states.sum())
            frames_ref += int(ref_states.sum())
            m, c, v = figures(aligned, out, loud_c0(level))
            mcds.append(m)
            cents.append(c)
            voicing.append(v)
            voice_spans = syllable_spans(labels, states.sum(axis=1))
            for key, frames, spans in (("voice", out, voice_spans),
                                       ("recordings", ref, syllable_spans(labels, ref_states.sum(axis=1)))):
                h, t = tone_agreement(frames, spans)
                hits[key][0] += h
                hits[key][1] += t
            if container and durations == "voice":
                text = open(os.path.join(f, "text.txt"), encoding="utf-8").read().strip()
                samples = tools.speak(container, text, os.path.join(d, "spoken.wav"))
                total = int(states.sum())
                length_errors.append(abs(len(samples) / analyse.HOP - (total - 1 - DROPPED_FRAMES)))
                h, t = tone_agreement(spoken_frames(samples, total), voice_spans)
                hits["spoken"][0] += h
                hits["spoken"][1] += t
    c = np.concatenate(cents) if cents else np.zeros(1)
    share = {k: (v[0] / v[1] if v[1] else 0.0) for k, v in hits.items()}
    r = {
        "utterances": len(folders),
        "durations": durations,
        "mcd_db": float(np.mean(mcds)),
        "f0_rmse_cents": float(np.sqrt(np.mean(c ** 2))) if len(c) else 0.0,
        "voicing_agreement": float(np.mean(voicing)),
        "tone_agreement_voice": share["voice"],
        "tone_agreement_recordings": share["recordings"],
        "tone_goal_met": share["voice"] >= 0.9 * share["recordings"] and share["recordings"] > 0,
        "syllables": hits["voice"][1],
        "length_voice_over_recordings": frames_voice / frames_ref if frames_ref else 0.0,
    }
    if container and durations == "voice":
        # The engine runs the networks in other blocks than ttsengine-netexport: a state whose length
        # lies near a half frame may round the other way.
        r["spoken_length_largest_difference_frames"] = float(max(length_errors))
        r["tone_agreement_spoken"] = share["spoken"]
    return r


def measure_wav(build, model_data, wav, text):
    """Tone of each syllable of TEXT in the spoken WAV, placed by the voice's durations."""
    tools = Tools(build)
    with tempfile.TemporaryDirectory() as d:
        prefix = os.path.join(d, "utt")
        subprocess.run([tools.features, "--lang", "c", "-o", prefix, text], check=True, stdout=subprocess.DEVNULL)
        labels = read_labels(prefix + ".lab")
        states = tools.voice_durations(model_data, prefix + ".dur.npy", d)
    samples = analyse.read_wav(wav)
    total = int(states.sum())
    frames = spoken_frames(samples, total)
    spans = syllable_spans(labels, states.sum(axis=1))
    voiced = frames[:, 0] >= 0.5
    st = semitones(frames[:, 1])
    median = float(np.median(st[voiced])) if voiced.any() else 0.0
    rows = []
    for tone, a, b in spans:
        shapes = tone_shape(st[a:b][voiced[a:b]], median)
        want = 2 if tone == 6 else tone
        rows.append({"tone": tone, "frames": [a, b], "shapes": sorted(shapes),
                     "agrees": None if tone == 5 else want in shapes})
    counted = [x for x in rows if x["agrees"] is not None]
    return {"syllables": rows, "tone_agreement": sum(x["agrees"] for x in counted) / len(counted) if counted else 0.0,
            "length_difference_frames": len(samples) / analyse.HOP - (total - 1 - DROPPED_FRAMES),
            "peak_dbfs": 20.0 * math.log10(max(1.0, float(np.max(np.abs(samples)))) / 32768.0)}


def self_test():
    t = np.arange(20, dtype=float)
    assert tone_shape(np.full(20, 2.0), 0.0) == {1}
    assert 2 in tone_shape(-2.0 + 0.25 * t, 0.0)
    assert 4 in tone_shape(4.0 - 0.4 * t, 0.0)
    assert 3 in tone_shape(np.full(20, -3.0), 0.0)
    assert 3 in tone_shape(0.05 * (t - 10) ** 2 - 3.0, 0.0)
    assert tone_shape(np.zeros(3), 0.0) == set()
    # The engine's duration rule: shares in the state outputs' ratio, at least one frame; the first label
    # three frames a state; a phrase-final phone shortened, but not the last label, whose equal shares of
    # 2.5 frames round up (half away from zero, not to even).
    rows = np.zeros((3, MANDARIN_QUESTIONS), dtype=np.float32)
    rows[1, PHRASE_FINAL_QUESTION] = rows[2, PHRASE_FINAL_QUESTION] = 1.0
    raw = np.array([[40, 1, 1, 1, 1, 1], [25, 1, 2, 3, 2, 2], [12.5, 0, 0, 0, 0, 0]], dtype=np.float32)
    got = engine_state_durations(raw, rows)
    assert got.tolist() == [[3] * 5, [2, 4, 6, 4, 4], [3] * 5], got.tolist()
    assert engine_state_durations(np.array([[0.2, 1, 1, 1, 1, 1]] * 2, np.float32), rows[:2, :10])[1].tolist() == [1] * 5
    # State by state: a state twice as long in the voice takes each recording frame twice.
    assert state_map([[2, 1, 1, 1, 1]], [[4, 1, 1, 1, 1]]).tolist() == [0, 0, 1, 1, 2, 3, 4, 5]
    assert state_map([[4, 1]], [[2, 1]]).tolist() == [1, 3, 4]
    print("measure_mandarin.py self-test: 10 passed, 0 failed")


def main(argv):
    if argv[1:2] == ["--self-test"]:
        self_test()
        return 0
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    ap.add_argument("--build", required=True)
    ap.add_argument("--model-data")
    ap.add_argument("--acoustic")
    ap.add_argument("--held")
    ap.add_argument("--durations", default="voice", choices=["voice", "recordings"])
    ap.add_argument("--level", type=float, default=utterances.LEVEL)
    ap.add_argument("--wav", nargs=2, metavar=("WAV", "TEXT"))
    ap.add_argument("--json")
    a = ap.parse_args(argv[1:])
    if bool(a.model_data) == bool(a.acoustic):
        ap.error("one of --model-data and --acoustic")
    if bool(a.held) == bool(a.wav):
        ap.error("one of --held and --wav")
    with tempfile.TemporaryDirectory() as d:
        path = a.model_data
        if a.acoustic:
            path = os.path.join(d, "model.data")
            container_model_data(a.acoustic, path)
        if a.wav:
            r = measure_wav(a.build, path, a.wav[0], a.wav[1])
        else:
            r = measure(a.build, path, a.held, a.durations, a.acoustic, a.level)
    print(json.dumps(r))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(r, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
