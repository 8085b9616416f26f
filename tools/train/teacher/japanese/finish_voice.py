#!/usr/bin/python3
"""The trained Japanese networks made ready to pack: levelled, their voiced aperiodicity brought to the
teacher pipeline's, and exported through the engine's network writer.

    finish_voice.py --build BUILD_DIR --duration DIR --acoustic DIR --out OUT [--gain-db G]
                    [--voiced-aperiodicity-from A4,A5,A6]
    finish_voice.py --self-test

DIR are network folders that tools/train/train.py writes (the duration and the acoustic network may
come from different runs). Both are copied to OUT/duration and OUT/acoustic; only the acoustic network's
de-normalising layers (std.npy: the multiply, mean.npy: the add) change, so every change is exact:
  --gain-db G moves the log amplitude (frame column 7) by ln(10^(G/20)): the voice's samples scaled by
      that gain;
  --voiced-aperiodicity-from names the band aperiodicities (frame columns 4-6) that voiced frames had in
      the training frames when the teacher pipeline gave them other values than it gives now
      (tools/train/teacher/hmm_frames.py: voiced_aperiodicities(); unvoiced frames are fully
      aperiodic in both): each column is mapped by the affine map that keeps the unvoiced value and takes
      the old voiced value to the new one. The networks' normalised outputs are unchanged, so this is the
      network that the same training on the new frames gives (its targets differ by that map alone).
Then ttsengine-netexport writes OUT/voice.acoustic and OUT/model.data (the engine's quantisation).
"""

import argparse
import math
import os
import shutil
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import hmm_frames  # noqa: E402  (the teacher pipeline's frame values)

LOG_AMPLITUDE = 7
APERIODICITY = slice(4, 7)


def unvoiced_aperiodicities():
    return hmm_frames.analyse.band_aperiodicities(np.ones((1, hmm_frames.analyse.BINS)), np.array([False]))[0]


def remap(std, mean, old, new, fixed):
    """std and mean of the columns whose values `fixed` stay and `old` become `new`."""
    r = (np.asarray(new, dtype=np.float64) - fixed) / (np.asarray(old, dtype=np.float64) - fixed)
    return (std * r).astype(np.float32), (fixed + (mean - fixed) * r).astype(np.float32)


def finish(acoustic, gain_db, old_voiced):
    std = np.load(os.path.join(acoustic, "std.npy"))
    mean = np.load(os.path.join(acoustic, "mean.npy"))
    if std.shape != mean.shape or std.ndim != 2 or std.shape[1] <= LOG_AMPLITUDE:
        raise SystemExit(f"finish_voice.py: {acoustic} has no frame-sized std.npy and mean.npy")
    mean[0, LOG_AMPLITUDE] += np.float32(math.log(10.0 ** (gain_db / 20.0)))
    if old_voiced is not None:
        s, m = remap(std[0, APERIODICITY].astype(np.float64), mean[0, APERIODICITY].astype(np.float64), old_voiced,
                     hmm_frames.voiced_aperiodicities(), unvoiced_aperiodicities())
        std[0, APERIODICITY], mean[0, APERIODICITY] = s, m
    np.save(os.path.join(acoustic, "std.npy"), std)
    np.save(os.path.join(acoustic, "mean.npy"), mean)


def self_test():
    fixed = np.array([5.0, 1.4, 7.7])
    old, new = np.array([-9.3, 0.16, -0.8]), np.array([3.75, -0.03, 5.2])
    std, mean = np.array([6.0, 0.5, 3.5]), np.array([-2.0, 0.8, 3.0])
    s, m = remap(std, mean, old, new, fixed)
    # The normalised output that gave the old voiced (unvoiced) value now gives the new voiced (the same
    # unvoiced) value.
    for before, after in ((old, new), (fixed, fixed)):
        n = (before - mean) / std
        assert np.allclose(n * s + m, after, atol=1e-5), (n * s + m, after)
    print("finish_voice.py self-test: 1 passed, 0 failed")
    return 0


def main(argv):
    if argv[1:2] == ["--self-test"]:
        return self_test()
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--duration", required=True)
    ap.add_argument("--acoustic", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--gain-db", type=float, default=0.0)
    ap.add_argument("--voiced-aperiodicity-from")
    a = ap.parse_args(argv[1:])
    old = None
    if a.voiced_aperiodicity_from:
        old = np.array([float(v) for v in a.voiced_aperiodicity_from.split(",")])
        if old.shape != (3,):
            ap.error("--voiced-aperiodicity-from takes three values")
    os.makedirs(a.out, exist_ok=True)
    for name, src in (("duration", a.duration), ("acoustic", a.acoustic)):
        dst = os.path.join(a.out, name)
        if os.path.exists(dst):
            shutil.rmtree(dst)
        shutil.copytree(src, dst)
    finish(os.path.join(a.out, "acoustic"), a.gain_db, old)
    subprocess.run([os.path.join(a.build, "tools", "train", "ttsengine-netexport"), "--lang", "j", "--duration",
                    os.path.join(a.out, "duration"), "--acoustic", os.path.join(a.out, "acoustic"), "-o",
                    os.path.join(a.out, "voice.acoustic"), "--model-data", os.path.join(a.out, "model.data"),
                    "--name", "trained-j", "--description", "neural voice trained on the frames of the Japanese HMM voice"],
                   check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
