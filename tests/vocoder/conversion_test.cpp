/*
 * Checks the lookup tables and the conversions that turn one frame's parameters into a row of bins
 * or cepstrum values. Expected results come from outside the code under test: listed anchor
 * constants, Parseval's energy sum, a closed-form series or direct evaluation of a cosine sum.
 * Several output rows are prefilled with a value the conversion should not produce, so that an
 * entry it skipped shows up. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "vocoder/frame_conversion.h"
#include "vocoder/vocoder_tables.h"

namespace {

TEST(ApTables, PassThroughEveryAnchor) {
    struct Anchor {
        int bin;
        float value;
    };
    for (const Anchor& a : {Anchor{0, 0.416807f}, Anchor{128, 0.44768f}, Anchor{256, 0.69762f},
                            Anchor{384, 0.814035f}, Anchor{511, 0.998165f}, Anchor{512, 1.0f}}) {
        EXPECT_EQ(voc::ap_average[a.bin], a.value) << a.bin;
    }
    const float coeff[3][3] = {{-0.0660053f, -0.0373055f, 0.0f},
                               {0.0474741f, -0.0579306f, 0.0f},
                               {0.00725697f, -0.0353726f, 0.0f}};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(voc::ap_coeff[b][0], coeff[b][0]);
        EXPECT_EQ(voc::ap_coeff[b][256], coeff[b][1]);
        EXPECT_EQ(voc::ap_coeff[b][512], coeff[b][2]);
        for (int k = 0; k < 513; ++k) EXPECT_LE(std::fabs(voc::ap_coeff[b][k]), 0.1f);
    }
    for (int k = 1; k < 513; ++k) EXPECT_GE(voc::ap_average[k], voc::ap_average[k - 1]) << "rises, bin " << k;
}

TEST(ApTables, NoiseRowsFollowTheBurstRule) {
    for (int r = 0; r < voc::noise_sp_buf_size; ++r) {
        EXPECT_EQ(voc::noise_sp_buf[r][0], 0.0f);
        EXPECT_EQ(voc::noise_sp_buf[r][1], 0.0f);
        // Rows interleave real and imaginary parts, so index 1025 = 2 * 512 + 1 is the imaginary
        // part of the Nyquist bin, which is zero for a real signal.
        EXPECT_EQ(voc::noise_sp_buf[r][1025], 0.0f);
        // Parseval over the 1024-point spectrum of a 256-sample burst of unit variance: sum |X|^2 / 1024
        // is the burst's energy, about 256.
        double e = 0;
        for (int k = 0; k <= 512; ++k) {
            const double p = double(voc::noise_sp_buf[r][2 * k]) * voc::noise_sp_buf[r][2 * k] +
                             double(voc::noise_sp_buf[r][2 * k + 1]) * voc::noise_sp_buf[r][2 * k + 1];
            // Bins 1 to 511 count twice because the row leaves out their mirror images 513 to
            // 1023; bins 0 and 512 have no mirror.
            e += (k == 0 || k == 512) ? p : 2 * p;
        }
        e /= 1024.0;
        EXPECT_GT(e, 256 * 0.7);
        EXPECT_LT(e, 256 * 1.4);
    }
}

TEST(Pap2ap, ZeroBandsGiveTheAverageAndBandsAddLinearly) {
    std::vector<float> row(1024, -1.0f);
    const float zero[3] = {0, 0, 0};
    pap2ap(1, zero, 3, row.data(), 1024);
    EXPECT_FLOAT_EQ(row[0], 0.416807f);
    EXPECT_FLOAT_EQ(row[512], 1.0f);
    EXPECT_EQ(row[513], -1.0f) << "entries above N/2 are not written";
    const float bap[3] = {1.0f, 2.0f, -1.0f};
    pap2ap(1, bap, 3, row.data(), 1024);
    // Each band adds its value times its coefficient to the average: 0.69762 - 0.0373055 -
    // 0.1158612 + 0.0353726 = 0.5798259.
    EXPECT_FLOAT_EQ(row[256], 0.69762f - 0.0373055f - 2 * 0.0579306f + 0.0353726f);
}

TEST(Mcep2cep, C0AloneIsCopied) {
    std::vector<float> mc(41, 0.0f), row(513, 9.0f);
    mc[0] = 2.5f;
    mcep2cep(mc.data(), 1024, row.data(), 40, 0.42f);
    EXPECT_FLOAT_EQ(row[0], 2.5f);
    for (int k = 1; k < 513; ++k) ASSERT_EQ(row[k], 0.0f) << k;
}

TEST(Mcep2cep, C1AloneGivesTheWarpedGeometricSeries) {
    std::vector<float> mc(41, 0.0f), row(513);
    mc[1] = 1.0f;
    mcep2cep(mc.data(), 1024, row.data(), 40, 0.42f);
    // With a = 0.42, 2 cos phi(w) expands to -2a + 2(1 - a^2)(cos w + a cos 2w + ...). So c0 is
    // -0.84, c1 is 1 - 0.1764 = 0.8236, and later terms shrink by 0.42 each.
    EXPECT_NEAR(row[0], -0.84f, 1e-6);
    EXPECT_NEAR(row[1], 0.8236f, 1e-6);
    EXPECT_NEAR(row[2], 0.345912f, 1e-6);
    EXPECT_NEAR(row[3], 0.145283f, 1e-6);
    for (int k = 4; k <= 126; ++k) EXPECT_NEAR(row[k], row[k - 1] * 0.42f, 1e-7) << k;
    // The series is cut after index 126, and the rest of the row holds exact zeros.
    for (int k = 127; k < 513; ++k) ASSERT_EQ(row[k], 0.0f) << k;
}

// Log amplitude from a cepstrum row (c0 + 2 sum c_n cos n w) against the mel-cepstrum evaluated on the
// warped frequency axis (mc0 + 2 sum mc_m cos m phi(w)).
TEST(Mcep2cep, MatchesDirectEvaluationOnTheWarpedAxis) {
    std::mt19937 rng(11);
    std::normal_distribution<float> g(0.0f, 0.3f);
    std::vector<float> mc(41), row(513);
    for (int i = 0; i <= 40; ++i) mc[i] = g(rng) / float(1 + i);
    mc[0] = 4.0f;
    const double alpha = 0.42;
    mcep2cep(mc.data(), 1024, row.data(), 40, static_cast<float>(alpha));
    for (double w = 0.0; w <= M_PI; w += M_PI / 37) {
        double viaCep = row[0];
        for (int n = 1; n < 512; ++n) viaCep += 2.0 * row[n] * std::cos(n * w);
        // Phase of a first-order all-pass: 0 and pi map to themselves, while pi/2 moves up to
        // about 2.366.
        const double phi = w + 2.0 * std::atan(alpha * std::sin(w) / (1.0 - alpha * std::cos(w)));
        double direct = mc[0];
        for (int m = 1; m <= 40; ++m) direct += 2.0 * mc[m] * std::cos(m * phi);
        EXPECT_NEAR(viaCep, direct, 1e-3) << "w = " << w;
    }
}

TEST(Dcep2cep, PassesCoefficientsThroughAsTheCepstrum) {
    std::vector<float> c(41), row(513, 5.0f);
    for (int i = 0; i <= 40; ++i) c[i] = 0.1f * i - 1.0f;
    dcep2cep(c.data(), 40, row.data(), 513);
    for (int i = 0; i <= 40; ++i) EXPECT_EQ(row[i], c[i]);
    for (int k = 41; k < 513; ++k) ASSERT_EQ(row[k], 0.0f);
}

}  // namespace
