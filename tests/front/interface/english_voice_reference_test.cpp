// The English voice's road (the Mandarin driver, its English preprocessing and sentence cutting, then
// the English front end) against Debian's flite `t2p` on the number-heavy sentences.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "../../front-english/reading_reference.h"
#include "front/interface/interface.h"
#include "small_front_model.h"

namespace {

using english_reading_test::kT2p;
using english_reading_test::Score;

TEST(EnglishVoiceReference, NumberSentencesWithinThreePercentOfPhones) {
    // Without the reference program there is nothing to compare with, so the test is skipped
    // instead of failing.
    if (access(kT2p, X_OK) != 0) GTEST_SKIP() << "Debian package flite (its t2p) is not installed";
    const std::vector<char> model = small_model::frontModel(false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    ASSERT_TRUE(ta.ok());
    // Turns one sentence into its phone list, the form in which score compares it with the
    // reference. The analyser is captured by reference, so one loaded model serves both scores.
    const auto ours = [&ta](const std::string& text) {
        // ta takes its text by non-const reference and may rewrite it, so it gets a copy.
        std::string request = text;
        std::vector<core_type::fragment> fragments;
        std::vector<std::string> labels;
        front::Alignment alignment;
        ta.ta(request, 0, fragments, labels, 'e', alignment, nullptr);
        std::vector<std::string> phones;
        for (const std::string& l : labels) {
            // The phone stands between the first minus and the next plus: in "ay^d-pau+x" these
            // are at 4 and 8, which gives "pau". A label without a minus carries npos over to plus
            // and is skipped by the same test.
            const size_t minus = l.find('-');
            const size_t plus = minus == std::string::npos ? minus : l.find('+', minus);
            if (plus == std::string::npos) continue;
            const std::string p = l.substr(minus + 1, plus - minus - 1);
            // Pauses are left out, so the score compares spoken phones.
            if (p != "pau") phones.push_back(p);
        }
        return phones;
    };
    const Score numbers = english_reading_test::score({TTS_TEST_DATA_DIR "/front-english/data/number_sentences.txt"}, ours);
    const Score plain = english_reading_test::score({TTS_TEST_DATA_DIR "/../tools/measure/english_sentences.txt",
                                                     TTS_TEST_DATA_DIR "/../tools/measure/english_sentences_more.txt"},
                                                    ours);
    std::printf("English voice, phone error against t2p: numbers %.2f%% (%zu of %zu phones); plain text %.2f%% (%zu of "
                "%zu phones)\n",
                numbers.percent(), numbers.errors, numbers.phones, plain.percent(), plain.errors, plain.phones);
    // A minimum number of sentences keeps a missing or shortened data file from passing with a low
    // error. The plain text score is printed for comparison and has no limit.
    ASSERT_GE(numbers.sentences, 60u);
    EXPECT_LE(numbers.percent(), 3.0);
}

}  // namespace
