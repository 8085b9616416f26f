// Feature paths and the registered feature functions over hand-built utterances.
#include <cstdio>
#include <string>

#include "english_fixture.h"

namespace {

using namespace english_test;
using Phrases = std::vector<std::vector<std::string>>;

// A value as text: strings as they are, ints in decimal, floats with two decimals.
std::string text(const cst_val* v) {
    // A null pointer gets its own text, so a row can tell a refused path, which yields no value,
    // from a missing item, which reads "0".
    if (!v) return "(null)";
    if (v->type == CST_VAL_TYPE_STRING) return val_string(v);
    // The suffix makes the value's type part of the comparison: word_numsyls must give the int
    // "2i", while syl_in must give the string "2".
    if (v->type == CST_VAL_TYPE_INT) return std::to_string(val_int(v)) + "i";
    char buf[32];
    // Two decimals absorb the float error of subtracted times, so a duration of roughly 0.1 still
    // reads "0.10f".
    std::snprintf(buf, sizeof buf, "%.2ff", static_cast<double>(val_float(v)));
    return buf;
}

// "the cat sat on the mat" | "extra winter": syllables s0..s9, segments 0..25.
class SentenceFeatures : public testing::Test {
protected:
    // The two marks are what the accent rows rest on. Syllable 1 ("cat") is accented by its accent
    // feature and syllable 5 ("mat") by its endtone alone. From syllable 3 the distance is
    // therefore 2 both ways: 3 - 1 back and 5 - 3 forward. Marking another syllable shifts the
    // asyl_in, last_accent, next_accent and lisp_distance rows.
    SentenceFeatures() : t(Phrases{{"the", "cat", "sat", "on", "the", "mat"}, {"extra", "winter"}}) {
        item_set_string(t.item("Syllable", 1), "accent", "H*");
        item_set_string(t.item("Syllable", 5), "endtone", "L-L%");
    }
    // googletest constructs a new fixture object for every TEST_F, so features that one test sets
    // on these items do not reach the next test.
    EnglishUtterance t;
};

// Indexes count through the whole utterance, while the in and out features count inside one
// phrase. Syllable 2 ("sat") has s0 and s1 before it and s3 to s5 after it, giving 2 and 3;
// syllable 6 opens the second phrase and starts again at 0. For content words, "sat" is word 2
// with "cat" one step back and "mat" at 5 - 2 = 3 steps ahead, because "on" and "the" do not
// count. A step to a missing neighbour, parent or relation reads "0".
TEST_F(SentenceFeatures, ItemAndLabelFeatures) {
    struct Case {
        const char* relation;
        int index;
        const char* path;
        const char* want;
    } cases[] = {
        // syllable counts within the phrase (bounds included where the Part says so)
        {"Syllable", 2, "syl_in", "2"}, {"Syllable", 2, "syl_out", "3"}, {"Syllable", 2, "ssyl_in", "1"},
        {"Syllable", 2, "ssyl_out", "2"}, {"Syllable", 6, "syl_in", "0"}, {"Syllable", 9, "syl_out", "0"},
        {"Syllable", 0, "ssyl_in", "0"}, {"Syllable", 3, "asyl_in", "1"}, {"Syllable", 2, "asyl_out", "1"},
        {"Syllable", 6, "asyl_in", "0"},
        // accents
        {"Syllable", 5, "accented", "1"}, {"Syllable", 4, "accented", "0"}, {"Syllable", 1, "last_accent", "0"},
        {"Syllable", 3, "last_accent", "2"}, {"Syllable", 0, "last_accent", "1"}, {"Syllable", 4, "next_accent", "0"},
        {"Syllable", 6, "next_accent", "3"},
        // positions and sizes
        {"Syllable", 7, "sub_phrases", "1"}, {"Syllable", 1, "sub_phrases", "0"}, {"Syllable", 7, "pos_in_word", "1"},
        {"Syllable", 7, "syl_numphones", "4"}, {"Syllable", 7, "syl_onsetsize", "3"}, {"Syllable", 6, "syl_codasize", "2"},
        {"Syllable", 0, "syl_codasize", "1"}, {"Syllable", 6, "position_type", "initial"},
        {"Syllable", 7, "position_type", "final"}, {"Syllable", 1, "position_type", "single"},
        {"Syllable", 6, "syl_final", "0"}, {"Syllable", 7, "syl_final", "1"}, {"Syllable", 7, "syl_vowel", "ax"},
        // break levels
        {"Syllable", 6, "syl_break", "0"}, {"Syllable", 7, "syl_break", "1"}, {"Syllable", 5, "syl_break", "4"},
        {"Syllable", 9, "old_syl_break", "4"}, {"Syllable", 9, "lisp_cg_break", "4"}, {"Syllable", 5, "lisp_cg_break", "3"},
        {"Syllable", 1, "lisp_cg_break", "1"}, {"Syllable", 6, "lisp_cg_break", "0"}, {"Word", 5, "word_break", "4"},
        {"Word", 1, "word_break", "1"},
        // stress and accent distances within the phrase
        {"Syllable", 4, "lisp_distance_to_p_stress", "1"}, {"Syllable", 4, "lisp_distance_to_n_stress", "1"},
        {"Syllable", 0, "lisp_distance_to_p_stress", "0"}, {"Syllable", 8, "lisp_distance_to_n_stress", "0"},
        {"Syllable", 3, "lisp_distance_to_p_accent", "2"}, {"Syllable", 3, "lisp_distance_to_n_accent", "2"},
        // words
        {"Word", 0, "gpos", "det"}, {"Word", 1, "gpos", "content"}, {"Word", 3, "gpos", "in"},
        {"Word", 2, "content_words_in", "1"}, {"Word", 2, "content_words_out", "1"},
        {"Word", 2, "lisp_distance_to_p_content", "1"}, {"Word", 2, "lisp_distance_to_n_content", "3"},
        {"Word", 5, "lisp_distance_to_n_content", "0"}, {"Word", 2, "pos_in_phrase", "2"},
        {"Word", 7, "pos_in_phrase", "1"}, {"Word", 6, "word_numsyls", "2i"}, {"Word", 2, "word_punc", "0"},
        // phrases and the utterance
        {"Phrase", 0, "lisp_num_syls_in_phrase", "6"}, {"Phrase", 0, "lisp_num_words_in_phrase", "6"},
        {"Phrase", 1, "lisp_num_syls_in_phrase", "4"}, {"Phrase", 1, "lisp_total_syls", "10"},
        {"Phrase", 0, "lisp_total_words", "8"}, {"Phrase", 0, "lisp_total_phrases", "2"},
        {"Phrase", 1, "lisp_cg_find_phrase_number", "1i"}, {"Phrase", 0, "lisp_cg_syls_in_phrase", "6.00f"},
        {"Phrase", 0, "lisp_cg_phrase_ratio", "0.50f"},
        // segments
        {"Segment", 3, "ph_vc", "+"}, {"Segment", 2, "ph_cvox", "-"}, {"Segment", 2, "ph_ctype", "s"},
        {"Segment", 2, "pos_in_syl", "0"}, {"Segment", 4, "pos_in_syl", "2"}, {"Segment", 2, "seg_onsetcoda", "onset"},
        {"Segment", 3, "seg_onsetcoda", "coda"}, {"Segment", 4, "seg_onsetcoda", "coda"},
        {"Segment", 2, "lisp_coda_stop", "1"}, {"Segment", 17, "lisp_onset_glide", "1"},
        {"Segment", 15, "lisp_onset_fric", "0"}, {"Segment", 2, "lisp_is_pau", "0i"},
        {"Segment", 6, "lisp_cg_state_pos", "b"}, {"Segment", 2, "lisp_cg_content_words_in_phrase", "2.00f"},
        {"Syllable", 2, "lisp_cg_syl_ratio", "0.50f"},
        // the label writer's paths from a segment ("ae" of "sat")
        {"Segment", 6, "p.name", "s"}, {"Segment", 6, "n.n.name", "aa"}, {"Segment", 6, "R:SylStructure.pos_in_syl", "1"},
        {"Segment", 6, "R:SylStructure.parent.R:Syllable.syl_numphones", "3"},
        {"Segment", 6, "R:SylStructure.parent.parent.R:Word.word_numsyls", "1i"},
        {"Segment", 6, "R:SylStructure.parent.parent.R:Word.gpos", "content"},
        {"Segment", 6, "R:SylStructure.parent.parent.R:Word.p.gpos", "content"},
        {"Segment", 6, "R:SylStructure.parent.parent.R:Word.pos_in_phrase", "2"},
        {"Segment", 6, "R:SylStructure.parent.R:Syllable.p.stress", "1"},
        {"Segment", 6, "R:SylStructure.parent.R:Syllable.n.accented", "0"},
        {"Segment", 6, "R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_words_in_phrase", "6"},
        {"Segment", 6, "R:SylStructure.parent.parent.R:Phrase.parent.n.lisp_num_syls_in_phrase", "4"},
        {"Segment", 6, "R:SylStructure.parent.parent.R:Phrase.parent.p.lisp_num_syls_in_phrase", "0"},
        {"Segment", 6, "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_phrases", "2"},
        {"Segment", 6, "R:SylStructure.parent.parent.R:Phrase.parent.daughtern.R:SylStructure.daughtern.endtone", "L-L%"},
        {"Segment", 6, "R.SylStructure:parent.R.Syllable:syl_numphones", "3"},  // separators swapped
        {"Segment", 0, "p.name", "0"}, {"Segment", 0, "p.p.name", "0"}, {"Segment", 25, "n.name", "0"},
        {"Segment", 24, "nn.name", "0"}, {"Segment", 1, "pp.name", "0"}, {"Segment", 2, "pp.name", "dh"},
        {"Word", 0, "R:Token.parent.punc", "0"}, {"Word", 0, "R:Nowhere.name", "0"}, {"Word", 0, "R:Word", "0"},
        {"Word", 0, "", "0"}, {"Word", 0, "lisp_syl_yn_question", "0"},
    };
    // The relation, index and path are streamed so that a failing row can be found in the table,
    // since the line number reported is the same for all rows.
    for (const auto& c : cases)
        EXPECT_EQ(text(ffeature(t.item(c.relation, c.index), c.path)), c.want) << c.relation << " " << c.index << " " << c.path;
    // The default for a missing neighbour is the string "0", which the int reader must turn into
    // the number 0.
    EXPECT_EQ(ffeature_int(t.item("Segment", 0), "p.name"), 0);
    // A null item behaves like a walk off the end of a relation: it gives "0" rather than a null
    // value.
    EXPECT_EQ(text(ffeature(nullptr, "name")), "0");
}

// Separates the ways a path can fail: an unknown step gives a null pointer and a message on
// stderr, a known step that leads nowhere gives a null item, and a value of the wrong type raises
// an error.
TEST_F(SentenceFeatures, UnknownStepsAndTypedReaders) {
    cst_item* seg = t.item("Segment", 6);
    // The three calls below must stay inside this capture and in this order, because the expected
    // text is their three messages joined together.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ffeature(seg, "next.name"), nullptr);
    EXPECT_EQ(path_to_item(seg, ""), nullptr);
    // Directive names are case-sensitive, so "Parent" is unknown although "parent" is a valid
    // step.
    EXPECT_EQ(path_to_item(seg, "Parent"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ffeature: unknown directive \"next\" ignored\n"
              "ffeature: unknown directive \"\" ignored\n"
              "ffeature: unknown directive \"Parent\" ignored\n");
    // Words form a flat list in the Word relation, so the step is understood but there is no
    // parent to return.
    EXPECT_EQ(path_to_item(t.item("Word", 0), "parent"), nullptr);
    // The result is the word as seen in SylStructure, the relation the path last entered.
    // Comparing it with the Word item directly would fail, since one word has a separate item in
    // each relation.
    EXPECT_EQ(path_to_item(seg, "R:SylStructure.parent.parent"), item_as(t.item("Word", 2), "SylStructure"));
    // R needs a relation name in the next part; at the end of a path it leads to no item.
    EXPECT_EQ(path_to_item(seg, "R"), nullptr);
    // An int feature read as a string is a value error; as an int it is the count.
    EXPECT_EQ(errorOf([&] { ffeature_string(t.item("Word", 6), "word_numsyls"); }),
              "VAL: tried to access string in 1 typed val\n");
    EXPECT_EQ(ffeature_int(t.item("Word", 6), "word_numsyls"), 2);
    // The unknown step yields a null value, which the string reader reports as type -1, where the
    // int value above was reported as type 1.
    EXPECT_EQ(errorOf([&] { ffeature_string(seg, "next.name"); }), "VAL: tried to access string in -1 typed val\n");
}

// Pins the two limits of the path reader from both sides: 199 bytes for one part and 99 parts for
// one path.
TEST_F(SentenceFeatures, PathLimits) {
    cst_item* w = t.item("Word", 0);
    const std::string longName(250, 'f');
    const std::string cut = longName.substr(0, 199);  // feature names are not copied: keep it alive
    // The feature is stored under the shortened name, so the lookup with all 250 bytes can find it
    // only if the reader cuts the part to the same 199 bytes.
    item_set_string(w, cut.c_str(), "cut");
    EXPECT_EQ(text(ffeature(w, longName.c_str())), "cut");  // read as its first 199 bytes

    std::string path99;
    // Each round adds one part, so 98 steps plus the final "name" make 99, the longest path
    // accepted.
    for (int i = 0; i < 98; ++i) path99 += "n.";
    EXPECT_EQ(text(ffeature(w, (path99 + "name").c_str())), "0");  // 99 parts: walks off the relation
    testing::internal::CaptureStderr();
    EXPECT_EQ(ffeature(w, (path99 + "n.name").c_str()), nullptr);  // 100 parts: refused
    // Here the steps alone fill the path: 98 plus the two in "n.n" are 100 parts, so path_to_item
    // meets the same limit without a feature name at the end.
    EXPECT_EQ(path_to_item(w, (path99 + "n.n").c_str()), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    // Searches for a fragment, so the rest of the message may change; one match is enough, even
    // though two calls write into this capture.
    EXPECT_NE(err.find("more than 99 parts"), std::string::npos) << err;

    // The label writer's run-time paths: "name" behind up to 24 "p." steps.
    std::string back;
    for (int i = 0; i < 24; ++i) back += "p.";
    // 24 steps back from segment 25 reach segment 1, the vowel of the first "the". The walk
    // crosses word and phrase borders because it stays in the flat Segment relation.
    EXPECT_EQ(text(ffeature(t.item("Segment", 25), (back + "name").c_str())), "ax");
}

// Covers the function table itself: lookup before stored features, replacement without growth, use
// through an utterance's link, and removal.
TEST(FeatureRegistry, RegistrationAndShadowing) {
    EnglishUtterance t(Phrases{{"cat"}});
    cst_item* syl = t.item("Syllable", 0);
    item_set_string(syl, "accented", "stored");  // a registered function shadows the item's own feature
    // The "cat" syllable has neither accent nor endtone, so the function computes "0"; reading the
    // item's own feature would give "stored".
    EXPECT_EQ(text(ffeature(syl, "accented")), "0");
    cst_features* list = new_features();
    us_ff_register(list);
    // The exact size catches a registration that is dropped or added, so this number has to move
    // together with the set that us_ff_register installs.
    EXPECT_EQ(feat_length(list), 76);
    testing::internal::CaptureStderr();
    // A lambda without captures converts to a plain function pointer. Registering a name again
    // replaces its entry and warns, so the length stays at 76 below.
    ff_register(list, "gpos", [](const cst_item*) -> const cst_val* { return nullptr; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: ffunction gpos redefined\n");
    EXPECT_EQ(feat_length(list), 76);
    // Through an utterance linked to this list, the new function answers; its null reads "0".
    cst_utterance* u = t.u;
    // The earlier link has to be kept, because the next line overwrites it and the utterance needs
    // it back before this list is deleted.
    const cst_features* old = u->feature_functions->linked;
    feat_link_into(list, u->feature_functions);
    // With the usual functions the word "cat" would be "content", so "0" shows that the
    // replacement was called and its null result became the default.
    EXPECT_EQ(text(ffeature(t.item("Word", 0), "gpos")), "0");
    // Must come before delete_features(list); otherwise the utterance would keep a link to freed
    // memory while it is still alive.
    feat_link_into(old, u->feature_functions);
    // The return value tells whether an entry was removed: 1 the first time, 0 once the name is
    // gone.
    EXPECT_EQ(ff_unregister(list, "gpos"), 1);
    EXPECT_EQ(ff_unregister(list, "gpos"), 0);
    delete_features(list);
}

// Each utterance is made longer than the bounds, so the expected values are where counting stops
// and not the true totals.
TEST(FeatureCaps, CountsStopWhereThePartSays) {
    Phrases one(1);
    for (int i = 0; i < 25; ++i) one[0].push_back("cat");
    one[0].push_back("cat");
    EnglishUtterance a(one);  // 26 stressed one-syllable words in one phrase
    // 25 syllables precede this one, but the count ends at 19. The stressed count and the distance
    // to the last accent end at the same value.
    EXPECT_EQ(text(ffeature(a.item("Syllable", 25), "syl_in")), "19");
    EXPECT_EQ(text(ffeature(a.item("Syllable", 25), "ssyl_in")), "19");
    EXPECT_EQ(text(ffeature(a.item("Syllable", 25), "last_accent")), "19");
    EXPECT_EQ(text(ffeature(a.item("Phrase", 0), "lisp_num_words_in_phrase")), "19");
    // The bound for syllables differs by one from that for words: the same 26 one-syllable words
    // read 20 here and 19 above.
    EXPECT_EQ(text(ffeature(a.item("Phrase", 0), "lisp_num_syls_in_phrase")), "20");
    EXPECT_EQ(text(ffeature(a.item("Word", 25), "content_words_in")), "24");  // no cap below 24

    Phrases twelve(1, std::vector<std::string>(12, "winter"));
    EnglishUtterance b(twelve);
    // Twelve two-syllable words hold 24 syllables and read 22, while 26 one-syllable words read
    // 20, so the place where this count stops depends on the words and is not one fixed number.
    EXPECT_EQ(text(ffeature(b.item("Phrase", 0), "lisp_num_syls_in_phrase")), "22");

    Phrases many;
    // With 22 phrases of one word each, the phrase, syllable and word indexes coincide: syllable
    // 21 lies in phrase 21 and has 21 phrases before it, which read as 19.
    for (int i = 0; i < 22; ++i) many.push_back({"cat"});
    EnglishUtterance c(many);
    EXPECT_EQ(text(ffeature(c.item("Phrase", 3), "lisp_total_phrases")), "19");
    EXPECT_EQ(text(ffeature(c.item("Syllable", 21), "sub_phrases")), "19");
    EXPECT_EQ(text(ffeature(c.item("Phrase", 0), "lisp_total_words")), "20");

    // A phrase item without words.
    cst_item* empty = relation_append(utt_relation(c.u, "Phrase"), nullptr);
    // Without daughters the word count reads 1 and the syllable count 0, yet the float form of the
    // syllable count reads 1.00; code that divides by these values depends on which one it takes.
    EXPECT_EQ(text(ffeature(empty, "lisp_num_words_in_phrase")), "1");
    EXPECT_EQ(text(ffeature(empty, "lisp_num_syls_in_phrase")), "0");
    EXPECT_EQ(text(ffeature(empty, "lisp_cg_syls_in_phrase")), "1.00f");
}

// Reuses one token and changes its name per row, as these features work from the text of the name.
// The 30 letters read 24, so num_digits measures length up to a bound and does not look for
// digits. "7th" passes month_range by its leading number, with 31 the last value accepted.
// token_pos_guess ignores case ("THURS" is a day), but gpos does not: "The" is "content", whereas
// "the" is "det".
TEST(TokenFeatures, DigitsMonthsAndClasses) {
    EnglishUtterance t(Phrases{{"x"}});
    cst_item* tok = t.item("Token", 0);
    struct Case {
        const char* name;
        const char* path;
        const char* want;
    } cases[] = {
        {"2024", "num_digits", "4i"}, {"abcdefghijabcdefghijabcdefghij", "num_digits", "24i"},
        {"12", "month_range", "1"},   {"31", "month_range", "1"},   {"32", "month_range", "0"},
        {"0", "month_range", "0"},    {"7th", "month_range", "1"},  {"June", "month_range", "0"},
        {"1999", "token_pos_guess", "numeric"}, {"3.5", "token_pos_guess", "number"},
        {"-2", "token_pos_guess", "number"},    {"Sept", "token_pos_guess", "month"},
        {"THURS", "token_pos_guess", "day"},    {"A", "token_pos_guess", "a"},
        {"flights", "token_pos_guess", "_other_"}, {"to", "token_pos_guess", "to"},
        {"that", "gpos", "in"}, {"The", "gpos", "content"}, {",", "gpos", "punc"}, {"", "gpos", "content"},
    };
    for (const auto& c : cases) {
        // The name has to be set before the read, since the row's path is evaluated on whatever
        // the token holds at that moment.
        item_set_string(tok, "name", c.name);
        EXPECT_EQ(text(ffeature(tok, c.path)), c.want) << c.name << " " << c.path;
    }
    // The count includes the starting item: from "k" it covers "k" and "s", which makes 2.
    EXPECT_EQ(item_after_length(t.item("Segment", 0)), 2);  // "x" is "k s" by the letter rules
    EXPECT_EQ(item_first(t.item("Segment", 0)), t.item("Segment", 0));
    EXPECT_EQ(item_after_length(nullptr), 0);
}

// Builds by hand the relations that the frame features walk, from segment to state to frame, with
// end times 0.1 apart so that places and durations can be worked out on paper.
TEST(FrameFeatures, PlacesAndDurations) {
    EnglishUtterance t(Phrases{{"cat"}});
    cst_utterance* u = t.u;
    // Segment end times and a frame relation: one state per segment, two frames per state.
    float end = 0.1f;
    cst_relation* seg2state = utt_relation_create(u, "segstate");
    cst_relation* state2frame = utt_relation_create(u, "mcep_link");
    cst_relation* frames = utt_relation_create(u, "Frames");
    int number = 0;
    // The end time grows after the body has run, so the three segments of "cat" end at 0.1, 0.2
    // and 0.3.
    for (cst_item* s = t.item("Segment", 0); s; s = item_next(s), end += 0.1f) {
        item_set_float(s, "end", end);
        // The segment itself is appended to segstate and the state becomes its daughter. Appending
        // that state to mcep_link next lets a frame climb from its state back to the segment.
        cst_item* st = item_add_daughter(relation_append(seg2state, s), nullptr);
        cst_item* sl = relation_append(state2frame, st);
        // Three frames go under each state and the numbers run on across segments: 0 to 2 for the
        // first, 3 to 5 for the second, 6 to 8 for the third.
        for (int k = 0; k < 3; ++k) {
            cst_item* f = relation_append(frames, nullptr);
            item_set_int(f, "frame_number", number++);
            // Adds the same frame under its state, so the number set through the Frames item can
            // also be read from the mcep_link item.
            item_add_daughter(sl, f);
        }
    }
    // The switch to mcep_link matters, as a frame in the flat Frames relation has no parent state
    // to measure against.
    cst_item* mid = item_as(item_next(relation_head(frames)), "mcep_link");  // frame 1 of segment 0
    // Frame 1 has one frame before it and one after it in the state, so index and reverse index
    // are both 1 and the place is halfway. The segment has a single state, so its place in the
    // phone is the same.
    EXPECT_EQ(text(ffeature(mid, "lisp_cg_state_place")), "0.50f");
    EXPECT_EQ(text(ffeature(mid, "lisp_cg_state_index")), "1.00f");
    EXPECT_EQ(text(ffeature(mid, "lisp_cg_state_rindex")), "1.00f");
    EXPECT_EQ(text(ffeature(mid, "lisp_cg_phone_place")), "0.50f");
    // The end of the previous segment is the start of this one: 0.2 - 0.1. The first segment has
    // no predecessor, so its end of 0.1 is its whole duration.
    EXPECT_EQ(text(ffeature(t.item("Segment", 1), "lisp_cg_duration")), "0.10f");
    EXPECT_EQ(text(ffeature(t.item("Segment", 0), "lisp_cg_duration")), "0.10f");  // its own stored end
    EXPECT_EQ(text(ffeature(t.item("Syllable", 0), "syllable_duration")), "0.30f");
    EXPECT_EQ(text(ffeature(item_as(t.item("Segment", 2), "SylStructure"), "segment_duration")), "0.10f");
    // A word item carries no segment times here, and the feature answers "0" instead of raising an
    // error.
    EXPECT_EQ(text(ffeature(t.item("Word", 0), "segment_duration")), "0");
    EXPECT_EQ(errorOf([&] { ffeature(t.item("Segment", 0), "lisp_cg_state_place"); }),
              "VAL: tried to access int in -1 typed val\n");  // no frame number on a segment
}

}  // namespace

namespace {

// Every path the label writer reads, on every segment of an utterance with pauses at both ends (as
// pause insertion leaves it); none may be an error, and each stays within its stated form.
TEST(LabelPaths, EverySegmentAnswersEveryPath) {
    const char* const stringPaths[] = {
        "p.p.name", "p.name", "name", "n.name", "n.n.name",
        "R:SylStructure.parent.R:Syllable.p.stress", "R:SylStructure.parent.R:Syllable.p.accented",
        "R:SylStructure.parent.R:Syllable.n.stress", "R:SylStructure.parent.R:Syllable.n.accented",
        "R:SylStructure.parent.parent.R:Word.p.gpos", "R:SylStructure.parent.parent.R:Word.gpos",
        "R:SylStructure.parent.parent.R:Word.n.gpos",
        "R:SylStructure.parent.parent.R:Phrase.parent.daughtern.R:SylStructure.daughtern.endtone",
        "p.R:SylStructure.parent.R:Syllable.stress", "p.R:SylStructure.parent.R:Syllable.accented",
        "n.R:SylStructure.parent.R:Syllable.stress", "n.R:SylStructure.parent.parent.R:Word.gpos",
    };
    const char* const intPaths[] = {
        "R:SylStructure.pos_in_syl", "R:SylStructure.parent.R:Syllable.syl_numphones",
        "R:SylStructure.parent.R:Syllable.p.syl_numphones", "R:SylStructure.parent.R:Syllable.n.syl_numphones",
        "R:SylStructure.parent.R:Syllable.stress", "R:SylStructure.parent.R:Syllable.accented",
        "R:SylStructure.parent.R:Syllable.pos_in_word", "R:SylStructure.parent.parent.R:Word.word_numsyls",
        "R:SylStructure.parent.R:Syllable.syl_in", "R:SylStructure.parent.R:Syllable.syl_out",
        "R:SylStructure.parent.R:Syllable.ssyl_in", "R:SylStructure.parent.R:Syllable.ssyl_out",
        "R:SylStructure.parent.R:Syllable.asyl_in", "R:SylStructure.parent.R:Syllable.asyl_out",
        "R:SylStructure.parent.R:Syllable.lisp_distance_to_p_stress",
        "R:SylStructure.parent.R:Syllable.lisp_distance_to_n_stress",
        "R:SylStructure.parent.R:Syllable.lisp_distance_to_p_accent",
        "R:SylStructure.parent.R:Syllable.lisp_distance_to_n_accent",
        "R:SylStructure.parent.parent.R:Word.p.word_numsyls", "R:SylStructure.parent.parent.R:Word.n.word_numsyls",
        "R:SylStructure.parent.parent.R:Word.pos_in_phrase", "R:SylStructure.parent.parent.R:Word.content_words_in",
        "R:SylStructure.parent.parent.R:Word.content_words_out",
        "R:SylStructure.parent.parent.R:Word.lisp_distance_to_p_content",
        "R:SylStructure.parent.parent.R:Word.lisp_distance_to_n_content",
        "R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_words_in_phrase",
        "R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_syls_in_phrase",
        "R:SylStructure.parent.parent.R:Phrase.parent.p.lisp_num_syls_in_phrase",
        "R:SylStructure.parent.parent.R:Phrase.parent.p.lisp_num_words_in_phrase",
        "R:SylStructure.parent.parent.R:Phrase.parent.n.lisp_num_syls_in_phrase",
        "R:SylStructure.parent.parent.R:Phrase.parent.n.lisp_num_words_in_phrase",
        "R:SylStructure.parent.R:Syllable.sub_phrases", "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_syls",
        "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_words",
        "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_phrases",
        "p.R:SylStructure.parent.R:Syllable.syl_numphones", "p.R:SylStructure.parent.parent.R:Word.word_numsyls",
        "p.R:SylStructure.parent.parent.R:Phrase.parent.lisp_num_syls_in_phrase",
        "n.R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_syls",
        "n.R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_words",
        "n.R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_phrases",
    };
    for (int round = 0; round < 20; ++round) {
        // The utterance is built anew in every round, because the pauses and cmu_postlex change it
        // in place.
        EnglishUtterance t(Phrases{{"the", "cat", "sat"}, {"on", "the", "mat", "'s", "extra", "apple"}, {"box"}});
        cst_relation* segs = utt_relation(t.u, "Segment");
        // The pauses join the Segment relation alone, without a syllable or word above them. Paths
        // through R:SylStructure therefore run into a missing item on the first and last segment,
        // and their neighbours meet the same through "p." and "n.".
        item_set_string(relation_prepend(segs, nullptr), "name", "pau");
        item_set_string(relation_append(segs, nullptr), "name", "pau");
        cmu_postlex(t.u);
        int n = 0;
        for (cst_item* s = relation_head(segs); s; s = item_next(s), ++n) {
            for (const char* p : stringPaths) EXPECT_NE(ffeature_string(s, p), nullptr) << n << " " << p;
            for (const char* p : intPaths) {
                const int v = ffeature_int(s, p);
                EXPECT_GE(v, 0) << n << " " << p;
                // The range check covers the bounded counts as well as the defaults, since a
                // missing item reads "0" and so passes as 0.
                EXPECT_LE(v, 24) << n << " " << p;
            }
        }
        // Guards against a loop that visits too little, and shows that cmu_postlex has neither
        // added nor dropped a segment.
        EXPECT_EQ(n, 2 + 30);  // two pauses and the 30 phones of the words
    }
}

// An analysis error in the middle of a stage leaves an utterance that deletes cleanly (ASan checks).
TEST(AnalysisErrors, FailedStageLeavesNothingBehind) {
    EnglishUtterance t(Phrases{{"the", "cat", "sat"}});
    item_feat_remove(t.item("Word", 2), "name");  // a word without a name cannot be looked up
    EXPECT_EQ(errorOf([&] { default_lexical_insertion(t.u); }), "VAL: tried to access string in -1 typed val\n");
    // cst_protect reports the failure as false instead of letting it out of the test.
    EXPECT_FALSE(cst_protect([&] {
        testing::internal::CaptureStderr();
        // The error leaves the lambda before any later statement could run, so the capture is
        // ended by a destructor. googletest permits one stderr capture at a time, and an open one
        // would break the next test that starts its own.
        struct Restore {
            ~Restore() { testing::internal::GetCapturedStderr(); }
        } restore;
        default_lexical_insertion(t.u);
    }));
    // "sat" is absent because its lookup failed, and the first two words appear once although the
    // stage ran twice, so a new run does not add to the syllables of the last one.
    EXPECT_EQ(t.syllables(), "(dh ax)0 (k ae t)1");  // the words before the failure
}

}  // namespace
