#!/usr/bin/python3
"""The Japanese teacher pipeline and the built Japanese neural voice against it, on a few sentences.

The HMM voice's utterances are made from our Japanese labels (tools/train/teacher/teacher.py --lang j);
the measures of tools/train/teacher/japanese/measure_japanese.py then run the built voices/japanese.acoustic
on them. The teacher's F0 falls after the accent nucleus; a built voice whose information block says it
was trained on the Japanese HMM voice must follow its teacher (spectra, F0, durations and the accent
fall), so that wrong or damaged weights packed into the build are caught.

    japanese_teacher_test.py --build BUILD_DIR

Exit status 77 (with a message) when a tool, voice or package it needs is missing.
"""

import importlib.util
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
TEACHER = os.path.join(ROOT, "tools", "train", "teacher", "teacher.py")
MEASURE = os.path.join(ROOT, "tools", "train", "teacher", "japanese", "measure_japanese.py")
BUILD = None
# Held-out corpus sentences (never trained on) and one with a number and a Latin word.
SENTENCES = ["入力された値は、変数に収める必要があります。", "どちらの値を先に入力しても、同じ結果が得られます。",
             "封筒の差出人フィールドの位置と書式を設定します。", "これは、A1 から 2 行と 2 列下に移動したからです。"]
TRAINED = b"trained on the frames of the Japanese HMM voice"
ENV = dict(os.environ, OPENBLAS_NUM_THREADS="1")


def tool(*parts):
    return os.path.join(BUILD, *parts)


def missing():
    if importlib.util.find_spec("numpy") is None:
        return "python3-numpy"
    for path in (tool("voices", "japanese.front"), tool("voices", "japanese-hmm.acoustic"),
                 tool("voices", "japanese.acoustic"), tool("tools", "features", "ttsengine-features"),
                 tool("tools", "htsvoice", "ttsengine-hmmrun"), tool("tools", "train", "ttsengine-netexport")):
        if not os.path.exists(path):
            return path
    return None


class JapaneseTeacher(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        d = cls.tmp.name
        with open(os.path.join(d, "sentences.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(SENTENCES) + "\n")
        cls.held = os.path.join(d, "held")
        cls.teacher = subprocess.run([sys.executable, TEACHER, "--build", BUILD, "--lang", "j", "--sentences",
                                      os.path.join(d, "sentences.txt"), "--out", cls.held],
                                     capture_output=True, text=True, env=ENV)
        r = subprocess.run([sys.executable, MEASURE, "--build", BUILD, "--acoustic", tool("voices", "japanese.acoustic"),
                            "--held", cls.held], capture_output=True, text=True, env=ENV)
        cls.measure_status, cls.measure_err = r.returncode, r.stderr
        cls.figures = json.loads(r.stdout.strip().splitlines()[-1]) if r.returncode == 0 else {}
        with open(tool("voices", "japanese.acoustic"), "rb") as f:
            cls.trained = TRAINED in f.read(4096)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_every_sentence_becomes_an_utterance(self):
        self.assertEqual(self.teacher.returncode, 0, self.teacher.stderr)
        self.assertIn(f"{len(SENTENCES)} utterances", self.teacher.stdout)
        self.assertEqual(sorted(os.listdir(self.held)), [f"{k:05d}" for k in range(len(SENTENCES))])

    def test_the_teacher_falls_after_the_nucleus(self):
        self.assertEqual(self.measure_status, 0, self.measure_err)
        self.assertGreaterEqual(self.figures["accent_phrases_teacher"], 8)
        self.assertGreaterEqual(self.figures["accent_fall_teacher"], 0.85)

    def test_a_trained_voice_follows_its_teacher(self):
        if not self.trained:
            self.skipTest("voices/japanese.acoustic is the seeded voice")
        f = self.figures
        self.assertLess(f["mcd_db"], 3.5, f)
        self.assertLess(f["f0_rmse_cents"], 250.0, f)
        self.assertGreater(f["voicing_agreement"], 0.9, f)
        self.assertLess(f["phone_duration_rmse_frames"], 4.0, f)
        self.assertGreaterEqual(f["accent_fall_voice"], 0.85, f)


def main(argv):
    global BUILD
    if len(argv) != 3 or argv[1] != "--build":
        print("usage: japanese_teacher_test.py --build BUILD_DIR", file=sys.stderr)
        return 2
    BUILD = os.path.abspath(argv[2])
    need = missing()
    if need:
        print(f"SKIP: needs {need}")
        return 77
    result = unittest.main(argv=[argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
