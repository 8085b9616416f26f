/*
 * Compares the real transform with sums computed directly in double precision, then checks how the
 * synthesizer handles a size it has no transform for. Forward and inverse are tested separately as
 * well as in a round trip, because a matching error in packing or sign would cancel in the round
 * trip. Inputs are seeded noise, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "vocoder/real_fft.h"
#include "vocoder/synthesis_realtime.h"

namespace {

std::vector<float> randomSignal(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> g;
    std::vector<float> x(static_cast<size_t>(n));
    for (auto& v : x) v = g(rng);
    return x;
}

TEST(RealFft, PackingAndSignMatchDirectDft) {
    for (int n : {128, 256, 512, 1024}) {
        SCOPED_TRACE(n);
        voc::RealFft fft(n);
        ASSERT_TRUE(fft.valid());
        const auto x = randomSignal(n, static_cast<unsigned>(n));
        std::vector<float> f(static_cast<size_t>(n));
        fft.forward(x.data(), f.data());
        const int h = n / 2;
        for (int k = 0; k <= h; ++k) {
            double c = 0, s = 0;
            for (int m = 0; m < n; ++m) {
                const double a = 2.0 * M_PI * k * m / n;
                c += x[m] * std::cos(a);
                s += x[m] * std::sin(a);
            }
            // The n outputs hold cosine sums at 0 to h and sine sums at h + 1 to n - 1. For n =
            // 128, f[64] is the Nyquist cosine and f[65] is the sine of bin 1. Sines of bins 0 and
            // h are zero and have no slot.
            EXPECT_NEAR(f[k], c, 2e-3) << "cosine sum, bin " << k;
            if (k > 0 && k < h) {
                EXPECT_NEAR(f[h + k], s, 2e-3) << "sine sum, bin " << k;
            }
        }
    }
}

TEST(RealFft, InverseIsUnscaledAndUndoesForward) {
    for (int n : {128, 1024}) {
        voc::RealFft fft(n);
        const auto x = randomSignal(n, 7);
        std::vector<float> f(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        fft.forward(x.data(), f.data());
        fft.inverse(f.data(), y.data());
        // The inverse does not divide by n, so callers must scale; the tolerance grows with n to
        // match.
        for (int i = 0; i < n; ++i) EXPECT_NEAR(y[i], n * x[i], 2e-3 * n) << i;
    }
}

TEST(RealFft, InverseOfPackedSpectrumFollowsTheDefinition) {
    // x'[m] = f[0] + (-1)^m f[H] + 2 sum (f[k] cos + f[H+k] sin)
    const int n = 128, h = 64;
    voc::RealFft fft(n);
    auto f = randomSignal(n, 3);
    std::vector<float> y(static_cast<size_t>(n));
    fft.inverse(f.data(), y.data());
    for (int m = 0; m < n; ++m) {
        double v = f[0] + ((m % 2) ? -f[h] : f[h]);
        for (int k = 1; k < h; ++k) {
            const double a = 2.0 * M_PI * k * m / n;
            v += 2.0 * (f[k] * std::cos(a) + f[h + k] * std::sin(a));
        }
        EXPECT_NEAR(y[m], v, 2e-3) << m;
    }
}

TEST(RealFft, RejectsSizesThatAreNotPowersOfTwo) {
    EXPECT_FALSE(voc::RealFft(100).valid());
    // 2 is a power of two but is refused as well, so a minimum size applies too.
    EXPECT_FALSE(voc::RealFft(2).valid());
}

TEST(SynthesizerTransforms, UnsupportedSizeLeavesOutputsUntouched) {
    WorldSynthesizer s;
    InitializeSynthesizer(16000, 5.0f, 1024, 64, 100, &s);
    s.fft_size = 100;  // not one of the four transforms
    s.spectrum_buffer.assign(s.spectrum_buffer.size(), 7.0f);
    dofft(&s);
    EXPECT_EQ(s.spectrum_buffer[5], 7.0f);
    s.fft_size = 1024;
    DestroySynthesizer(&s);
}

}  // namespace
