/*
 * Checks the GRU cell against reference outputs and against small cells whose results can be
 * worked out by hand. Weights reach a cell as a run of floats: a cursor over the bytes is handed
 * to the constructor, which consumes them and reports bad sizes or short data through that cursor.
 * The cursor's state is therefore checked before the cell's output is trusted. An input matrix has
 * one row per time step, and the output has one row of hidden values for each.
 */
#include "front/cws/gru_cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "writers/byte_writer.h"

namespace {

using core_rnn_cell::GRUCell;
using core_rnn_cell::Matrix;

std::vector<char> readGolden() {
    std::vector<char> bytes;
    EXPECT_TRUE(tts::tools::readFile(std::string(TTS_TEST_DATA_DIR) + "/front/cws/data/gru_golden.bin", bytes));
    return bytes;
}

// Cases made by data/make_gru_golden.py, an independent NumPy version of the recurrence.
TEST(GRUCell, MatchesNumpyReference) {
    const std::vector<char> bytes = readGolden();
    tts::Cursor c(bytes.data(), bytes.size());
    int cases = 0;
    for (;;) {
        const int H = c.i32();
        if (H == 0 || !c.ok()) break;
        const int I = c.i32(), T = c.i32();
        GRUCell cell(c, H, I);
        ASSERT_TRUE(c.ok());
        ASSERT_EQ(cell.hiddenSize(), H);
        ASSERT_EQ(cell.inputSize(), I);
        Matrix x(T, I), want(T, H);
        for (int t = 0; t < T; ++t)
            for (int k = 0; k < I; ++k) x(t, k) = c.f32();
        for (int t = 0; t < T; ++t)
            for (int k = 0; k < H; ++k) want(t, k) = c.f32();
        ASSERT_TRUE(c.ok());
        const Matrix got = cell.call(x);
        ASSERT_EQ(got.rows(), T);
        ASSERT_EQ(got.cols(), H);
        for (int t = 0; t < T; ++t)
            for (int k = 0; k < H; ++k) EXPECT_NEAR(got(t, k), want(t, k), 1e-5f) << "H=" << H << " t=" << t << " k=" << k;
        // Nothing carries over between calls.
        EXPECT_TRUE(cell.call(x).isApprox(got, 0.0f));
        ++cases;
    }
    // A missing or cut file can end the loop early without a failed comparison, so the count is
    // checked too.
    EXPECT_EQ(cases, 4);
}

std::vector<char> cellBytes(int H, int I, float value) {
    tts::tools::ByteWriter w;
    const size_t n = GRUCell::serializedBytes(H, I) / 4;
    for (size_t k = 0; k < n; ++k) w.f32(value);
    return w.take();
}

TEST(GRUCell, ZeroWeightsKeepTheStateAtZeroAndEmptyInputGivesNoRows) {
    // With H=2 and I=1 there are 12 gate kernel, 4 gate bias, 6 candidate kernel and 2 candidate
    // bias values: 24 floats, 96 bytes.
    EXPECT_EQ(GRUCell::serializedBytes(2, 1), 96u);
    const std::vector<char> bytes = cellBytes(2, 1, 0.0f);
    tts::Cursor c(bytes.data(), bytes.size());
    GRUCell cell(c, 2, 1);
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c.atEnd());
    Matrix x(3, 1);
    x << 1.0f, -2.0f, 5.0f;
    const Matrix y = cell.call(x);
    EXPECT_TRUE(y.isZero(0.0f));
    const Matrix none = cell.call(Matrix(0, 1));
    EXPECT_EQ(none.rows(), 0);
    EXPECT_EQ(none.cols(), 2);
}

// The state starts at zero, so the update gate's share of the old state drops out and only (1 - u)
// * tanh(a) is left, about 0.164 here. The two gate biases differ, so swapping reset and update
// would give about 0.104 and fail.
TEST(GRUCell, FirstStepIsOneMinusUpdateTimesCandidate) {
    // Gate weights 0 and bias b: every gate is sigmoid(b); candidate weights 0 and bias a.
    const int H = 1, I = 1;
    tts::tools::ByteWriter w;
    w.f32(0).f32(0).f32(0).f32(0);  // gate kernel 2x2
    w.f32(0.3f).f32(-0.7f);         // gate bias: reset, update
    w.f32(0).f32(0);                // candidate kernel 2x1
    w.f32(0.25f);                   // candidate bias
    const auto bytes = w.take();
    tts::Cursor c(bytes.data(), bytes.size());
    GRUCell cell(c, H, I);
    ASSERT_TRUE(c.ok());
    Matrix x(1, 1);
    x << 4.0f;
    const float u = core_rnn_cell::sigmoid(-0.7f);
    EXPECT_NEAR(cell.call(x)(0, 0), (1 - u) * std::tanh(0.25f), 1e-6f);
}

TEST(GRUCell, ShortOrInvalidBlocksFailTheCursor) {
    const std::vector<char> bytes = cellBytes(2, 1, 0.5f);
    struct Case {
        const char* name;
        size_t size;
        int H, I;
    };
    // With both sizes at 1 << 30 the gate kernel alone would need 2^64 bytes, a product that wraps
    // to 0 in 64 bits and would seem to fit.
    const Case cases[] = {{"one byte short", bytes.size() - 1, 2, 1},
                          {"zero hidden", bytes.size(), 0, 1},
                          {"negative input", bytes.size(), 2, -1},
                          {"huge sizes", bytes.size(), 1 << 30, 1 << 30}};
    for (const Case& k : cases) {
        tts::Cursor c(bytes.data(), k.size);
        GRUCell cell(c, k.H, k.I);
        EXPECT_TRUE(c.failed()) << k.name;
        EXPECT_TRUE(cell.empty()) << k.name;
        // Even a cell that failed to load returns one row per input row.
        EXPECT_EQ(cell.call(Matrix(2, 1)).rows(), 2) << k.name;
    }
}

TEST(GRUCell, SigmoidMixesPrecisionsAsDocumented) {
    for (float x : {-20.0f, -1.5f, 0.0f, 0.1f, 3.0f, 30.0f}) {
        // The exponential is taken in float and the division in double. The comparison is exact,
        // so doing both steps in one precision could change the last bit and fail.
        const double e = static_cast<double>(std::exp(-x));
        EXPECT_EQ(core_rnn_cell::sigmoid(x), static_cast<float>(1.0 / (1.0 + e))) << x;
    }
    EXPECT_EQ(core_rnn_cell::sigmoid(0.0f), 0.5f);
}

}  // namespace
