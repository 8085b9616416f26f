/*
 * Checks the numerical path from mel-cepstra to line spectral pairs (LSPs) against answers found
 * independently. Two helpers make inputs: random stable prediction polynomials, and the cepstrum
 * of such a polynomial's inverse. The polynomials go through lpcToLsp and back through the
 * engine's HTS_lsp2lpc; the cepstra go through mcepToLsp, whose output is the log gain followed by
 * the LSPs. Other cases use values worked out by hand, a numerical derivative, and inputs that
 * must be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "htslib/hts_misc.h"
#include "htslib/hts_vocoder.h"
#include "htsvoice_file.h"
#include "spectrum_to_lsp.h"
#include "writers/byte_writer.h"

namespace {

using namespace tts::htsvoice;

// A stable A(z) from reflection coefficients (step-up recursion).
std::vector<double> stableLpc(int p, unsigned seed, double reach = 0.85) {
    std::mt19937 rng(seed);
    // A reach below 1 keeps the reflection coefficients inside (-1, 1), which is what puts the
    // roots of A(z) inside the unit circle.
    std::uniform_real_distribution<double> u(-reach, reach);
    std::vector<double> a{1.0};
    for (int i = 1; i <= p; ++i) {
        const double k = u(rng);
        std::vector<double> next(a.size() + 1, 0.0);
        for (size_t j = 0; j < a.size(); ++j) next[j] = a[j];
        // Reads a backwards while next is written, so the two must be separate vectors. With a =
        // {1, 0.5} and k = 0.2, next goes from {1, 0.5, 0} to {1, 0.6, 0.2}.
        for (int j = 1; j <= i; ++j) next[static_cast<size_t>(j)] += k * a[static_cast<size_t>(i - j)];
        a = next;
    }
    return a;
}

// Cepstrum of 1 / A(z): c0 = 0, c_n = -a_n - sum_{k<n} (k/n) c_k a_{n-k}.
std::vector<double> cepstrumOfAllPole(const std::vector<double>& a, int terms) {
    const int p = static_cast<int>(a.size()) - 1;
    std::vector<double> c(static_cast<size_t>(terms), 0.0);
    for (int n = 1; n < terms; ++n) {
        // Past the order the a_n term is gone but the sum goes on, so the cepstrum does not stop
        // at p. For a = {1, -0.5}: c1 = 0.5, c2 = 0.125, c3 = 0.0417, that is 0.5^n / n.
        double s = n <= p ? -a[static_cast<size_t>(n)] : 0.0;
        for (int k = 1; k < n; ++k)
            if (n - k <= p) s -= (static_cast<double>(k) / n) * c[static_cast<size_t>(k)] * a[static_cast<size_t>(n - k)];
        c[static_cast<size_t>(n)] = s;
    }
    return c;
}

TEST(SpectrumToLsp, LspAgreeWithTheEnginesInverse) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        for (int p : {2, 7, 10, 24}) {
            // The factor 31 exceeds the largest order, so each of the 80 cases has its own seed.
            const std::vector<double> a = stableLpc(p, seed * 31 + static_cast<unsigned>(p));
            std::vector<double> lsp;
            ASSERT_TRUE(lpcToLsp(a, lsp)) << p;
            ASSERT_EQ(lsp.size(), static_cast<size_t>(p));
            for (size_t i = 1; i < lsp.size(); ++i) EXPECT_LT(lsp[i - 1], lsp[i]);
            std::vector<float> w(lsp.begin(), lsp.end()), back(static_cast<size_t>(p) + 1);
            tts::hts::_HTS_Vocoder v{};
            ASSERT_TRUE(tts::hts::HTS_lsp2lpc(&v, w.data(), back.data(), p));
            for (int k = 0; k <= p; ++k) EXPECT_NEAR(back[static_cast<size_t>(k)], a[static_cast<size_t>(k)], 2e-4) << p << " " << k;
            tts::hts::HTS_free(v.lsp2lpc_work);
        }
    }
}

TEST(SpectrumToLsp, RecoversAKnownAllPoleEnvelope) {
    const int p = 10;
    const std::vector<double> a = stableLpc(p, 7, 0.6);  // resonances the grid resolves
    std::vector<double> c = cepstrumOfAllPole(a, 3000);
    c[0] = 0.3;  // gain e^0.3
    SpectralConversion cfg;
    cfg.order = p;
    cfg.gridPoints = 4096;
    std::vector<double> out, want;
    ASSERT_TRUE(mcepToLsp(c, cfg, out));
    ASSERT_TRUE(lpcToLsp(a, want));
    EXPECT_NEAR(out[0], 0.3, 1e-6);
    for (int i = 0; i < p; ++i) EXPECT_NEAR(out[static_cast<size_t>(i) + 1], want[static_cast<size_t>(i)], 1e-6) << i;
}

TEST(SpectrumToLsp, FlatEnvelopeAtHalfTheRate) {
    SpectralConversion cfg;
    cfg.sourceRate = 32000;
    cfg.alpha = 0.45;
    cfg.order = 8;
    std::vector<double> out;
    ASSERT_TRUE(mcepToLsp({0.7}, cfg, out));
    EXPECT_NEAR(out[0], 0.7 + 0.5 * std::log(0.5), 1e-9) << "half the power stays in the band";
    const double pi = std::acos(-1.0);
    // A constant envelope means A(z) = 1, whose sum and difference polynomials 1 + z^-9 and 1 -
    // z^-9 have roots that alternate at multiples of pi/9.
    for (int k = 1; k <= 8; ++k) EXPECT_NEAR(out[static_cast<size_t>(k)], k * pi / 9, 1e-7);
}

TEST(SpectrumToLsp, MelWarpingOfASingleCoefficient) {
    // With alpha 0 a single c1 is a cosine in w; with alpha the cosine is taken of the warped frequency.
    EXPECT_NEAR(mcepLogAmplitude({0.0, 1.0}, 0.0, 1.0), std::cos(1.0), 1e-12);
    const double w = 0.8, alpha = 0.45;
    const double b = std::atan2((1 - alpha * alpha) * std::sin(w), (1 + alpha * alpha) * std::cos(w) - 2 * alpha);
    EXPECT_NEAR(mcepLogAmplitude({0.0, 0.0, 1.0}, alpha, w), std::cos(2 * b), 1e-12);
}

TEST(SpectrumToLsp, JacobianMatchesDifferencesOfTheConversion) {
    const std::vector<double> c = {0.2, 0.5, -0.3, 0.1, 0.05};
    SpectralConversion cfg;
    cfg.alpha = 0.3;
    cfg.order = 6;
    std::vector<std::vector<double>> J;
    ASSERT_TRUE(mcepToLspJacobian(c, cfg, J));
    ASSERT_EQ(J.size(), 7u);
    EXPECT_NEAR(J[0][0], 1.0, 1e-6) << "c0 moves only the log gain";
    for (size_t i = 1; i < J.size(); ++i) EXPECT_NEAR(J[i][0], 0.0, 1e-6);
    std::vector<double> base, moved, c2 = c;
    // A one-sided difference has an error that grows with the step, hence the looser tolerance
    // below. Rows of J are outputs (log gain, then six LSPs), columns are cepstral coefficients.
    c2[2] += 1e-3;
    ASSERT_TRUE(mcepToLsp(c, cfg, base));
    ASSERT_TRUE(mcepToLsp(c2, cfg, moved));
    for (size_t i = 0; i < J.size(); ++i) EXPECT_NEAR((moved[i] - base[i]) / 1e-3, J[i][2], 2e-3) << i;
}

TEST(SpectrumToLsp, RefusesRootsThatDoNotAlternate) {
    // The engine's inverse of LSPs given out of order: 0.5 and 0.6 become roots of the sum polynomial,
    // 0.9 and 1.5 of the difference one. All four lie on the unit circle, so a scan finds four roots, but
    // they do not alternate and the A(z) they make is not minimum-phase.
    const std::vector<float> w = {0.5f, 0.9f, 0.6f, 1.5f};
    std::vector<float> a(5);
    tts::hts::_HTS_Vocoder v{};
    ASSERT_TRUE(tts::hts::HTS_lsp2lpc(&v, w.data(), a.data(), 4));
    tts::hts::HTS_free(v.lsp2lpc_work);
    std::vector<double> lsp;
    EXPECT_FALSE(lpcToLsp(std::vector<double>(a.begin(), a.end()), lsp));
    // In order, the same values are the LSPs of a minimum-phase A(z), found again.
    const std::vector<float> ordered = {0.5f, 0.6f, 0.9f, 1.5f};
    // A fresh vocoder, because v still holds the work pointer freed above.
    tts::hts::_HTS_Vocoder v2{};
    ASSERT_TRUE(tts::hts::HTS_lsp2lpc(&v2, ordered.data(), a.data(), 4));
    tts::hts::HTS_free(v2.lsp2lpc_work);
    ASSERT_TRUE(lpcToLsp(std::vector<double>(a.begin(), a.end()), lsp));
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(lsp[i], ordered[i], 1e-4) << i;
}

TEST(SpectrumToLsp, LevinsonRefusesWhatIsNotAnAutocorrelation) {
    std::vector<double> a;
    double e = 0;
    // The three refusals: no energy at lag 0 to divide by; a lag larger than lag 0, which gives a
    // reflection coefficient of -2 and a negative error 1 - 4; and one lag where order 3 needs
    // four.
    EXPECT_FALSE(levinson({0.0, 0.0}, 1, a, e));
    EXPECT_FALSE(levinson({1.0, 2.0}, 1, a, e));
    EXPECT_FALSE(levinson({1.0}, 3, a, e));
    // The reflection coefficient is -1/2, so the error is 2 * (1 - 0.25) = 1.5.
    ASSERT_TRUE(levinson({2.0, 1.0}, 1, a, e));
    EXPECT_DOUBLE_EQ(a[1], -0.5);
    EXPECT_DOUBLE_EQ(e, 1.5);
}

}  // namespace
