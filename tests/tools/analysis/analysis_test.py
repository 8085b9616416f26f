#!/usr/bin/python3
"""The analysis tool and the vocoder renderer: round trips (recording -> frames -> our vocoder -> frames)
on a synthetic vowel and on syllable recordings, and the inputs both tools refuse.

    analysis_test.py --vocode PATH_OF_ttsengine-vocode
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "analysis"))
sys.path.insert(0, os.path.join(ROOT, "tools", "train"))
import analyse  # noqa: E402
import syllables  # noqa: E402

ANALYSE = os.path.join(ROOT, "tools", "analysis", "analyse.py")
VOCODE = None
# Syllables of all tones and of voiced and unvoiced initials.
SAMPLE = ["ma1", "ni3", "hao3", "shi4", "jie4", "zhong1", "guo2", "ren2", "xue2", "sheng1", "bu4", "lai2"]


def put(path, data):
    with open(path, "wb") as f:
        f.write(data)


def get(path):
    with open(path, "rb") as f:
        return f.read()


def write_wav(path, samples, rate=16000, channels=1, width=2):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        if width == 2:
            data = np.repeat(np.asarray(samples, dtype="<i2"), channels).tobytes()
        else:
            data = np.repeat((np.asarray(samples) / 256 + 128).astype(np.uint8), channels).tobytes()
        w.writeframes(data)


class RoundTrip(unittest.TestCase):
    def test_synthetic_vowel(self):
        with tempfile.TemporaryDirectory() as d:
            y, truth = analyse.synthetic()
            path = os.path.join(d, "vowel.wav")
            analyse.write_wav(path, y)
            f = analyse.round_trip(path, VOCODE)
        self.assertLess(f["mcd_db"], 2.5, f)
        self.assertLess(f["f0_rmse_cents"], 15.0, f)
        # The faded end of the rendering is tracked a fifth high over a few frames.
        self.assertLess(f["f0_gross"], 0.1, f)
        self.assertGreater(f["voicing_agreement"], 0.95, f)
        self.assertLess(abs(f["level_db"]), 1.5, f)

    def test_syllable_recordings(self):
        if not shutil.which("sox"):
            self.skipTest("needs sox (Debian package sox) to decode the recordings")
        rec = syllables.Recordings()
        figures = []
        with tempfile.TemporaryDirectory() as d:
            for name in SAMPLE:
                path = os.path.join(d, name + ".wav")
                rec.decode(name, path)
                figures.append(analyse.round_trip(path, VOCODE))
        med = {k: float(np.median([f[k] for f in figures])) for k in figures[0]}
        print("syllable round trip, medians over %d: %s" % (len(SAMPLE), med))
        self.assertLess(med["mcd_db"], 2.5, med)
        self.assertLess(med["f0_rmse_cents"], 60.0, med)
        self.assertLess(med["f0_gross"], 0.1, med)
        self.assertGreater(med["voicing_agreement"], 0.85, med)
        self.assertLess(abs(med["level_db"]), 2.0, med)


class Refusals(unittest.TestCase):
    def run_tool(self, args):
        return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def assert_refused(self, r, out):
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)
        self.assertFalse(os.path.exists(out))
        self.assertFalse(os.path.exists(out + ".tmp"))

    def test_analysis_refuses_what_it_cannot_take(self):
        tone = (8000 * np.sin(2 * np.pi * 200 * np.arange(4000) / 16000)).astype(int)
        with tempfile.TemporaryDirectory() as d:
            cases = {}
            write_wav(os.path.join(d, "rate.wav"), tone, rate=22050)
            cases["another rate"] = "rate.wav"
            write_wav(os.path.join(d, "stereo.wav"), tone, channels=2)
            cases["not mono"] = "stereo.wav"
            write_wav(os.path.join(d, "eight.wav"), tone, width=1)
            cases["8-bit"] = "eight.wav"
            write_wav(os.path.join(d, "good.wav"), tone)
            data = get(os.path.join(d, "good.wav"))
            put(os.path.join(d, "cut.wav"), data[:1000])
            cases["cut short"] = "cut.wav"
            put(os.path.join(d, "header.wav"), data[:20])
            cases["damaged header"] = "header.wav"
            put(os.path.join(d, "text.wav"), b"not a wave file at all")
            cases["not a WAV file"] = "text.wav"
            write_wav(os.path.join(d, "short.wav"), tone[:50])
            cases["too short"] = "short.wav"
            cases["missing"] = "none.wav"
            rec = syllables.Recordings()
            with open(os.path.join(d, "gsm.wav"), "wb") as f:
                f.write(rec.encoded("ma1"))
            cases["not PCM"] = "gsm.wav"
            for what, name in cases.items():
                with self.subTest(what):
                    out = os.path.join(d, "out.npy")
                    self.assert_refused(self.run_tool(["/usr/bin/python3", ANALYSE, "frames", os.path.join(d, name), out]), out)
            # The good file is analysed.
            out = os.path.join(d, "out.npy")
            r = self.run_tool(["/usr/bin/python3", ANALYSE, "frames", os.path.join(d, "good.wav"), out])
            self.assertEqual(r.returncode, 0, r.stderr)
            frames = np.load(out)
            self.assertEqual(frames.shape, (4000 // 80 + 1, 48))
            voiced = frames[:, 0] > 0.5
            self.assertGreater(voiced.mean(), 0.8)
            self.assertLess(np.max(np.abs(np.exp(frames[voiced, 1]) - 200.0)), 4.0)

    def test_vocoder_refuses_what_it_cannot_take(self):
        with tempfile.TemporaryDirectory() as d:
            good = np.zeros((20, 48), dtype=np.float32)
            cases = {
                "seven values": np.zeros((20, 7), dtype=np.float32),
                "49 values": np.zeros((20, 49), dtype=np.float32),
                "no frames": np.zeros((0, 48), dtype=np.float32),
                "NaN": np.where(np.arange(48) == 9, np.nan, 0.0)[None, :].repeat(20, 0).astype(np.float32),
                "float64": good.astype(np.float64),
                "one dimension": np.zeros(48, dtype=np.float32),
            }
            out = os.path.join(d, "out.wav")
            for what, array in cases.items():
                with self.subTest(what):
                    path = os.path.join(d, "in.npy")
                    np.save(path, array)
                    self.assert_refused(self.run_tool([VOCODE, path, out]), out)
            np.save(os.path.join(d, "good.npy"), good)
            data = get(os.path.join(d, "good.npy"))
            for what, content in {"cut": data[:-10], "longer": data + b"\0\0\0\0", "not npy": b"hello"}.items():
                with self.subTest(what):
                    path = os.path.join(d, "bad.npy")
                    put(path, content)
                    self.assert_refused(self.run_tool([VOCODE, path, out]), out)
            r = self.run_tool([VOCODE, os.path.join(d, "good.npy"), out])
            self.assertEqual(r.returncode, 0, r.stderr)
            with wave.open(out, "rb") as w:
                self.assertEqual((w.getframerate(), w.getnchannels(), w.getsampwidth()), (16000, 1, 2))
                self.assertGreater(w.getnframes(), 0)


class Helpers(unittest.TestCase):
    def test_numeric_helpers(self):
        analyse.self_test()


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 2 or args[0] != "--vocode":
        sys.stderr.write(__doc__)
        sys.exit(2)
    VOCODE = args[1]
    unittest.main(argv=[sys.argv[0]] + args[2:], verbosity=2)
