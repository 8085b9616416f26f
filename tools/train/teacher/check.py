#!/usr/bin/python3
"""How close the teacher's frames, rendered by our vocoder, come to the HMM voice's own rendering.

    check.py --build BUILD_DIR --lang e|j --data DIR [--teacher ACOUSTIC] [--count N] [--keep]

For the first N utterances of DIR (as teacher.py writes them): the HMM voice renders utt.lab
(ttsengine-hmmrun -o), our vocoder renders utt.frames.npy (ttsengine-vocode); both WAVs are analysed by
tools/analysis at their alignment and compared on the HMM rendering's loud frames: mel-cepstral
distortion (c1..c40), F0 error (cents, gross errors apart), voicing agreement, level (dB, ours against
the HMM voice's) and the mean c0 difference (the log-level correction that teacher.py's --level adds);
the median band aperiodicities the analysis measures on the HMM rendering's voiced frames.
Also the frames themselves against the HMM rendering's analysis. Prints one line per utterance and a
JSON summary (means over the utterances); --keep leaves the WAVs beside the utterances.
"""

import argparse
import glob
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import hmm_frames  # noqa: E402
from hmm_frames import analyse  # noqa: E402
from teacher import TEACHERS  # noqa: E402


def shifted(y, lag):
    if lag >= 0:
        return np.concatenate([y[lag:], np.zeros(lag)])
    return np.concatenate([np.zeros(-lag), y[:lag]])


def compare_one(build, teacher, folder, work):
    hmm_wav = os.path.join(work, "hmm.wav")
    ours_wav = os.path.join(work, "ours.wav")
    subprocess.run([os.path.join(build, "tools", "htsvoice", "ttsengine-hmmrun"), os.path.join(folder, "utt.lab"),
                    teacher, "-o", hmm_wav], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([os.path.join(build, "tools", "analysis", "ttsengine-vocode"),
                    os.path.join(folder, "utt.frames.npy"), ours_wav], check=True, stdout=subprocess.DEVNULL)
    x = analyse.read_wav(hmm_wav)
    y = analyse.read_wav(ours_wav)
    n = min(len(x), len(y))
    x, y = x[:n], y[:n]
    lag = analyse.sample_lag(x, y, limit=480)
    y = shifted(y, lag)
    fx, f0x = analyse.analyse(x)
    fy, f0y = analyse.analyse(y)
    figures = analyse.compare(fx, f0x, fy, f0y)
    teacher_frames = np.load(os.path.join(folder, "utt.frames.npy")).astype(np.float64)
    m = min(len(teacher_frames), len(fx))
    loud = fx[:m, 7] > analyse.SILENT_C0 + 1.0
    figures["frames_mcd_db"] = analyse.mcd(teacher_frames[:m][loud], fx[:m][loud])
    loud = fx[:, 7] > analyse.SILENT_C0 + 1.0
    figures["c0_difference"] = float(np.mean(fx[loud, 7] - fy[loud, 7]))
    figures["level_db"] = analyse.rms_db(y) - analyse.rms_db(x)
    voiced = teacher_frames[:m, 0] == 1
    figures["voiced_aperiodicities"] = fx[:m][voiced, 4:7]
    figures["lag_samples"] = lag
    figures["length_samples"] = [int(len(analyse.read_wav(hmm_wav))), int(len(analyse.read_wav(ours_wav)))]
    return figures


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--lang", required=True, choices=sorted(TEACHERS))
    ap.add_argument("--data", required=True)
    ap.add_argument("--teacher")
    ap.add_argument("--count", type=int, default=20)
    ap.add_argument("--keep", action="store_true")
    a = ap.parse_args(argv[1:])
    teacher = a.teacher or os.path.join(a.build, "voices", TEACHERS[a.lang])
    folders = sorted(os.path.dirname(p) for p in glob.glob(os.path.join(a.data, "*", "utt.frames.npy")))[:a.count]
    if not folders:
        sys.stderr.write(f"check.py: no utterances in {a.data}\n")
        return 1
    rows = []
    for folder in folders:
        work = folder if a.keep else tempfile.mkdtemp(prefix="teacher_check_")
        try:
            f = compare_one(a.build, teacher, folder, work)
        except (subprocess.CalledProcessError, analyse.InputError) as e:
            sys.stderr.write(f"check.py: {folder}: {e}\n")
            return 1
        finally:
            if not a.keep:
                for p in glob.glob(os.path.join(work, "*.wav")):
                    os.remove(p)
                os.rmdir(work)
        rows.append(f)
        print(os.path.basename(folder), " ".join(f"{k}={v:.3f}" if isinstance(v, float) else f"{k}={v}"
                                                 for k, v in f.items() if k != "voiced_aperiodicities"), flush=True)
    keys = ["mcd_db", "frames_mcd_db", "f0_rmse_cents", "f0_gross", "voicing_agreement", "level_db", "c0_difference"]
    summary = {k: float(np.mean([r[k] for r in rows])) for k in keys}
    summary["utterances"] = len(rows)
    # What the HMM voice's rendering measures on its voiced frames (hmm_frames.VOICED_APERIODICITY).
    summary["voiced_aperiodicity_median"] = [round(float(v), 4) for v in
                                             np.median(np.concatenate([r["voiced_aperiodicities"] for r in rows]), 0)]
    print("check.py: " + json.dumps(summary), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
