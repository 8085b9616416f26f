// Our English readings on the plain road against Debian's flite `t2p`: the phone error on a set of
// number-heavy sentences, and beside it on the plain sentences of tools/measure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "front-english/eng_entry.h"
#include "reading_reference.h"

namespace {

using english_reading_test::kT2p;
using english_reading_test::Score;
using english_reading_test::score;

class ReadingReference : public testing::Test {
protected:
    void SetUp() override {
        if (access(kT2p, X_OK) != 0) GTEST_SKIP() << "Debian package flite (its t2p) is not installed";
        ASSERT_NE(InitEng(), nullptr);
    }
};

TEST_F(ReadingReference, NumberSentencesWithinThreePercentOfPhones) {
    const auto ours = [](const std::string& text) { return english_reading_test::phones(text); };
    const Score numbers = score({TTS_TEST_DATA_DIR "/front-english/data/number_sentences.txt"}, ours);
    const Score plain = score({TTS_TEST_DATA_DIR "/../tools/measure/english_sentences.txt",
                               TTS_TEST_DATA_DIR "/../tools/measure/english_sentences_more.txt"},
                              ours);
    std::printf("phone error against t2p: numbers %.2f%% (%zu of %zu phones, %zu sentences); plain text %.2f%% (%zu "
                "of %zu phones, %zu sentences)\n",
                numbers.percent(), numbers.errors, numbers.phones, numbers.sentences, plain.percent(), plain.errors,
                plain.phones, plain.sentences);
    ASSERT_GE(numbers.sentences, 60u);
    EXPECT_LE(numbers.percent(), 3.0);
}

}  // namespace
