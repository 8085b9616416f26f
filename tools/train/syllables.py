#!/usr/bin/python3
"""The Mandarin syllable recordings of tools/train/data/ekho-pinyin: names, byte ranges and decoding.

    syllables.py list                 the syllables, one per line
    syllables.py wav SYLLABLE OUT.wav the recording of one syllable as 16-bit PCM (16 kHz mono)

Decoding goes through sox (Debian's sox, which reads GSM 6.10 WAV files).
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data", "ekho-pinyin")


class DataError(Exception):
    pass


class Recordings:
    def __init__(self, folder=DATA):
        self.folder = folder
        self.ranges = {}
        try:
            with open(os.path.join(folder, "syllables.tsv"), encoding="utf-8") as f:
                for line in f:
                    if line.startswith("#") or not line.strip():
                        continue
                    name, offset, size = line.rstrip("\n").split("\t")
                    self.ranges[name] = (int(offset), int(size))
            self.voice_size = os.path.getsize(os.path.join(folder, "pinyin.voice"))
        except (OSError, ValueError) as e:
            raise DataError(f"cannot read the syllable recordings in {folder} ({e})")
        for name, (o, n) in self.ranges.items():
            if o < 0 or n <= 0 or o + n > self.voice_size:
                raise DataError(f"{name}: byte range {o}+{n} outside pinyin.voice")

    def names(self):
        return sorted(self.ranges)

    def encoded(self, name):
        """The syllable's GSM 6.10 WAV file as bytes."""
        if name not in self.ranges:
            raise DataError(f"no recording of {name}")
        o, n = self.ranges[name]
        with open(os.path.join(self.folder, "pinyin.voice"), "rb") as f:
            f.seek(o)
            return f.read(n)

    def decode(self, name, out_path):
        """Writes the syllable as a 16-bit PCM WAV file."""
        sox = shutil.which("sox")
        if not sox:
            raise DataError("sox is not installed (Debian package sox)")
        with tempfile.NamedTemporaryFile(suffix=".wav") as tmp:
            tmp.write(self.encoded(name))
            tmp.flush()
            r = subprocess.run([sox, tmp.name, "-b", "16", "-e", "signed-integer", out_path],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            raise DataError(f"sox cannot decode {name}: {r.stderr.strip()}")


def main(argv):
    rec = Recordings()
    if argv[1:2] == ["list"]:
        print("\n".join(rec.names()))
        return 0
    if len(argv) == 4 and argv[1] == "wav":
        rec.decode(argv[2], argv[3])
        return 0
    sys.stderr.write("usage: syllables.py list | wav SYLLABLE OUT.wav\n")
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except DataError as e:
        sys.stderr.write(f"syllables.py: {e}\n")
        sys.exit(1)
