/*
 * Checks the context fields written after each phone, on utterances given as word lists. A test
 * hands its words to labelsOf, which pushes them in order into a fresh label, makes the labels and
 * copies them out; field then cuts one tagged part from a label for comparison. Labels stand one
 * per phone between an opening and a closing sil, so an index in a test is the place of a phone
 * and shifts when the words change. English text goes to the stub, whose canned phones are shared
 * by the whole process and must be set before use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label_fixture.h"

namespace {

using jpcommon_test::field;
using jpcommon_test::labelsOf;
using jpcommon_test::phones;
using jpcommon_test::Word;

// Whole labels are compared, which pins the separators and the order of the fields, so that tests
// below can look at single fields. A sil has no mora, phrase or breath group of its own: the first
// one describes the coming phrase in /G: and /J:, the last one the finished phrase in /E: and /H:.
TEST(JtalkLabelWriter, OneMoraUtterance) {
    const std::vector<std::string> labels = labelsOf({Word{"カ"}});
    const std::vector<std::string> expected = {
        "xx^xx-sil+k=a/A:xx+xx+xx/B:xx-xx_xx/C:xx_xx+xx/D:xx+xx_xx/E:xx_xx!xx_xx-xx/F:xx_xx#xx_xx@xx_xx|xx_xx"
        "/G:1_1%0_xx_xx/H:xx_xx/I:xx-xx@xx+xx&xx-xx|xx+xx/J:1_1/K:1+1-1",
        "xx^sil-k+a=sil/A:0+1+1/B:xx-xx_xx/C:02_xx+xx/D:xx+xx_xx/E:xx_xx!xx_xx-xx/F:1_1#0_xx@1_1|1_1"
        "/G:xx_xx%xx_xx_xx/H:xx_xx/I:1-1@1+1&1-1|1+1/J:xx_xx/K:1+1-1",
        "sil^k-a+sil=xx/A:0+1+1/B:xx-xx_xx/C:02_xx+xx/D:xx+xx_xx/E:xx_xx!xx_xx-xx/F:1_1#0_xx@1_1|1_1"
        "/G:xx_xx%xx_xx_xx/H:xx_xx/I:1-1@1+1&1-1|1+1/J:xx_xx/K:1+1-1",
        "k^a-sil+xx=xx/A:xx+xx+xx/B:xx-xx_xx/C:xx_xx+xx/D:xx+xx_xx/E:1_1!0_xx-xx/F:xx_xx#xx_xx@xx_xx|xx_xx"
        "/G:xx_xx%xx_xx_xx/H:1_1/I:xx-xx@xx+xx&xx-xx|xx+xx/J:xx_xx/K:1+1-1",
    };
    EXPECT_EQ(labels, expected);
}

TEST(JtalkLabelWriter, NoPhonemeNoLabel) {
    // The list is empty, without even the two sils, so front() and back() may not be used on such
    // a result.
    EXPECT_TRUE(labelsOf({}).empty());
    EXPECT_TRUE(labelsOf({Word{"、"}, Word{"？"}}).empty());
}

TEST(JtalkLabelWriter, MoraPositionsInAPhrase) {
    // Flat: the type is the mora count, so the first field runs -2, -1, 0.
    const std::vector<std::string> flat = labelsOf({Word{"カキク"}});
    ASSERT_EQ(phones(flat), (std::vector<std::string>{"sil", "k", "a", "k", "i", "k", "u", "sil"}));
    EXPECT_EQ(field(flat[1], "/A:"), "-2+1+3");
    // Label 4 is the i of キ, the second of three morae: 2 - 3 = -1, then second from the front and
    // second from the back.
    EXPECT_EQ(field(flat[4], "/A:"), "-1+2+2");
    EXPECT_EQ(field(flat[6], "/A:"), "0+3+1");
    EXPECT_EQ(field(flat[1], "/F:"), "3_3#0_xx@1_1|1_3");
    // Accent on the second mora over two chained words.
    const std::vector<std::string> accented = labelsOf({Word{"カ", 2}, Word{"キク", 0, 1}});
    // The accent 2 stands on a word of one mora because it counts over the whole phrase, which キク
    // joins by its chain flag 1. The first field is mora minus type: 1 - 2, 2 - 2 and 3 - 2.
    EXPECT_EQ(field(accented[1], "/A:"), "-1+1+3");
    EXPECT_EQ(field(accented[3], "/A:"), "0+2+2");
    EXPECT_EQ(field(accented[5], "/A:"), "1+3+1");
    EXPECT_EQ(field(accented[3], "/B:"), "02-xx_xx");
    EXPECT_EQ(field(accented[1], "/D:"), "02+xx_xx");
    EXPECT_EQ(field(accented[0], "/D:"), "02+xx_xx");  // the first word itself, as it has a next word
    EXPECT_EQ(field(accented[7], "/B:"), "02-xx_xx");  // the last word itself, as it has a previous word
}

TEST(JtalkLabelWriter, QuestionAndPauseLabel) {
    const std::vector<std::string> labels =
        labelsOf({Word{"カ", 1, 0, "名詞-普通名詞"}, Word{"？"}, Word{"キ", 0, 0, "助詞-終助詞"}});
    ASSERT_EQ(phones(labels), (std::vector<std::string>{"sil", "k", "a", "pau", "k", "i", "sil"}));
    const std::string& pause = labels[3];
    // The mark both closes its phrase as a question (!1 in /E:) and leaves a pause. The pause has
    // only neighbours to describe: カ in /B: and /E:, キ in /D: and /G:.
    EXPECT_EQ(pause,
              "k^a-pau+k=i/A:xx+xx+xx/B:02-xx_xx/C:xx_xx+xx/D:14+xx_xx/E:1_1!1_xx-xx/F:xx_xx#xx_xx@xx_xx|xx_xx"
              "/G:1_1%0_xx_xx/H:1_1/I:xx-xx@xx+xx&xx-xx|xx+xx/J:1_1/K:2+2-2");
    // Before the pause: the question phrase, with the next phrase behind a pause.
    EXPECT_EQ(field(labels[2], "/F:"), "1_1#1_xx@1_1|1_1");
    // The closing 0 says that a pause lies between the two phrases; /E: says the same from the
    // other side.
    EXPECT_EQ(field(labels[2], "/G:"), "1_1%0_xx_0");
    EXPECT_EQ(field(labels[2], "/J:"), "1_1");
    // After it: a new breath group.
    EXPECT_EQ(field(labels[4], "/E:"), "1_1!1_xx-0");
    EXPECT_EQ(field(labels[4], "/H:"), "1_1");
    // One phrase of one mora, the second breath group from the front and the first from the back,
    // and likewise the second phrase and second mora of two in the utterance.
    EXPECT_EQ(field(labels[4], "/I:"), "1-1@2+1&2-1|2+1");
    EXPECT_EQ(field(labels[6], "/E:"), "1_1!0_xx-xx");
}

TEST(JtalkLabelWriter, ChainFlagDecidesPhraseAndBreathGroup) {
    struct Case {
        const char* name;
        std::vector<Word> words;
        const char* k;  // the /K: field
        const char* lastF;
    };
    // Read /K: as breath groups, phrases and morae. A pause splits the breath group only when the
    // next word has flag 0; with flag 1 both words stay one phrase of two morae, pause or not.
    const Case cases[] = {
        {"flag 0 without a pause", {Word{"カ"}, Word{"キ", 0, 0}}, "1+2-2", "1_1#0_xx@2_1|2_1"},
        {"flag 0 after a pause", {Word{"カ"}, Word{"、"}, Word{"キ", 0, 0}}, "2+2-2", "1_1#0_xx@1_1|1_1"},
        {"flag 1 after a pause", {Word{"カ"}, Word{"、"}, Word{"キ", 0, 1}}, "1+1-2", "2_2#0_xx@1_1|1_2"},
        {"pause at the start and end is dropped", {Word{"、"}, Word{"カ"}, Word{"、"}}, "1+1-1", "1_1#0_xx@1_1|1_1"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> labels = labelsOf(c.words);
        // Keeps the index size() - 2 below from wrapping round on a list that is too short.
        ASSERT_GE(labels.size(), 3u) << c.name;
        EXPECT_EQ(field(labels.front(), "/K:"), c.k) << c.name;
        EXPECT_EQ(field(labels[labels.size() - 2], "/F:"), c.lastF) << c.name;
        EXPECT_NE(jpcommon_test::phone(labels[1]), "pau") << c.name;
        EXPECT_NE(jpcommon_test::phone(labels[labels.size() - 2]), "pau") << c.name;
    }
}

TEST(JtalkLabelWriter, EnglishPauseHasNoPositionFields) {
    jpcommon_test::EnglishStub::reset({"eng_hh", "eng_sp", "eng_l"});
    const std::vector<std::string> labels = labelsOf({Word{"カ"}, Word{"カ", 0, 0, "名詞-普通名詞", "hi you"}});
    ASSERT_EQ(phones(labels), (std::vector<std::string>{"sil", "k", "a", "eng_hh", "eng_sp", "eng_l", "sil"}));
    const std::string& sp = labels[4];
    EXPECT_EQ(field(sp, "/A:"), "xx+xx+xx");
    EXPECT_EQ(field(sp, "/F:"), "xx_xx#xx_xx@xx_xx|xx_xx");
    EXPECT_EQ(field(sp, "/I:"), "xx-xx@xx+xx&xx-xx|xx+xx");
    EXPECT_EQ(field(sp, "/C:"), "02_xx+xx");
    EXPECT_EQ(field(sp, "/E:"), "xx_xx!xx_xx-xx");
    EXPECT_EQ(field(sp, "/H:"), "xx_xx");
    // English phones are morae of the previous word's phrase.
    EXPECT_EQ(field(labels[3], "/A:"), "-2+2+3");
    EXPECT_EQ(field(labels[5], "/A:"), "0+4+1");
}

TEST(JtalkLabelWriter, CountsAreClamped) {
    // 25 breath groups of one mora each.
    std::vector<Word> words;
    for (int i = 0; i < 25; ++i) {
        if (i) words.push_back(Word{"、"});
        words.push_back(Word{"カ"});
    }
    const std::vector<std::string> labels = labelsOf(words);
    // Only the breath groups pass their limit, 25 becoming 19; the 25 phrases and 25 morae are
    // written as they are.
    for (const std::string& l : labels) ASSERT_EQ(field(l, "/K:"), "19+25-25");
    EXPECT_EQ(field(labels[1], "/I:"), "1-1@1+19&1-25|1+25");
    EXPECT_EQ(field(labels[labels.size() - 2], "/I:"), "1-1@19+1&25-1|25+1");

    // One phrase of 60 morae: positions and types stop at 49, breath-group morae at 99.
    std::string pron;
    for (int i = 0; i < 60; ++i) pron += "カ";
    const std::vector<std::string> longPhrase = labelsOf({Word{pron.c_str(), 55}});
    // The type is subtracted before clamping: 1 - 55 = -54 is cut to -49, while the last mora
    // gives 60 - 55 = 5, not the 0 that two clamped numbers would give.
    EXPECT_EQ(field(longPhrase[1], "/A:"), "-49+1+49");
    EXPECT_EQ(field(longPhrase[longPhrase.size() - 2], "/A:"), "5+49+1");
    EXPECT_EQ(field(longPhrase[1], "/F:"), "49_49#0_xx@1_1|1_60");
    EXPECT_EQ(field(longPhrase[1], "/K:"), "1+1-60");
}

}  // namespace
