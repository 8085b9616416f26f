// The variances of the converted voice: their projection through the conversion's Jacobian, their
// scaling per dimension before quantisation, and what that scaling keeps of the generated tracks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "hmm_run.h"
#include "raw_tables.h"
#include "variance_scaling.h"
#include "writers/hts_toy_voice.h"
#include "writers/hts_voice_writer.h"

namespace {

using namespace tts::htsvoice;

TEST(ProjectVariances, MarginalAndConditionalOfKnownCovariances) {
    // J S J' = [[1, 1], [1, 3]]: marginal diag (1, 3); its inverse [[1.5, -0.5], [-0.5, 0.5]] gives the
    // conditional variances (2/3, 2).
    const std::vector<std::vector<double>> J = {{1.0, 0.0}, {1.0, 1.0}};
    const std::vector<double> var = {1.0, 2.0};
    std::vector<double> out;
    ASSERT_TRUE(projectVariances(J, var, VarianceProjection::marginal, out));
    EXPECT_NEAR(out[0], 1.0, 1e-12);
    EXPECT_NEAR(out[1], 3.0, 1e-12);
    ASSERT_TRUE(projectVariances(J, var, VarianceProjection::conditional, out));
    EXPECT_NEAR(out[0], 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(out[1], 2.0, 1e-12);
    // Two outputs that move as one: the marginal projection still has an answer, the conditional none.
    const std::vector<std::vector<double>> dependent = {{1.0, 0.0}, {2.0, 0.0}};
    ASSERT_TRUE(projectVariances(dependent, var, VarianceProjection::marginal, out));
    EXPECT_NEAR(out[1], 4.0, 1e-12);
    EXPECT_FALSE(projectVariances(dependent, var, VarianceProjection::conditional, out));
}

TEST(ScaleVariances, OneFactorPerDimensionAcrossWindowsAndMatrices) {
    // Rows: 2 windows x 2 dimensions of means, the same of variances, one more value (an MSD weight).
    std::vector<tts::tools::HtsMatrix> pdfs = {
        {{1, 2, 3, 4, 0.5f, 0.01f, 0.25f, 0.02f, 0.9f}},
        {{5, 6, 7, 8, 0.125f, 0.0f, 1.0f, 0.04f, 0.1f}},
    };
    const std::vector<double> factor = scaleVariances(pdfs, 2, 2, 10.0);
    ASSERT_EQ(factor.size(), 2u);
    EXPECT_DOUBLE_EQ(factor[0], 80.0);   // smallest of dimension 0: 0.125 (second matrix)
    EXPECT_NEAR(factor[1], 1000.0, 1e-3);  // smallest positive of dimension 1: 0.01f; the zero stays zero
    const std::vector<float> first = {1, 2, 3, 4, 40, 10, 20, 20, 0.9f};
    const std::vector<float> second = {5, 6, 7, 8, 10, 0, 80, 40, 0.1f};
    for (size_t c = 0; c < first.size(); ++c) {
        EXPECT_NEAR(pdfs[0][0][c], first[c], 1e-4) << c;
        EXPECT_NEAR(pdfs[1][0][c], second[c], 1e-4) << c;
    }
}

// The toy voice with log-F0 distributions whose variances are small and spread over decades between
// phones, as trained ones are (the toy's own are one value per column, which the quantiser keeps). The
// means take two values, a column's minimum and maximum, which it also keeps: what moves the quantised
// track is then the variances alone.
tts::tools::HtsVoiceData spreadVoice() {
    tts::tools::HtsToyVoiceOptions o;
    o.order = 12;
    tts::tools::HtsVoiceData v = tts::tools::makeToyHtsVoice(o);
    int k = 0;
    for (auto& m : v.lf0_pdfs)
        for (auto& row : m) {
            ++k;
            row[0] = k % 2 ? 5.3f : 4.8f;
            row[3] = 1e-3f * std::pow(10.0f, 0.5f * static_cast<float>(k % 5));   // static
            row[4] = 1e-4f * std::pow(10.0f, 0.6f * static_cast<float>(k % 3));   // delta
            row[5] = 5e-5f * std::pow(10.0f, 0.4f * static_cast<float>(k % 4));   // delta-delta
        }
    return v;
}

struct Tracks {
    std::vector<float> lf0, spectrum;
};

// Loads the voice's data, with its unquantised tables laid over when asked, and traces the labels.
Tracks trace(const tts::tools::HtsVoiceData& v, bool unquantised) {
    Tracks out;
    HmmVoice voice;
    testing::internal::CaptureStdout();
    const bool loaded = voice.load(tts::tools::writeHtsVoice(v));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded);
    if (!loaded) return out;
    std::string error;
    if (unquantised) {
        const std::string path = testing::TempDir() + "raw_" + std::to_string(getpid()) + ".f32";
        EXPECT_TRUE(writeRawTables(v, path));
        EXPECT_TRUE(overlayRawTables(voice.ms, path, error)) << error;
        std::remove(path.c_str());
    }
    const auto labels = tts::tools::toyHtsLabels({"pau", "m", "a", "n", "i", "m", "o", "n", "e", "pau"});
    SegmentTrace t;
    EXPECT_TRUE(traceSegment(voice, labels, 0, static_cast<int>(labels.size()) - 1, t, error)) << error;
    out.lf0 = t.lf0;
    out.spectrum = t.spectrum;
    return out;
}

double largestVoicedDifference(const std::vector<float>& a, const std::vector<float>& b) {
    EXPECT_EQ(a.size(), b.size());
    double d = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != tts::hts::kUnvoicedLf0 && b[i] != tts::hts::kUnvoicedLf0) d = std::fmax(d, std::fabs(a[i] - b[i]));
    return d;
}

TEST(ScaleVariances, KeepsTheGeneratedTracksAndTheirQuantisedPrecision) {
    const tts::tools::HtsVoiceData plain = spreadVoice();
    tts::tools::HtsVoiceData scaled = plain;
    scaleVariances(scaled.lf0_pdfs, 1, 3, 16.0);
    scaleVariances(scaled.spectrum_pdfs, scaled.spectrum_length / 3, 3, 16.0);

    const Tracks exact = trace(plain, true);
    ASSERT_FALSE(exact.lf0.empty());
    // Unquantised, the scaled tables generate the same tracks (up to the rounding of the single-precision
    // solution).
    const Tracks exactScaled = trace(scaled, true);
    EXPECT_LT(largestVoicedDifference(exact.lf0, exactScaled.lf0), 1e-3);
    ASSERT_EQ(exact.spectrum.size(), exactScaled.spectrum.size());
    for (size_t i = 0; i < exact.spectrum.size(); ++i) EXPECT_NEAR(exact.spectrum[i], exactScaled.spectrum[i], 1e-4);
    // Quantised, the small variances collapse onto few codes and the log-F0 track moves; scaled, they
    // keep their ratios and the track stays with the exact one.
    const double plainError = largestVoicedDifference(exact.lf0, trace(plain, false).lf0);
    const double scaledError = largestVoicedDifference(exact.lf0, trace(scaled, false).lf0);
    EXPECT_GT(plainError, 5.0 * scaledError) << plainError << " " << scaledError;
}

TEST(RawTables, RefusesATableFileOfAnotherVoice) {
    HmmVoice voice;
    tts::tools::HtsToyVoiceOptions o;
    o.order = 12;
    tts::tools::HtsVoiceData v = tts::tools::makeToyHtsVoice(o);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(voice.load(tts::tools::writeHtsVoice(v)));
    testing::internal::GetCapturedStdout();
    v.lf0_pdfs[0].pop_back();
    const std::string path = testing::TempDir() + "raw_other_" + std::to_string(getpid()) + ".f32";
    ASSERT_TRUE(writeRawTables(v, path));
    std::string error;
    EXPECT_FALSE(overlayRawTables(voice.ms, path, error));
    EXPECT_NE(error.find("bytes"), std::string::npos) << error;
    std::remove(path.c_str());
}

}  // namespace
