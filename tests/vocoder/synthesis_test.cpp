/*
 * Checks the real-time pulse renderer on small hand-made frames. The fixture hands two rows of
 * cepstrum and two of aperiodicity to the renderer, which draws a single pulse into the
 * synthesizer's own buffers, and each test reads those buffers back. Noise is switched to its
 * deterministic mode before a test and back afterwards, because that switch does not belong to the
 * synthesizer and would outlive it. The tests at the end need no synthesizer: they check the
 * choice of frames for a pulse time and the fast maths approximations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "vocoder/synthesis_realtime.h"

namespace {

// Two frames of cepstrum and aperiodicity rows.
struct Rows {
    std::vector<std::vector<float>> sp{2, std::vector<float>(513, 0.0f)};
    std::vector<std::vector<float>> ap{2, std::vector<float>(1024, 0.0f)};
    // These point into the vectors above, so a test must change values in place; resizing a row,
    // or copying a Rows, would leave pointers to the wrong storage.
    float* spp[2];
    float* app[2];
    Rows() {
        for (int i = 0; i < 2; ++i) {
            spp[i] = sp[i].data();
            app[i] = ap[i].data();
        }
    }
};

class Pulse : public testing::Test {
protected:
    void SetUp() override {
        voc::setDeterministicNoise(true);
        InitializeSynthesizer(16000, 5.0f, 1024, 64, 100, &synth);
    }
    void TearDown() override {
        DestroySynthesizer(&synth);
        voc::setDeterministicNoise(false);
    }
    // Picks the frames around time t out of the two rows and renders one pulse; with the default t
    // of 0 it sits on the first frame.
    void render(float voicing, int interval, float t = 0.0f) {
        voc::renderPulse(voicing, interval, rows.spp, rows.app, voc::pulseFrames(t, synth.frame_period, 2), 3,
                         &synth);
    }
    WorldSynthesizer synth;
    Rows rows;
};

TEST_F(Pulse, FlatEnvelopeGivesAPulseAtTheMiddle) {
    rows.sp[0][0] = rows.sp[1][0] = 4.0f;  // flat log amplitude 4
    render(1.0f, 160);
    const auto& out = synth.impulse_response;
    const int peak = static_cast<int>(std::max_element(out.begin(), out.end()) - out.begin());
    // 512 is the middle of the 1024-sample response. With d = 160 the expected height is about
    // 12.65 x 54.6 x 0.95 = 656.
    EXPECT_EQ(peak, 512);
    // sqrt(d) x e^4 x periodic share 0.95 (the raised floor of the aperiodicity is 0.05).
    EXPECT_NEAR(out[512], std::sqrt(160.0) * std::exp(4.0) * 0.95, 0.03 * out[512]);
}

TEST_F(Pulse, SingleC1GivesAMinimumPhaseResponse) {
    rows.sp[0][0] = rows.sp[1][0] = 4.0f;
    rows.sp[0][1] = rows.sp[1][1] = 0.5f;
    render(1.0f, 160);
    const auto& out = synth.impulse_response;
    // Compares magnitudes, since the largest swing of a shaped response may be negative.
    const int peak = static_cast<int>(
        std::max_element(out.begin(), out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
        out.begin());
    EXPECT_GE(peak, 512);
    EXPECT_LE(peak, 516);
    double before = 0, after = 0;
    for (int j = 0; j < 512; ++j) before += out[j] * out[j];
    for (int j = 512; j < 1024; ++j) after += out[j] * out[j];
    EXPECT_LT(before, 0.01 * after) << "energy sits after the pulse instant";
}

TEST_F(Pulse, SilenceIntervalZeroAndTheEarlierFrameRule) {
    struct Case {
        const char* name;
        float c0first, c0second;
        int interval;
        float t;
        bool silent;
    };
    // The first frame alone decides on silence. At t = 0.002 with 5 ms frames a blend would give
    // 0.6 x 0.29 + 0.4 x 6 = 2.57 in the first case and 0.18 in the second, the opposite of what
    // is expected against the 0.3 limit.
    const Case cases[] = {
        {"quiet first frame, loud second", 0.29f, 6.0f, 160, 0.002f, true},
        {"first frame at 0.3, second silent", 0.3f, 0.0f, 160, 0.002f, false},
        {"interval 0", 6.0f, 6.0f, 0, 0.002f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.sp[0][0] = c.c0first;
        rows.sp[1][0] = c.c0second;
        // Filled with ones, so that zeros afterwards prove the renderer cleared the buffer itself.
        std::fill(synth.impulse_response.begin(), synth.impulse_response.end(), 1.0f);
        render(1.0f, c.interval, c.t);
        const bool allZero = std::all_of(synth.impulse_response.begin(), synth.impulse_response.end(),
                                         [](float v) { return v == 0.0f; });
        EXPECT_EQ(allZero, c.silent);
    }
}

TEST_F(Pulse, AmplitudeCapAppliesOnlyAboveThreeFifthsOfTheBand) {
    rows.sp[0][0] = rows.sp[1][0] = 10.0f;  // e^10 > 8000
    render(0.0f, 32);                       // unvoiced: the pulse spectrum is left as built
    const float* P = synth.pulse_spectrum.data();
    // The expected value comes from the same approximation the renderer uses, about 22026, as
    // std::exp would differ by more than a float comparison allows.
    const float e10 = voc::fastExp(10.0f);
    EXPECT_GT(e10, 8000.0f);
    EXPECT_FLOAT_EQ(P[0], e10);
    // 0.6 x 512 = 307.2, so bin 307 is the last one left uncapped and 308 the first one cut to
    // 8000.
    EXPECT_FLOAT_EQ(P[307], e10);
    EXPECT_FLOAT_EQ(P[308], 8000.0f);
    EXPECT_FLOAT_EQ(P[511], 8000.0f);
    EXPECT_EQ(P[512], 0.0f);
}

TEST_F(Pulse, VoicedAperiodicityIsScaledAndClamped) {
    struct Case {
        double squared;
        float periodicShare;  // 1 - clamped aperiodicity
    };
    rows.sp[0][0] = rows.sp[1][0] = 4.0f;
    // The rows hold the root because the renderer squares them. Then 0.01 x 2.8 = 0.028 is raised
    // to the floor 0.05, giving a share of 0.95, and 0.2 x 2.8 = 0.56 gives 0.44.
    for (const Case& c : {Case{0.01, 0.95f}, Case{0.2, 0.44f}}) {
        const float r = static_cast<float>(std::sqrt(c.squared));
        std::fill(rows.ap[0].begin(), rows.ap[0].end(), r);
        std::fill(rows.ap[1].begin(), rows.ap[1].end(), r);
        render(1.0f, 160);
        EXPECT_NEAR(synth.aperiodicity[100], c.periodicShare, 1e-5) << c.squared;
    }
    // 0.4 x 2.8 is cut to 1: noise only, the share array keeps the clamped value.
    std::fill(rows.ap[0].begin(), rows.ap[0].end(), std::sqrt(0.4f));
    std::fill(rows.ap[1].begin(), rows.ap[1].end(), std::sqrt(0.4f));
    render(1.0f, 160);
    EXPECT_FLOAT_EQ(synth.aperiodicity[100], 1.0f);
}

TEST(PulseFrames, InterpolationAndClampAtTheEnd) {
    const voc::PulseFrames on = voc::pulseFrames(0.010f, 0.005f, 5);
    EXPECT_EQ(on.i0, on.i1);
    // 0.0125 / 0.005 = 2.5, halfway between frames 2 and 3.
    const voc::PulseFrames mid = voc::pulseFrames(0.0125f, 0.005f, 5);
    EXPECT_EQ(mid.i0, 2);
    EXPECT_EQ(mid.i1, 3);
    EXPECT_NEAR(mid.w, 0.5f, 1e-5);
    // Frame 200 is far past the end, so both indices stop at 4, the last of 5 frames.
    const voc::PulseFrames past = voc::pulseFrames(1.0f, 0.005f, 5);
    EXPECT_EQ(past.i0, 4);
    EXPECT_EQ(past.i1, 4);
    // The same time with a first frame of 2: indices 2 and 3 become 0 and 1.
    const voc::PulseFrames offset = voc::pulseFramesFrom(0.0125f, 0.005f, 5, 2);
    EXPECT_EQ(offset.i0, 0);
    EXPECT_EQ(offset.i1, 1);
}

TEST(FastApprox, CloseToTheLibraryFunctions) {
    // A ratio, so the limit is a relative error of 0.2% from e^-20 up to e^20.
    for (float x = -20.0f; x <= 20.0f; x += 0.37f) EXPECT_NEAR(voc::fastExp(x) / std::exp(x), 1.0, 2e-3) << x;
    EXPECT_EQ(voc::fastExp(-100.0f), 0.0f);
    for (float p = -3.14159f; p <= 3.14159f; p += 0.1f) {
        EXPECT_NEAR(voc::approxCos(p), std::cos(p), 1e-3) << p;
        EXPECT_NEAR(p * voc::approxSinOverPhi(p), std::sin(p), 1e-3) << p;
    }
}

}  // namespace
