/*
 * Checks how tokens become words, phrases and pauses, and how the network that chooses the phrase
 * breaks computes. The text analysis fills the Word relation, the caller's word counts and the
 * utterance's break flags; default_phrasing then groups the words by these flags, so it has to run
 * second. The SSML tests run the whole chain with attributes set on single bytes of the text and
 * look for them on the resulting segments. The predictor tests replace the trained weights with
 * hand-made ones, so that each expected flag can be worked out on paper.
 */
#include "front-english/cst_phrasing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "front-english/phrase_break.h"
#include "text_fixture.h"

namespace {

using english_text_test::emptyList;
using english_text_test::nodeAt;
using english_text_test::relationNames;
using english_text_test::setField;
using english_text_test::TestLexicon;
using english_text_test::Tokenized;
using english_text_test::voice;

// A flag of 1 means that a phrase ends after that word. The flags are read by count, so n must be
// the number of words: "11001" closes phrases after the first, second and fifth of five.
std::string flags(const cst_utterance* u, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + u->phrase_break_flags[i]);
    return s;
}

// Phrases as "[w w][w]".
std::string phrases(const cst_utterance* u) {
    std::string s;
    for (cst_item* p = relation_head(utt_relation(u, "Phrase")); p; p = item_next(p)) {
        s += '[';
        for (cst_item* w = item_daughter(p); w; w = item_next(w))
            s += std::string(item_feat_string(w, "name")) + (item_next(w) ? " " : "");
        s += ']';
    }
    return s;
}

TEST(TextAnalysisTtsinfo, WordsPunctuationAndTokenCounts) {
    Tokenized t("Hello, world. $5 ok");
    int tokenWords[1000] = {};
    int tokenCount = 0;
    default_textanalysis_ttsinfo(t.u, tokenWords, &tokenCount);
    EXPECT_EQ(tokenCount, 4);
    // The counts are indexed by token: "Hello," gives one word, while "$5" at index 2 gives two,
    // "five dollars".
    EXPECT_EQ(tokenWords[0], 1);
    EXPECT_EQ(tokenWords[2], 2);
    EXPECT_EQ(relationNames(t.u, "Word"), "hello world five dollars ok");
    const cst_item* w = relation_head(utt_relation(t.u, "Word"));
    EXPECT_STREQ(item_feat_string(w, "punc"), ",");
    EXPECT_STREQ(item_feat_string(item_next(w), "punc"), ".");
    EXPECT_STREQ(item_feat_string(item_next(item_next(w)), "punc"), "");
    // Without weights, words before a mark and the last word break.
    EXPECT_EQ(flags(t.u, 5), "11001");
}

TEST(TextAnalysisTtsinfo, EmptyUtteranceAndPunctuationWithoutWords) {
    Tokenized t("");
    int tokenWords[4] = {};
    int tokenCount = 0;
    default_textanalysis_ttsinfo(t.u, tokenWords, &tokenCount);
    EXPECT_EQ(tokenCount, 0);
    // Phrasing has to cope with an empty Word relation and must not open a phrase that would hold
    // nothing.
    default_phrasing(t.u);
    EXPECT_EQ(relation_head(utt_relation(t.u, "Phrase")), nullptr);
    // A token with no words hands its punctuation to the previous token's last word.
    Tokenized c("yes nope, no");
    // The mark makes "nope," a token without words, so its comma would be lost if it did not move
    // back to "yes".
    item_set_string(c.token(1), "ssml_comment", "1");
    tokenCount = 0;
    default_textanalysis_ttsinfo(c.u, tokenWords, &tokenCount);
    EXPECT_EQ(tokenWords[1], 0);
    EXPECT_STREQ(item_feat_string(relation_head(utt_relation(c.u, "Word")), "punc"), ",");
}

TEST(TextAnalysisTtsinfo, TokenCountsStopAtTheCallersRoom) {
    std::string text;
    for (int i = 0; i < 1200; ++i) text += "go ";
    Tokenized t(text);
    // The text has to hold more tokens than ENG_MAX_TOKEN_WORDS for the limit to be reached. The
    // extra places keep their -1 unless something is written past the limit.
    std::vector<int> tokenWords(ENG_MAX_TOKEN_WORDS + 8, -1);
    int tokenCount = 0;
    default_textanalysis_ttsinfo(t.u, tokenWords.data(), &tokenCount);
    EXPECT_EQ(tokenCount, ENG_MAX_TOKEN_WORDS);
    EXPECT_EQ(tokenWords[ENG_MAX_TOKEN_WORDS], -1);
    default_phrasing(t.u);  // words past the flag array keep to the open phrase
    int words = 0;
    for (cst_item* p = relation_head(utt_relation(t.u, "Phrase")); p; p = item_next(p))
        for (cst_item* w = item_daughter(p); w; w = item_next(w)) ++words;
    // Only the counts stop at the limit; the words themselves all reach a phrase.
    EXPECT_EQ(words, 1200);
}

// The whole chain on the small lexicon, with break strengths and times on chosen bytes.
class SsmlPhrasing : public testing::Test {
protected:
    // A test calls this once, because u_ holds a single utterance and TearDown deletes only that
    // one. TearDown runs before the members are destroyed, so the utterance goes while lex_ still
    // exists.
    cst_utterance* run(const std::string& text, SSMLInfoStruct* list) {
        tokenCount_ = 0;
        u_ = flite_synth_text_ttsinfo_ssml(text.c_str(), voice(), tokenWords_, &tokenCount_, list);
        return u_;
    }
    void TearDown() override { delete_utterance(u_); }
    TestLexicon lex_;
    cst_utterance* u_ = nullptr;
    int tokenWords_[1000] = {};
    int tokenCount_ = 0;
};

TEST_F(SsmlPhrasing, WeakBreakKeepsThePhraseOpen) {
    const std::string text = "the cat, sat";
    SSMLInfoStruct* list = emptyList(text.size());
    // Byte 7 is the comma, which belongs to the token "cat,". The weak break overrides the one the
    // comma would bring, so the flag after "cat" is 0 and no "pau" stands between "t" and "s".
    setField(nodeAt(list, 7)->break_strength, "x-weak");
    cst_utterance* u = run(text, list);
    EXPECT_EQ(flags(u, 3), "001");
    EXPECT_EQ(phrases(u), "[the cat sat]");
    EXPECT_EQ(relationNames(u, "Segment"), "pau dh ax k ae t s ae t pau");
}

TEST_F(SsmlPhrasing, StrongBreakOnATokenOfThreeWords) {
    const std::string text = "a 1/2 cat";  // "1/2": a half
    SSMLInfoStruct* list = emptyList(text.size());
    // Bytes 3 and 4 are the "/" and the "2" of one token, so a strength and a time set on
    // different bytes must come together on it.
    setField(nodeAt(list, 3)->break_strength, "strong");
    setField(nodeAt(list, 4)->break_time, "500ms");
    cst_utterance* u = run(text, list);
    // The strong break acts after each word of the token, not just after its last: both its "a"
    // and "half" end a phrase.
    EXPECT_EQ(phrases(u), "[a a][half][cat]");
    // The break time reaches every pause that follows a word of the token.
    int timed = 0;
    for (cst_item* s = relation_head(utt_relation(u, "Segment")); s; s = item_next(s))
        if (item_feat_present(s, "ssml_break_time")) {
            EXPECT_STREQ(item_feat_string(s, "name"), "pau");
            EXPECT_STREQ(item_feat_string(s, "ssml_break_time"), "500ms");
            EXPECT_STREQ(item_feat_string(s, "ssml_break_strength"), "strong");
            ++timed;
        }
    EXPECT_EQ(timed, 2);  // "half" is not in the lexicon: it has no segment and no pause
}

TEST_F(SsmlPhrasing, SegmentsCarryTheTokensAttributes) {
    const std::string text = "the cat";
    SSMLInfoStruct* list = emptyList(text.size());
    // Bytes 5 and 6 are the "a" and "t" of "cat": an attribute need not sit on the token's first
    // byte to count for the whole token.
    setField(nodeAt(list, 5)->pitch, "high");
    setField(nodeAt(list, 6)->action_type, "spell");
    setField(nodeAt(list, 1)->break_time, "1s");  // no pause follows "the": the time reaches nothing
    cst_utterance* u = run(text, list);
    const cst_item* s = relation_head(utt_relation(u, "Segment"));
    EXPECT_FALSE(item_feat_present(s, "ssml_pitch"));  // the initial pause
    s = item_next(s);
    EXPECT_STREQ(item_feat_string(s, "ssml_pitch"), "");
    EXPECT_STREQ(item_feat_string(s, "ssml_volume"), "");
    // Two steps from "dh" lead over "ax" to "k", the first segment of "cat".
    for (int k = 0; k < 2; ++k) s = item_next(s);
    EXPECT_STREQ(item_feat_string(s, "name"), "k");
    EXPECT_STREQ(item_feat_string(s, "ssml_pitch"), "high");
    EXPECT_STREQ(item_feat_string(s, "ssml_action_type"), "spell");
    for (const cst_item* p = relation_head(utt_relation(u, "Segment")); p; p = item_next(p))
        EXPECT_FALSE(item_feat_present(p, "ssml_break_time"));
}

TEST(PauseInsertion, UtteranceWithoutSegments) {
    Tokenized t("");
    int tc = 0;
    // The null array is for a text without tokens, where there is no count to store.
    default_textanalysis_ttsinfo(t.u, nullptr, &tc);
    default_phrasing(t.u);
    default_pause_insertion(t.u);
    EXPECT_EQ(relationNames(t.u, "Segment"), "pau");
}

// Hand-made weights: embedding float 0 is +10 for the words in `breakers`, -10 otherwise; hidden unit 0
// reads the token's own float 0, and the output is sigmoid(20 * h0 - 10).
struct HandWeights {
    std::vector<float> emb = std::vector<float>(1000 * PHRASE_BREAK_EMB, 0.0f);
    float fc1[PHRASE_BREAK_INPUT][PHRASE_BREAK_HIDDEN] = {};
    float fc1Bias[PHRASE_BREAK_HIDDEN] = {};
    float fc2[PHRASE_BREAK_HIDDEN][1] = {};
    float fc2Bias[1] = {-10.0f};
    explicit HandWeights(const std::vector<int>& breakers) {
        for (int r = 0; r < 1000; ++r) emb[r * PHRASE_BREAK_EMB] = -10.0f;
        for (int r : breakers) emb[r * PHRASE_BREAK_EMB] = 10.0f;
        // An input row starts with the embeddings of the previous word, the word itself and the
        // next one, 20 floats each, so index 20 is the word's own float 0. The InputRows test
        // checks this layout.
        fc1[20][0] = 1.0f;
        // With the bias of -10, a hidden value of 0 gives sigmoid(-10), nearly 0, and a value of 1
        // gives sigmoid(10), nearly 1.
        fc2[0][0] = 20.0f;
    }
    // The result points into this object, so the object must outlive it and emb must not be
    // resized meanwhile.
    phrase_break_weights weights() const {
        return {reinterpret_cast<const float(*)[PHRASE_BREAK_EMB]>(emb.data()), fc1, fc1Bias, fc2, fc2Bias};
    }
};

// mask has one value for each blank-separated piece of the text, 1 for a word and -1 for a mark,
// while the output has flags for words only: "the , of" has three pieces but words is 2. The 9 put
// in beforehand is no flag value, so it shows which places were left alone.
std::string predicted(const phrase_break_weights& w, const char* text, std::vector<int> mask, int words) {
    mask.resize(mask.size() + 10, 0);
    std::vector<int> out(words + 5, 9);
    phrase_predict_with(w, text, mask.data(), out.data());
    std::string s;
    for (int i = 0; i < words; ++i) s += static_cast<char>('0' + out[i]);
    return s + (out[words] == 9 ? "" : "+");  // "+" would show a write past the words
}

TEST(PhraseBreakPredictor, NetworkAndRules) {
    // Row 998 serves the words outside the vocabulary, so these break as "and" does. In the first
    // case "with" has no such row and breaks only as the last word.
    const HandWeights hw({phrase_break_word_index("and"), 998});
    const phrase_break_weights w = hw.weights();
    EXPECT_EQ(predicted(w, "the and of with", {1, 1, 1, 1}, 4), "0101");
    EXPECT_EQ(predicted(w, "cats the", {1, 1}, 2), "11");  // unknown words share row 998
    EXPECT_EQ(predicted(w, "the and of", {1, 1, 1}, 3), "011");
    EXPECT_EQ(predicted(w, "the , of", {1, -1, 1}, 2), "11");       // a word before "," breaks
    EXPECT_EQ(predicted(w, "the ), of", {1, -1, 1}, 2), "01");      // ")," is no break mark
    // No break may fall between these two words, though one follows "phone". The next case gets
    // the same result from longer words that contain them.
    EXPECT_EQ(predicted(w, "mobile phone the", {1, 1, 1}, 3), "011");
    EXPECT_EQ(predicted(w, "smartmobile phones the", {1, 1, 1}, 3), "011");
    EXPECT_EQ(predicted(w, "of", {1}, 1), "1");
    // "eye" is the vocabulary's last entry and reads as an unknown word.
    EXPECT_EQ(phrase_break_word_index("eye"), 998);
    EXPECT_EQ(phrase_break_word_index("zebra"), 998);
    EXPECT_EQ(phrase_break_word_index(","), 0);
    EXPECT_EQ(phrase_break_word_index("ever"), 929);
    EXPECT_EQ(wordlist[205], "\"");
    EXPECT_EQ(wordlist[980], ".,");
    // Without weights only the rules speak.
    EXPECT_EQ(predicted(phrase_break_compiled, "cats and dogs run", {1, 1, 1, 1}, 4), "0001");
}

TEST(PhraseBreakPredictor, InputRows) {
    HandWeights hw({});
    // Each row carries its own number in float 0, so the input shows which row was taken for each
    // place.
    for (int r = 0; r < 1000; ++r) hw.emb[r * PHRASE_BREAK_EMB] = static_cast<float>(r);
    std::vector<float> rows(5 * PHRASE_BREAK_INPUT);
    makeinput({"the", "cat", ",", "eye", "zzz"}, rows.data(), hw.weights());
    auto at = [&](int i, int k) { return rows[i * PHRASE_BREAK_INPUT + k]; };
    // The first piece has no predecessor and finds its own row, 2 for "the", in the previous
    // place.
    const float prevSelfNext[5][3] = {{2, 2, 998}, {2, 998, 0}, {998, 0, 998}, {0, 998, 998}, {998, 998, 998}};
    // The three values fit the stretch between the marks or text ends around a piece, the share of
    // it passed and the share left. "eye" at 3 lies between the comma at 2 and the last piece at
    // 4, which gives 2, 1/2 and 1/2. A mark itself has 1, 0, 0.
    const float dist[5][3] = {{2, 0, 1}, {2, 0.5f, 0.5f}, {1, 0, 0}, {2, 0.5f, 0.5f}, {2, 1, 0}};
    for (int i = 0; i < 5; ++i) {
        for (int b = 0; b < 3; ++b) EXPECT_EQ(at(i, b * 20), prevSelfNext[i][b]) << i << " " << b;
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(at(i, 60 + k), dist[i][k]) << i << " " << k;
    }
}

TEST(PhraseBreakPredictor, Helpers) {
    std::vector<std::string> parts;
    std::string text = "a  b ";
    split(text, ' ', parts);
    // Separators are not merged and a final one leaves an empty part, so three blanks make four
    // parts. An empty text gives no part at all, not one empty part.
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "", "b", ""}));
    parts.clear();
    std::string empty;
    split(empty, ' ', parts);
    EXPECT_TRUE(parts.empty());
    const float a[4] = {1, 2, 3, 4}, b[2] = {10, 100};
    float c[2];
    MatMulMat(c, a, 2, 2, b, 2, 1);
    // The matrices are stored row by row: 1*10 + 2*100 = 210 and 3*10 + 4*100 = 430.
    EXPECT_EQ(c[0], 210.0f);
    EXPECT_EQ(c[1], 430.0f);
    // Two columns on the left do not fit one row on the right, and the mismatch must raise an
    // error before anything is multiplied out of range.
    EXPECT_THROW(MatMulMat(c, a, 2, 2, b, 1, 2), cst_fatal_error);
    float x[2] = {0.0f, 2.0f};
    sigmoid(x, 2);
    EXPECT_FLOAT_EQ(x[0], 0.5f);
    EXPECT_FLOAT_EQ(x[1], static_cast<float>(1.0 / (1.0 + std::exp(-2.0))));
}

}  // namespace
