/*
 * Pins down how a requested length is shared out among states as whole frames, and how label lists
 * are read. The duration tests pass plain arrays of means and variances, then check both the
 * returned total and the counts written to the output array. The label tests take one record
 * through initialise, load, query and clear; a filled record refuses another load, so clearing has
 * to come first. Times are in frames, with -1 where none is known.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "htslib/hts_label.h"
#include "htslib/hts_sstream.h"

namespace {

// With rho = (length - sum of means) / sum of variances, a state starts from mean + rho *
// variance, rounded. For length 8 over means 1 and variances 1, 2, 3, rho is 5/6, giving 1.83,
// 2.67 and 3.5, so 2, 3, 4. That is one frame too many, and the third state, with deviation 1.17,
// gives it up.
TEST(HtsSetDuration, FitsTheFrameLengthByTheLargestDeviation) {
    const struct {
        const char* what;
        std::vector<float> mean, vari;
        float length;
        std::vector<int> expected;
        float result;
    } cases[] = {
        {"rounded means when no length is asked", {0.3f, 2.5f, 2.49f}, {1, 1, 1}, 0.0f, {1, 3, 2}, 6},
        {"halved speed", {10, 10, 10, 10, 10}, {1, 1, 1, 1, 1}, 25.0f, {5, 5, 5, 5, 5}, 25},
        {"too long: the largest |rho + 1 + mean - d| loses a frame", {1, 1, 1}, {1, 2, 3}, 8.0f, {2, 3, 3}, 8},
        {"too short: the largest |rho - (d + 1 - mean) / var| gains one", {1.2f, 1.2f, 1.2f}, {0.1f, 0.2f, 0.3f},
         4.0f, {2, 1, 1}, 4},
        {"ties go to the lowest state", {1, 1, 1}, {1, 2, 3}, 6.0f, {1, 2, 3}, 6},
        {"exactly one frame per state", {4, 4}, {1, 1}, 2.0f, {1, 1}, 2},
    };
    for (const auto& c : cases) {
        std::vector<int> d(c.mean.size());
        EXPECT_EQ(tts::hts::HTS_set_duration(d.data(), c.mean.data(), c.vari.data(), static_cast<int>(d.size()),
                                             c.length),
                  c.result)
            << c.what;
        EXPECT_EQ(d, c.expected) << c.what;
    }
}

TEST(HtsSetDuration, TooShortALengthWarnsAndGivesOneFrameEach) {
    std::vector<float> mean(5, 3.0f), vari(5, 1.0f);
    std::vector<int> d(5, 0);
    testing::internal::CaptureStderr();
    // Five states cannot fit in 3.4 frames, so the result is 5, the length really used, and not
    // the one asked for.
    EXPECT_EQ(tts::hts::HTS_set_duration(d.data(), mean.data(), vari.data(), 5, 3.4f), 5.0f);
    const std::string line = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(line.rfind("src/htslib/hts_misc.cpp,HTS_error(),", 0), 0u) << line;
    EXPECT_NE(line.find(": Warning: HTS_set_duration: Specified frame length is too short.\n"), std::string::npos);
    EXPECT_EQ(d, std::vector<int>(5, 1));
}

TEST(HtsSetDuration, ZeroVariancesNeverCrash) {
    // The variances sum to zero and offer no proportion to share by, yet the 9 frames must still
    // be handed out in full.
    std::vector<float> mean(3, 2.0f), vari(3, 0.0f);
    std::vector<int> d(3, 0);
    const float got = tts::hts::HTS_set_duration(d.data(), mean.data(), vari.data(), 3, 9.0f);
    EXPECT_EQ(got, 9.0f);
    for (int x : d) EXPECT_GE(x, 1);
}

TEST(HtsLabel, SpeedBoundsAndLineLoading) {
    tts::hts::_HTS_Label l;
    tts::hts::HTS_Label_initialize(&l);
    // Speeds outside the range leave 1.0 in force; the upper bound 10 itself is accepted below.
    for (float bad : {0.0f, -1.0f, 10.5f}) {
        tts::hts::HTS_Label_set_speech_speed(&l, bad);
        EXPECT_EQ(tts::hts::HTS_Label_get_speech_speed(&l), 1.0f) << bad;
    }
    tts::hts::HTS_Label_set_speech_speed(&l, 10.0f);
    EXPECT_EQ(tts::hts::HTS_Label_get_speech_speed(&l), 10.0f);

    // The leading space of the third entry ends the usable list, so the size is 2 although four
    // lines are passed.
    const char* lines[] = {"a-b+c", "d-e+f", " g-h+i", "j"};
    ASSERT_TRUE(tts::hts::HTS_Label_load_from_string_list(&l, 16000, 80, lines, 4));
    EXPECT_EQ(tts::hts::HTS_Label_get_size(&l), 2);
    EXPECT_STREQ(tts::hts::HTS_Label_get_string(&l, 1), "d-e+f");
    EXPECT_EQ(tts::hts::HTS_Label_get_string(&l, 2), nullptr);
    EXPECT_EQ(tts::hts::HTS_Label_get_start_frame(&l, 0), 0.0f);
    EXPECT_EQ(tts::hts::HTS_Label_get_end_frame(&l, 0), -1.0f);
    EXPECT_EQ(tts::hts::HTS_Label_get_start_frame(&l, 7), -1.0f);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(tts::hts::HTS_Label_load_from_string_list(&l, 16000, 80, lines, 1));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("label list is not initialized"), std::string::npos);
    EXPECT_EQ(tts::hts::HTS_Label_get_size(&l), 2);

    tts::hts::HTS_Label_clear(&l);
    EXPECT_EQ(tts::hts::HTS_Label_get_size(&l), 0);
    EXPECT_EQ(tts::hts::HTS_Label_get_speech_speed(&l), 1.0f) << "clearing resets the speed";
}

TEST(HtsLabel, TimedLabelTextConvertsHundredsOfNanoseconds) {
    tts::hts::_HTS_Label l;
    tts::hts::HTS_Label_initialize(&l);
    // 500000 units of 100 ns are 0.05 s, or 800 samples at 16 kHz, which makes 10 frames of 80.
    ASSERT_TRUE(tts::hts::HTS_Label_load_from_string(&l, 16000, 80, "0 500000 x^a-b+c\n  n-m+o\n"));
    ASSERT_EQ(tts::hts::HTS_Label_get_size(&l), 2);
    EXPECT_STREQ(tts::hts::HTS_Label_get_string(&l, 0), "x^a-b+c");
    EXPECT_FLOAT_EQ(tts::hts::HTS_Label_get_start_frame(&l, 0), 0.0f);
    EXPECT_FLOAT_EQ(tts::hts::HTS_Label_get_end_frame(&l, 0), 10.0f);
    EXPECT_FLOAT_EQ(tts::hts::HTS_Label_get_start_frame(&l, 1), 10.0f) << "an untimed label starts where the last ended";
    EXPECT_EQ(tts::hts::HTS_Label_get_end_frame(&l, 1), -1.0f);
    tts::hts::HTS_Label_clear(&l);
}

}  // namespace
