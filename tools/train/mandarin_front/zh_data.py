"""Shared parts of the Mandarin trainers: readers of the corpus's teacher labels, the teacher
dictionary and the Mandarin dictionary, the segmenter's tag set and the mapping of the teacher's tags
onto it, the trainers' common arguments, the writing of a trained file and the smoke run."""
import collections
import json
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
TEACHERS = os.path.join(ROOT, "tools", "gen", "zh_teachers", "data")
DICT = os.path.join(ROOT, "tools", "voices", "data", "mandarin_dict.txt.zst")

# The segmenter's 65 tags in class order (class k >= 1 ends a word tagged POS_TAGS[k - 1]).
POS_TAGS = ("a ad ag al an b bl c cc d dg dl e f gb gc gg gi gm gp i j k l m mq n nb nf ng nh ni nm nn nr "
            "ns nt nz o p q qt qv r rg rr ry rz s t tg u v vd vf vg vi vl vn vx w x y z def").split()
TAG_INDEX = {t: i for i, t in enumerate(POS_TAGS)}
CLASS_W = 1 + TAG_INDEX["w"]
CLASS_N = 1 + TAG_INDEX["n"]

# The teacher's tags that are not the segmenter's own.
TEACHER_TAGS = {
    "nrt": "nr", "nrfg": "nr", "vq": "v", "mg": "m", "df": "d", "g": "n", "zg": "z", "eng": "x",
    "uj": "u", "ul": "u", "uz": "u", "uv": "u", "ug": "u", "ud": "u", "h": "x", "yg": "y",
}

WHITE = (" ", "\t", "\u3000")


def is_han(c):
    o = ord(c)
    return 0x4E00 <= o <= 0x9FFF or 0x3400 <= o <= 0x4DBF or 0xF900 <= o <= 0xFAFF


def is_punct(word):
    return all(not c.isalnum() and not is_han(c) and c not in WHITE for c in word)


def map_tag(tag, word):
    if word and is_punct(word):
        return "w"
    tag = TEACHER_TAGS.get(tag, tag)
    return tag if tag in TAG_INDEX and tag not in ("w", "def") else "n"


def read_zstd(path):
    r = subprocess.run(["zstd", "-q", "-d", "-c", path], stdout=subprocess.PIPE, check=True)
    return r.stdout.decode("utf-8")


def write_zstd(path, lines):
    """Writes the lines, each ended by a newline, zstd-compressed."""
    data = ("\n".join(lines) + "\n").encode("utf-8")
    r = subprocess.run(["zstd", "-q", "-19", "-c", "--no-check"], input=data, stdout=subprocess.PIPE, check=True)
    with open(path, "wb") as f:
        f.write(r.stdout)


def made_by(script, arguments, source, figures):
    """The "#" lines that open a trained file: the command that made it, its data and its figures."""
    return (["# made by tools/train/mandarin_front/%s %s" % (script, " ".join(arguments)), "# from " + source]
            + ["# " + f for f in figures])


def read_dictionary():
    """({character: [syllable]}, {word: [syllable]}) of the Mandarin dictionary, a character's default
    reading first."""
    chars, words = {}, {}
    for line in read_zstd(DICT).splitlines():
        if not line or line[0] == "#":
            continue
        kind, text, syl, _ = line.split("\t")
        (chars if kind == "c" else words)[text] = syl.split()
    return chars, words


def read_labels(part, limit=None):
    """Sentences of the corpus part ("train" or "heldout") with the teachers' labels."""
    out = []
    for line in read_zstd(os.path.join(TEACHERS, part + ".jsonl.zst")).splitlines():
        out.append(json.loads(line))
        if limit and len(out) >= limit:
            break
    return out


def read_teacher_lexicon():
    """[(word, frequency, teacher tag)] of the teacher's dictionary."""
    rows = []
    for line in read_zstd(os.path.join(TEACHERS, "lexicon.tsv.zst")).splitlines():
        w, f, t = line.split("\t")
        rows.append((w, int(f), t))
    return rows


def word_spans(words):
    """(start, end) character offsets of each word, white space left out."""
    spans, pos = [], 0
    for w in words:
        if w not in WHITE and w.strip():
            spans.append((pos, pos + len(w)))
        pos += len(w)
    return spans


def boundary_f1(gold_spans, got_spans):
    """Word precision, recall and F1 over the words' (start, end) spans of one or more sentences."""
    gold, got = set(gold_spans), set(got_spans)
    hit = len(gold & got)
    p = hit / len(got) if got else 1.0
    r = hit / len(gold) if gold else 1.0
    return p, r, (2 * p * r / (p + r) if p + r else 0.0)


def add_corpus_limits(ap):
    """--limit N and --heldout-limit N: how many training and held-out sentences to read (all)."""
    ap.add_argument("--limit", type=int, default=None)
    ap.add_argument("--heldout-limit", type=int, default=None)


def add_fit_arguments(ap, min_count, l2, lr):
    """--min-count N (a feature seen fewer times is left out), --min-weight W (a smaller weight is not
    written), --l2 and --lr (the penalty and the step size)."""
    ap.add_argument("--min-count", type=int, default=min_count)
    ap.add_argument("--min-weight", type=float, default=0.01)
    ap.add_argument("--l2", type=float, default=l2)
    ap.add_argument("--lr", type=float, default=lr)


def smoke_run(args, name, train, check, **small):
    """A trainer on a few sentences: `train(args, log)` with the settings `small`, writing a temporary
    file `name`; check(kinds, text) judges what it wrote (kinds counts the first fields of the lines
    that are not comments). Prints the verdict and returns the exit status."""
    with tempfile.TemporaryDirectory() as tmp:
        args.out = os.path.join(tmp, name)
        for key, value in small.items():
            setattr(args, key, value)
        train(args, log=lambda s: None)
        text = read_zstd(args.out)
        kinds = collections.Counter(line.split("\t")[0] for line in text.splitlines() if not line.startswith("#"))
        ok = check(kinds, text)
        print("smoke run: " + ("ok" if ok else "bad output %s" % dict(kinds)))
        return 0 if ok else 1


def missing_zstd():
    """77 (skipped) when the zstd command is missing, else None."""
    if shutil.which("zstd") is None:
        print("skipped: missing the zstd command (Debian package zstd)")
        return 77
    return None


def missing_prerequisites(smoke, torch=True):
    """The exit status of a trainer that cannot run here (77: skipped), or None when it can."""
    if missing_zstd() is not None:
        return 77
    try:
        if torch:
            import torch as _torch  # noqa: F401
        import numpy as _numpy  # noqa: F401
    except ImportError:
        if not torch:
            print("skipped: missing python3-numpy (Debian package)")
            return 77
        print("skipped: missing python3-torch / python3-numpy (Debian packages)")
        return 77 if smoke else 1
    return None
