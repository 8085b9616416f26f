#!/usr/bin/python3
"""Figures of a Japanese neural voice on held-out utterances, against its teacher, the Japanese HMM voice.

    measure_japanese.py --build BUILD_DIR (--model-data MODEL_DATA | --acoustic CONTAINER) --held DIR
                        [--json OUT]
    measure_japanese.py --self-test

DIR holds held-out teacher utterances as tools/train/teacher/teacher.py writes them (utt.lab, utt.dur,
utt.frames.npy, utt.dur.npy and utt.pos.npy, or the whole acoustic rows utt.aco.npy: the HMM voice's
durations and frames on our labels). The voice's networks run as the engine runs them
(ttsengine-netexport --run):
  - on the teacher's durations: mel-cepstral distortion (c1..c40, frames where the teacher is not
    silent), F0 RMSE in cents on the frames voiced in both, voicing agreement;
  - on the voice's own durations (the duration network's outputs turned into state frames as the engine
    does, the first label's states 3 frames each, the acoustic rows rebuilt by ttsengine-features):
    phone-duration RMSE in frames against the teacher's, and the accent fall: the share of accent
    phrases whose F0 falls from the nucleus to the next mora (tools/measure/measure_japanese_hmm.py's
    measure), the voice's beside the teacher's on the same labels.
The seeded built-in voice is measured with --acoustic BUILD_DIR/voices/japanese.acoustic.

--spoken N (with --acoustic) measures the accent fall on what is spoken, for the first N utterances: the
voice's WAV from ttsengine-say and the HMM voice's from ttsengine-hmmrun, each analysed by
tools/analysis (F0 per 5 ms frame) and cut into morae by its own durations (the voice's as above, the
teacher's from the utterance).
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

# The engine's tools run many times faster with one BLAS thread on this shared machine.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "train"))
sys.path.insert(0, os.path.join(ROOT, "tools", "measure"))
sys.path.insert(0, os.path.join(ROOT, "tools", "analysis"))
import analyse  # noqa: E402  (F0 of a WAV)
import measure_japanese_hmm  # noqa: E402  (the accent-fall measure)
import measure_mandarin  # noqa: E402  (frame figures and the container's model data)

STATES = 5
FIRST_LABEL_STATE_FRAMES = 3   # the engine gives the utterance's first label (a pause) these per state
MAX_STATE_FRAMES = 100000
UNVOICED = -1.0e10


def state_frames(out, factor=1.0):
    """The duration network's rows (phone frames, then five state frames) as the engine turns them into
    whole state frames: the phone's length shared out in the states' proportions, rounded, at least 1."""
    out = np.asarray(out, dtype=np.float64)
    durs = np.zeros((len(out), STATES), dtype=np.int64)
    for i, r in enumerate(out):
        s = float(np.sum(r[1:6]))
        equal = not (s > 0.0) or not math.isfinite(s)
        g = r[0] / (5.0 if equal else s) * factor
        for k in range(STATES):
            x = g * (1.0 if equal else r[1 + k])
            durs[i, k] = 1 if not x >= 1.0 else (MAX_STATE_FRAMES if x >= MAX_STATE_FRAMES else int(math.floor(x + 0.5)))
    if len(durs) > 1:
        durs[0, :] = FIRST_LABEL_STATE_FRAMES
    return durs


def lf0_track(frames):
    """Log F0 where a frame is voiced, UNVOICED elsewhere (the HMM dumps' form)."""
    return np.where(frames[:, 0] >= 0.5, frames[:, 1], UNVOICED)


def fall_share(falls):
    known = [f for f in falls if f is not None]
    return (sum(known) / len(known) if known else 0.0), len(known)


def run_net(tool, model_data, dur_rows, aco_rows, prefix):
    subprocess.run([tool, "--run", model_data, "--lang", "j", "--rows", dur_rows, aco_rows, "-o", prefix],
                   check=True)
    return np.load(prefix + ".dur.npy"), np.load(prefix + ".aco.npy")


def rows(folder, durations, d):
    """The utterance's duration and acoustic rows as float32 files for ttsengine-netexport: the acoustic
    row of a frame is its label's duration row and the frame's 11 position columns."""
    dur = np.asarray(np.load(os.path.join(folder, "utt.dur.npy")), dtype=np.float32)
    whole = os.path.join(folder, "utt.aco.npy")
    if os.path.isfile(whole):
        aco = np.asarray(np.load(whole, mmap_mode="r"), dtype=np.float32)
    else:
        pos = np.load(os.path.join(folder, "utt.pos.npy")).astype(np.float32)
        aco = np.concatenate([np.repeat(dur, durations.sum(axis=1), axis=0), pos], axis=1)
    paths = os.path.join(d, "dur.npy"), os.path.join(d, "aco.npy")
    np.save(paths[0], dur)
    np.save(paths[1], aco)
    return paths


def wav_lf0(path, frames):
    """Log F0 per frame of a 16 kHz WAV (UNVOICED where unvoiced), cut or padded to `frames`."""
    x = analyse.read_wav(path)
    x = x[0] if isinstance(x, tuple) else x
    f0 = analyse.f0_track(np.asarray(x, dtype=float))
    lf0 = np.where(f0 > 0, np.log(np.maximum(f0, 1e-3)), UNVOICED)
    return np.concatenate([lf0, np.full(max(0, frames - len(lf0)), UNVOICED)])[:frames]


def spoken_falls(build, acoustic, folders, model_data):
    """Accent falls on the spoken WAVs of the voice (ttsengine-say) and of the HMM voice."""
    netexport = os.path.join(build, "tools", "train", "ttsengine-netexport")
    voice, teacher = [], []
    with tempfile.TemporaryDirectory() as d:
        for f in folders:
            labels = open(os.path.join(f, "utt.lab"), encoding="utf-8").read().splitlines()
            text = open(os.path.join(f, "text.txt"), encoding="utf-8").read().strip()
            teacher_durs = np.loadtxt(os.path.join(f, "utt.dur"), dtype=int, ndmin=2)
            dur_rows, aco_rows = rows(f, teacher_durs, d)
            own = state_frames(run_net(netexport, model_data, dur_rows, aco_rows, os.path.join(d, "q"))[0])
            subprocess.run([os.path.join(build, "tools", "say", "ttsengine-say"), "--quiet", "--front",
                            os.path.join(build, "voices", "japanese.front"), "--acoustic", acoustic, "-o",
                            os.path.join(d, "voice.wav"), "--", text], check=True, stderr=subprocess.DEVNULL)
            voice += measure_japanese_hmm.accent_falls(labels, own.sum(axis=1),
                                                       wav_lf0(os.path.join(d, "voice.wav"), int(own.sum())))
            subprocess.run([os.path.join(build, "tools", "htsvoice", "ttsengine-hmmrun"), os.path.join(f, "utt.lab"),
                            os.path.join(build, "voices", "japanese-hmm.acoustic"), "-o", os.path.join(d, "hmm.wav")],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            teacher += measure_japanese_hmm.accent_falls(labels, teacher_durs.sum(axis=1),
                                                         wav_lf0(os.path.join(d, "hmm.wav"), int(teacher_durs.sum())))
    (vs, vn), (ts, tn) = fall_share(voice), fall_share(teacher)
    return {"spoken_utterances": len(folders), "spoken_accent_fall_voice": vs, "spoken_accent_phrases": vn,
            "spoken_accent_fall_teacher": ts, "spoken_accent_phrases_teacher": tn}


def measure(build, model_data, held):
    netexport = os.path.join(build, "tools", "train", "ttsengine-netexport")
    features = os.path.join(build, "tools", "features", "ttsengine-features")
    folders = sorted(os.path.dirname(p) for p in glob.glob(os.path.join(held, "*", "utt.frames.npy")))
    if not folders:
        raise SystemExit(f"measure_japanese.py: no utterances in {held}")
    mcds, cents, voicing, dur_err = [], [], [], []
    falls_voice, falls_teacher = [], []
    with tempfile.TemporaryDirectory() as d:
        for f in folders:
            labels = open(os.path.join(f, "utt.lab"), encoding="utf-8").read().splitlines()
            teacher_durs = np.loadtxt(os.path.join(f, "utt.dur"), dtype=int, ndmin=2)
            ref = np.load(os.path.join(f, "utt.frames.npy"))
            dur_rows, aco_rows = rows(f, teacher_durs, d)
            qd, qa = run_net(netexport, model_data, dur_rows, aco_rows, os.path.join(d, "q"))
            m, c, v = measure_mandarin.figures(ref, qa)
            mcds.append(m)
            cents.append(c)
            voicing.append(v)
            falls_teacher += measure_japanese_hmm.accent_falls(labels, teacher_durs.sum(axis=1), lf0_track(ref))
            own = state_frames(qd)
            dur_err.append((own.sum(axis=1) - teacher_durs.sum(axis=1))[1:])
            with open(os.path.join(d, "own.dur"), "w") as out:
                out.write("".join(" ".join(str(int(x)) for x in row) + "\n" for row in own))
            subprocess.run([features, "--lang", "j", "--labels", os.path.join(f, "utt.lab"), "--durations",
                            os.path.join(d, "own.dur"), "-o", os.path.join(d, "own")], check=True,
                           stdout=subprocess.DEVNULL)
            _, own_frames = run_net(netexport, model_data, os.path.join(d, "own.dur.npy"),
                                    os.path.join(d, "own.aco.npy"), os.path.join(d, "o"))
            falls_voice += measure_japanese_hmm.accent_falls(labels, own.sum(axis=1), lf0_track(own_frames))
    c = np.concatenate(cents) if cents else np.zeros(0)
    e = np.concatenate(dur_err) if dur_err else np.zeros(0)
    voice_share, voice_n = fall_share(falls_voice)
    teacher_share, teacher_n = fall_share(falls_teacher)
    return {
        "utterances": len(folders),
        "mcd_db": float(np.mean(mcds)),
        "f0_rmse_cents": float(np.sqrt(np.mean(c ** 2))) if len(c) else 0.0,
        "voicing_agreement": float(np.mean(voicing)),
        "phone_duration_rmse_frames": float(np.sqrt(np.mean(e.astype(float) ** 2))) if len(e) else 0.0,
        "accent_fall_voice": voice_share,
        "accent_fall_teacher": teacher_share,
        "accent_phrases": voice_n,
        "accent_phrases_teacher": teacher_n,
        "accent_goal_met": voice_share >= 0.9,
    }


def self_test():
    # Proportional shares, rounding and the first label's fixed states.
    out = np.array([[10, 1, 1, 1, 1, 1], [10, 1, 1, 1, 1, 1], [12, 2, 1, 1, 1, 1], [0.2, 1, 1, 1, 1, 1],
                    [7, 0, 0, 0, 0, 0]], dtype=float)
    durs = state_frames(out)
    assert durs[0].tolist() == [3] * 5, durs[0]
    assert durs[1].tolist() == [2] * 5, durs[1]
    assert durs[2].tolist() == [4, 2, 2, 2, 2], durs[2]
    assert durs[3].tolist() == [1] * 5, durs[3]
    assert durs[4].tolist() == [1, 1, 1, 1, 1], durs[4]   # 7 / 5 = 1.4 each
    frames = np.array([[1.0, 5.0], [0.0, 5.1], [0.7, 4.9]])
    assert lf0_track(frames).tolist() == [5.0, UNVOICED, 4.9]
    assert fall_share([True, False, None, True]) == (2 / 3, 3)
    print("measure_japanese.py self-test: 3 passed, 0 failed")
    return 0


def main(argv):
    if argv[1:2] == ["--self-test"]:
        return self_test()
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--model-data")
    ap.add_argument("--acoustic")
    ap.add_argument("--held", required=True)
    ap.add_argument("--json")
    ap.add_argument("--spoken", type=int, default=0)
    a = ap.parse_args(argv[1:])
    if bool(a.model_data) == bool(a.acoustic):
        ap.error("one of --model-data and --acoustic")
    build = os.path.abspath(a.build)
    if a.acoustic:
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "model.data")
            measure_mandarin.container_model_data(a.acoustic, path)
            r = measure(build, path, a.held)
            if a.spoken > 0:
                folders = sorted(os.path.dirname(p) for p in glob.glob(os.path.join(a.held, "*", "utt.frames.npy")))
                r.update(spoken_falls(build, os.path.abspath(a.acoustic), folders[:a.spoken], path))
    else:
        r = measure(build, a.model_data, a.held)
    print(json.dumps(r))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(r, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
