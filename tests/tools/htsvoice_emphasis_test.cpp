/*
 * Checks emphasiseFormants on one hand-made distribution row, using an EnvelopeConverter to
 * compare the band energy before and after. The row holds means and then variances for three
 * windows of M coefficients, and is changed in place.
 */
#include <gtest/gtest.h>

#include <vector>

#include "formant_emphasis.h"
#include "spectrum_to_lsp.h"

namespace {

using namespace tts::htsvoice;

TEST(FormantEmphasis, ScalesTheShapeAndKeepsTheBandPower) {
    SpectralConversion cfg;
    cfg.alpha = 0.55;
    cfg.sourceRate = 48000;
    cfg.order = 8;
    const int M = 4;
    const EnvelopeConverter converter(cfg, M);
    const std::vector<float> row = {1.0f, 0.6f, -0.3f, 0.2f,   0.1f, 0.05f, 0.02f, 0.01f,   0.0f, 0.0f, 0.04f, 0.0f,
                                    0.5f, 0.4f, 0.3f, 0.2f,    0.1f, 0.1f, 0.1f, 0.1f,      0.2f, 0.2f, 0.2f, 0.2f};
    std::vector<float> same = row;
    ASSERT_TRUE(emphasiseFormants(same, M, 0.0, converter));
    EXPECT_EQ(same, row);

    std::vector<float> out = row;
    ASSERT_TRUE(emphasiseFormants(out, M, 0.5, converter));
    for (int w = 0; w < 3; ++w)
        for (int m = 1; m < M; ++m) {
            // Variances start after the 3 * M = 12 means. With emphasis 0.5, means from m = 2 up
            // grow by 1.5 and variances by its square: -0.3 becomes -0.45, and its variance 0.3
            // becomes 0.675.
            const size_t i = static_cast<size_t>(w * M + m), v = static_cast<size_t>(3 * M + w * M + m);
            EXPECT_FLOAT_EQ(out[i], m >= 2 ? 1.5f * row[i] : row[i]) << w << " " << m;
            EXPECT_FLOAT_EQ(out[v], m >= 2 ? 2.25f * row[v] : row[v]) << w << " " << m;
        }
    EXPECT_EQ(out[static_cast<size_t>(M)], row[static_cast<size_t>(M)]);  // delta of c0 unchanged
    // The static c0 moves to make up for the power that the scaling changed.
    EXPECT_NE(out[0], row[0]);
    const std::vector<double> before(row.begin(), row.begin() + M), after(out.begin(), out.begin() + M);
    EXPECT_NEAR(converter.bandLogEnergy(after), converter.bandLogEnergy(before), 1e-5);
    std::vector<float> tooShort(5, 0.0f);
    EXPECT_FALSE(emphasiseFormants(tooShort, M, 0.5, converter));
}

}  // namespace
