// Very long texts through the whole Japanese road: no crash, labels for all of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../njd/njd_fixture.h"
#include "front-english/eng_entry.h"
#include "label_fixture.h"
#include "road_fixture.h"

namespace {

constexpr int kCharacters = 100000;

using njd_test::repeat;

struct LongText {
    const char* name;
    std::string unit;  // repeated to 100,000 characters
    int characters;    // of the unit
};

class JtalkLongInput : public testing::TestWithParam<LongText> {};

TEST_P(JtalkLongInput, GivesLabels) {
    ROAD_REQUIRE_DICTIONARY();
    ROAD_REQUIRE_ENGLISH();
    testing::internal::CaptureStderr();
    const std::vector<std::string> labels = road_test::labels(repeat(GetParam().unit, kCharacters / GetParam().characters));
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(jpcommon_test::phone(labels.front()), "sil");
    EXPECT_EQ(jpcommon_test::phone(labels.back()), "sil");
    // Utterance counts stop at their clamps.
    const std::string k = jpcommon_test::field(labels.front(), "/K:");
    for (const std::string& l : labels) ASSERT_EQ(jpcommon_test::field(l, "/K:"), k);
}

INSTANTIATE_TEST_SUITE_P(Texts, JtalkLongInput,
                         testing::Values(LongText{"kana", "あ", 1}, LongText{"kanji", "漢", 1}, LongText{"latin", "a", 1},
                                         LongText{"digits", "7", 1}, LongText{"mixed", "あ漢a7、", 5}),
                         [](const testing::TestParamInfo<LongText>& info) { return std::string(info.param.name); });

TEST(JtalkLongWords, LabelWriterTakesLongWordsWhole) {
    // One word of 100,000 morae, and 100,000 one-mora words: N + 2 labels.
    const std::string pron = repeat("カ", kCharacters);
    EXPECT_EQ(jpcommon_test::labelsOf({jpcommon_test::Word{pron.c_str()}}).size(), 2u * kCharacters + 2);
    std::vector<jpcommon_test::Word> words(kCharacters, jpcommon_test::Word{"ア"});
    const std::vector<std::string> labels = jpcommon_test::labelsOf(words);
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(kCharacters) + 2);
    // All of them phrases of one breath group: positions in it stop at 49 and 99.
    EXPECT_EQ(jpcommon_test::field(labels[kCharacters], "/F:"), "1_1#0_xx@49_1|99_1");
    EXPECT_EQ(jpcommon_test::field(labels[kCharacters], "/I:"), "49-99@1+1&1-49|1+199");
}

}  // namespace
