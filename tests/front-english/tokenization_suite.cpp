/*
 * Checks the way from text to tokens and from tokens to words. Tokenized runs the tokenization in
 * its constructor, so a test can read token features at once, or call default_textanalysis first
 * when it needs the Word relation. The sentence-break test instead rebuilds by hand the stream and
 * the one-token relation that default_utt_break looks at. SSML is tested at two levels: through
 * the features that end up on tokens, and directly on the record that get_ssml_info gathers from a
 * list.
 */
#include "front-english/cst_tokenization.h"

#include <gtest/gtest.h>

#include "front-english/cst_tokenstream.h"
#include "text_fixture.h"

namespace {

using english_text_test::emptyList;
using english_text_test::nodeAt;
using english_text_test::setField;
using english_text_test::Tokenized;

// The position is the count of bytes read once the token is complete, including the blank that
// ended it: "Hello," is 6 bytes and the blank makes 7. The last token ends with the text, so its
// position is the length, 13.
TEST(Tokenization, TokensCarryPunctuationAndPositions) {
    Tokenized t("Hello, world.");
    ASSERT_EQ(t.tokenCount(), 2);
    EXPECT_STREQ(item_feat_string(t.token(0), "name"), "Hello");
    EXPECT_STREQ(item_feat_string(t.token(0), "punc"), ",");
    EXPECT_EQ(item_feat_int(t.token(0), "file_pos"), 7);
    EXPECT_STREQ(item_feat_string(t.token(1), "name"), "world");
    EXPECT_STREQ(item_feat_string(t.token(1), "punc"), ".");
    EXPECT_STREQ(item_feat_string(t.token(1), "whitespace"), " ");
    EXPECT_EQ(item_feat_int(t.token(1), "file_pos"), 13);
    EXPECT_FALSE(item_feat_present(t.token(0), "ssml_rate"));
}

TEST(Tokenization, WhitespaceOnlyAndPrepunctuationOnlyGiveNoTokens) {
    EXPECT_EQ(Tokenized(" \t\n ").tokenCount(), 0);
    // The stream hands out a token with an empty name for the lone prepunctuation; tokenization
    // has to drop it and still reach "word".
    Tokenized t("(\"  word");
    ASSERT_EQ(t.tokenCount(), 1);
    EXPECT_STREQ(item_feat_string(t.token(0), "name"), "word");
}

TEST(Tokenization, SsmlSpansCoverWhitespaceBodyAndPunctuation) {
    const std::string text = "ab cd.";
    SSMLInfoStruct* list = emptyList(text.size());
    setField(nodeAt(list, 0)->rate, "slow");     // byte 1: first token
    setField(nodeAt(list, 2)->pitch, "high");    // the blank before the second token
    setField(nodeAt(list, 4)->rate, "fast");     // inside the second token
    setField(nodeAt(list, 4)->rate, "fast");
    setField(nodeAt(list, 5)->break_time, "500ms");  // the final full stop, the text's last byte
    setField(nodeAt(list, 3)->action_type, "spell");
    Tokenized t(text, list);
    ASSERT_EQ(t.tokenCount(), 2);
    EXPECT_STREQ(item_feat_string(t.token(0), "ssml_rate"), "slow");
    // The pitch set on the blank belongs to the token after it, so the first token shows an empty
    // string. With a list given, unset fields are present but empty, unlike the plain-text case
    // above, where the feature is absent.
    EXPECT_STREQ(item_feat_string(t.token(0), "ssml_pitch"), "");
    EXPECT_STREQ(item_feat_string(t.token(0), "ssml_break_time"), "");
    EXPECT_STREQ(item_feat_string(t.token(1), "ssml_pitch"), "high");
    EXPECT_STREQ(item_feat_string(t.token(1), "ssml_rate"), "fast");
    EXPECT_STREQ(item_feat_string(t.token(1), "ssml_break_time"), "500ms");
    EXPECT_STREQ(item_feat_string(t.token(1), "ssml_action_type"), "spell");
    EXPECT_STREQ(item_feat_string(t.token(1), "ssml_volume"), "");
}

TEST(Tokenization, TextAnalysisMakesWordsUnderTokens) {
    Tokenized t("Dr. Smith paid $5.50");
    default_textanalysis(t.u);
    std::string words;
    for (cst_item* w = relation_head(utt_relation(t.u, "Word")); w; w = item_next(w))
        words += std::string(words.empty() ? "" : " ") + item_feat_string(w, "name");
    EXPECT_EQ(words, "doctor smith paid five dollars fifty cents");
    // The words are the tokens' daughters.
    EXPECT_STREQ(item_feat_string(item_daughter(t.token(3)), "name"), "five");
    // item_as steps from the last word to its item in the Token relation, whose parent must be the
    // token "$5.50" that produced four words.
    EXPECT_EQ(item_parent(item_as(relation_tail(utt_relation(t.u, "Word")), "Token")), t.token(3));
}

TEST(Tokenization, DefaultTokenToWordsKeepsTheName) {
    Tokenized t("Mr.");
    // Has to be set before the analysis runs, since that is when the function is looked up. The
    // full stop is already split off as punctuation, which leaves "Mr".
    feat_set(t.u->features, "tokentowords_func", itemfunc_val(default_tokentowords));
    default_textanalysis(t.u);
    EXPECT_STREQ(item_feat_string(relation_head(utt_relation(t.u, "Word")), "name"), "Mr");
}

// The pairs differ in one thing each. "Mr. Smith" does not break, but a second blank makes it
// break; "house. The" breaks where the capitalised "NASA. The" does not; "Yahoo!" needs a capital
// after it, while "what?" breaks even before a lower-case word.
TEST(UttBreak, Rules) {
    struct Case {
        const char* text;  // the last token, the whitespace and the next token
        int expected;
    } cases[] = {
        {"etc. The", 1},      {"Mr. Smith", 0},   {"Mr.  Smith", 1},   {"what? no", 1},
        {"wait: and", 1},     {"one\n\ntwo", 1},  {"one\ntwo", 0},     {"go, Now", 0},
        {"Yahoo! is", 0},     {"Yahoo! Is", 1},   {"NASA. The", 0},    {"house. The", 1},
        {"end.  the", 0},     {"end. the", 0},
    };
    for (const Case& c : cases) {
        Tokenized t(c.text);
        ASSERT_EQ(t.tokenCount(), 2) << c.text;
        // Rebuild the stream state of the moment the second token was read.
        cst_relation* one = new_relation("Token", t.u);
        // This relation is not entered in the utterance's own set, so the loop deletes it itself.
        cst_item* last = relation_append(one, nullptr);
        item_set_string(last, "name", item_feat_string(t.token(0), "name"));
        item_set_string(last, "punc", item_feat_string(t.token(0), "punc"));
        cst_tokenstream_holder ts(ts_open_string(c.text, nullptr, "", nullptr, nullptr));
        ts_get(ts.get());
        // After this second read the stream's whitespace is the gap between the two tokens, which
        // is how the rules see a double blank or an empty line.
        const char* next = ts_get(ts.get());
        EXPECT_EQ(default_utt_break(ts.get(), next, one), c.expected) << c.text;
        delete_relation(one);
    }
}

TEST(SsmlInfo, GatheredRecord) {
    SSMLInfoStruct* list = emptyList(4);
    setField(nodeAt(list, 0)->rate, "a-long-value");
    setField(nodeAt(list, 1)->rate, "");
    setField(nodeAt(list, 2)->rate, "short");
    nodeAt(list, 2)->prosody_flags[0] = 1;
    setField(nodeAt(list, 3)->volume, "loud");
    // Positions count from 1 and the end is exclusive: 1 to 3 covers nodes 0 and 1, and the empty
    // rate of node 1 does not wipe out the earlier value.
    SSMLInfoStruct r = get_ssml_info(list, 1, 3);
    EXPECT_STREQ(r.rate, "a-long-value");
    // A start below 1 takes in the list from its head. Nodes 0 to 2 are covered, the last
    // non-empty rate wins, and node 3 with its volume stays outside. The prosody flag set on node
    // 2 is not carried into the record.
    r = get_ssml_info(list, -2, 4);
    EXPECT_STREQ(r.rate, "short");
    EXPECT_STREQ(r.volume, "");
    EXPECT_EQ(r.prosody_flags[0], 0);
    EXPECT_EQ(r.next, nullptr);
    // Equal ends make an empty span, so the rate of node 2 at position 3 is not picked up.
    EXPECT_STREQ(get_ssml_info(list, 3, 3).rate, "");
    EXPECT_STREQ(get_ssml_info(list, 4, 99).volume, "loud");  // a span past the end takes what exists
    EXPECT_STREQ(get_ssml_info(list, 9, 12).volume, "");
    EXPECT_STREQ(get_ssml_info(nullptr, 1, 5).rate, "");
    // A field filled to its last byte without a terminator is still read within its bounds.
    std::memset(nodeAt(list, 1)->pitch, 'p', sizeof(list->pitch));
    r = get_ssml_info(list, 2, 3);
    // The record keeps one byte for the terminator: 100 bytes of 'p' come back as 99.
    EXPECT_EQ(std::strlen(r.pitch), sizeof(r.pitch) - 1);
    delete_ssml_info(list);
    EXPECT_EQ(get_len(nullptr), 0);
    delete_ssml_info(nullptr);
}

}  // namespace
