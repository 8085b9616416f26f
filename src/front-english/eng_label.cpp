/*
 * Turns one phone of an utterance into a line of text by looking up features along paths through
 * the utterance's relations. Control enters at eng_write_label, which gives a pause a fixed record
 * or a pause label and gives other phones a boundary record; with mode 'e' that record becomes the
 * front part of a full-context label. Both label writers fill the same field layout and put "x"
 * where a neighbour is missing. The syllable, word and phrase relations must be complete before
 * the call, since the counts are read from them on the spot.
 */
#include "front-english/eng_label.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "front-english/cst_ffeature.h"

namespace {

// Bounded formatting: a text longer than the room left is cut at the end of the buffer.
__attribute__((format(printf, 3, 4))) void fmt(char* out, size_t size, const char* format, ...) {
    // The return value of vsnprintf is dropped, so a cut goes unreported; the buffer still ends in
    // a null byte as long as size is at least 1.
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(out, size, format, ap);
    va_end(ap);
}

// In these Flite paths "R:" moves to the same item in another relation and "parent" climbs one
// level there, so from a phone one parent step in SylStructure reaches the syllable and two reach
// the word. The last part names the feature to read. Positions count from 0, which is why 1 is
// added before they are compared with a size.
const char* kPosInSyl = "R:SylStructure.pos_in_syl";
const char* kSylNumPhones = "R:SylStructure.parent.R:Syllable.syl_numphones";
const char* kPosInWord = "R:SylStructure.parent.R:Syllable.pos_in_word";
const char* kWordNumSyls = "R:SylStructure.parent.parent.R:Word.word_numsyls";
const char* kPosInPhrase = "R:SylStructure.parent.parent.R:Word.pos_in_phrase";
const char* kWordsInPhrase = "R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_words_in_phrase";
const char* kSubPhrases = "R:SylStructure.parent.R:Syllable.sub_phrases";
const char* kTotalPhrases = "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_phrases";

// The blanks are as wide as the marks they replace, so the columns line up with those of
// writeRecord.
const char* kPauseRecord = "eng_sp ;--;   ;  ;  ;  ;   ;";

// Flite yields "0" when a path leads nowhere, as it does before the first phone and after the
// last; the label shows that as x.
const char* name(const cst_item* s, const char* path) {
    const char* n = ffeature_string(s, path);
    return std::strcmp(n, "0") == 0 ? "x" : n;
}

// A path that leads nowhere reads as 0 here, and the label writers use that as their test for a
// missing neighbour.
int num(const cst_item* s, const char* path) { return ffeature_int(s, path); }

const char* small(int v) { return val_string(val_string_n(v)); }
const char* xWhenZero(int v) { return v == 0 ? "x" : small(v); }

const char* str(const cst_item* s, const char* path) { return ffeature_string(s, path); }

// The marks are nested: each test includes the one before it, so a phone cannot end a word without
// ending its syllable, nor a phrase without ending its word. The t of "cat" in the middle of a
// phrase gives "eng_t ;--;syl;pw;  ;  ;   ;".
void writeRecord(const cst_item* s, char* out, size_t size, int position, int end_kind) {
    const char* n = item_feat_string(s, "name");
    const bool L = num(s, kSylNumPhones) == num(s, kPosInSyl) + 1;
    const bool W = L && num(s, kWordNumSyls) == num(s, kPosInWord) + 1;
    const bool P = W && num(s, kWordsInPhrase) == num(s, kPosInPhrase) + 1;
    // The last two marks come and go together. The phone that closes the last phrase gets neither
    // of them when end_kind is 1 and position is 0; this is the one place where those two
    // arguments count.
    const bool U = P && num(s, kTotalPhrases) == num(s, kSubPhrases) + 1 && !(end_kind == 1 && position == 0);
    // The search is for a substring, so "axr" is written as ah just like "ax". The change is
    // confined to the record: the label prints the item's own name.
    fmt(out, size, "eng_%s ;--;%s;%s;%s;%s;%s;", std::strstr(n, "ax") ? "ah" : n, L ? "syl" : "   ",
                  W ? "pw" : "  ", P ? "pp" : "  ", U ? "ip" : "  ", U ? "sen" : "   ");
}

// Looking at the first letter is enough for lower-case names such as ae, ih and uw; a name in
// capitals would not count as a vowel.
bool isVowelName(const char* n) {
    return n[0] == 'a' || n[0] == 'e' || n[0] == 'i' || n[0] == 'o' || n[0] == 'u';
}

// The syllable's vowel: looking back to the syllable's first phone, then forward to its last.
void findVowel(const cst_item* s, char* vowel, size_t size) {
    // For the t of k-ae-t the position is 2 and the total 3, so the first loop looks at t, then
    // finds ae. For the k it looks at k alone, and the second loop goes forward from k to ae.
    const int pos = num(s, kPosInSyl);
    const int total = num(s, kSylNumPhones);
    const cst_item* p = s;
    // At most pos + 1 phones are visited; one more would cross into the syllable before and could
    // report its vowel.
    for (int k = 0; k <= pos && p; ++k, p = item_prev(p)) {
        const char* n = item_feat_string(p, "name");
        if (isVowelName(n)) {
            fmt(vowel, size, "%s", n);
            return;
        }
    }
    p = s;
    for (int k = 0; k <= total - pos - 1 && p; ++k, p = item_next(p)) {
        const char* n = item_feat_string(p, "name");
        if (isVowelName(n)) {
            fmt(vowel, size, "%s", n);
            return;
        }
    }
    fmt(vowel, size, "x");
}

// A pause belongs to no syllable, so the fields about the current syllable, word and phrase are
// fixed x marks. The others come from the phones on either side, through paths that start with
// "p." or "n.".
void writePauseLabel(const cst_item* s, char* out, size_t size) {
    // A neighbour that is absent or is itself a pause counts 0 phones, and its stress, accent and
    // size then all become x. pd and nd do the same job for the words.
    const bool pa = num(s, "p.R:SylStructure.parent.R:Syllable.syl_numphones") != 0;
    const bool na = num(s, "n.R:SylStructure.parent.R:Syllable.syl_numphones") != 0;
    const int pd = num(s, "p.R:SylStructure.parent.parent.R:Word.word_numsyls");
    const int nd = num(s, "n.R:SylStructure.parent.parent.R:Word.word_numsyls");
    // The utterance totals are read by way of a neighbouring phone. The final pause has no next
    // phone and must go through the previous one.
    const bool last = item_next(s) == nullptr;
    const char* j = last ? "p." : "n.";
    // The longest path built here has 65 characters and fits with its null. A longer feature name
    // needs this size checked again, because fmt would cut the path without notice.
    char j1[80], j2[80], j3[80];
    fmt(j1, sizeof j1, "%sR:SylStructure.parent.parent.R:Phrase.parent.lisp_total_syls", j);
    fmt(j2, sizeof j2, "%sR:SylStructure.parent.parent.R:Phrase.parent.lisp_total_words", j);
    fmt(j3, sizeof j3, "%sR:SylStructure.parent.parent.R:Phrase.parent.lisp_total_phrases", j);
    fmt(
        out, size,
        "%sAAA;%s^%s-%s+%s=%s@x_x/A:%s_%s_%s/B:x-x-x@x-x&x-x#x-x$x-x!x-x;x-x|x/C:%s+%s+%s/D:%s_%s/E:x+x@x+x&x+x#x+x"
        "/F:%s_%s/G:%s_%s/H:x=x^x=x|x/I:%s=%s/J:%d+%d-%d",
        kPauseRecord, name(s, "p.p.name"), name(s, "p.name"), item_feat_string(s, "name"), name(s, "n.name"),
        name(s, "n.n.name"), pa ? str(s, "p.R:SylStructure.parent.R:Syllable.stress") : "x",
        pa ? str(s, "p.R:SylStructure.parent.R:Syllable.accented") : "x",
        pa ? small(num(s, "p.R:SylStructure.parent.R:Syllable.syl_numphones")) : "x",
        na ? str(s, "n.R:SylStructure.parent.R:Syllable.stress") : "x",
        na ? str(s, "n.R:SylStructure.parent.R:Syllable.accented") : "x",
        na ? small(num(s, "n.R:SylStructure.parent.R:Syllable.syl_numphones")) : "x",
        pd ? str(s, "p.R:SylStructure.parent.parent.R:Word.gpos") : "x", pd ? small(pd) : "x",
        nd ? str(s, "n.R:SylStructure.parent.parent.R:Word.gpos") : "x", nd ? small(nd) : "x",
        xWhenZero(num(s, "p.R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_syls_in_phrase")),
        xWhenZero(num(s, "p.R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_words_in_phrase")),
        xWhenZero(num(s, "n.R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_syls_in_phrase")),
        xWhenZero(num(s, "n.R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_words_in_phrase")), num(s, j1),
        num(s, j2), num(s, j3));
}

// One field of the label: the small-number forms share static storage, so each goes into its own
// buffer before the label is formatted.
struct Field {
    char text[100];
    explicit Field(const char* s) { fmt(text, sizeof text, "%s", s); }
};

// The order of the arguments must match the format exactly: the attribute on fmt lets the compiler
// check their types, but two swapped numbers would pass unseen.
void writePhoneLabel(const cst_item* s, char* out, size_t size, const char* record) {
    const int posInSyl = num(s, kPosInSyl);
    const int sylPhones = num(s, kSylNumPhones);
    const int posInWord = num(s, kPosInWord);
    const int wordSyls = num(s, kWordNumSyls);
    const int posInPhrase = num(s, kPosInPhrase);
    const int wordsInPhrase = num(s, kWordsInPhrase);
    const int subPhrases = num(s, kSubPhrases);
    const int totalPhrases = num(s, kTotalPhrases);
    // Zero phones or syllables means that there is no such neighbour. Its fields then print x,
    // where a plain lookup would give a "0" that reads as unstressed or unaccented.
    const int pPhones = num(s, "R:SylStructure.parent.R:Syllable.p.syl_numphones");
    const int nPhones = num(s, "R:SylStructure.parent.R:Syllable.n.syl_numphones");
    const int pSyls = num(s, "R:SylStructure.parent.parent.R:Word.p.word_numsyls");
    const int nSyls = num(s, "R:SylStructure.parent.parent.R:Word.n.word_numsyls");
    char vowel[100];
    findVowel(s, vowel, sizeof vowel);
    const Field a1(pPhones ? str(s, "R:SylStructure.parent.R:Syllable.p.stress") : "x");
    const Field a2(pPhones ? str(s, "R:SylStructure.parent.R:Syllable.p.accented") : "x");
    const Field a3(pPhones ? small(pPhones) : "x");
    const Field b12(xWhenZero(num(s, "R:SylStructure.parent.R:Syllable.lisp_distance_to_p_stress")));
    const Field b13(xWhenZero(num(s, "R:SylStructure.parent.R:Syllable.lisp_distance_to_n_stress")));
    const Field b14(xWhenZero(num(s, "R:SylStructure.parent.R:Syllable.lisp_distance_to_p_accent")));
    const Field b15(xWhenZero(num(s, "R:SylStructure.parent.R:Syllable.lisp_distance_to_n_accent")));
    const Field c1(nPhones ? str(s, "R:SylStructure.parent.R:Syllable.n.stress") : "x");
    const Field c2(nPhones ? str(s, "R:SylStructure.parent.R:Syllable.n.accented") : "x");
    const Field c3(nPhones ? small(nPhones) : "x");
    const Field d1(pSyls ? str(s, "R:SylStructure.parent.parent.R:Word.p.gpos") : "x");
    const Field d2(pSyls ? small(pSyls) : "x");
    const Field e1(str(s, "R:SylStructure.parent.parent.R:Word.gpos"));
    const Field e7(xWhenZero(num(s, "R:SylStructure.parent.parent.R:Word.lisp_distance_to_p_content")));
    const Field e8(xWhenZero(num(s, "R:SylStructure.parent.parent.R:Word.lisp_distance_to_n_content")));
    const Field f1(nSyls ? str(s, "R:SylStructure.parent.parent.R:Word.n.gpos") : "x");
    const Field f2(nSyls ? small(nSyls) : "x");
    const Field g1(xWhenZero(num(s, "R:SylStructure.parent.parent.R:Phrase.parent.p.lisp_num_syls_in_phrase")));
    const Field g2(xWhenZero(num(s, "R:SylStructure.parent.parent.R:Phrase.parent.p.lisp_num_words_in_phrase")));
    // The path goes from the phrase to its last word and on to that word's last syllable, whose
    // end tone stands for the whole phrase.
    const char* tone = str(s, "R:SylStructure.parent.parent.R:Phrase.parent.daughtern.R:SylStructure.daughtern.endtone");
    const Field h5(std::strcmp(tone, "0") == 0 ? "NONE" : tone);
    const Field i1(xWhenZero(num(s, "R:SylStructure.parent.parent.R:Phrase.parent.n.lisp_num_syls_in_phrase")));
    const Field i2(xWhenZero(num(s, "R:SylStructure.parent.parent.R:Phrase.parent.n.lisp_num_words_in_phrase")));
    // Positions are printed from both ends: with posInSyl 0 and sylPhones 3 the field is 1_3, and
    // the last phone of that syllable gives 3_1. The positions in word, phrase and utterance
    // follow the same pattern.
    fmt(
        out, size,
        "%sAAA;%s^%s-%s+%s=%s@%d_%d/A:%s_%s_%s/B:%d-%d-%d@%d-%d&%d-%d#%d-%d$%d-%d!%s-%s;%s-%s|%s/C:%s+%s+%s/D:%s_%s"
        "/E:%s+%d@%d+%d&%d+%d#%s+%s/F:%s_%s/G:%s_%s/H:%d=%d^%d=%d|%s/I:%s=%s/J:%d+%d-%d",
        record, name(s, "p.p.name"), name(s, "p.name"), item_feat_string(s, "name"), name(s, "n.name"),
        name(s, "n.n.name"), posInSyl + 1, sylPhones - posInSyl, a1.text, a2.text, a3.text,
        num(s, "R:SylStructure.parent.R:Syllable.stress"), num(s, "R:SylStructure.parent.R:Syllable.accented"),
        sylPhones, posInWord + 1, wordSyls - posInWord, num(s, "R:SylStructure.parent.R:Syllable.syl_in") + 1,
        num(s, "R:SylStructure.parent.R:Syllable.syl_out") + 1, num(s, "R:SylStructure.parent.R:Syllable.ssyl_in"),
        num(s, "R:SylStructure.parent.R:Syllable.ssyl_out"), num(s, "R:SylStructure.parent.R:Syllable.asyl_in"),
        num(s, "R:SylStructure.parent.R:Syllable.asyl_out"), b12.text, b13.text, b14.text, b15.text, vowel, c1.text,
        c2.text, c3.text, d1.text, d2.text, e1.text, wordSyls, posInPhrase + 1, wordsInPhrase - posInPhrase,
        num(s, "R:SylStructure.parent.parent.R:Word.content_words_in"),
        num(s, "R:SylStructure.parent.parent.R:Word.content_words_out"), e7.text, e8.text, f1.text, f2.text, g1.text,
        g2.text, num(s, "R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_syls_in_phrase"), wordsInPhrase,
        subPhrases + 1, totalPhrases - subPhrases, h5.text, i1.text, i2.text,
        num(s, "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_syls"),
        num(s, "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_words"), totalPhrases);
}

}  // namespace

void eng_write_label(const cst_item* segment, char* out, int position, int end_kind, char mode) {
    const size_t size = ENG_LABEL_SIZE;
    if (std::strcmp(item_feat_string(segment, "name"), "pau") == 0) {
        if (mode == 'e')
            writePauseLabel(segment, out, size);
        else
            fmt(out, size, "%s", kPauseRecord);
        return;
    }
    if (mode != 'e') return writeRecord(segment, out, size, position, end_kind);
    // A record takes 26 bytes plus the phone name, so a name of up to 73 characters fits with the
    // null.
    char record[100];
    writeRecord(segment, record, sizeof record, position, end_kind);
    writePhoneLabel(segment, out, size, record);
}
