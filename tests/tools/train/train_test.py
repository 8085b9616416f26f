#!/usr/bin/python3
"""A short training on a few joined utterances must lower both networks' losses; its export goes through
the engine (the quantised networks against the float ones, and a voice that speaks); the exporter
refuses damaged network folders.

    train_test.py --build BUILD_DIR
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
BUILD = None


def tool(*parts):
    return os.path.join(BUILD, *parts)


def missing():
    if importlib.util.find_spec("torch") is None:
        return "needs python3-torch"
    for prog in ("sox", "zstd"):
        if not shutil.which(prog):
            return f"needs {prog} (Debian package {prog})"
    if not os.path.exists(tool("voices", "mandarin.front")):
        return "needs the built voices (voices/mandarin.front)"
    return None


class ShortTraining(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        why = missing()
        if why:
            raise unittest.SkipTest(why)
        cls.dir = tempfile.mkdtemp(prefix="train_test_")
        data = os.path.join(cls.dir, "data")
        subprocess.run(["/usr/bin/python3", os.path.join(TRAIN, "utterances.py"), "--build", BUILD, "--out", data,
                        "--count", "2", "--first", "2"], check=True, stdout=subprocess.DEVNULL)
        cls.out = os.path.join(cls.dir, "trained")
        cls.voice = os.path.join(cls.dir, "voice.acoustic")
        env = dict(os.environ, OPENBLAS_NUM_THREADS="1")
        subprocess.run(["/usr/bin/python3", os.path.join(TRAIN, "train.py"), "--data", data, "--out", cls.out,
                        "--build", BUILD, "--steps", "12", "--container", cls.voice, "--check"],
                       check=True, stdout=subprocess.DEVNULL, env=env)
        with open(os.path.join(cls.out, "report.json")) as f:
            cls.report = json.load(f)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_losses_fall(self):
        r = self.report
        self.assertLess(r["duration_loss_last"], 0.8 * r["duration_loss_first"], r)
        self.assertLess(r["acoustic_loss_last"], r["acoustic_loss_first"], r)

    def test_quantised_networks_follow_the_float_ones(self):
        r = self.report
        self.assertLess(r["duration_rms_normalised"], 0.05, r)
        self.assertLess(r["acoustic_rms_normalised"], 0.05, r)
        self.assertLess(r["mcd_db_quantised_vs_float"], 0.5, r)

    def test_exported_voice_speaks_through_the_exported_functions(self):
        wav = os.path.join(self.dir, "out.wav")
        r = subprocess.run([tool("tools", "say", "ttsengine-say"), "--front", tool("voices", "mandarin.front"),
                            "--acoustic", self.voice, "-o", wav, "你好，世界。"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        with wave.open(wav, "rb") as w:
            n = w.getnframes()
            samples = np.frombuffer(w.readframes(n), dtype="<i2")
        self.assertGreater(n, 16000 // 2)
        self.assertGreater(np.abs(samples).max(), 100)


class ExportRefusals(unittest.TestCase):
    def test_damaged_folders(self):
        exporter = tool("tools", "train", "ttsengine-netexport")
        with tempfile.TemporaryDirectory() as d:
            good = os.path.join(d, "good")
            os.makedirs(good)
            np.save(os.path.join(good, "w.npy"), np.zeros((4, 3), np.float32))
            np.save(os.path.join(good, "b.npy"), np.zeros((1, 3), np.float32))
            np.save(os.path.join(good, "lw.npy"), np.zeros((5, 8), np.float32))
            np.save(os.path.join(good, "lb.npy"), np.zeros((1, 8), np.float32))
            np.save(os.path.join(good, "v.npy"), np.ones((1, 3), np.float32))
            np.save(os.path.join(good, "v2.npy"), np.ones((1, 2), np.float32))
            np.save(os.path.join(good, "nan.npy"), np.full((1, 3), np.nan, np.float32))
            cases = {
                "no layer list": None,
                "empty": "",
                "no input": "fc w.npy b.npy\n",
                "input twice": "input 4\ninput 4\n",
                "weights of another width": "input 5\nfc w.npy b.npy\n",
                "missing tensor": "input 4\nfc w.npy none.npy\n",
                "unknown layer": "input 4\nconv w.npy b.npy\n",
                "vector of another width": "input 4\nadd v.npy\n",
                "LSTM of a wrong shape": "input 4\nfc w.npy b.npy\nlstm w.npy b.npy\n",
                "not finite": "input 4\nfc w.npy b.npy\nmul nan.npy\n",
                "only the input": "input 4\n",
            }
            out = os.path.join(d, "voice.acoustic")
            for what, text in cases.items():
                with self.subTest(what):
                    folder = os.path.join(d, "case")
                    shutil.rmtree(folder, ignore_errors=True)
                    shutil.copytree(good, folder)
                    if text is not None:
                        with open(os.path.join(folder, "layers.txt"), "w") as f:
                            f.write(text)
                    r = subprocess.run([exporter, "--lang", "c", "--duration", folder, "--acoustic", folder, "-o", out],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)
                    self.assertFalse(os.path.exists(out))
            with open(os.path.join(good, "layers.txt"), "w") as f:
                f.write("input 4\nfcrelu w.npy b.npy\nlstm lw.npy lb.npy\nmul v2.npy\n")
            # A chain that the writer takes is written (whatever the engine's shapes need).
            r = subprocess.run([exporter, "--lang", "c", "--duration", good, "--acoustic", good, "-o", out],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(os.path.exists(out))


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 2 or args[0] != "--build":
        sys.stderr.write(__doc__)
        sys.exit(2)
    BUILD = os.path.abspath(args[1])
    unittest.main(argv=[sys.argv[0]] + args[2:], verbosity=2)
