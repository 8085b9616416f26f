/*
 * Tests the threaded vocoder from its parts up to whole utterances. The first tests check how a
 * pulse interval selects a synthesizer, how pulses are dealt to the worker records and how workers
 * convert frames into F0, aperiodicity and cepstrum rows. The later ones compare lengths and
 * samples of the single-shot, threaded and streaming paths. At 16 kHz a 5 ms frame is 80 samples,
 * which is where the expected lengths come from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_frames.h"
#include "vocoder/pipevocoder_wrapper.h"
#include "vocoder/synthesis_threads.h"
#include "vocoder/vocoder_wrapper.h"

namespace {

TEST(SubThreads, SynthesizerFollowsTheInterval) {
    // An interval of exactly 32 gets the 128-point synthesizer; other values below 40 get 256, 40
    // to 127 get 512, and 128 gets 1024. The function returns a shift, so 3 stands for 1024 >> 3 =
    // 128.
    const std::pair<int, int> cases[] = {{32, 128}, {31, 256}, {33, 256}, {39, 256}, {40, 512},
                                         {127, 512}, {128, 1024}, {0, 256}};
    for (auto [d, n] : cases) EXPECT_EQ(1024 >> synthesizerForInterval(d), n) << d;
}

class SubThreadPass : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(startSubThread(2, &threads, &records, 16000));
        for (auto& r : rows) r.assign(1024, 0.0f);
        // Rows 0 to 3 serve as cepstrum and rows 4 to 7 as aperiodicity, which stays zero.
        for (int i = 0; i < 4; ++i) {
            rows[i][0] = 3.0f;  // loud envelope
            sp[i] = rows[i].data();
            ap[i] = rows[i + 4].data();
        }
        voicing.assign(2000, 1.0f);
    }
    void TearDown() override { finishSubThread(&threads, &records); }
    int pass(const std::vector<float>& times, const std::vector<int>& idx) {
        return prepareSubThreadData2(0.005f, 4, sp, ap, &records, static_cast<int>(times.size()), times.data(),
                                     idx.data(), voicing.data(), 0.0f, 0, false, nullptr);
    }
    std::vector<std::thread> threads;
    VocoderThreadList records;
    std::vector<float> rows[8];
    float* sp[4];
    float* ap[4];
    std::vector<float> voicing;
};

TEST_F(SubThreadPass, DealsPulsesInRotationAndRendersAllButTheLast) {
    // A pulse's interval is the distance to the next one. Without pulses the pass returns -1, and
    // a lone pulse has no interval, so nothing is rendered.
    EXPECT_EQ(pass({}, {}), -1);
    EXPECT_EQ(pass({0.001f}, {16}), 0);
    EXPECT_EQ(records[0]->segments.size(), 0u);
    const std::vector<float> t = {0.001f, 0.003f, 0.005f, 0.007f, 0.009f};
    // The distances are 32, 32, 160 and 160. Pulses 0 and 2 go to record 0, 1 and 3 to record 1,
    // so each gets one interval of 32 and one of 160. The times do not follow these indices, which
    // shows that intervals come from the indices.
    const std::vector<int> idx = {16, 48, 80, 240, 400};
    EXPECT_EQ(pass(t, idx), 4);
    EXPECT_EQ(records[0]->pulse_indices, (std::vector<int>{16, 80}));
    EXPECT_EQ(records[1]->pulse_indices, (std::vector<int>{48, 240}));
    EXPECT_EQ(records[0]->intervals, (std::vector<int>{32, 160}));
    EXPECT_EQ(records[1]->intervals, (std::vector<int>{32, 160}));
    EXPECT_EQ(records[0]->done.load(), 2);
    // The segment length follows the interval: 32 gives 128 samples and 160 gives 1024.
    EXPECT_EQ(records[0]->segments[0].size(), 128u);
    EXPECT_EQ(records[0]->segments[1].size(), 1024u);
    // The total counts the whole pass, not this record's share of two.
    EXPECT_EQ(records[0]->total_pulses, 4);
}

TEST(Preprocessing, WorkersConvertTheirShareOfFrames) {
    Vocoder v;
    ASSERT_TRUE(v.initialize(2));
    // Three frames for two workers, so the shares are uneven.
    auto frames = voctest::makeFrames({3, 100.0f, -1});
    frames[0] = 0.5f;  // exactly 0.5 is voiced
    frames[voctest::kDim] = 0.2f;  // frame 1 unvoiced
    // Starts at -1, so the 0 expected for the unvoiced frame must have been written by a worker.
    std::vector<float> f0(3, -1.0f);
    std::vector<std::vector<float>> apRows(3, std::vector<float>(1024)), spRows(3, std::vector<float>(513));
    std::vector<float*> ap = {apRows[0].data(), apRows[1].data(), apRows[2].data()};
    std::vector<float*> sp = {spRows[0].data(), spRows[1].data(), spRows[2].data()};
    float* f0p = f0.data();
    float** app = ap.data();
    float** spp = sp.data();
    v.setBuf(f0p, app, spp);
    v.preprocessData(3, frames.data(), 2.0f, voctest::kDim, true);
    // Column 1 holds the logarithm of F0, and the 2.0 passed above multiplies the result.
    EXPECT_FLOAT_EQ(f0[0], std::exp(frames[1]) * 2.0f);
    EXPECT_EQ(f0[1], 0.0f);
    EXPECT_FLOAT_EQ(f0[2], std::exp(frames[2 * voctest::kDim + 1]) * 2.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NE(spRows[i][0], 0.0f) << "every row written, " << i;
    v.clear();
    // A second clear must be harmless, with the workers already gone.
    v.clear();
}

TEST(SingleShot, LengthsAndPulsesOfBothPaths) {
    Vocoder v;
    ASSERT_TRUE(v.initialize(2));
    auto frames = voctest::makeFrames({50, 120.0f, -1});
    std::vector<short> a, b;
    ASSERT_TRUE(v.synthesize(frames.data(), 50, a, 1.0f, 1.0f));
    // 50 frames span 49 periods of 80 samples, plus the sample at time 0: 3921.
    EXPECT_EQ(a.size(), 49u * 80 + 1);
    ASSERT_TRUE(v.synthesize_mt(frames.data(), 50, b, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(b.size(), 49u * 80 + 1);
    std::vector<short> slow;
    ASSERT_TRUE(v.synthesize(frames.data(), 50, slow, 2.0f, 1.0f));
    EXPECT_NEAR(static_cast<double>(slow.size()), 2.0 * a.size(), 2.0);
    // One frame spans no period, so the call is refused, and the samples left in a from the first
    // call must be dropped.
    EXPECT_FALSE(v.synthesize(frames.data(), 1, a, 1.0f, 1.0f));
    EXPECT_TRUE(a.empty());
    double e = 0;
    for (short s : b) e += double(s) * s;
    // A mean square of 1e4 is an RMS level of 100 on the 16-bit scale.
    EXPECT_GT(e / b.size(), 1e4) << "voiced frames give an audible signal";
}

TEST(TimeBase, UnvoicedPulsesEvery32Samples) {
    const std::vector<float> f0(10, 0.0f);
    const int y = 9 * 80 + 1;
    std::vector<float> t(y), v(y);
    std::vector<int> idx(y);
    const int P = computeTimeBase(f0.data(), 10, 16000, 0.005f, y, t.data(), idx.data(), v.data());
    // 721 samples at a spacing of 32 hold about 22 pulses; this guard keeps the loop below from
    // passing on an empty list.
    ASSERT_GT(P, 10);
    for (int k = 1; k < P; ++k) EXPECT_EQ(idx[k] - idx[k - 1], 32) << k;
    for (float s : v) ASSERT_EQ(s, 0.0f);
}

// The streaming front and the threaded single-shot path render the same pulses from the same rows; only
// the rounding of sample times (i / fs against i x (1 / fs)) and the utterance edges differ.
TEST(SingleShot, StreamingMatchesTheThreadedSingleShotPath) {
    // Unvoiced frames are rendered from noise, so both paths need the same noise to be comparable.
    voc::setDeterministicNoise(true);
    auto frames = voctest::makeFrames({120, 120.0f, 0});  // unvoiced: neither smoothing nor trajectory applies
    pipevocoder pv;
    ASSERT_TRUE(pv.init(32, 2, voctest::kDim));
    std::vector<short> streamed, part;
    pv.reset(1.0f, 1.0f, 1.0f, false, 0, nullptr, nullptr, nullptr);
    // Pushes blocks of 32, 32, 32 and 24 frames, the last one flagged as the end.
    for (int s = 0; s < 120; s += 32) {
        const int n = std::min(32, 120 - s);
        pv.push_and_get(frames.data() + s * voctest::kDim, n, part, s + n >= 120, true);
        streamed.insert(streamed.end(), part.begin(), part.end());
    }
    std::vector<short> single;
    auto copy = frames;
    ASSERT_TRUE(pv.vocoder().synthesize_mt(copy.data(), 120, single, 1.0f, 1.0f, 1.0f));
    // 9520 samples, one fewer than the single-shot path gives, so each index into streamed is also
    // valid in single.
    ASSERT_EQ(streamed.size(), 119u * 80);
    int worst = 0;
    for (size_t i = 600; i + 600 < streamed.size(); ++i) worst = std::max(worst, std::abs(streamed[i] - single[i]));
    EXPECT_LE(worst, 2);
    pv.clear();
    voc::setDeterministicNoise(false);
}

}  // namespace
