#!/usr/bin/python3
"""Figures of a trained Mandarin voice on held-out utterances, against the joined recordings.

    measure_mandarin.py --build BUILD_DIR (--model-data MODEL_DATA | --acoustic CONTAINER) --held DIR [--json OUT]
    measure_mandarin.py --self-test

MODEL_DATA is the neural model data that ttsengine-netexport --model-data wrote (or the model data of
an acoustic model container, the seeded built-in voice's for instance); DIR holds held-out
utterances of tools/train/utterances.py (--set heldout). The voice's frames come from its networks as
the engine runs them (ttsengine-netexport --run) on the utterance's rows, that is with the recordings'
durations. Figures: mel-cepstral distortion (c1..c40, frames where the recording is not silent), F0 RMSE
in cents on the frames voiced in both, voicing agreement, and tone agreement: the share of syllables
whose F0 contour over the final has the shape of their tone (1 level and high, 2 and the sandhi tone 6
rising, 3 low or dipping, 4 falling; neutral tones not counted), for the voice and for the recordings.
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


def syllable_spans(folder):
    """(tone, first frame, end frame) of every syllable's final."""
    labels = open(os.path.join(folder, "utt.lab"), encoding="utf-8").read().splitlines()
    durs = np.loadtxt(os.path.join(folder, "utt.dur"), dtype=int, ndmin=2).sum(axis=1)
    starts = np.concatenate([[0], np.cumsum(durs)])
    spans = []
    for item in utterances.parse_labels(labels):
        if item[0] != "syllable":
            continue
        final = item[3][-1]
        spans.append((item[2], int(starts[final]), int(starts[final + 1])))
    return spans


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


def figures(ref, out):
    n = min(len(ref), len(out))
    ref, out = ref[:n], out[:n]
    loud = ref[:, 7] > -1.0
    diff = ref[loud, 8:] - out[loud, 8:]
    mcd = float(np.mean(10.0 / math.log(10.0) * np.sqrt(2.0 * np.sum(diff * diff, axis=1)))) if loud.any() else 0.0
    both = (ref[:, 0] >= 0.5) & (out[:, 0] >= 0.5)
    cents = 1200.0 / math.log(2.0) * (out[both, 1] - ref[both, 1])
    return mcd, cents, float(np.mean((ref[:, 0] >= 0.5) == (out[:, 0] >= 0.5)))


def measure(build, model_data, held):
    tool = os.path.join(build, "tools", "train", "ttsengine-netexport")
    folders = sorted(os.path.dirname(p) for p in glob.glob(os.path.join(held, "*", "utt.aco.npy")))
    if not folders:
        raise SystemExit(f"measure_mandarin.py: no utterances in {held}")
    mcds, cents, voicing = [], [], []
    hits = {"voice": [0, 0], "recordings": [0, 0]}
    with tempfile.TemporaryDirectory() as d:
        for f in folders:
            subprocess.run([tool, "--run", model_data, "--lang", "c", "--rows", os.path.join(f, "utt.dur.npy"),
                            os.path.join(f, "utt.aco.npy"), "-o", os.path.join(d, "q")], check=True)
            out = np.load(os.path.join(d, "q.aco.npy"))
            ref = np.load(os.path.join(f, "utt.frames.npy"))
            m, c, v = figures(ref, out)
            mcds.append(m)
            cents.append(c)
            voicing.append(v)
            spans = syllable_spans(f)
            for key, frames in (("voice", out), ("recordings", ref)):
                h, t = tone_agreement(frames, spans)
                hits[key][0] += h
                hits[key][1] += t
    c = np.concatenate(cents) if cents else np.zeros(1)
    share = {k: (v[0] / v[1] if v[1] else 0.0) for k, v in hits.items()}
    return {
        "utterances": len(folders),
        "mcd_db": float(np.mean(mcds)),
        "f0_rmse_cents": float(np.sqrt(np.mean(c ** 2))) if len(c) else 0.0,
        "voicing_agreement": float(np.mean(voicing)),
        "tone_agreement_voice": share["voice"],
        "tone_agreement_recordings": share["recordings"],
        "tone_goal_met": share["voice"] >= 0.9 * share["recordings"] and share["recordings"] > 0,
        "syllables": hits["voice"][1],
    }


def self_test():
    t = np.arange(20, dtype=float)
    assert tone_shape(np.full(20, 2.0), 0.0) == {1}
    assert 2 in tone_shape(-2.0 + 0.25 * t, 0.0)
    assert 4 in tone_shape(4.0 - 0.4 * t, 0.0)
    assert 3 in tone_shape(np.full(20, -3.0), 0.0)
    assert 3 in tone_shape(0.05 * (t - 10) ** 2 - 3.0, 0.0)
    assert tone_shape(np.zeros(3), 0.0) == set()
    print("measure_mandarin.py self-test: 6 passed, 0 failed")


def main(argv):
    if argv[1:2] == ["--self-test"]:
        self_test()
        return 0
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--model-data")
    ap.add_argument("--acoustic")
    ap.add_argument("--held", required=True)
    ap.add_argument("--json")
    a = ap.parse_args(argv[1:])
    if bool(a.model_data) == bool(a.acoustic):
        ap.error("one of --model-data and --acoustic")
    if a.acoustic:
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "model.data")
            container_model_data(a.acoustic, path)
            r = measure(a.build, path, a.held)
    else:
        r = measure(a.build, a.model_data, a.held)
    print(json.dumps(r))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(r, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
