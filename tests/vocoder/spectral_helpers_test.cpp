/*
 * Tests the numeric helpers bottom up: the table-based logarithm, the complex transform, frequency
 * warping, the frame-matrix conversions built on such steps, and minimum-phase analysis. Most
 * checks use inputs with a known answer or a round trip through a function and its inverse. The
 * logarithm depends on a shared table that fastlog_init builds and fastlog_free releases, so calls
 * belong between those two. The matrix functions take arrays of row pointers, here with a single
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "vocoder/spectral_helpers.h"

namespace {

TEST(Fastlog, TableCellsAndExponent) {
    ASSERT_TRUE(fastlog::fastlog_init(10));
    EXPECT_EQ(fastlog::fastlog(1.0), 0.0);
    EXPECT_DOUBLE_EQ(fastlog::fastlog(2.0), std::log(2.0));
    EXPECT_DOUBLE_EQ(fastlog::fastlog(1.5), std::log(1.5));
    // Precision 10 gives 1024 cells over one octave, each about 0.00098 wide, so 1.5004 falls in
    // the cell that starts at 1.5.
    EXPECT_DOUBLE_EQ(fastlog::fastlog(1.5004), std::log(1.5)) << "a value inside a cell gives its lower end";
    // Zero has exponent bits of 0 and an empty mantissa, so the result is -1023 ln 2, about
    // -709.09, instead of minus infinity.
    EXPECT_DOUBLE_EQ(fastlog::fastlog(0.0), -1023 * 0.6931471805599453);
    EXPECT_NEAR(fastlog::fastlog(123.4), std::log(123.4), std::log1p(1.0 / 1024));
    fastlog::fastlog_free();
    EXPECT_EQ(fastlog::fastlog_lookup, nullptr);
}

TEST(Fastlog, OutOfRangePrecisionIsRefusedNotFatal) {
    EXPECT_FALSE(fastlog::fastlog_init(0));
    // A double has 52 mantissa bits, so an index of 53 bits cannot be formed.
    EXPECT_FALSE(fastlog::fastlog_init(53));
    EXPECT_EQ(fastlog::fastlog_lookup, nullptr);
}

TEST(Radix2Fft, Nextpow2) {
    // The result is the exponent, never below 1: 5 needs 2^3 = 8 and 513 needs 2^10 = 1024.
    const std::pair<long, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {513, 10}, {1024, 10}};
    for (auto [n, k] : cases) EXPECT_EQ(voc::nextpow2(n), k) << n;
}

TEST(Radix2Fft, ImpulseAndRoundTripAndSign) {
    std::vector<float> re(64, 0.0f), im(64, 0.0f);
    re[0] = 1.0f;
    EXPECT_EQ(voc::fft(re.data(), im.data(), 64), 1);
    for (int k = 0; k < 64; ++k) {
        EXPECT_FLOAT_EQ(re[k], 1.0f);
        EXPECT_NEAR(im[k], 0.0f, 1e-6);
    }
    // A delayed impulse: X[k] = e^(-2 pi i k / N).
    std::fill(re.begin(), re.end(), 0.0f);
    std::fill(im.begin(), im.end(), 0.0f);
    re[1] = 1.0f;
    voc::fft(re.data(), im.data(), 64);
    // The forward exponent is negative, opposite to the sine sums of RealFft, so the two outputs
    // cannot be mixed without a sign change.
    EXPECT_NEAR(im[1], -std::sin(2 * M_PI / 64), 1e-6);
    std::mt19937 rng(5);
    std::normal_distribution<float> g;
    std::vector<float> x(64), y(64);
    for (auto& v : x) v = g(rng);
    for (auto& v : y) v = g(rng);
    re = x;
    im = y;
    voc::fft(re.data(), im.data(), 64);
    voc::ifft(re.data(), im.data(), 64);
    for (int i = 0; i < 64; ++i) {
        // ifft includes the division by N, unlike the inverse of RealFft.
        EXPECT_NEAR(re[i], x[i], 1e-5);
        EXPECT_NEAR(im[i], y[i], 1e-5);
    }
}

TEST(Freqt, ZeroConstantCopiesOrTruncates) {
    const float c[5] = {1, 2, 3, 4, 5};
    std::vector<float> out(8, -1.0f);
    // Sizes are passed as the highest index, so 7 means eight outputs; those beyond the input are
    // set to zero.
    voc::freqt(c, 4, out.data(), 7, 0.0f);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5, 0, 0, 0}));
    std::vector<float> shorter(3);
    voc::freqt(c, 4, shorter.data(), 2, 0.0f);
    EXPECT_EQ(shorter, (std::vector<float>{1, 2, 3}));
}

TEST(Freqt, OppositeConstantsUndoEachOther) {
    std::vector<float> c(25, 0.0f), m(200), back(25);
    for (int i = 0; i < 25; ++i) c[i] = std::pow(0.6f, float(i));
    // Warping spreads a short sequence over an endless one, so 200 coefficients are kept in
    // between to make the truncation error small enough for the way back.
    voc::freqt(c.data(), 24, m.data(), 199, 0.42f);
    voc::freqt(m.data(), 199, back.data(), 24, -0.42f);
    for (int i = 0; i < 25; ++i) EXPECT_NEAR(back[i], c[i], 1e-4) << i;
}

TEST(FrameMatrix, CepstrumMelCepstrumRoundTrip) {
    const int length = 512, h = 256;
    std::vector<float> cep(h + 1, 0.0f), mcep(41), back(h + 1);
    for (int i = 0; i <= 30; ++i) cep[i] = 0.5f * std::pow(0.7f, float(i));
    float* cr[] = {cep.data()};
    float* mr[] = {mcep.data()};
    float* br[] = {back.data()};
    voc::cep2mcep(cr, length, 1, mr, 40, 0.0f);
    for (int i = 0; i <= 40; ++i) EXPECT_FLOAT_EQ(mcep[i], cep[i]) << "alpha 0 keeps the cepstrum, " << i;
    voc::cep2mcep(cr, length, 1, mr, 40, 0.42f);
    voc::mcep2cep(mr, length, 1, br, 40, 0.42f);
    // Order 40 drops part of the warped sequence, so only the low coefficients are compared, with
    // a loose tolerance.
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(back[i], cep[i], 2e-3) << i;
}

TEST(FrameMatrix, ZeroCepstrumSpectraAndInverse) {
    std::vector<float> cep(513, 0.0f), spg(513), back(513);
    float* cr[] = {cep.data()};
    float* sr[] = {spg.data()};
    float* br[] = {back.data()};
    voc::cep2spg(cr, 1024, 1, sr);
    // A zero cepstrum means amplitude 1, and the power spectrum carries a factor of 2^-30, which
    // is (1 / 32768)^2. spg2cep removes it again, so c0 returns to 0.
    for (int k = 0; k <= 512; ++k) ASSERT_FLOAT_EQ(spg[k], std::ldexp(1.0f, -30)) << k;
    voc::spg2cep(sr, 1024, 1, br);
    EXPECT_NEAR(back[0], 0.0f, 1e-5);
    voc::RealFft fft(1024);
    std::vector<float> logAmp(513);
    voc::cep2spg(cep.data(), 1024, logAmp.data(), fft);
    // The single-frame overload gives log amplitude instead of power: ln(2^-15) = -10.3972.
    for (int k = 0; k <= 512; ++k) ASSERT_FLOAT_EQ(logAmp[k], -10.3972f);
}

TEST(FrameMatrix, PowerSpectrumRoundTrip) {
    std::vector<float> cep(513, 0.0f), spg(513), back(513);
    cep[0] = 8.0f;
    cep[1] = 0.4f;
    cep[2] = -0.2f;
    float* cr[] = {cep.data()};
    float* sr[] = {spg.data()};
    float* br[] = {back.data()};
    voc::cep2spg(cr, 1024, 1, sr);
    voc::spg2cep(sr, 1024, 1, br);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(back[i], cep[i], 1e-3) << i;
}

TEST(MinimumPhase, FlatLogSpectrumGivesUnitSpectrum) {
    voc::MinimumPhaseAnalysis m;
    ASSERT_TRUE(voc::InitializeMinimumPhaseAnalysis(64, &m));
    // GetMinimumPhaseSpectrum prints one line per bin to stdout, the index followed by a value;
    // size 64 has 33 bins.
    testing::internal::CaptureStdout();
    voc::GetMinimumPhaseSpectrum(&m);
    const std::string out = testing::internal::GetCapturedStdout();
    for (int k = 0; k <= 32; ++k) {
        EXPECT_FLOAT_EQ(m.minimum_phase_spectrum[2 * k], 1.0f);
        EXPECT_FLOAT_EQ(m.minimum_phase_spectrum[2 * k + 1], 0.0f);
    }
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 33);
    EXPECT_EQ(out.substr(0, 2), "0 ");
    EXPECT_EQ(std::stod(out.substr(2, out.find('\n') - 2)), 0.0);
    voc::DestroyMinimumPhaseAnalysis(&m);
    EXPECT_FALSE(voc::InitializeMinimumPhaseAnalysis(60, &m));
}

TEST(MinimumPhase, MagnitudeFollowsTheLogSpectrum) {
    voc::MinimumPhaseAnalysis m;
    ASSERT_TRUE(voc::InitializeMinimumPhaseAnalysis(256, &m));
    for (int k = 0; k <= 128; ++k) m.log_spectrum[k] = 1.0f + 0.5f * std::cos(2 * M_PI * k / 256.0);
    testing::internal::CaptureStdout();
    voc::GetMinimumPhaseSpectrum(&m);
    testing::internal::GetCapturedStdout();
    for (int k = 0; k <= 128; k += 16) {
        const double mag = std::hypot(m.minimum_phase_spectrum[2 * k], m.minimum_phase_spectrum[2 * k + 1]);
        // The log spectrum is a natural log of amplitude, so the magnitude's log must return it:
        // 1.5 at bin 0, 1.0 at bin 64 and 0.5 at bin 128.
        EXPECT_NEAR(std::log(mag), m.log_spectrum[k], 5e-3) << k;
    }
    voc::DestroyMinimumPhaseAnalysis(&m);
}

}  // namespace
