#!/usr/bin/python3
"""Training utterances for a neural voice learned from an HMM voice of the same language.

    teacher.py --build BUILD_DIR --lang e|j --sentences FILE --out DIR
               [--teacher ACOUSTIC] [--count N] [--first K] [--jobs J] [--level L]

For each sentence of FILE (one per line, UTF-8; blank lines skipped): our front end gives the labels
(ttsengine-features --lang L: the labels a neural voice of that language is given); the HMM voice
(ACOUSTIC, default voices/english-hmm.acoustic or voices/japanese-hmm.acoustic of the build) runs on them
in ttsengine-hmmrun, whose dumps give five state durations per label and the log F0 and spectrum tracks;
pause labels ("-pau+", "-sil+") keep half of every state's frames, as the HMM voice renders them. The
tracks become the vocoder's frames (hmm_frames.py; L adds to the envelope's log level, default the
measured one).

Each utterance DIR/NNNNN/ (NNNNN the sentence's line number among the non-blank lines) gets
    text.txt         the sentence
    utt.lab          the labels
    utt.dur          five state durations per label (frames)
    utt.frames.npy   the targets, one frame per 5 ms (float32, T x 48)
    utt.dur.npy      the duration network's rows (uint8 0/1, labels x q), from ttsengine-features
    utt.pos.npy      the acoustic rows' last 11 columns (float32, T x 11), from ttsengine-features
The acoustic network's row of a frame is its label's duration row followed by those 11 columns: the
tool's whole acoustic rows are checked to be exactly that before only the 11 columns are kept.
An utterance is written whole or not at all (a sentence that fails is named on standard error and
skipped); one already present is kept, so an interrupted run can go on.

A command line or an input it cannot take (no such tool, voice or sentence file, a damaged file) is one
error line and status 1, and nothing is written.
"""

import argparse
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
import numpy as np  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import hmm_frames  # noqa: E402

POSITION = 11
STATES = 5
TEACHERS = {"e": "english-hmm.acoustic", "j": "japanese-hmm.acoustic"}
FILES = ("text.txt", "utt.lab", "utt.dur", "utt.frames.npy", "utt.dur.npy", "utt.pos.npy")


class SentenceError(Exception):
    pass


class Setup:
    def __init__(self, build, lang, teacher, level):
        self.features = os.path.join(build, "tools", "features", "ttsengine-features")
        self.hmmrun = os.path.join(build, "tools", "htsvoice", "ttsengine-hmmrun")
        self.lang = lang
        self.teacher = teacher
        self.level = level


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        lines = [l for l in r.stderr.strip().splitlines() if l.strip()]
        raise SentenceError(f"{os.path.basename(cmd[0])}: {lines[-1] if lines else 'status %d' % r.returncode}")


def is_pause(label):
    return "-pau+" in label or "-sil+" in label


def read_dump(dump, labels):
    """State durations (labels x 5), log F0, spectrum rows and segment lengths of ttsengine-hmmrun's dump."""
    try:
        durations = np.loadtxt(os.path.join(dump, "durations.txt"), dtype=np.int64, ndmin=2)
        segments = np.loadtxt(os.path.join(dump, "segments.txt"), dtype=np.int64, ndmin=2)
        lf0 = np.fromfile(os.path.join(dump, "lf0.f32"), dtype="<f4")
        spectrum = np.fromfile(os.path.join(dump, "spectrum.f32"), dtype="<f4")
    except (OSError, ValueError) as e:
        raise SentenceError(f"the HMM voice's dump cannot be read ({e})")
    T = len(lf0)
    if durations.shape != (len(labels), STATES) or T == 0 or spectrum.size % T or durations.sum() != T:
        raise SentenceError("the HMM voice's dump does not match the labels")
    return durations, lf0, spectrum.reshape(T, -1), [int(n) for n in segments[:, 2]]


def halve_pauses(labels, durations, frames):
    """Pause labels keep the first half (rounded down) of every state's frames."""
    keep = np.ones(len(frames), dtype=bool)
    out = durations.copy()
    at = 0
    for i, label in enumerate(labels):
        for s in range(STATES):
            d = int(durations[i, s])
            if is_pause(label):
                half = d // 2
                keep[at + half:at + d] = False
                out[i, s] = half
            at += d
    return out, frames[keep]


def make(setup, text, final):
    """The utterance of one sentence into the folder `final` (written whole or not at all)."""
    parent = os.path.dirname(final)
    work = tempfile.mkdtemp(prefix=".part-", dir=parent)
    try:
        prefix = os.path.join(work, "utt")
        run([setup.features, "--lang", setup.lang, "-o", prefix, text])
        labels = [l for l in open(prefix + ".lab", encoding="utf-8").read().splitlines() if l.strip()]
        dump = os.path.join(work, "dump")
        os.mkdir(dump)
        run([setup.hmmrun, prefix + ".lab", setup.teacher, "--dump-dir", dump])
        durations, lf0, spectrum, segments = read_dump(dump, labels)
        try:
            frames = hmm_frames.frames_from_tracks(lf0, spectrum, segments, setup.level)
        except hmm_frames.TrackError as e:
            raise SentenceError(str(e))
        durations, frames = halve_pauses(labels, durations, frames)
        if len(frames) == 0:
            raise SentenceError("no frame is left")
        with open(os.path.join(work, "utt.dur"), "w") as f:
            for row in durations:
                f.write(" ".join(str(int(v)) for v in row) + "\n")
        run([setup.features, "--lang", setup.lang, "--labels", prefix + ".lab", "--durations",
             os.path.join(work, "utt.dur"), "-o", prefix])
        dur_rows = np.load(prefix + ".dur.npy")
        aco_rows = np.load(prefix + ".aco.npy")
        q = dur_rows.shape[1]
        phone_frames = durations.sum(axis=1)
        if aco_rows.shape != (len(frames), q + POSITION) or len(dur_rows) != len(labels):
            raise SentenceError("the rows do not match the labels and durations")
        if not np.array_equal(aco_rows[:, :q], np.repeat(dur_rows, phone_frames, axis=0)):
            raise SentenceError("the acoustic rows are not their labels' rows and 11 columns")
        if not np.all((dur_rows == 0) | (dur_rows == 1)):
            raise SentenceError("duration rows that are not 0/1")
        np.save(prefix + ".dur.npy", dur_rows.astype(np.uint8))
        np.save(prefix + ".pos.npy", np.ascontiguousarray(aco_rows[:, q:], dtype=np.float32))
        np.save(prefix + ".frames.npy", frames)
        os.remove(prefix + ".aco.npy")
        shutil.rmtree(dump)
        with open(os.path.join(work, "text.txt"), "w", encoding="utf-8") as f:
            f.write(text + "\n")
        os.chmod(work, 0o755)
        if os.path.isdir(final):
            shutil.rmtree(final)       # an incomplete folder of an earlier run
        os.rename(work, final)
        return len(frames)
    finally:
        shutil.rmtree(work, ignore_errors=True)


_SETUP = None


def _init(setup):
    global _SETUP
    _SETUP = setup


def _one(job):
    k, text, final = job
    try:
        return k, text, make(_SETUP, text, final), None
    except (SentenceError, OSError, ValueError) as e:
        return k, text, 0, str(e)


def probe_teacher(setup):
    """The HMM voice loads in ttsengine-hmmrun (on a one-line label file, nothing generated)."""
    with tempfile.TemporaryDirectory() as d:
        lab = os.path.join(d, "probe.lab")
        with open(lab, "w") as f:
            f.write("x\n")
        r = subprocess.run([setup.hmmrun, lab, setup.teacher], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True)
    if r.returncode != 0:
        lines = [l for l in r.stderr.splitlines() if l.startswith("ttsengine-hmmrun:")]
        raise SentenceError(lines[-1] if lines else f"the HMM voice {setup.teacher} cannot be loaded")


def read_sentences(path):
    try:
        with open(path, encoding="utf-8") as f:
            return [l.strip() for l in f if l.strip()]
    except OSError as e:
        raise SentenceError(f"cannot read {path} ({e.strerror or e})")
    except UnicodeDecodeError:
        raise SentenceError(f"{path} is not UTF-8 text")
    except ValueError:
        raise SentenceError(f"{path} holds bytes that are not text")


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--lang", required=True, choices=sorted(TEACHERS))
    ap.add_argument("--sentences", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--teacher")
    ap.add_argument("--count", type=int, default=1 << 30)
    ap.add_argument("--first", type=int, default=0)
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--level", type=float, default=hmm_frames.LEVEL)
    a = ap.parse_args(argv[1:])
    teacher = a.teacher or os.path.join(a.build, "voices", TEACHERS[a.lang])
    setup = Setup(a.build, a.lang, teacher, a.level)
    try:
        for path, what in ((setup.features, "ttsengine-features"), (setup.hmmrun, "ttsengine-hmmrun")):
            if not os.access(path, os.X_OK):
                raise SentenceError(f"{what} is not built in {a.build}")
        if not os.path.isfile(teacher):
            raise SentenceError(f"no HMM voice {teacher}")
        sentences = read_sentences(a.sentences)
        if not sentences:
            raise SentenceError(f"{a.sentences} holds no sentence")
        if os.path.exists(a.out) and not os.path.isdir(a.out):
            raise SentenceError(f"{a.out} is not a folder")
        probe_teacher(setup)
    except SentenceError as e:
        sys.stderr.write(f"teacher.py: {e}\n")
        return 1
    os.makedirs(a.out, exist_ok=True)
    jobs = []
    for k, text in enumerate(sentences):
        if k < a.first or len(jobs) >= a.count:
            continue
        final = os.path.join(a.out, f"{k:05d}")
        if all(os.path.exists(os.path.join(final, f)) for f in FILES):
            continue
        jobs.append((k, text, final))
    made = skipped = frames = 0
    with multiprocessing.Pool(max(1, a.jobs), initializer=_init, initargs=(setup,)) as pool:
        for k, text, n, error in pool.imap_unordered(_one, jobs, chunksize=4):
            if error:
                skipped += 1
                sys.stderr.write(f"skipped {k:05d} {text}: {error}\n")
            else:
                made += 1
                frames += n
    print(f"teacher.py: {made} utterances ({frames} frames), {skipped} sentences skipped", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
