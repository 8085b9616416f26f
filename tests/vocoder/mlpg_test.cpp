/*
 * Checks the in-place smoothing of field 1 across runs of voiced frames. Field 0 decides voicing,
 * which splits the buffer into runs; each run is then solved from its static means together with
 * the delta fields, and unvoiced frames get a log-zero marker. The cases cover the voicing
 * threshold, runs too short to smooth, inputs whose exact solution is known, and independence
 * between runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vocoder/mlpg.h"

namespace {

constexpr int kDim = 48;

struct F {
    float v, mean, delta, delta2;
};

std::vector<float> frames(const std::vector<F>& in) {
    std::vector<float> out(in.size() * kDim);
    for (size_t k = 0; k < in.size(); ++k) {
        float* p = out.data() + k * kDim;
        p[0] = in[k].v;
        p[1] = in[k].mean;
        p[2] = in[k].delta;
        p[3] = in[k].delta2;
        // The remaining fields get distinct values from 104 to 147, so a stray write by do_mlpg
        // changes something the tests can compare.
        for (int i = 4; i < kDim; ++i) p[i] = 100.0f + i;
    }
    return out;
}

// Reads field 1 of frame k, which holds the static mean before do_mlpg and the smoothed value
// after it.
float lf0(const std::vector<float>& f, int k) { return f[static_cast<size_t>(k) * kDim + 1]; }

TEST(Mlpg, NoFramesLeavesTheBufferAlone) {
    auto f = frames({{0.9f, 5.0f, 0, 0}});
    const auto before = f;
    do_mlpg(f.data(), 0, kDim);
    do_mlpg(f.data(), -3, kDim);
    EXPECT_EQ(f, before);
}

TEST(Mlpg, UnvoicedFramesGetLogZeroAndOnlyField1Changes) {
    auto f = frames({{0.1f, 5.0f, 1, 2}, {0.4999f, 5.0f, 1, 2}, {0.5f, 4.0f, 0, 0}, {0.2f, 3.0f, 0, 0}});
    const auto before = f;
    do_mlpg(f.data(), 4, kDim);
    EXPECT_EQ(lf0(f, 0), -1.0e10f);
    EXPECT_EQ(lf0(f, 1), -1.0e10f) << "0.4999 is unvoiced";
    EXPECT_FLOAT_EQ(lf0(f, 2), 4.0f) << "exactly 0.5 is voiced; a single frame keeps its mean";
    EXPECT_EQ(lf0(f, 3), -1.0e10f);
    for (size_t i = 0; i < f.size(); ++i) {
        if (i % kDim != 1) {
            ASSERT_EQ(f[i], before[i]) << i;
        }
    }
}

// The deltas here disagree strongly with the means, yet runs of one or two frames must ignore
// them.
TEST(Mlpg, RunsOfOneOrTwoKeepTheirStaticMeans) {
    auto f = frames({{0.9f, 5.0f, 3, 3}, {0.9f, 4.5f, -3, 1}, {0.1f, 0, 0, 0}, {0.9f, 4.2f, 9, 9}});
    do_mlpg(f.data(), 4, kDim);
    EXPECT_FLOAT_EQ(lf0(f, 0), 5.0f);
    EXPECT_FLOAT_EQ(lf0(f, 1), 4.5f);
    EXPECT_FLOAT_EQ(lf0(f, 3), 4.2f);
}

TEST(Mlpg, ConstantsAndRampsAreReproduced) {
    struct Case {
        const char* name;
        float a, b;
    };
    for (const Case& c : {Case{"constant", 5.0f, 0.0f}, Case{"rising ramp", 4.0f, 0.01f},
                          Case{"falling ramp", 5.5f, -0.02f}}) {
        SCOPED_TRACE(c.name);
        std::vector<F> in;
        // Means, a delta equal to the slope per frame and a zero second delta agree with one
        // another, so the exact answer is the input. The rising ramp, for example, ends at 4 +
        // 0.01 * 59 = 4.59.
        for (int k = 0; k < 60; ++k) in.push_back({0.9f, c.a + c.b * k, c.b, 0.0f});
        auto f = frames(in);
        do_mlpg(f.data(), 60, kDim);
        for (int k = 0; k < 60; ++k) EXPECT_NEAR(lf0(f, k), c.a + c.b * k, 2e-5) << k;
    }
}

TEST(Mlpg, DeltasPullInnerFramesTowardsNeighbours) {
    // A spike in the middle of a constant run is smoothed; the run's edges are tied to it too.
    std::vector<F> in;
    // Zero deltas ask for a flat line, which the 6.0 in the middle contradicts; the solution
    // settles between the two.
    for (int k = 0; k < 5; ++k) in.push_back({0.9f, k == 2 ? 6.0f : 5.0f, 0, 0});
    auto f = frames(in);
    do_mlpg(f.data(), 5, kDim);
    EXPECT_LT(lf0(f, 2), 6.0f);
    EXPECT_GT(lf0(f, 2), 5.0f);
    EXPECT_GT(lf0(f, 1), 5.0f);
    EXPECT_GT(lf0(f, 0), 5.0f) << "edge frames are tied to their neighbours through the inner ones";
}

TEST(Mlpg, RunsSeparatedByOneUnvoicedFrameAreIndependent) {
    std::vector<F> a, b;
    for (int k = 0; k < 11; ++k) {
        const bool v = k != 5;
        a.push_back({v ? 0.9f : 0.1f, 5.0f + 0.1f * (k % 3), 0.05f, -0.02f});
        b.push_back(a.back());
        if (k > 5) b.back().mean += 0.7f;  // change only the second run
    }
    auto fa = frames(a), fb = frames(b);
    do_mlpg(fa.data(), 11, kDim);
    do_mlpg(fb.data(), 11, kDim);
    // Exact equality is intended: raising frames 6 to 10 by 0.7 must not alter even the last bit
    // of frames 0 to 4.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(lf0(fa, k), lf0(fb, k)) << k;
}

}  // namespace
