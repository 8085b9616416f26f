/*
 * Drives the streaming vocoder from parameter frames to 16-bit PCM and tests its output helpers on
 * their own. An utterance starts with reset, takes frames through push_and_get in blocks, and ends
 * with a push whose last flag is set, which releases the samples held back until then. N frames
 * give N - 1 steps of 80 samples at speed 1, and a split inside a long utterance puts 80 zeros in
 * place of one step. Many checks compare PCM exactly, so they depend on deterministic noise being
 * switched on before init.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/log.h"
#include "test_frames.h"
#include "vocoder/pipevocoder_wrapper.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces sanitizers through these macros and Clang through __has_feature, which has to be
// tested in a nested #if because other compilers cannot parse the call. The macro later turns off
// the heap measurement, since a sanitizer replaces the allocator that mallinfo2 reports on.
#define VOC_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VOC_SANITIZED 1
#endif
#endif
#ifndef VOC_SANITIZED
#include <malloc.h>
#endif

namespace {

using voctest::FrameShape;
using voctest::kDim;
using voctest::makeFrames;

class Streaming : public testing::Test {
protected:
    void SetUp() override {
        // Without this, two runs over the same frames would use different noise and could not be
        // compared sample by sample.
        voc::setDeterministicNoise(true);
        ASSERT_TRUE(pv.init(32, 2, kDim));
    }
    void TearDown() override {
        pv.clear();
        // The switch belongs to no vocoder instance, so it is put back for the tests that follow.
        voc::setDeterministicNoise(false);
    }
    // Arguments are speed, volume, pitch, the direct-cepstrum flag, the echo span and three echo
    // lists. A span of 0 turns the echo off, and the lists may then be null.
    void start(float pitch = 1.0f) { pv.reset(1.0f, 1.0f, pitch, false, 0, nullptr, nullptr, nullptr); }
    // Pushes the frames in blocks of `block` and returns all samples; `emitted` gets the count after each push.
    std::vector<short> stream(const std::vector<float>& f, int block, std::vector<int>* emitted = nullptr) {
        const int n = static_cast<int>(f.size() / kDim);
        std::vector<short> all, part;
        for (int s = 0; s < n; s += block) {
            const int c = std::min(block, n - s);
            // The last flag goes with the block that reaches the end, even a short one: 300 frames
            // in blocks of 7 make 42 full pushes and a final one of 6. Each push replaces the
            // contents of part, so the caller has to collect them.
            pv.push_and_get(f.data() + static_cast<size_t>(s) * kDim, c, part, s + c >= n, true);
            all.insert(all.end(), part.begin(), part.end());
            if (emitted) emitted->push_back(static_cast<int>(all.size()));
        }
        return all;
    }
    pipevocoder pv;
};

TEST_F(Streaming, BlockSizesGiveIdenticalPcm) {
    struct Case {
        const char* name;
        FrameShape shape;
        float pitch;
    };
    // In the low pitch case 40 Hz at pitch 0.5 is 20 Hz, which puts pulses 800 samples apart at 16
    // kHz, or ten frame steps. With blocks of 1 or 7 frames, whole pushes then pass without a new
    // pulse.
    const Case cases[] = {
        {"speech-like runs", {300, 130.0f, 2, 1}, 1.0f},
        {"low pitch: pulses more than 640 samples apart", {200, 40.0f, -1}, 0.5f},
        {"unvoiced", {150, 100.0f, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frames = makeFrames(c.shape);
        if (c.shape.voicedRun < 0) {
            // A constant log F0 with zero deltas: the trajectory is the same whatever the block edges.
            for (int k = 0; k < c.shape.count; ++k) frames[static_cast<size_t>(k) * kDim + 1] = std::log(c.shape.f0);
        }
        start(c.pitch);
        const auto ref = stream(frames, 32);
        // 300 frames span 299 steps, which makes 23920 samples.
        EXPECT_EQ(ref.size(), static_cast<size_t>(c.shape.count - 1) * 80);
        for (int block : {1, 7}) {
            start(c.pitch);
            EXPECT_EQ(stream(frames, block), ref) << "block " << block;
        }
        start(c.pitch);
        std::vector<short> once;
        pv.push_and_get(frames.data(), c.shape.count, once, true, true);
        EXPECT_EQ(once, ref) << "a push larger than the block is taken block by block";
    }
}

TEST_F(Streaming, LongUtterancesSplitAcrossBlockSizes) {
    // A quiet frame after 501 frames: every block size cuts there, and the output is the same.
    auto quiet = makeFrames({700, 130.0f, 2, 1, 5.0f});
    // Field 7 is c0. Frame 560 arrives in the push starting at 544 with blocks of 32 and at 560
    // with blocks of 7, so in both runs more than 500 frames came before that push.
    quiet[560 * kDim + 7] = 0.5f;
    start();
    const auto ref = stream(quiet, 32);
    ASSERT_EQ(ref.size(), 699u * 80) << "two parts of 559 and 139 frame steps joined by 80 zeros";
    for (size_t i = 559 * 80; i < 560 * 80; ++i) ASSERT_EQ(ref[i], 0) << i;
    start();
    EXPECT_EQ(stream(quiet, 7), ref);

    // Past 1501 frames the cut falls on the quietest frame of whichever push comes next, so the parts
    // differ; the length and everything well before the earlier cut do not.
    auto loud = makeFrames({1600, 130.0f, 2, 1, 5.0f});
    start();
    const auto a = stream(loud, 32);
    start();
    const auto b = stream(loud, 7);
    // A split loses one frame step and gains 80 zeros, so the total is the same as for an unsplit
    // utterance.
    ASSERT_EQ(a.size(), 1599u * 80);
    ASSERT_EQ(b.size(), a.size());
    // The earliest possible cut is at frame 1501, and 2048 samples are left out before it because
    // pulses near the cut already depend on it. That leaves 118032 samples to compare.
    const size_t safe = 1501 * 80 - 2048;
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<long>(safe), b.begin()));
}

TEST_F(Streaming, EachPushReturnsOnlySamplesNoLaterPulseReaches) {
    auto frames = makeFrames({96, 100.0f, -1});
    std::vector<int> emitted;
    start();
    stream(frames, 32, &emitted);
    ASSERT_EQ(emitted.size(), 3u);
    // First pass: 31 frames of samples computed (2480), held back from 512 before the last rendered pulse.
    EXPECT_GT(emitted[0], 2480 - 512 - 2 * 160);
    EXPECT_LE(emitted[0], 2480 - 512);
    EXPECT_LT(emitted[1], 63 * 80 - 512);
    // The last push holds nothing back: 95 steps give 7600 samples.
    EXPECT_EQ(emitted[2], 95 * 80);
}

TEST_F(Streaming, TinyUtterances) {
    auto frames = makeFrames({4, 100.0f, -1});
    std::vector<short> pcm;
    start();
    pv.push_and_get(frames.data(), 1, pcm, false, true);
    EXPECT_TRUE(pcm.empty()) << "one frame spans no samples";
    pv.push_and_get(frames.data() + kDim, 3, pcm, true, true);
    EXPECT_EQ(pcm.size(), 3u * 80) << "the held frame is rendered with the next push";
    // A new start on the same instance must forget the frames of the utterance before it.
    start();
    pv.push_and_get(frames.data(), 1, pcm, true, true);
    EXPECT_TRUE(pcm.empty());
    start();
    pv.push_and_get(frames.data(), 4, pcm, true, true);
    EXPECT_EQ(pcm.size(), 3u * 80);
}

// `before` frames (c0 about 5) are pushed in blocks of 32, then one block of 10 frames (c0 about 8) whose
// frame 4 has c0 `lowest`.
struct SplitCase {
    const char* name;
    int before;
    float lowest;
    // Marks the tested push as the end of the utterance, where no split is wanted.
    bool last;
    bool split;
};

// A split depends on the number of frames before the push. Above 1500, the quietest new frame is
// taken whatever its level; above 500, its c0 must also be below 1.1. Both limits are strict, as
// the cases at 1500, 500 and exactly 1.1 show.
TEST_F(Streaming, LongUtteranceSplitDecisions) {
    const SplitCase cases[] = {
        {"1500 frames, loud", 1500, 5.0f, false, false},
        {"1501 frames", 1501, 5.0f, false, true},
        {"501 frames, quiet frame", 501, 1.09f, false, true},
        {"500 frames, very quiet frame", 500, 0.1f, false, false},
        {"1000 frames, c0 exactly 1.1", 1000, 1.1f, false, false},
        {"1400 frames, quiet frame, last block", 1400, 0.1f, true, false},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        auto head = makeFrames({c.before, 120.0f, 2, 1, 5.0f});
        std::vector<short> pcm;
        for (int s = 0; s < c.before;) {
            // Blocks chosen so that no split is due before the tested push.
            const int n = std::min(32, c.before - s);
            pv.push_and_get(head.data() + static_cast<size_t>(s) * kDim, n, pcm, false, true);
            s += n;
        }
        ASSERT_EQ(pv.frames_since_reset(), c.before);
        auto block = makeFrames({10, 120.0f, 2, 1, 8.0f});
        // The other frames of the block sit near 8, so frame 4 is the quietest even when its c0 is
        // 5.
        block[4 * kDim + 7] = c.lowest;
        pv.push_and_get(block.data(), 10, pcm, c.last, true);
        if (c.split) {
            // Frames 4 to 9 of the block count towards the new part, hence 6; without a split, 500
            // earlier frames would become 510.
            EXPECT_EQ(pv.frames_since_reset(), 6) << "frame 4 opens the new part";
        } else if (!c.last) {
            EXPECT_EQ(pv.frames_since_reset(), c.before + 10);
        }
    }
}

// When the cut is at frame 0 of the block, the old part gains no frames, but its held-back samples
// still have to come out before the gap.
TEST_F(Streaming, SplitAtTheFirstNewFrameStillEmitsTheHeldBackTail) {
    start();
    auto head = makeFrames({1504, 120.0f, 2, 1, 5.0f});
    std::vector<short> pcm;
    size_t total = 0;
    for (int s = 0; s < 1504; s += 32) {
        pv.push_and_get(head.data() + static_cast<size_t>(s) * kDim, 32, pcm, false, true);
        total += pcm.size();
    }
    auto block = makeFrames({8, 120.0f, 2, 1, 5.0f});
    block[7] = 0.5f;  // the lowest c0 is in the first new frame
    block[3 * kDim + 7] = 0.5f;  // a tie later on: the earlier frame wins
    pv.push_and_get(block.data(), 8, pcm, false, true);
    total += pcm.size();
    EXPECT_EQ(pv.frames_since_reset(), 8);
    // The finished part has all of its 1503 frame steps, then 80 zeros, then the new part's first samples.
    ASSERT_GE(total, 1503u * 80 + 80);
    // total - pcm.size() samples came out before this push, so the old part still owes 1503 * 80
    // minus that number. Its tail fills the start of pcm, and the zeros begin right after it.
    const size_t tailStart = pcm.size() - (total - 1503u * 80);
    for (size_t i = tailStart; i < tailStart + 80; ++i) ASSERT_EQ(pcm[i], 0) << i;
    pv.push_and_get(block.data(), 8, pcm, true, true);
    total += pcm.size();
    // The new part has 8 + 8 = 16 frames and therefore 15 steps, making 120240 + 80 + 1200 =
    // 121520 samples.
    EXPECT_EQ(total, 1503u * 80 + 80 + 15u * 80);
}

TEST_F(Streaming, DueSplitWithoutASplitFrameIsAnOrdinaryPass) {
    start();
    auto head = makeFrames({1504, 120.0f, 2, 1, 5.0f});
    std::vector<short> pcm;
    for (int s = 0; s < 1504; s += 32) pv.push_and_get(head.data() + static_cast<size_t>(s) * kDim, 32, pcm, false, true);
    // With c0 near 20000 throughout, no frame qualifies as a cut point, although the utterance is
    // long enough for a split to be due.
    auto block = makeFrames({8, 120.0f, 2, 1, 20000.0f});
    pv.push_and_get(block.data(), 8, pcm, false, true);
    EXPECT_EQ(pv.frames_since_reset(), 1512);
    // A null pointer with zero frames is accepted: without the last flag it leaves the frame count
    // alone, and with it the utterance is finished.
    pv.push_and_get(nullptr, 0, pcm, false, true);
    EXPECT_EQ(pv.frames_since_reset(), 1512);
    pv.push_and_get(nullptr, 0, pcm, true, true);
    // 1512 frames in one part give 1511 steps; a split would have reached the same total, so the
    // frame counts above are what rule one out.
    EXPECT_EQ(pv.samples_emitted(), 1511 * 80);
}

TEST_F(Streaming, TraceLinesGoToTheDebugFile) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    pv.set_debug_file(f);
    start();
    auto frames = makeFrames({40, 120.0f, -1});
    stream(frames, 32);
    // Tracing is turned off before the file is closed, so that nothing is written to it during
    // teardown.
    pv.set_debug_mode(false);
    std::fflush(f);
    // C requires a flush or a reposition between writing and reading the same stream.
    std::rewind(f);
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
    std::fclose(f);
    std::istringstream lines(text);
    std::vector<std::string> seq;
    for (std::string l; std::getline(lines, l);) seq.push_back(l);
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(seq.front(), "enter push_and_get, last_seg: 0");
    const char* expected[] = {"enter get_wav 0, 0, 1", "enter smooth3", "enter preprocessData 32",
                              "leave preprocessData", "get_wav tag 1", "enter prepareSubThreadData2 0.005000, 32, 0.000000",
                              "leave prepareSubThreadData2", "enter copyPeriodWav", "backup data", "backup data done",
                              "enter copyWav", "leave get_wav", "leave push_and_get", "enter push_and_get, last_seg: 1",
                              "enter releaseInterMemory"};
    size_t at = 0;
    // Lines are matched by prefix and in order, with other lines allowed in between. The position
    // only moves forward, so one missing entry runs it to the end and the entries after it fail
    // too.
    for (const char* e : expected) {
        while (at < seq.size() && seq[at].rfind(e, 0) != 0) ++at;
        EXPECT_LT(at, seq.size()) << "missing or out of order: " << e;
    }
}

TEST_F(Streaming, WholeUtteranceThroughTheFront) {
    auto frames = makeFrames({100, 120.0f, 2, 1});
    start();
    const auto pushed = stream(frames, 32);
    // The old contents show that the output is replaced rather than appended to.
    std::vector<short> pcm = {1, 2, 3};
    // The length is in floats, not frames: 4805 / 48 gives 100 whole frames. One float short of a
    // frame gives none, hence the empty result at the end.
    pv.synthesize_sen(1.0f, 1.0f, 1.0f, frames.data(), 100 * kDim + 5, pcm);
    EXPECT_EQ(pcm, pushed) << "trailing floats short of a frame are ignored";
    pv.synthesize_sen(2.0f, 1.0f, 1.0f, frames.data(), 100 * kDim, pcm);
    EXPECT_EQ(pcm.size(), 99u * 160) << "speed 2 doubles the frame period";
    pv.synthesize_sen(1.0f, 1.0f, 1.0f, frames.data(), kDim - 1, pcm);
    EXPECT_TRUE(pcm.empty());
}

TEST_F(Streaming, EchoTapsAndSwitchingThemOff) {
    auto frames = makeFrames({60, 120.0f, -1});
    start();
    const auto dry = stream(frames, 32);
    const std::vector<float> raw = {1.0f, 0.5f}, gains = {1.0f, 0.5f};
    const std::vector<int> delays = {0, 300};
    pv.reset(1.0f, 1.0f, 1.0f, false, 300, &raw, &gains, &delays);
    const auto wet = stream(frames, 32);
    ASSERT_EQ(wet.size(), dry.size());
    // The second tap reads 300 samples back, so until then only the undelayed tap with gain 1
    // contributes and the output equals the dry signal.
    for (size_t i = 0; i < 300; ++i) ASSERT_EQ(wet[i], dry[i]) << i;
    int differ = 0;
    for (size_t i = 300; i < wet.size(); ++i) differ += wet[i] != dry[i];
    // 4420 samples lie past the delay. Some match after truncation to integers, so the test asks
    // for a clear majority of nothing more than 1000.
    EXPECT_GT(differ, 1000);
    pv.reset(1.0f, 1.0f, 1.0f, false, 0, nullptr, nullptr, nullptr);  // lists not read
    EXPECT_EQ(stream(frames, 32), dry);
}

TEST_F(Streaming, TimingLinesAtVerboseLevel) {
    auto frames = makeFrames({40, 120.0f, -1});
    start();
    const int saved = sg_log_level;
    // The log level is global, so it is saved and restored around the capture.
    sg_log_level = 4;
    testing::internal::CaptureStdout();
    stream(frames, 32);
    const std::string out = testing::internal::GetCapturedStdout();
    sg_log_level = saved;
    EXPECT_NE(out.find("src/vocoder/pipevocoder_wrapper,get_wav(),"), std::string::npos);
    for (const char* label : {"voc1 ", "voc2 ", "voc3 ", "voc4 ", "voc5 "}) {
        EXPECT_NE(out.find(label), std::string::npos) << label;
    }
    EXPECT_EQ(out.find("enter get_wav"), std::string::npos) << "trace lines need the trace flag";
}

TEST(PcmOutput, CopyWavClipsTruncatesAndEchoes) {
    pipevocoder pv;
    // Covers both clipping limits, truncation towards zero (-1.7 becomes -1, 1.9 becomes 1) and
    // NaN, which becomes 0.
    std::vector<float> acc = {32767.4f, -32768.6f, -1.7f, 1.9f, 40000.0f, std::nanf("")};
    std::vector<short> out(6);
    const int off = 0;
    pv.copyWav(acc.data(), 0, reinterpret_cast<char*>(out.data()), 6, 1.0f, off, {}, {});
    EXPECT_EQ(out, (std::vector<short>{32767, -32768, -1, 1, 32767, 0}));

    std::vector<float> sig(400);
    for (int i = 0; i < 400; ++i) sig[i] = 100.0f + i;
    const int span = 300;
    std::vector<short> e(400);
    pv.copyWav(sig.data(), 0, reinterpret_cast<char*>(e.data()), 400, 1.0f, span, {0, 300}, {1.0f, 0.5f});
    EXPECT_EQ(e[299], 399);
    // sig[300] is 400 and the delayed sig[0] is 100, giving 400 + 50 = 450.
    EXPECT_EQ(e[300], static_cast<short>(400 + 0.5f * 100));
    // More gains than delays: only the pairs that exist; a negative delay is ignored.
    std::vector<short> g(400);
    pv.copyWav(sig.data(), 0, reinterpret_cast<char*>(g.data()), 400, 2.0f, span, {-5, 300}, {1.0f, 0.5f, 9.0f});
    // With the -5 tap dropped there is no undelayed signal left: 2 * 0.5 * sig[50] = 150.
    EXPECT_EQ(g[350], static_cast<short>(2.0f * (0.5f * sig[50])));
}

TEST(PcmOutput, OverlapAddPlacesAndCutsSegments) {
    pipevocoder pv;
    std::vector<float> acc(100, 0.0f), seg(128);
    for (int i = 0; i < 128; ++i) seg[i] = static_cast<float>(i);
    // A 128-sample segment is placed with its sample 63 at the given position. At 10, acc[0] gets
    // seg[53] and the segment runs out at acc[74]; at 90 it starts at 27 and is cut at the
    // buffer's end, where tail[99] gets seg[72].
    pv.copyPeriodWav(acc.data(), 10, seg, 100, 1.0f);
    EXPECT_EQ(acc[0], 53.0f);
    EXPECT_EQ(acc[74], 127.0f);
    EXPECT_EQ(acc[75], 0.0f);
    std::vector<float> tail(100, 0.0f);
    pv.copyPeriodWav(tail.data(), 90, seg, 100, 1.0f);
    EXPECT_EQ(tail[27], 0.0f);
    EXPECT_EQ(tail[28], 1.0f);
    EXPECT_EQ(tail[99], 72.0f);
}

TEST(Smoothing, MeanOfTheVoicedAmongThreeFrames) {
    pipevocoder pv;  // frame dimension 48
    struct Case {
        const char* name;
        float v0, v1, v2;
        float expect;
    };
    // Voicing must be above 0.5 here, whereas do_mlpg takes exactly 0.5 as voiced. The means are 9
    // / 3 = 3 and 7 / 2 = 3.5, written as products with the reciprocal so that they match to the
    // last bit.
    const Case cases[] = {
        {"three voiced", 0.9f, 0.9f, 0.9f, (6.0f + 2.0f + 1.0f) * (1.0f / 3.0f)},
        {"previous unvoiced", 0.9f, 0.2f, 0.9f, (6.0f + 1.0f) * 0.5f},
        {"0.5 counts as unvoiced", 0.5f, 0.5f, 0.9f, 6.0f},
        {"frame itself unvoiced", 0.9f, 0.9f, 0.5f, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> f(3 * kDim, 0.0f);
        const float vals[3] = {1, 2, 6};
        const float vs[3] = {c.v0, c.v1, c.v2};
        for (int k = 0; k < 3; ++k) {
            f[k * kDim] = vs[k];
            for (int i = 1; i < 7; ++i) f[k * kDim + i] = 50.0f + i;
            for (int i = 7; i < kDim; ++i) f[k * kDim + i] = vals[k];
        }
        std::vector<float> prev(2 * kDim, 0.0f);
        // Zero passes means the history holds no frames of this utterance yet; with 1, as in the
        // next test, it is used.
        const int passes = 0;
        pv.smooth3(prev.data(), passes, f.data(), 3);
        EXPECT_EQ(f[2 * kDim + 20], c.expect);
        EXPECT_EQ(f[2 * kDim + 3], 53.0f) << "fields 0 .. 6 unchanged";
        EXPECT_EQ(f[kDim + 20], 2.0f) << "the first two frames of an utterance keep their values";
        // Raw values are stored because smoothed ones would make the next block's mean depend on
        // more than three frames.
        EXPECT_EQ(prev[kDim + 20], 6.0f) << "history holds the raw last frame";
    }
}

TEST(Smoothing, SingleFrameBlocksUseTheHistory) {
    pipevocoder pv;
    std::vector<float> prev(2 * kDim, 0.0f), f(kDim, 0.0f);
    // The history keeps the older frame first. After the call the frame with 2 has moved to the
    // front and the raw 6 takes its place.
    prev[0] = prev[kDim] = f[0] = 0.9f;
    prev[20] = 1.0f;
    prev[kDim + 20] = 2.0f;
    f[20] = 6.0f;
    const int passes = 1;
    pv.smooth3(prev.data(), passes, f.data(), 1);
    EXPECT_EQ(f[20], 9.0f * (1.0f / 3.0f));
    EXPECT_EQ(prev[20], 2.0f);
    EXPECT_EQ(prev[kDim + 20], 6.0f);
}

TEST(Lifecycle, InitFailsCleanlyOnBadArguments) {
    pipevocoder pv;
    EXPECT_FALSE(pv.init(32, 0, kDim));
    // c0 is field 7, so a frame of 7 fields has no room for it. Failed calls leave the instance
    // able to start, as the next line shows.
    EXPECT_FALSE(pv.init(32, 2, 7));
    EXPECT_TRUE(pv.init(32, 2, kDim));
    EXPECT_FALSE(pv.init(32, 2, kDim)) << "already running";
    std::vector<short> pcm;
    std::vector<float> frames(33 * kDim);
    EXPECT_FALSE(pv.push_data(frames.data(), 33)) << "more than a block";
    pv.clear();
    // After clear the vocoder is stopped, and a push yields no samples rather than failing.
    pv.push_and_get(frames.data(), 2, pcm, true, true);
    EXPECT_TRUE(pcm.empty());
}

TEST(Lifecycle, ThousandUtterancesWithoutGrowth) {
    voc::setDeterministicNoise(true);
    pipevocoder pv;
    ASSERT_TRUE(pv.init(32, 2, kDim));
    auto frames = makeFrames({40, 120.0f, 2, 1});
    std::vector<short> pcm, part;
    auto utterance = [&] {
        pv.reset(1.0f, 1.0f, 1.0f, false, 0, nullptr, nullptr, nullptr);
        pv.push_and_get(frames.data(), 32, part, false, true);
        pcm = part;
        pv.push_and_get(frames.data() + 32 * kDim, 8, part, true, true);
        pcm.insert(pcm.end(), part.begin(), part.end());
    };
    // Warm-up rounds let buffers reach their working size before the heap is measured.
    for (int i = 0; i < 50; ++i) utterance();
    const auto first = pcm;
#ifndef VOC_SANITIZED
    const size_t before = mallinfo2().uordblks;
#endif
    for (int i = 0; i < 1000; ++i) {
        utterance();
        ASSERT_EQ(pcm, first) << i;
    }
#ifndef VOC_SANITIZED
    const size_t after = mallinfo2().uordblks;
    // 64 KiB over 1000 utterances tolerates about 65 bytes each, so even a small buffer leaked per
    // utterance would exceed it.
    EXPECT_LT(after, before + 64 * 1024) << "heap in use grew from " << before << " to " << after;
#endif
    pv.clear();
    voc::setDeterministicNoise(false);
}

TEST(Settings, DirectCepstrumFlagSelectsTheConversion) {
    voc::setDeterministicNoise(true);
    pipevocoder pv;
    ASSERT_TRUE(pv.init(32, 2, kDim));
    auto frames = makeFrames({30, 120.0f, -1});
    std::vector<short> mel, direct;
    pv.reset(1.0f, 1.0f, 1.0f, false, 0, nullptr, nullptr, nullptr);
    pv.push_and_get(frames.data(), 30, mel, true, true);
    pv.reset(1.0f, 1.0f, 1.0f, true, 0, nullptr, nullptr, nullptr);
    pv.push_and_get(frames.data(), 30, direct, true, true);
    EXPECT_EQ(mel.size(), direct.size());
    EXPECT_NE(mel, direct);
    std::vector<short> loud;
    pv.reset(1.0f, 2.0f, 1.0f, false, 0, nullptr, nullptr, nullptr);
    pv.push_and_get(frames.data(), 30, loud, true, true);
    ASSERT_EQ(loud.size(), mel.size());
    // Truncation comes after the volume: 10.9 gives 10 at volume 1 and 21 at volume 2, where
    // doubling the first gives 20. The difference stays below 2.
    for (size_t i = 0; i < mel.size(); i += 97) EXPECT_NEAR(loud[i], 2 * mel[i], 2) << i;
    pv.clear();
    voc::setDeterministicNoise(false);
}

}  // namespace
