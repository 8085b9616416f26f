#!/usr/bin/python3
"""The teacher pipeline on a few English sentences: its frames rendered by our vocoder come close to the
HMM voice's own WAV, the compact rows give back the feature tool's whole rows, a short training on them
lowers the losses and its export speaks through the exported functions; damaged inputs to the pipeline
and the trainer give one error line, status 1 and nothing written.

    teacher_test.py --build BUILD_DIR
"""

import importlib.util
import json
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
TRAIN = os.path.join(ROOT, "tools", "train")
TEACHER = os.path.join(TRAIN, "teacher")
BUILD = None
SENTENCES = ["She sells sea shells by the sea shore.", "Nobody knows where the old road ends, but we walked it anyway.",
             "Is it raining again?"]
ENV = dict(os.environ, OPENBLAS_NUM_THREADS="1")


def tool(*parts):
    return os.path.join(BUILD, *parts)


def missing():
    if importlib.util.find_spec("torch") is None:
        return "needs python3-torch"
    for f in ("english.front", "english-hmm.acoustic"):
        if not os.path.exists(tool("voices", f)):
            return f"needs the built voice voices/{f} (english-hmm.acoustic needs Debian's festvox-us-slt-hts)"
    return None


def py(script, *args, **kw):
    return subprocess.run(["/usr/bin/python3", script, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, env=ENV, **kw)


class TeacherPipeline(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        why = missing()
        if why:
            raise unittest.SkipTest(why)
        cls.dir = tempfile.mkdtemp(prefix="teacher_test_")
        cls.sentences = os.path.join(cls.dir, "sentences.txt")
        with open(cls.sentences, "w") as f:
            f.write("\n".join(SENTENCES) + "\n")
        cls.data = os.path.join(cls.dir, "data")
        r = py(os.path.join(TEACHER, "teacher.py"), "--build", BUILD, "--lang", "e", "--sentences", cls.sentences,
               "--out", cls.data, "--jobs", "2")
        if r.returncode != 0:
            raise AssertionError(r.stderr)
        cls.folders = sorted(os.path.join(cls.data, d) for d in os.listdir(cls.data))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_every_sentence_gives_an_utterance(self):
        self.assertEqual([os.path.basename(f) for f in self.folders], ["00000", "00001", "00002"])
        for folder in self.folders:
            frames = np.load(os.path.join(folder, "utt.frames.npy"))
            states = np.loadtxt(os.path.join(folder, "utt.dur"), ndmin=2)
            self.assertEqual(frames.shape, (int(states.sum()), 48))
            self.assertTrue(np.all(np.isfinite(frames)))
            voiced = frames[:, 0] == 1
            self.assertGreater(voiced.mean(), 0.2)
            # Voiced log F0 of a female voice, and the cepstrum's level above silence where voiced.
            self.assertTrue(np.all((frames[voiced, 1] > np.log(80)) & (frames[voiced, 1] < np.log(500))))
            self.assertGreater(frames[voiced, 7].mean(), 2.0)

    def test_compact_rows_are_the_feature_tool_rows(self):
        sys.path.insert(0, TRAIN)
        import train
        folder = self.folders[1]
        prefix = os.path.join(self.dir, "whole")
        subprocess.run([tool("tools", "features", "ttsengine-features"), "--lang", "e", "--labels",
                        os.path.join(folder, "utt.lab"), "--durations", os.path.join(folder, "utt.dur"), "-o", prefix],
                       check=True, stdout=subprocess.DEVNULL)
        whole = np.load(prefix + ".aco.npy")
        np.testing.assert_array_equal(train.Utterance(folder).aco_rows(), whole)

    def test_frames_render_close_to_the_hmm_voice(self):
        r = py(os.path.join(TEACHER, "check.py"), "--build", BUILD, "--lang", "e", "--data", self.data)
        self.assertEqual(r.returncode, 0, r.stderr)
        summary = json.loads(r.stdout.strip().splitlines()[-1].split("check.py: ", 1)[1])
        self.assertLess(summary["mcd_db"], 2.5, summary)
        self.assertLess(abs(summary["level_db"]), 1.5, summary)
        self.assertGreater(summary["voicing_agreement"], 0.85, summary)
        self.assertLess(summary["f0_rmse_cents"], 80.0, summary)
        # Pauses are halved as the HMM voice renders them: its WAV has the frames' length.
        for line in r.stdout.splitlines()[:-1]:
            hmm, ours = (int(v) for v in line.split("length_samples=[")[1].rstrip("]").split(","))
            self.assertLessEqual(abs(ours - hmm), 4 * 80, line)

    def test_short_training_lowers_the_losses_and_speaks(self):
        out = os.path.join(self.dir, "trained")
        voice = os.path.join(self.dir, "voice.acoustic")
        r = py(os.path.join(TRAIN, "train.py"), "--data", self.data, "--out", out, "--build", BUILD, "--lang", "e",
               "--steps", "12", "--chunk", "100", "--max-rows", "600", "--threads", "2", "--container", voice, "--check")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(out, "report.json")) as f:
            rep = json.load(f)
        self.assertLess(rep["duration_loss_after"], 0.8 * rep["duration_loss_before"], rep)
        self.assertLess(rep["acoustic_loss_after"], 0.9 * rep["acoustic_loss_before"], rep)
        self.assertLess(rep["acoustic_rms_normalised"], 0.05, rep)
        wav = os.path.join(self.dir, "out.wav")
        r = subprocess.run([tool("tools", "say", "ttsengine-say"), "--front", tool("voices", "english.front"),
                            "--acoustic", voice, "-o", wav, "Good morning."],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        with wave.open(wav, "rb") as w:
            self.assertGreater(w.getnframes(), 16000 // 4)


class DamagedInputs(unittest.TestCase):
    def setUp(self):
        why = missing()
        if why:
            self.skipTest(why)
        self.dir = tempfile.mkdtemp(prefix="teacher_damaged_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def assert_refused(self, r, out):
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)
        self.assertFalse(os.path.exists(out))

    def test_teacher_refuses(self):
        good = self.write("good.txt", b"A short sentence.\n")
        hmm = tool("voices", "english-hmm.acoustic")
        with open(hmm, "rb") as f:
            cut = self.write("cut.acoustic", f.read()[:4000])
        cases = {
            "no sentence file": (os.path.join(self.dir, "none.txt"), hmm, BUILD),
            "sentences not UTF-8": (self.write("latin1.txt", "Caf\u00e9 au lait.\n".encode("latin-1")), hmm, BUILD),
            "no sentence": (self.write("blank.txt", b"\n  \n"), hmm, BUILD),
            "no teacher voice": (good, os.path.join(self.dir, "none.acoustic"), BUILD),
            "teacher voice cut short": (good, cut, BUILD),
            "a neural voice as the teacher": (good, tool("voices", "english.acoustic"), BUILD),
            "a build without the tools": (good, hmm, self.dir),
        }
        for what, (sentences, teacher, build) in cases.items():
            with self.subTest(what):
                out = os.path.join(self.dir, "out")
                r = py(os.path.join(TEACHER, "teacher.py"), "--build", build, "--lang", "e", "--sentences", sentences,
                       "--out", out, "--teacher", teacher)
                self.assert_refused(r, out)

    def test_trainer_refuses(self):
        base = os.path.join(self.dir, "utt")
        os.makedirs(base)
        np.save(os.path.join(base, "utt.dur.npy"), np.zeros((2, 4), np.uint8))
        with open(os.path.join(base, "utt.dur"), "w") as f:
            f.write("1 1 1 1 1\n2 2 2 2 2\n")
        np.save(os.path.join(base, "utt.pos.npy"), np.zeros((15, 11), np.float32))
        np.save(os.path.join(base, "utt.frames.npy"), np.zeros((15, 48), np.float32))
        cases = {
            "frames of another length": ("utt.frames.npy", np.zeros((14, 48), np.float32)),
            "columns of another width": ("utt.pos.npy", np.zeros((15, 10), np.float32)),
            "frames not finite": ("utt.frames.npy", np.full((15, 48), np.nan, np.float32)),
            "durations of four states": ("utt.dur", b"1 1 1 1\n2 2 2 2\n"),
            "rows cut short": ("utt.dur.npy", b"\x93NUMPY\x01\x00v\x00{'descr': '|u1'"),
            "no utterance": (None, None),
        }
        for what, (name, value) in cases.items():
            with self.subTest(what):
                data = os.path.join(self.dir, "data")
                shutil.rmtree(data, ignore_errors=True)
                os.makedirs(data)
                if name:
                    folder = os.path.join(data, "00000")
                    shutil.copytree(base, folder)
                    path = os.path.join(folder, name)
                    if isinstance(value, bytes):
                        with open(path, "wb") as f:
                            f.write(value)
                    else:
                        np.save(path, value)
                out = os.path.join(self.dir, "run")
                r = py(os.path.join(TRAIN, "train.py"), "--data", data, "--out", out, "--build", BUILD, "--steps", "1")
                self.assert_refused(r, out)


class FrameConversion(unittest.TestCase):
    def test_self_test(self):
        r = py(os.path.join(TEACHER, "hmm_frames.py"))
        self.assertEqual(r.returncode, 0, r.stderr)


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 2 or args[0] != "--build":
        sys.stderr.write(__doc__)
        sys.exit(2)
    BUILD = os.path.abspath(args[1])
    unittest.main(argv=[sys.argv[0]] + args[2:], verbosity=2)
