"""Shared input readers of the English data generators.

Sources (npm packages installed by hand, never at build time; default folder /tmp/engsrc, or the
folder named by TTS_ENGLISH_NPM):
  cmu-pronouncing-dictionary  the pronouncing dictionary (word -> ARPAbet phones)
  pos                         a rule-based part-of-speech tagger (its tags label training text only)
Debian's `wordnet-base` package (the WordNet 3.0 database: which words are nouns, verbs and adjectives;
/usr/share/wordnet, or the folder named by TTS_WORDNET), and Debian's `fortunes` package for
punctuated English text.
"""
import os
import re
import subprocess
import sys

SKIP = 77  # exit code of a --check whose source is not installed


def npm_root():
    return os.environ.get("TTS_ENGLISH_NPM", "/tmp/engsrc")


def npm_module(name):
    path = os.path.join(npm_root(), "node_modules", name)
    return path if os.path.isdir(path) else None


def require_sources(names, check):
    missing = [n for n in names if not npm_module(n)]
    if missing:
        msg = "npm package(s) %s not found under %s/node_modules (cd %s && npm install %s)" % (
            ", ".join(missing), npm_root(), npm_root(), " ".join(missing))
        print(("SKIP: " if check else "error: ") + msg, file=sys.stderr)
        sys.exit(SKIP if check else 1)


def cmu_dictionary():
    """The dictionary as a list of (headword, variant number, [ARPAbet phones]) in file order."""
    path = os.path.join(npm_module("cmu-pronouncing-dictionary"), "index.js")
    line_re = re.compile(r'^\s*"((?:[^"\\]|\\.)*)":\s*"([^"]*)",?\s*$')
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = line_re.match(line)
            if not m:
                continue
            key, phones = m.group(1), m.group(2).split("#")[0].split()  # "# ..." is a comment
            variant = 1
            v = re.match(r"^(.*)\((\d+)\)$", key)
            if v:
                key, variant = v.group(1), int(v.group(2))
            out.append((key, variant, phones))
    return out


def node(script, stdin_text=""):
    """Runs a node script with the npm folder as its module root; returns its standard output."""
    env = dict(os.environ, NODE_PATH=os.path.join(npm_root(), "node_modules"))
    r = subprocess.run(["node", "-e", script], input=stdin_text, capture_output=True, text=True, env=env, check=True)
    return r.stdout


def wordnet_dir():
    return os.environ.get("TTS_WORDNET", "/usr/share/wordnet")


def require_wordnet(check):
    if not os.path.isfile(os.path.join(wordnet_dir(), "index.verb")):
        msg = "the WordNet database is not under %s (apt-get install wordnet-base, or set TTS_WORDNET)" % wordnet_dir()
        print(("SKIP: " if check else "error: ") + msg, file=sys.stderr)
        sys.exit(SKIP if check else 1)


# The database's detachment rules: an inflected form ending in the first string may have a base form
# ending in the second.
_DETACH = {
    "noun": [("s", ""), ("ses", "s"), ("xes", "x"), ("zes", "z"), ("ches", "ch"), ("shes", "sh"), ("men", "man"),
             ("ies", "y")],
    "verb": [("s", ""), ("ies", "y"), ("es", "e"), ("es", ""), ("ed", "e"), ("ed", ""), ("ing", "e"), ("ing", "")],
    "adj": [("er", ""), ("est", ""), ("er", "e"), ("est", "e")],
}


def _wordnet_lemmas(kind):
    lemmas = set()
    with open(os.path.join(wordnet_dir(), "index." + kind), encoding="latin-1") as f:
        for line in f:
            if not line.startswith(" "):
                lemmas.add(line.split(" ", 1)[0])
    exceptions = {}
    with open(os.path.join(wordnet_dir(), kind + ".exc"), encoding="latin-1") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 2:
                exceptions.setdefault(fields[0], []).extend(fields[1:])
    return lemmas, exceptions


def _is_form_of(word, kind, lemmas, exceptions):
    """True when `word` is a lemma of this part of speech or an inflected form of one."""
    if word in lemmas or any(b in lemmas for b in exceptions.get(word, [])):
        return True
    return any(word.endswith(end) and (word[:len(word) - len(end)] + base) in lemmas
               for end, base in _DETACH[kind] if len(word) > len(end))


def lexicon_tags(words):
    """Parts of speech WordNet allows each of the given words (lower case), as {word: {"NN", "VB", "JJ"}}."""
    tables = {kind: _wordnet_lemmas(kind) for kind in ("noun", "verb", "adj")}
    tag = {"noun": "NN", "verb": "VB", "adj": "JJ"}
    out = {}
    for w in words:
        tags = {tag[k] for k, (lemmas, exc) in tables.items() if _is_form_of(w, k, lemmas, exc)}
        if tags:
            out[w] = tags
    return out


def tag_sentences(sentences):
    """Tags each sentence (a list of tokens) with the tagger; returns lists of (token, tag)."""
    script = r"""
const pos = require('pos');
const tagger = new pos.Tagger();
const out = [];
for (const line of require('fs').readFileSync(0, 'utf8').split('\n')) {
  if (!line) continue;
  out.push(tagger.tag(line.split(' ')).map(t => t[1]));
}
process.stdout.write(JSON.stringify(out));
"""
    import json
    tags = json.loads(node(script, "\n".join(" ".join(s) for s in sentences) + "\n"))
    return [list(zip(s, t)) for s, t in zip(sentences, tags)]


FORTUNE_DIR = "/usr/share/games/fortunes"
# Prose collections of the fortunes package (the verse, art and dialogue files are left out).
FORTUNE_FILES = ["fortunes", "literature", "people", "wisdom", "work", "science", "politics", "education",
                 "law", "love", "pets", "food", "drugs", "humorists", "definitions", "platitudes", "goedel",
                 "computers", "miscellaneous", "medicine", "sports", "news", "magic", "paradoxum", "men-women",
                 "ethnic", "kids", "linux", "startrek", "zippy", "songs-poems", "riddles", "translate-me"]


def fortune_texts():
    """Each fortune of the prose collections as one string (lines joined), in file order."""
    if not os.path.isdir(FORTUNE_DIR):
        return None
    texts = []
    for name in FORTUNE_FILES:
        path = os.path.join(FORTUNE_DIR, name)
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for block in f.read().split("\n%\n"):
                lines = [l for l in block.split("\n") if l.strip() and not l.lstrip().startswith("--")]
                if lines:
                    texts.append(" ".join(l.strip() for l in lines))
    return texts


# Say-as-word test: the onsets (letters before the first vowel) and codas (after the last) that can be
# said, m and n written as N.
ONSETS = set("""- N Nc NcN Ncb Ncbr Ncc Nccl Nccr Ncd Ncf Ncg Ncgl Ncgr Nch Nck Ncl Ncp Ncph Ncq Ncr Nct Ncv
Ncw Nr b bh bj bl br c ch chl chr cl cr cw cz d dh dj dl dr dv dw dz f fj fl fr g gN gh gj gl gr grz gw h hl hr
hs hw j k kN kh kj kl kr kw l lh ll p pN pf pfl ph phl phr pl pr prz ps pt q r rh s sN sc sch schN schl schr
schw scl scr sf sgr sh shch shl shr sj sk skl skr sl sp sph spl spr sq sr st str sv sw sz szcz t th thr thw tj
tk tr trz ts tsch tv tw v vl vr w wh wr x z zb zdr zh zl zsch zv zw""".split())
CODAS = set("""- N NN NNs Nb Nbs Nc Nch Nck Ncks Ncl Ncs Nct Ncts Ncz Nd Ndh Ndl Nds Ndt Ndths Ndts Nf Nff Nft Ng
Ngg Ngh Ngl Ngs Ngst Ngt Ngth Ngths Nh Nk Nkl Nks Nl Np Npf Npff Nph Nphs Npl Npp Nps Npt Npts Nq Ns Nsch Nsk Nst
Nsz Nt Nth Nths Ntl Nts Ntsch Ntt Ntz Ntzsch Nx Nz Nzl b bb bbs bh bl bs bst bt bts c ch chl chs cht chts ck ckl
cks cld cq cs ct cts cz d dNt dd dds dh dl ds dst dt dth dths dz f ff ffs fft fs ft fth fths fts fz g gN gNs gg
ggs gh ghN ghNs ghs ght ghth ghts gl gs gst gt gts h hN hNg hNs hd hg hl hlf hlfs hls hlt hr hrNs hrs hrt hs j
jN jl k kh khs kk ks ksch kst kt l lN lNs lb lbs lc lch lck lcs ld ldNt lds ldt lf lff lfs lft lfth lg lgh lk
lks ll lls lp lph lphs lps lpt lpts ls lsch lsh lsk lst lt lth lths lts ltz lvth lx lz p pf ph phs pl pp pps ps
pst pt pth pths pts q r rN rNN rNd rNdt rNs rNst rNt rNth rNtz rb rbs rbst rc rch rchs rck rcks rcq rcs rcz rd
rds rdt rdts rf rff rfs rg rgh rgs rk rkl rks rkt rl rld rlds rll rls rlt rp rpf rph rphs rps rpst rpt rpts rr
rrh rrs rs rsch rscht rsh rsk rss rst rsts rszcz rt rtch rth rths rtl rts rtsch rtt rtz rtzt rv rx rz rzt s sN
sNs sNt sc sch schl scs sh sk sks sp sps sr ss ssl ssrs st stNt stl sts stz sz szt t tch th thN thNs ths tl tr
ts tsch tsk tt ttl tts ttsch ttz tz tzl v vl vls vr vs vsk w wN wNds wNs wNst wd wds wk wks wl wlds wls ws wsl
wt wth wths wts x xt xth xths xts xx z zN zd zdz zk zs zts zz""".split())
VOWELS = set("aeiouy")


def sayable_as_word(word):
    """True when the word can be said as a word rather than spelt (onset and coda both sayable)."""
    w = word.lower()
    first = next((i for i, c in enumerate(w) if c in VOWELS), None)
    if first is None:
        return False
    last = max(i for i, c in enumerate(w) if c in VOWELS)
    onset = "".join("N" if c in "mn" else c for c in w[:first]) or "-"
    coda = "".join("N" if c in "mn" else c for c in w[last + 1:]) or "-"
    return onset in ONSETS and coda in CODAS


TOKEN_RE = re.compile(r"[A-Za-z]+(?:'[A-Za-z]+)*|[.,!?;:]")


def corpus_sentences():
    """The fortunes' prose as sentences: lists of tokens, words as written (letters and inner
    apostrophes) and the marks . , ! ? ; : each a token, a sentence ending after . ! or ?.
    None when the fortunes package is not installed."""
    texts = fortune_texts()
    if texts is None:
        return None
    out = []
    for t in texts:
        cur = []
        for tok in TOKEN_RE.findall(t):
            if tok in ",;:" and (not cur or cur[-1] in ",;:"):
                continue
            cur.append(tok)
            if tok in ".!?":
                if any(c[0].isalpha() for c in cur):
                    out.append(cur)
                cur = []
        if any(c[0].isalpha() for c in cur):
            out.append(cur)
    return out


def gpos_lists(root):
    """The front end's guessed-part-of-speech word lists ({label: [words]}) read from its source."""
    text = open(os.path.join(root, "src/front-english/us_ffunctions.cpp"), encoding="utf-8").read()
    arrays = {m.group(1): re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(2))
              for m in re.finditer(r"const char\* const (k\w+)\[\] = \{(.*?)\};", text, re.S)}
    table = re.search(r"kGpos\[\] = \{(.*?)\};", text, re.S).group(1)
    return [(label, arrays[arr]) for label, arr in re.findall(r'cst_const_string\("(\w+)"\), (k\w+)\}', table)]
