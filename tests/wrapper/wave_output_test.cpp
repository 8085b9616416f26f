#include "wrapper/wave_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

std::vector<short> pcm(const std::vector<char>& bytes) {
    std::vector<short> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

std::vector<short> convert(const std::vector<float>& wav, int start, int n, float volume, int maxDelay,
                           const std::vector<int>& delays, const std::vector<float>& gains) {
    std::vector<char> out(static_cast<size_t>(2 * n));
    tts::copyWav(wav.data(), start, out.data(), n, volume, maxDelay, delays, gains);
    return pcm(out);
}

TEST(CopyWav, ClipsAndTruncatesTowardZero) {
    const std::vector<float> wav = {40000.0f, -40000.0f, 1.9f, -1.9f, 32767.4f, -32768.0f, 0.0f};
    EXPECT_EQ(convert(wav, 0, 7, 1.0f, 0, {0}, {1.0f}), (std::vector<short>{32767, -32768, 1, -1, 32767, -32768, 0}));
    // Volume applies before clipping; without a delayed tap the tap lists are not consulted.
    EXPECT_EQ(convert({100.0f, 20000.0f}, 0, 2, 2.0f, 0, {}, {}), (std::vector<short>{200, 32767}));
    // Samples that are not numbers, from a damaged voice, come out as silence; infinities clip.
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(convert({nan, -nan, inf, -inf, 5.0f}, 0, 5, 1.0f, 0, {0}, {1.0f}),
              (std::vector<short>{0, 0, 32767, -32768, 5}));
    EXPECT_EQ(convert({1.0f, 2.0f}, 0, 2, nan, 0, {0}, {1.0f}), (std::vector<short>{0, 0}));
}

TEST(CopyWav, EchoReachesBackByAbsoluteIndexAcrossCalls) {
    // Taps {0, 8000} with gains 0.8944 and 0.4472 (after addEcho(0.5, 0.5)).
    const std::vector<int> delays = {0, 8000};
    const std::vector<float> gains = {0.8944f, 0.4472f};
    std::vector<float> wav(9000);
    for (size_t i = 0; i < wav.size(); ++i) wav[i] = static_cast<float>(i % 1000);

    const std::vector<short> whole = convert(wav, 0, 9000, 1.0f, 8000, delays, gains);
    for (int i : {0, 1, 999, 7999}) EXPECT_EQ(whole[i], static_cast<short>(0.8944f * wav[i])) << i;
    for (int i : {8000, 8001, 8999}) {
        EXPECT_EQ(whole[i], static_cast<short>(0.8944f * wav[i] + 0.4472f * wav[i - 8000])) << i;
    }
    // Converting in chunks gives the same samples: the echo of a later chunk uses earlier samples.
    std::vector<short> chunked;
    for (int start = 0; start < 9000; start += 1600) {
        const int n = std::min(1600, 9000 - start);
        const std::vector<short> part = convert(wav, start, n, 1.0f, 8000, delays, gains);
        chunked.insert(chunked.end(), part.begin(), part.end());
    }
    EXPECT_EQ(chunked, whole);
    // With a delayed tap but an empty tap list nothing sounds.
    EXPECT_EQ(convert(wav, 8500, 2, 1.0f, 8000, {}, {}), (std::vector<short>{0, 0}));
}

TEST(GetTimeLen, CrossesASecondBoundary) {
    const timeval a{1, 900000};
    const timeval b{2, 100000};
    EXPECT_NEAR(tts::getTimeLen(a, b), 0.2f, 1e-6f);
    EXPECT_NEAR(tts::getTimeLen(a, a), 0.0f, 1e-9f);
}

TEST(CopyPeriodWav, AddsWhatFallsInside) {
    std::vector<float> period(10);
    for (int i = 0; i < 10; ++i) period[i] = static_cast<float>(i + 1);
    struct Case {
        int center;
        int outLength;
        std::vector<float> expected;
        int result;
    };
    const Case cases[] = {
        // Centred at 2: period samples 2..9 land on output 0..7.
        {2, 8, {3, 4, 5, 6, 7, 8, 9, 10}, 10},
        // Cut at the end of the output.
        {2, 4, {3, 4, 5, 6}, 6},
        // Entirely before the output: the number of period samples before its start.
        {-20, 4, {0, 0, 0, 0}, 10},
        // Entirely after it.
        {30, 4, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        std::vector<float> out(static_cast<size_t>(c.outLength), 0.0f);
        EXPECT_EQ(tts::copyPeriodWav(out.data(), c.center, period, c.outLength), c.result) << c.center;
        EXPECT_EQ(out, c.expected) << c.center;
    }
}

std::vector<float> frame(float voicing, float spectral) {
    std::vector<float> f(48, 0.0f);
    f[0] = voicing;
    for (int k = 7; k < 48; ++k) f[k] = spectral;
    f[1] = 99.0f;  // not spectral: never averaged
    return f;
}

TEST(SmoothFrame, AveragesOnlyVoicedFrames) {
    std::vector<float> a = frame(0.9f, 3.0f);
    const std::vector<float> b = frame(0.8f, 6.0f);
    const std::vector<float> unvoiced = frame(0.5f, 100.0f);
    tts::smoothframe48(a.data(), b.data(), unvoiced.data());
    EXPECT_FLOAT_EQ(a[7], 4.5f);
    EXPECT_FLOAT_EQ(a[47], 4.5f);
    EXPECT_FLOAT_EQ(a[1], 99.0f);

    std::vector<float> quiet = frame(0.2f, 1.0f);
    const std::vector<float> before = quiet;
    tts::smoothframe48(quiet.data(), b.data(), b.data());
    EXPECT_EQ(quiet, before);
}

TEST(Smooth3, AveragesWithTheValuesOnEntryAndCarriesHistory) {
    // Four voiced frames with spectral values 0, 3, 6, 9.
    std::vector<float> frames;
    for (float v : {0.0f, 3.0f, 6.0f, 9.0f}) {
        const std::vector<float> f = frame(1.0f, v);
        frames.insert(frames.end(), f.begin(), f.end());
    }
    std::vector<float> history(96, 0.0f);
    const std::vector<float> h0 = frame(1.0f, 12.0f), h1 = frame(1.0f, 15.0f);
    std::copy(h0.begin(), h0.end(), history.begin());
    std::copy(h1.begin(), h1.end(), history.begin() + 48);
    tts::smooth3(history.data(), 1, frames.data(), 4);
    EXPECT_FLOAT_EQ(frames[3 * 48 + 7], 6.0f);  // (9 + 6 + 3) / 3
    EXPECT_FLOAT_EQ(frames[2 * 48 + 7], 3.0f);  // (6 + 3 + 0) / 3
    EXPECT_FLOAT_EQ(frames[1 * 48 + 7], 6.0f);  // (3 + 0 + 15) / 3
    EXPECT_FLOAT_EQ(frames[0 * 48 + 7], 9.0f);  // (0 + 15 + 12) / 3
    // The history now holds the block's last two frames as they were on entry.
    EXPECT_FLOAT_EQ(history[7], 6.0f);
    EXPECT_FLOAT_EQ(history[48 + 7], 9.0f);
}

}  // namespace
