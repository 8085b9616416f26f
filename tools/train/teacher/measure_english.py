#!/usr/bin/python3
"""Word error rate of a neural English voice beside the English HMM voice, both through ttsengine-say.

    measure_english.py --build BUILD_DIR [--acoustic VOICE.acoustic] [--work DIR] [--transcripts]

Every sentence of tools/measure's English lists (english_sentences.txt and english_sentences_more.txt,
never trained on) is spoken by ttsengine-say with the neural voice (voices/english.front and VOICE,
default voices/english.acoustic of the build) and with the HMM voice (voices/english-hmm.front and
voices/english-hmm.acoustic), and recognised by Debian's pocketsphinx (en-us); the word error rates and
their ratio are printed (goal: the neural voice's at most 1.2 times the HMM voice's), as spoken and with
0.2 s of silence put before every WAV of both voices: the neural voice's output starts with its first
phone (the engine drops the first 16 frames of every utterance and gives the first pause 15), and the
recogniser often misses a first word that has no silence before it. Exit status 77
(with a message) when pocketsphinx or a voice is absent.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MEASURE = os.path.join(HERE, "..", "..", "measure")
sys.path.insert(0, MEASURE)
from measure_english_hmm import edit_distance, recognise, words  # noqa: E402

SKIP = 77


def sentences():
    out = []
    for name in ("english_sentences.txt", "english_sentences_more.txt"):
        with open(os.path.join(MEASURE, name), encoding="utf-8") as f:
            out += [l.strip() for l in f if l.strip()]
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--acoustic")
    ap.add_argument("--work")
    ap.add_argument("--transcripts", action="store_true")
    a = ap.parse_args(argv[1:])
    voices = os.path.join(a.build, "voices")
    kinds = {"neural": (os.path.join(voices, "english.front"), a.acoustic or os.path.join(voices, "english.acoustic")),
             "hmm": (os.path.join(voices, "english-hmm.front"), os.path.join(voices, "english-hmm.acoustic"))}
    if not shutil.which("pocketsphinx_continuous") or not shutil.which("sox"):
        print("SKIP: pocketsphinx_continuous or sox is missing (Debian packages pocketsphinx, pocketsphinx-en-us, sox)")
        return SKIP
    for front, acoustic in kinds.values():
        for f in (front, acoustic):
            if not os.path.exists(f):
                print(f"SKIP: no voice file {f}")
                return SKIP
    say = os.path.join(a.build, "tools", "say", "ttsengine-say")
    work = a.work or tempfile.mkdtemp(prefix="measure_english_")
    os.makedirs(work, exist_ok=True)
    errors = {(k, lead): 0 for k in kinds for lead in (False, True)}
    total = 0
    for n, sentence in enumerate(sentences()):
        ref = words(sentence)
        total += len(ref)
        heard = {}
        for kind, (front, acoustic) in kinds.items():
            wav = os.path.join(work, f"s{n:02d}_{kind}.wav")
            subprocess.run([say, "--front", front, "--acoustic", acoustic, "-o", wav, sentence], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            padded_wav = os.path.join(work, f"s{n:02d}_{kind}_lead.wav")
            subprocess.run(["sox", wav, padded_wav, "pad", "0.2", "0"], check=True)
            for lead, path in ((False, wav), (True, padded_wav)):
                heard[(kind, lead)] = recognise(path)
                errors[(kind, lead)] += edit_distance(ref, words(heard[(kind, lead)]))
        if a.transcripts:
            print(f"  {sentence}\n" + "".join(f"    {k}{' (lead-in)' if lead else ''}: {v}\n"
                                              for (k, lead), v in heard.items()), end="")
    rates = {k: 100.0 * v / total for k, v in errors.items()}
    result = {"words": total}
    for lead, name in ((False, ""), (True, "_lead_in")):
        neural, hmm = rates[("neural", lead)], rates[("hmm", lead)]
        result.update({f"wer_neural{name}": neural, f"wer_hmm{name}": hmm,
                       f"ratio{name}": neural / hmm if hmm > 0 else float("inf")})
        print(f"word error rate over {total} words{' with 0.2 s lead-in' if lead else ', as spoken'}: "
              f"neural {neural:.1f}% ({errors[('neural', lead)]}), HMM {hmm:.1f}% ({errors[('hmm', lead)]}), "
              f"ratio {result['ratio' + name]:.2f} (goal: at most 1.2)")
    print("measure_english.py: " + json.dumps(result))
    if not a.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
