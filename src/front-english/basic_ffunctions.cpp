// Item feature functions: phone features, positions, counts within the phrase, break levels, onset and
// coda classes, durations and frame places.
#include <cstring>

#include "front-english/cst_ffunctions.h"
#include "front-english/cst_phoneset.h"

namespace {

// Static values that can be returned by address, so functions answering with one of them have
// nothing to hand to the utterance.
constexpr cst_val kB = cst_const_string("b");
constexpr cst_val kM = cst_const_string("m");
constexpr cst_val kE = cst_const_string("e");
constexpr cst_val kSingle = cst_const_string("single");
constexpr cst_val kInitial = cst_const_string("initial");
constexpr cst_val kMid = cst_const_string("mid");
constexpr cst_val kFinal = cst_const_string("final");
constexpr cst_val kOnset = cst_const_string("onset");
constexpr cst_val kCoda = cst_const_string("coda");
constexpr cst_val kEmpty = cst_const_string("");

// The flags "0" and "1" are string values, not integers; callers in this code that need a number
// convert them with val_int or val_float.
const cst_val* str0() { return val_string_n(0); }
const cst_val* str1() { return val_string_n(1); }

// Upper limit shared by the syllable, stress, accent and preceding-phrase counts; their loops stop
// as soon as they reach it.
constexpr int kCountCap = 19;

// Feature paths from a syllable to the edge of its phrase: up to the word, across to the Phrase
// relation, up to the phrase, down to its first (or last) word, then back through SylStructure to
// that word's first (or last) syllable.
const char kFirstSylOfPhrase[] = "R:SylStructure.parent.R:Phrase.parent.daughter.R:SylStructure.daughter";
const char kLastSylOfPhrase[] = "R:SylStructure.parent.R:Phrase.parent.daughtern.R:SylStructure.daughtern";

// Looks the segment's name up in the phone set that belongs to the item, so the answer depends on
// both.
const cst_val* phoneFeature(const cst_item* seg, const char* feature) {
    return phone_feature(item_phoneset(seg), item_feat_string(seg, "name"), feature);
}

// The vowel test that bounds onset and coda throughout this code: a phone is a vowel exactly when
// its "vc" feature is "+".
bool isVowel(const cst_item* seg) { return std::strcmp(val_string(ph_vc(seg)), "+") == 0; }
bool isStressed(const cst_item* syl) { return std::strcmp(val_string(ffeature_name(syl, "stress")), "1") == 0; }
bool isAccented(const cst_item* syl) { return val_int(accented(syl)) == 1; }

cst_utterance* uttOf(const cst_item* item) { return item_utt(item); }
// For results computed on the spot: the new float is passed to utt_keep_value with the item's
// utterance, and the pointer that call gives back is returned. New functions that compute a float
// should return it through here too.
const cst_val* keepFloat(const cst_item* item, float f) { return utt_keep_value(uttOf(item), float_val(f)); }

// Syllables from s back (or forward) to the phrase bound, at most 19.
const cst_val* sylCount(const cst_item* item, bool backward) {
    const cst_item* s = item_as(item, "Syllable");
    if (!s) return str0();
    const cst_item* b = path_to_item(s, backward ? kFirstSylOfPhrase : kLastSylOfPhrase);
    int count = 0;
    while (true) {
        // The bound is tested before stepping, so the first syllable of a phrase gives 0 backward
        // and the third gives 2. Running off the end of the relation also ends the walk, with that
        // last step counted.
        if (item_equal(s, b)) break;
        s = backward ? item_prev(s) : item_next(s);
        ++count;
        if (!s || count == kCountCap) break;
    }
    return val_string_n(count);
}

// Stressed (or accented) syllables between s and the phrase bound, bound included, at most 19.
const cst_val* markedCount(const cst_item* item, bool backward, bool (*marked)(const cst_item*)) {
    const cst_item* s = item_as(item, "Syllable");
    const cst_item* b = path_to_item(s, backward ? kFirstSylOfPhrase : kLastSylOfPhrase);
    // The starting syllable is not counted, so one standing on the bound gives "0" even when it is
    // marked itself.
    if (item_equal(s, b)) return str0();
    const cst_item* p = backward ? item_prev(s) : item_next(s);
    if (!p) return str0();
    int count = 0;
    while (true) {
        // Marking is tested before the bound, which is how the bound syllable gets counted. With
        // stresses 1, 0, 1, 0 and a backward count from the fourth syllable, the third and the
        // first count, giving 2. The cap applies to marked syllables, not to steps.
        if (marked(p)) ++count;
        if (item_equal(p, b)) break;
        p = backward ? item_prev(p) : item_next(p);
        if (!p || count >= kCountCap) break;
    }
    return val_string_n(count);
}

// Break level after a word: "1" inside a phrase or when the word is in no phrase. For the last
// word of a phrase the phrase's name decides: "BB" gives 4, "B" gives 3 and another name gives 1.
const cst_val* breakOfWord(const cst_item* word) {
    const cst_item* pw = item_as(word, "Phrase");
    if (!pw || item_next(pw)) return str1();
    const cst_item* phrase = item_parent(pw);
    if (!phrase) return str1();
    const char* name = item_feat_string(phrase, "name");
    if (std::strcmp(name, "BB") == 0) return val_string_n(4);
    if (std::strcmp(name, "B") == 0) return val_string_n(3);
    return str1();
}

// "1" when the onset (or coda) of the segment's syllable holds a consonant of the given type.
const cst_val* classTest(const cst_item* seg, const char* ctype, bool onset) {
    const cst_item* syl = item_parent(item_as(seg, "SylStructure"));
    if (!syl) return str0();
    const cst_phoneset* ps = item_phoneset(seg);
    // Walks from the outer edge of the syllable inward, forward for the onset and backward for the
    // coda. Reaching the vowel ends the search with "0", so consonants on the other side are not
    // seen.
    for (const cst_item* d = onset ? item_daughter(syl) : item_last_daughter(syl); d;
         d = onset ? item_next(d) : item_prev(d)) {
        const char* name = item_feat_string(d, "name");
        if (std::strcmp(phone_feature_string(ps, name, "vc"), "+") == 0) return str0();
        if (std::strcmp(phone_feature_string(ps, name, "ctype"), ctype) == 0) return str1();
    }
    return str0();
}

// Either of the two consonant types "r" and "l" counts; the second walk is made only when the
// first finds nothing.
const cst_val* glideTest(const cst_item* seg, bool onset) {
    const cst_val* r = classTest(seg, "r", onset);
    return val_int(r) == 1 ? r : classTest(seg, "l", onset);
}

// Zero-based position of the item among its siblings: the first gives 0, the third gives 2.
int stepsToFirst(const cst_item* item) {
    int n = 0;
    for (const cst_item* p = item_prev(item); p; p = item_prev(p)) ++n;
    return n;
}

// Frame places: own frame number against the first and last of its state (or segment).
struct FrameSpan {
    float own, first, last;
};

// Climbs from the frame through mcep_link to its state, then reads the frame numbers of that
// state's first and last frames.
FrameSpan stateSpan(const cst_item* f) {
    const float first = static_cast<float>(ffeature_int(f, "R:mcep_link.parent.daughter1.frame_number"));
    const float last = static_cast<float>(ffeature_int(f, "R:mcep_link.parent.daughtern.frame_number"));
    return {static_cast<float>(item_feat_int(f, "frame_number")), first, last};
}

// Goes one level higher than stateSpan: from the state through segstate to the segment, then down
// to the first frame of its first state and the last frame of its last state.
FrameSpan phoneSpan(const cst_item* f) {
    const float first = static_cast<float>(
        ffeature_int(f, "R:mcep_link.parent.R:segstate.parent.daughter1.R:mcep_link.daughter1.frame_number"));
    const float last = static_cast<float>(
        ffeature_int(f, "R:mcep_link.parent.R:segstate.parent.daughtern.R:mcep_link.daughtern.frame_number"));
    return {static_cast<float>(item_feat_int(f, "frame_number")), first, last};
}

// Relative position from 0 at the first frame to 1 at the last: frame 11 in a span of 10 to 14
// gives 0.25. A span of a single frame would divide by zero and gives 0 instead.
float place(const FrameSpan& s) { return s.last - s.first == 0.0f ? 0.0f : (s.own - s.first) / (s.last - s.first); }

const cst_val* f_word_break(const cst_item* p) { return breakOfWord(p); }

const cst_val* f_word_punc(const cst_item* p) {
    const cst_item* tw = item_as(p, "Token");
    if (!tw) return str0();
    // Punctuation belongs to the whole token, so only the token's last word reports it; earlier
    // words give the empty string.
    if (item_next(tw)) return &kEmpty;
    return ffeature(tw, "R:Token.parent.punc");
}

const cst_val* f_word_numsyls(const cst_item* p) {
    int n = 0;
    for (const cst_item* d = item_daughter(item_as(p, "SylStructure")); d; d = item_next(d)) ++n;
    // An integer value without a cap, unlike the syllable counts, which are strings.
    return val_int_n(n);
}

const cst_val* f_ssyl_in(const cst_item* p) { return markedCount(p, true, isStressed); }
const cst_val* f_ssyl_out(const cst_item* p) { return markedCount(p, false, isStressed); }
const cst_val* f_asyl_in(const cst_item* p) { return markedCount(p, true, isAccented); }
const cst_val* f_asyl_out(const cst_item* p) { return markedCount(p, false, isAccented); }
const cst_val* f_syl_in(const cst_item* p) { return sylCount(p, true); }
const cst_val* f_syl_out(const cst_item* p) { return sylCount(p, false); }

const cst_val* f_syl_break(const cst_item* p) {
    const cst_item* ss = item_as(p, "SylStructure");
    if (!ss) return str1();
    // A syllable with another one after it in the same word has no break, "0"; the word's last
    // syllable takes the break level of the word.
    if (item_next(ss)) return str0();
    const cst_item* w = item_parent(ss);
    return w ? breakOfWord(w) : str1();
}

const cst_val* f_cg_break(const cst_item* p) {
    const cst_item* ss = item_as(p, "SylStructure");
    if (!ss || item_next(ss)) return str0();
    // The order matters: the last word of the Word relation is normally also the last of its
    // phrase, so testing the phrase first would turn its 4 into a 3. Phrase names play no part
    // here, in contrast to breakOfWord.
    if (!path_to_item(ss, "R:SylStructure.parent.R:Word.n")) return val_string_n(4);
    if (!path_to_item(ss, "R:SylStructure.parent.R:Phrase.n")) return val_string_n(3);
    return str1();
}

const cst_val* f_syl_onsetsize(const cst_item* p) {
    int n = 0;
    // Counts the consonants before the first vowel; a syllable without a vowel counts all its
    // phones.
    for (const cst_item* d = item_daughter(item_as(p, "SylStructure")); d && !isVowel(d); d = item_next(d)) ++n;
    return val_string_n(n);
}

const cst_val* f_syl_codasize(const cst_item* p) {
    // Starts at 1, so a syllable ending in its vowel gives 1 and one with two final consonants
    // gives 3. The onset count starts at 0, so the two are not on the same scale.
    int n = 1;
    for (const cst_item* d = item_last_daughter(item_as(p, "SylStructure")); d && !isVowel(d); d = item_prev(d)) ++n;
    return val_string_n(n);
}

const cst_val* f_coda_fric(const cst_item* p) { return classTest(p, "f", false); }
const cst_val* f_onset_fric(const cst_item* p) { return classTest(p, "f", true); }
const cst_val* f_coda_stop(const cst_item* p) { return classTest(p, "s", false); }
const cst_val* f_onset_stop(const cst_item* p) { return classTest(p, "s", true); }
const cst_val* f_coda_nasal(const cst_item* p) { return classTest(p, "n", false); }
const cst_val* f_onset_nasal(const cst_item* p) { return classTest(p, "n", true); }
const cst_val* f_coda_glide(const cst_item* p) { return glideTest(p, false); }
const cst_val* f_onset_glide(const cst_item* p) { return glideTest(p, true); }

const cst_val* f_seg_onsetcoda(const cst_item* p) {
    // The search begins after the segment itself: a phone with a vowel still to come in its
    // syllable is "onset", and the vowel itself is "coda" unless another vowel follows.
    for (const cst_item* d = item_next(item_as(p, "SylStructure")); d; d = item_next(d))
        if (isVowel(d)) return &kOnset;
    return &kCoda;
}

const cst_val* f_pos_in_syl(const cst_item* p) {
    const cst_item* ss = item_as(p, "SylStructure");
    return ss ? val_string_n(stepsToFirst(ss)) : str0();
}

const cst_val* f_position_type(const cst_item* p) {
    const cst_item* ss = item_as(p, "SylStructure");
    // Tested first, because an only child also has no predecessor and would otherwise be reported
    // as "initial". A segment outside any syllable counts as "single" too.
    if (!ss || (!item_next(ss) && !item_prev(ss))) return &kSingle;
    if (!item_prev(ss)) return &kInitial;
    if (!item_next(ss)) return &kFinal;
    return &kMid;
}

const cst_val* f_sub_phrases(const cst_item* p) {
    int n = 0;
    // The path starts at the phrase before the current one, so the result is the number of phrases
    // already passed: 0 in the first phrase, 2 in the third.
    for (const cst_item* ph = path_to_item(p, "R:SylStructure.parent.R:Phrase.parent.p"); ph && n < kCountCap;
         ph = item_prev(ph))
        ++n;
    return val_string_n(n);
}

const cst_val* f_last_accent(const cst_item* p) {
    const cst_item* s = item_as(p, "Syllable");
    if (!s) return str0();
    int n = 0;
    while (true) {
        // The syllable itself is tested first, so an accented one gives 0 and one directly after
        // an accented one gives 1. The walk crosses phrase bounds; without an earlier accent the
        // result is the number of syllables walked, at most 19.
        if (isAccented(s)) break;
        ++n;
        s = item_prev(s);
        if (!s || n == kCountCap) break;
    }
    return val_string_n(n);
}

const cst_val* f_next_accent(const cst_item* p) {
    // Begins at the following syllable, unlike f_last_accent: 0 means that the next syllable is
    // accented, or that there is no next syllable.
    const cst_item* s = item_next(item_as(p, "Syllable"));
    if (!s) return str0();
    int n = 0;
    while (true) {
        if (isAccented(s)) break;
        ++n;
        s = item_next(s);
        if (!s || n == kCountCap) break;
    }
    return val_string_n(n);
}

const cst_val* f_syl_final(const cst_item* p) {
    const cst_item* ss = item_as(p, "SylStructure");
    // An item that is not in SylStructure counts as final.
    return ss && item_next(ss) ? str0() : str1();
}

const cst_val* f_segment_duration(const cst_item* p) {
    const cst_item* s = item_as(p, "Segment");
    return s ? cg_duration(s) : str0();
}

}  // namespace

// Defines one exported function per phone feature; each differs only in the feature name it asks
// the phone set for.
#define PH_FEATURE(NAME, FEATURE) \
    const cst_val* NAME(const cst_item* p) { return phoneFeature(p, FEATURE); }
PH_FEATURE(ph_vc, "vc")
PH_FEATURE(ph_vlng, "vlng")
PH_FEATURE(ph_vheight, "vheight")
PH_FEATURE(ph_vfront, "vfront")
PH_FEATURE(ph_vrnd, "vrnd")
PH_FEATURE(ph_ctype, "ctype")
PH_FEATURE(ph_cplace, "cplace")
PH_FEATURE(ph_cvox, "cvox")
#undef PH_FEATURE

const cst_val* cg_is_pau(const cst_item* p) {
    // The result is an integer value, 1 for the phone name "pau" and 0 otherwise.
    return val_int_n(std::strcmp(val_string(ffeature_name(p, "name")), "pau") == 0 ? 1 : 0);
}

const cst_val* cg_duration(const cst_item* p) {
    const cst_item* prev = item_prev(p);
    // Segments store only their end time, so a duration is the difference of two ends: 0.35 after
    // 0.20 gives 0.15. The first segment starts at time zero, which makes its end its duration.
    if (!prev) return item_feat(p, "end");
    return keepFloat(p, item_feat_float(p, "end") - item_feat_float(prev, "end"));
}

const cst_val* cg_state_pos(const cst_item* p) {
    const char* name = val_string(ffeature_name(p, "name"));
    // Compares the item's name with its neighbours: a change from the one before gives "b", a
    // change to the one after gives "e", and equal names on both sides give "m". The earlier
    // neighbour is tested first, so an item differing from both is "b".
    if (std::strcmp(name, ffeature_string(p, "p.name")) != 0) return &kB;
    if (std::strcmp(name, ffeature_string(p, "n.name")) != 0) return &kE;
    return &kM;
}

const cst_val* cg_state_place(const cst_item* p) { return keepFloat(p, place(stateSpan(p))); }
// Frames since the start of the state, and in the function after it frames left to its end: frame
// 11 in a state of frames 10 to 14 has index 1 and rindex 3.
const cst_val* cg_state_index(const cst_item* p) {
    const FrameSpan s = stateSpan(p);
    return keepFloat(p, s.own - s.first);
}
const cst_val* cg_state_rindex(const cst_item* p) {
    const FrameSpan s = stateSpan(p);
    return keepFloat(p, s.last - s.own);
}
const cst_val* cg_phone_place(const cst_item* p) { return keepFloat(p, place(phoneSpan(p))); }
// The same pair of distances as for states, measured over the whole segment.
const cst_val* cg_phone_index(const cst_item* p) {
    const FrameSpan s = phoneSpan(p);
    return keepFloat(p, s.own - s.first);
}
const cst_val* cg_phone_rindex(const cst_item* p) {
    const FrameSpan s = phoneSpan(p);
    return keepFloat(p, s.last - s.own);
}

const cst_val* cg_position_in_phrasep(const cst_item* p) {
    // Phrase start time: the end of the segment that precedes the phrase's first segment, since
    // segments carry no start time.
    const float start = ffeature_float(p,
        "R:mcep_link.parent.R:segstate.parent.R:SylStructure.parent.parent.R:Phrase.parent.daughter1."
        "R:SylStructure.daughter1.daughter1.R:Segment.p.end");
    const float end = ffeature_float(p,
        "R:mcep_link.parent.R:segstate.parent.R:SylStructure.parent.parent.R:Phrase.parent.daughtern."
        "R:SylStructure.daughtern.daughtern.R:Segment.end");
    // Reaches the zero-based phrase number by its registered name, so the entry in
    // basic_ff_register must keep that name.
    const float n = ffeature_float(p,
        "R:mcep_link.parent.R:segstate.parent.R:SylStructure.parent.parent.R:Phrase.parent."
        "lisp_cg_find_phrase_number");
    // A phrase of zero length has no position inside it and would divide by zero; -1 marks that
    // case.
    if (end - start == 0.0f) return keepFloat(p, -1.0f);
    const double frame = static_cast<double>(item_feat_float(p, "frame_number"));
    // Whole part is the phrase number, fraction the share of the phrase already passed, with
    // frames 0.005 seconds apart. Frame 400 lies at 2.0 s; in phrase 1 lasting from 1.0 s to 3.0 s
    // it gives 1 + 1.0 / 2.0 = 1.5.
    return keepFloat(p, static_cast<float>(n + (0.005 * frame - start) / (end - start)));
}

const cst_val* cg_find_phrase_number(const cst_item* p) { return val_int_n(stepsToFirst(p)); }

const cst_val* cg_syl_ratio(const cst_item* p) {
    const float in = val_float(f_syl_in(p));
    const float out = val_float(f_syl_out(p));
    // One-based place over the number of syllables in the phrase: the third of five has two on
    // each side and gives 3 / 5 = 0.6. Both counts are capped at 19, so in longer phrases the
    // ratio is only approximate.
    return keepFloat(p, (in + 1.0f) / (in + out + 1.0f));
}

const cst_val* cg_phrase_ratio(const cst_item* p) {
    const cst_item* last = p;
    while (item_next(last)) last = item_next(last);
    const float n = static_cast<float>(val_int(cg_find_phrase_number(p)));
    const float m = static_cast<float>(val_int(cg_find_phrase_number(last)));
    // One-based phrase number over the number of phrases: the second of four gives 2 / 4 = 0.5.
    return keepFloat(p, (n + 1.0f) / (m + 1.0f));
}

const cst_val* cg_syls_in_phrase(const cst_item* p) {
    const cst_item* syl = path_to_item(p, "daughter.R:SylStructure.daughter");
    // Counts from the phrase's first syllable: itself plus those after it. The cap in f_syl_out
    // limits the result to 20, and a phrase whose first word has no syllable gives 1.
    return keepFloat(p, syl ? 1.0f + val_float(f_syl_out(syl)) : 1.0f);
}

const cst_val* pos_in_phrase(const cst_item* p) {
    const cst_item* w = item_as(p, "Word");
    const cst_item* f = item_as(path_to_item(w, "R:SylStructure.R:Phrase.parent.daughter1"), "Word");
    int n = 0;
    // Counts words from the first word of the phrase up to this one, so the first gives 0. There
    // is no cap here, and none in pos_in_word.
    for (; f && !item_equal(f, w); f = item_next(f)) ++n;
    return val_string_n(n);
}

const cst_val* pos_in_word(const cst_item* p) {
    const cst_item* s = item_as(p, "Syllable");
    const cst_item* f = item_as(path_to_item(s, "R:SylStructure.parent.daughter1"), "Syllable");
    int n = 0;
    for (; f && !item_equal(f, s); f = item_next(f)) ++n;
    return val_string_n(n);
}

const cst_val* syllable_duration(const cst_item* p) {
    // End of the syllable's last segment minus the end of the segment just before its first one,
    // which is where the syllable starts.
    return keepFloat(p, ffeature_float(p, "R:SylStructure.daughtern.R:Segment.end") -
                            ffeature_float(p, "R:SylStructure.daughter1.R:Segment.p.end"));
}

const cst_val* syl_vowel(const cst_item* p) {
    const cst_item* first = path_to_item(p, "R:SylStructure.daughter1.R:Segment");
    const cst_item* last = path_to_item(p, "R:SylStructure.daughtern.R:Segment");
    for (const cst_item* s = first; s; s = item_next(s)) {
        // The vowel test comes before the bound test, so the syllable's last segment is examined
        // as well. The first vowel found wins.
        if (isVowel(s)) return utt_keep_value(uttOf(p), string_val(item_feat_string(s, "name")));
        if (item_equal(s, last)) break;
    }
    // A syllable without a vowel gives a null pointer rather than a value, so direct callers must
    // check for it.
    return nullptr;
}

const cst_val* syl_numphones(const cst_item* p) {
    const cst_item* f = path_to_item(p, "R:SylStructure.daughter1.R:Segment");
    const cst_item* l = path_to_item(p, "R:SylStructure.daughtern.R:Segment");
    // Starts at 1 because the loop stops on reaching the last segment without counting it: three
    // phones take two steps and give 3.
    int n = 1;
    for (; f && !item_equal(f, l); f = item_next(f)) ++n;
    return val_string_n(n);
}

const cst_val* accented(const cst_item* p) {
    // Only the presence of either feature matters; its value is not looked at.
    return item_feat_present(p, "accent") || item_feat_present(p, "endtone") ? str1() : str0();
}

// Binds the names used in feature paths to the functions above. The names are the lookup keys and
// often differ from the function names, so renaming a function is harmless while changing a string
// breaks the paths that use it.
void basic_ff_register(cst_features* list) {
    ff_register(list, "ph_vc", ph_vc);
    ff_register(list, "ph_vlng", ph_vlng);
    ff_register(list, "ph_vheight", ph_vheight);
    ff_register(list, "ph_vfront", ph_vfront);
    ff_register(list, "ph_vrnd", ph_vrnd);
    ff_register(list, "ph_ctype", ph_ctype);
    ff_register(list, "ph_cplace", ph_cplace);
    ff_register(list, "ph_cvox", ph_cvox);
    ff_register(list, "lisp_cg_duration", cg_duration);
    ff_register(list, "lisp_cg_state_pos", cg_state_pos);
    ff_register(list, "lisp_cg_state_place", cg_state_place);
    ff_register(list, "lisp_cg_state_index", cg_state_index);
    ff_register(list, "lisp_cg_state_rindex", cg_state_rindex);
    ff_register(list, "lisp_cg_phone_place", cg_phone_place);
    ff_register(list, "lisp_cg_phone_index", cg_phone_index);
    ff_register(list, "lisp_cg_phone_rindex", cg_phone_rindex);
    ff_register(list, "lisp_cg_position_in_phrasep", cg_position_in_phrasep);
    ff_register(list, "lisp_cg_find_phrase_number", cg_find_phrase_number);
    ff_register(list, "lisp_is_pau", cg_is_pau);
    ff_register(list, "word_numsyls", f_word_numsyls);
    ff_register(list, "word_break", f_word_break);
    ff_register(list, "word_punc", f_word_punc);
    ff_register(list, "ssyl_in", f_ssyl_in);
    ff_register(list, "ssyl_out", f_ssyl_out);
    ff_register(list, "syl_in", f_syl_in);
    ff_register(list, "syl_out", f_syl_out);
    ff_register(list, "syl_break", f_syl_break);
    ff_register(list, "lisp_cg_break", f_cg_break);
    // A second name for the same function, so both names give identical results.
    ff_register(list, "old_syl_break", f_syl_break);
    ff_register(list, "syl_onsetsize", f_syl_onsetsize);
    ff_register(list, "syl_codasize", f_syl_codasize);
    ff_register(list, "accented", accented);
    ff_register(list, "asyl_in", f_asyl_in);
    ff_register(list, "asyl_out", f_asyl_out);
    ff_register(list, "lisp_coda_fric", f_coda_fric);
    ff_register(list, "lisp_onset_fric", f_onset_fric);
    ff_register(list, "lisp_coda_stop", f_coda_stop);
    ff_register(list, "lisp_onset_stop", f_onset_stop);
    ff_register(list, "lisp_coda_nasal", f_coda_nasal);
    ff_register(list, "lisp_onset_nasal", f_onset_nasal);
    ff_register(list, "lisp_coda_glide", f_coda_glide);
    ff_register(list, "lisp_onset_glide", f_onset_glide);
    ff_register(list, "seg_onsetcoda", f_seg_onsetcoda);
    ff_register(list, "pos_in_syl", f_pos_in_syl);
    ff_register(list, "position_type", f_position_type);
    ff_register(list, "sub_phrases", f_sub_phrases);
    ff_register(list, "last_accent", f_last_accent);
    ff_register(list, "next_accent", f_next_accent);
    ff_register(list, "syl_final", f_syl_final);
    ff_register(list, "segment_duration", f_segment_duration);
    ff_register(list, "lisp_cg_syl_ratio", cg_syl_ratio);
    ff_register(list, "lisp_cg_phrase_ratio", cg_phrase_ratio);
    ff_register(list, "lisp_cg_syls_in_phrase", cg_syls_in_phrase);
    ff_register(list, "pos_in_phrase", pos_in_phrase);
    ff_register(list, "pos_in_word", pos_in_word);
    ff_register(list, "syllable_duration", syllable_duration);
    ff_register(list, "syl_vowel", syl_vowel);
    ff_register(list, "syl_numphones", syl_numphones);
}
