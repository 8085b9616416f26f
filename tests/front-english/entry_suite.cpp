/*
 * Runs short texts through the entry points of the English front end and compares the strings they
 * return: one record per phone in mode 'c', full labels in mode 'e'. The helpers plain() and
 * ssml() copy the returned C strings into a Call and free them, so the tests work on ordinary
 * vectors. One voice serves the whole process; the Entry tests fetch it in SetUp, while EntryVoice
 * also frees it and brings it back. SynthChain builds a voice of its own in order to replace or
 * remove single stages of the analysis.
 */
#include "front-english/eng_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "front-english/cst_phrasing.h"
#include "front-english/us_expand.h"
#include "text_fixture.h"

namespace {

using english_text_test::emptyList;
using english_text_test::nodeAt;
using english_text_test::setField;
using english_text_test::TestLexicon;

struct Call {
    std::vector<std::string> strings;
    // Tells a null return from an array without strings, since both leave strings empty.
    bool null = false;
    // Starts at -1 so that a call that never writes its count can be told from one that reports 0.
    int count = -1;
    int tokenCount = 0;
    int tokenWords[1000] = {};
};

Call plain(const std::string& text, char mode) {
    Call c;
    char** out = Flite_HTS_Engine_synthesize(nullptr, text.c_str(), &c.count, c.tokenWords, &c.tokenCount, mode);
    c.null = out == nullptr;
    // Stops at the first null slot and not at count, so a test can compare the reported count with
    // the strings really present.
    for (int i = 0; out && out[i]; ++i) {
        c.strings.push_back(out[i]);
        // The caller owns each string and, separately, the array that holds them.
        std::free(out[i]);
    }
    std::free(out);
    return c;
}

// Doesn't free the list: the tests never touch a list again once it was passed with a text,
// whereas after a call without text the caller still has to delete it.
Call ssml(const std::string& text, SSMLInfoStruct* list, char mode) {
    Call c;
    char** out =
        flite_hts_engine_synthesize_ssml(nullptr, text.c_str(), &c.count, c.tokenWords, &c.tokenCount, mode, list);
    c.null = out == nullptr;
    for (int i = 0; out && out[i]; ++i) {
        c.strings.push_back(out[i]);
        std::free(out[i]);
    }
    std::free(out);
    return c;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the subtraction would wrap around for a tail longer than
    // s.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class Entry : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(InitEng(), nullptr); }
    // Constructed before SetUp runs and destroyed after the test, so each test has its own.
    TestLexicon lex_;
};

TEST(EntryVoice, OneVoicePerProcess) {
    cst_voice* v = InitEng();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(InitEng(), v);
    EXPECT_EQ(initeng_new("/not/read"), v);
    EXPECT_EQ(getEngV(), v);
    // The argument is the address of a local pointer, not a voice, so the call may compare it but
    // must not read through it. The next line shows that the real voice is still registered.
    unregister_cmu_us_tovu(reinterpret_cast<cst_voice*>(&v));  // another pointer: ignored
    EXPECT_EQ(register_cmu_us_tovu(nullptr), v);
    EXPECT_STREQ(v->name, "tovu");
    cst_utterance* u = new_utterance();
    utt_init(u, v);
    EXPECT_STREQ(feat_string(u->features, "silence"), "pau");
    EXPECT_TRUE(feat_present(u->features, "lexicon"));
    // The utterance was set up from v, so it is deleted before FreeEng ends the voice. After that
    // v must not be used, which is why getEngV is asked again.
    delete_utterance(u);
    FreeEng();
    // 0 reports success, although the buffer is no lexicon.
    EXPECT_EQ(initEngFromBuf("ignored"), 0);
    ASSERT_NE(getEngV(), nullptr);
    // Compiled-in lexicon: a working voice again, one record per phone up to the last word's end.
    const Call again = plain("the cat", 'c');
    ASSERT_EQ(again.strings.size(), 5u);  // dh ax k ae t
    EXPECT_EQ(again.strings.front(), "eng_dh ;--;   ;  ;  ;  ;   ;");
    EXPECT_EQ(again.strings.back(), "eng_t ;--;syl;pw;  ;  ;   ;");
}

// Leaves a mark on the utterance and then does the normal analysis, so the later stages still find
// their input.
cst_utterance* countingAnalysis(cst_utterance* u) {
    feat_set_int(u->features, "custom_analysis_ran", 1);
    return us_textanalysis(u);
}

TEST(SynthChain, VoiceOverridesAndMissingStages) {
    english_text_test::TestLexicon lex;  // on the registered voice; this voice takes the same table
    cst_voice* v = new_voice();
    usenglish_init(v);
    // This voice uses the registered voice's lexicon value; delete_voice(v) below runs before lex
    // goes out of scope.
    feat_set(v->features, "lexicon", feat_val(english_text_test::voice()->features, "lexicon"));
    feat_set(v->features, "textanalysis_func", uttfunc_val(countingAnalysis));
    int tw[1000] = {}, tc = 0;
    cst_utterance* u = flite_synth_text_ttsinfo("the cat", v, tw, &tc);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(feat_int(u->features, "custom_analysis_ran"), 1);
    EXPECT_EQ(tc, 0);  // the override gets the utterance alone
    EXPECT_EQ(english_text_test::relationNames(u, "Segment"), "pau dh ax k ae t pau");
    delete_utterance(u);
    // Without "postlex_func" the chain ends after intonation: "the" before a vowel keeps its schwa.
    feat_remove(v->features, "textanalysis_func");
    u = flite_synth_text("the apple", v);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(english_text_test::relationNames(u, "Segment"), "pau dh ax ae p ah l pau");
    delete_utterance(u);
    feat_set(v->features, "postlex_func", uttfunc_val(eng_voice_postlex));
    u = flite_synth_text("the apple", v);
    // Compared for a difference alone, so the test doesn't fix which vowel "the" receives.
    EXPECT_NE(english_text_test::relationNames(u, "Segment"), "pau dh ax ae p ah l pau");
    delete_utterance(u);
    delete_voice(v);
}

TEST_F(Entry, TokenPass) {
    // Full stops between capitals become pieces of their own, the one inside a number stays, and
    // "e.g." loses its inner one. A run of spaces shrinks to one space, even when the text is
    // nothing else.
    const std::pair<const char*, const char*> cases[] = {
        {"U.S.A. is big", "U . S . A . is big"}, {"3.5", "3.5"}, {"1,000.", "1,000."}, {"e.g.", "eg."},
        {"NASA", "N A S A "},                   {"a  b", "a b"}, {"& x", "& x"},     {"", ""},
        {"   ", " "},                            {"Hello,", "Hello,"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(eng_plain_token_pass(in), out) << in;
}

TEST_F(Entry, RecordsAndTheTailScan) {
    // All rows but the last end in an extra eng_sp record because something follows the final
    // word. What follows also decides the marks on t: a full stop or a trailing space sets pp, ip
    // and sen, a comma sets pp alone, and the bare text sets none of the three.
    struct Case {
        const char* text;
        const char* last;  // the last string
        const char* beforeLast;
    } cases[] = {
        {"the cat.", "eng_sp ;--;", "eng_t ;--;syl;pw;pp;ip;sen;"},
        {"the cat, 12", "eng_sp ;--;", nullptr},
        {"the cat,", "eng_sp ;--;", "eng_t ;--;syl;pw;pp;  ;   ;"},
        {"the cat ", "eng_sp ;--;", "eng_t ;--;syl;pw;pp;ip;sen;"},
        {"the cat", "eng_t ;--;syl;pw;  ;  ;   ;", "eng_ae ;--;   ;  ;  ;  ;   ;"},
    };
    for (const Case& c : cases) {
        const Call r = plain(c.text, 'c');
        // At least two strings are needed, as the check below reads the one before the last.
        ASSERT_GE(r.strings.size(), 2u) << c.text;
        EXPECT_EQ(r.count, static_cast<int>(r.strings.size()));
        EXPECT_EQ(r.strings.back(), c.last) << c.text;
        if (c.beforeLast) {
            EXPECT_EQ(r.strings[r.strings.size() - 2], c.beforeLast) << c.text;
        }
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test.
        EXPECT_EQ(r.strings[0].rfind("eng_dh ;--;", 0), 0u) << c.text;
    }
    const Call r = plain("the cat", 'c');
    EXPECT_EQ(r.tokenCount, 2);
    EXPECT_EQ(r.tokenWords[0], 1);
}

TEST_F(Entry, ModeELabelsAndEmptyTexts) {
    const Call e = plain("the cat.", 'e');
    // Five phones and a silence at either end: pau dh ax k ae t pau.
    ASSERT_EQ(e.strings.size(), 7u);
    EXPECT_EQ(e.count, 7);
    EXPECT_NE(e.strings.front().find("AAA;x^x-pau+"), std::string::npos);
    EXPECT_NE(e.strings.back().find("-pau+x="), std::string::npos);
    Call n;
    EXPECT_EQ(Flite_HTS_Engine_synthesize(nullptr, nullptr, &n.count, n.tokenWords, &n.tokenCount, 'e'), nullptr);
    EXPECT_EQ(n.count, 0);
    const Call empty = plain("", 'c');
    EXPECT_FALSE(empty.null);  // four null slots
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(plain("zzzq", 'c').count, 0);  // no pronunciation, no extra record
    EXPECT_EQ(plain("zzzq.", 'c').strings, std::vector<std::string>{"eng_sp ;--;"});
}

TEST_F(Entry, SsmlTagsFollowTheirSegments) {
    const std::string text = "the cat.";
    SSMLInfoStruct* list = emptyList(text.size());
    // Node 5's tag is expected on label 3 (k), and node 7's break on label 6, the closing pau. The
    // break time is set before the strength, yet the label lists the strength first.
    setField(nodeAt(list, 5)->action_type, "spell");
    setField(nodeAt(list, 7)->break_time, "300ms");
    setField(nodeAt(list, 7)->break_strength, "medium");
    const Call e = ssml(text, list, 'e');
    ASSERT_EQ(e.strings.size(), 7u);
    EXPECT_TRUE(endsWith(e.strings[3], "/J:2+2-1ssml_action_type:spell;")) << e.strings[3];
    EXPECT_TRUE(endsWith(e.strings[6], "/J:2+2-1ssml_break_strength:medium;ssml_break_time:300ms;")) << e.strings[6];
    EXPECT_EQ(e.strings[1].find("ssml_"), std::string::npos);

    // A new list for the new call, since the first one was given away.
    SSMLInfoStruct* list2 = emptyList(text.size());
    setField(nodeAt(list2, 7)->break_time, "300ms");
    const Call c = ssml(text, list2, 'c');
    ASSERT_EQ(c.strings.size(), 6u);
    // In mode 'c' the break joins the record of the last phone, not the eng_sp record after it.
    EXPECT_EQ(c.strings[4], "eng_t ;--;syl;pw;pp;ip;sen;ssml_break_time:300ms;");
    EXPECT_EQ(c.strings[5], "eng_sp ;--;");
    // The SSML form gives the text to the analysis unchanged: capitals are not spelt out.
    SSMLInfoStruct* list3 = emptyList(3);
    EXPECT_EQ(ssml("CAT", list3, 'c').count, 3);  // k ae t
}

TEST_F(Entry, SsmlWithoutTextLeavesTheList) {
    SSMLInfoStruct* list = emptyList(2);
    // The count starts at 5 so that the check can see it being set to 0.
    int count = 5, tc = 0, tw[4];
    EXPECT_EQ(flite_hts_engine_synthesize_ssml(nullptr, nullptr, &count, tw, &tc, 'e', list), nullptr);
    EXPECT_EQ(count, 0);
    delete_ssml_info(list);  // still the caller's
}

TEST_F(Entry, AnalysisDump) {
    int tc = 0;
    int tw[1000];
    cst_utterance* u = flite_synth_text_ttsinfo("the cat, on the mat.", getEngV(), tw, &tc);
    ASSERT_NE(u, nullptr);
    char *wm = nullptr, *wt = nullptr, *ts = nullptr, *tm = nullptr;
    get_text_analysis_reusult_eng_new(u, &wm, &wt, &ts, &tm);
    // A star separates words, and # stands before the punctuation that closes a phrase.
    EXPECT_STREQ(wm, "the*cat#,on*the*mat#.");
    EXPECT_STREQ(wt, " the/0 cat/n ,/w on/0 the/0 mat/n ./w");  // the tagger's nouns
    EXPECT_STREQ(ts, "the cat , on the mat . ");
    EXPECT_STREQ(tm, "the  cat #, on  the  mat #. ");
    // The four strings are allocated for the caller.
    for (char* p : {wm, wt, ts, tm}) std::free(p);
    delete_utterance(u);
}

}  // namespace
