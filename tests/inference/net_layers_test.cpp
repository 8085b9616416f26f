// Fully connected and element-wise layers, the element-wise kernels and the int8 dot product.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "inference/cpu-layers/ElementwiseLayers.h"
#include "inference/cpu-layers/FullyConnectedLayer.h"
#include "inference/cpu-layers/kernels_elementwise.h"
#include "inference/cpu-layers/kernels_int8.h"
#include "net_test_util.h"

namespace {

// Checks the CPU layers and their kernels against hand-worked numbers, a plain reference loop or a
// second implementation of the same kernel. Kernels are called on raw float or int8 buffers;
// layers are either driven directly through ForwardInference or built from NetworkWriter bytes and
// run inside an InferenceNet. Where two paths must agree exactly, the comparison is on bit
// patterns, because == treats -0.0f and 0.0f as equal and NaN as unequal to itself. Tolerances
// appear only where the reference rounds differently from the layer.
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The ends saturate to exact values: 20 must give exactly 1 and -100 exactly +0, not a tiny
// positive number. NaN must come out as 0 instead of spreading.
TEST(FastLogistic, GivesTheDocumentedValues) {
    const struct {
        float x, y;
    } cases[] = {{0.0f, 0.5f}, {1.0f, 0.73105913f}, {-5.0f, 0.0066928626f}, {20.0f, 1.0f}, {-100.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) EXPECT_EQ(bits(tts::kernels::fastLogistic(c.x)), bits(c.y)) << c.x;
}

TEST(ElementwiseKernels, ReluKeepsNegativeZeroAndNaN) {
    // These are the results of a plain x < 0 test: it is false for -0.0f and for NaN, so both pass
    // through, while -1e-30f is replaced by +0.
    float x[4] = {-0.0f, std::numeric_limits<float>::quiet_NaN(), -1e-30f, 2.0f};
    relu(1, 4, 4, x);
    EXPECT_EQ(bits(x[0]), bits(-0.0f));
    EXPECT_TRUE(std::isnan(x[1]));
    EXPECT_EQ(bits(x[2]), bits(0.0f));
    EXPECT_EQ(x[3], 2.0f);
}

// The OpenMP split must give the calling thread's results exactly.
TEST(ElementwiseKernels, TeamSplitGivesTheSerialResults) {
    namespace team = tts::kernels::team;
    // The lengths n * 13 are 13, 39, 52, 65 and 13013. None is a multiple of 8, so work done in
    // groups of eight leaves a remainder, and n = 1 gives a team only a single row to share.
    for (int n : {1, 3, 4, 5, 1001}) {
        const std::vector<float> src = nettest::randomFloats(n * 13, 3, -8, 8);
        const std::vector<float> coef = nettest::randomFloats(n * 13, 4, -2, 2);
        const int m = n * 13;
        // The kernels overwrite their buffer, so each gets its own copy of src. Index k pairs the
        // serial result in a with the team result in b and names the kernel in the failure
        // message.
        std::vector<std::vector<float>> a(6, src), b(6, src);
        recurrent_activation(a[0].data(), m);
        team::recurrent_activation(b[0].data(), m);
        activation(a[1].data(), m);
        team::activation(b[1].data(), m);
        MatAddConst(a[2].data(), 0.3f, m);
        team::MatAddConst(b[2].data(), 0.3f, m);
        MatMulCoef(a[3].data(), coef.data(), m);
        team::MatMulCoef(b[3].data(), coef.data(), m);
        mul_vector(n, 13, a[4].data(), coef.data());
        team::mul_vector(n, 13, b[4].data(), coef.data());
        relu(n, 13, 13, a[5].data());
        team::relu(n, 13, b[5].data());
        for (size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(nettest::sameBits(a[k], b[k])) << "kernel " << k << ", n " << m;
    }
}

TEST(Int8Kernel, SimdAndPortablePathsGiveTheSameSums) {
    if (!tts::kernels::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(5);
    // Weights may be -128 but inputs stop at -127, so agreement is shown only for inputs in that
    // range. Two adjacent products then reach at most 2 * 127 * 128 = 32512, which still fits in
    // 16 bits.
    std::uniform_int_distribution<int> xs(-127, 127), ws(-128, 127);
    // Lengths 31, 32 and 33 sit on both sides of a 32-byte vector, and 0 checks that an empty
    // column still gets a sum stored.
    for (int n : {0, 1, 7, 31, 32, 33, 64, 100, 1023}) {
        for (int cols : {1, 3, 4, 8, 9, 17}) {
            std::vector<int8_t> x(n), w(static_cast<size_t>(n) * cols);
            for (auto& v : x) v = static_cast<int8_t>(xs(rng));
            for (auto& v : w) v = static_cast<int8_t>(ws(rng));
            // Different start values make a column that neither path writes show up as a mismatch.
            std::vector<int32_t> a(cols, -1), b(cols, -2);
            tts::kernels::dotColumnsI8Portable(x.data(), w.data(), n, cols, a.data());
            tts::kernels::dotColumnsI8Avx2(x.data(), w.data(), n, cols, b.data());
            EXPECT_EQ(a, b) << "n " << n << " cols " << cols;
        }
    }
    // Extremes: every product at its largest magnitude.
    const int n = 4096;
    // Weights lie column after column, so w[i] belongs to column 0 and w[n + i] to column 1. The
    // larger sum is 127 * 128 * 4096 = 66584576, well within int32_t.
    std::vector<int8_t> x(n, -127), w(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        w[i] = -128;
        w[n + i] = 127;
    }
    int32_t a[2], b[2];
    tts::kernels::dotColumnsI8Portable(x.data(), w.data(), n, 2, a);
    tts::kernels::dotColumnsI8Avx2(x.data(), w.data(), n, 2, b);
    EXPECT_EQ(a[0], 127 * 128 * n);
    EXPECT_EQ(a[1], -127 * 127 * n);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
}

// Inputs round up to a multiple of 16 and outputs to a multiple of 12: 17 by 13 becomes 32 * 24 =
// 768 floats. The shape still reports the unrounded sizes.
TEST(FullyConnected, WeightBlockIsRoundedUpTo16By12) {
    const struct {
        int in, out;
        size_t floats;
    } cases[] = {{16, 12, 192}, {17, 13, 768}, {20, 30, 32 * 36}, {1, 1, 16 * 12}};
    for (const auto& c : cases) {
        FullyConnectedLayer l(c.in, c.out);
        EXPECT_EQ(l.weightBlockFloats(), c.floats) << c.in << "x" << c.out;
        EXPECT_EQ(l.weights.shape, (std::vector<int>{c.in, c.out}));
    }
}

// Every fully connected kind against a plain loop, and the 0/1 shortcut against the product.
TEST(FullyConnected, KindsComputeTheirFormula) {
    const int in = 19, out = 7, rows = 5;
    const std::vector<float> w = nettest::randomFloats(in * out, 1), b = nettest::randomFloats(out, 2);
    std::vector<float> x = nettest::randomFloats(in * rows, 3);
    std::vector<float> binary(in * rows);
    // Since 7 leaves remainder 1 when divided by 3, every third element is 1. With 19 inputs per
    // row the pattern shifts from row to row, so the rows differ.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = (i * 7 % 3 == 0) ? 1.0f : 0.0f;
    // The reference sums in double and reads weight i * out + j, that is, all outputs of one input
    // lie together.
    auto affine = [&](const std::vector<float>& rowsIn, int r, int j) {
        double s = b[j];
        for (int i = 0; i < in; ++i) s += rowsIn[r * in + i] * w[i * out + j];
        return static_cast<float>(s);
    };
    // Types 3 and 16 clamp negative sums to zero, type 6 applies the logistic function and type 0
    // returns the bare sum. Type 16 gets the binary input because it equals the full product only
    // when inputs are 0 or 1.
    for (int type : {0, 3, 6, 16}) {
        InferenceNet net;
        tts::tools::NetworkWriter wr(0);
        wr.input(in);
        if (type == 6)
            wr.fcSigmoid(out, w, b);
        else
            wr.fc(type, out, w, b);
        ASSERT_TRUE(nettest::load(net, wr.bytes()));
        const std::vector<float>& input = type == 16 ? binary : x;
        const std::vector<float> y = nettest::run(net, input, 1, rows);
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < out; ++j) {
                float e = affine(input, r, j);
                if (type == 3 || type == 16) e = std::max(e, 0.0f);
                if (type == 6) e = 1.0f / (1.0f + std::exp(-e));
                EXPECT_NEAR(y[r * out + j], e, type == 6 ? 2e-3 : 1e-5) << "type " << type;
            }
    }
}

// Rows 0 and 1 contain no exact 1, so only the bias remains: -1 is clamped to 0 and 0.5 stays. Row
// 2 adds the weights of inputs 0 and 2: 1 + 100 - 1 = 100 and 2 + 200 + 0.5 = 202.5.
TEST(FullyConnected, ZeroOneReluAddsOnlyExactOnes) {
    ZeroOneReluLayer l(3, 2);
    const float w[] = {1, 2, 10, 20, 100, 200};
    std::memcpy(l.weights.data, w, sizeof w);
    l.bias.data[0] = -1;
    l.bias.data[1] = 0.5f;
    DataDescriptor<float> in, out;
    in.allocate({1, 3, 3});
    out.allocate({1, 3, 2});
    const float rows[] = {0, 0, 0, 0.999999f, 2.0f, 0.5f, 1, 0, 1};
    std::memcpy(in.data, rows, sizeof rows);
    l.ForwardInference(&in, &out);
    EXPECT_EQ(std::vector<float>(out.data, out.data + 6), (std::vector<float>{0, 0.5f, 0, 0.5f, 100, 202.5f}));
}

TEST(ElementwiseLayers, VectorLayersTreatEveryRowAlike) {
    DataDescriptor<float> in, out;
    in.allocate({1, 2, 2});
    out.allocate({1, 2, 2});
    const float rows[] = {1, 1, 3, 3};
    AddLayer add(2);
    MulLayer mul(2);
    // The casts give both pointers one type, which the braced list needs.
    for (VectorLayer* l : {static_cast<VectorLayer*>(&add), static_cast<VectorLayer*>(&mul)}) {
        l->vector.data[0] = 1;
        l->vector.data[1] = 2;
    }
    std::memcpy(in.data, rows, sizeof rows);
    add.ForwardInference(&in, &out);
    EXPECT_EQ(std::vector<float>(out.data, out.data + 4), (std::vector<float>{2, 3, 4, 5}));
    // The input is reused here, so these numbers also require that add left it unchanged.
    mul.ForwardInference(&in, &out);
    EXPECT_EQ(std::vector<float>(out.data, out.data + 4), (std::vector<float>{1, 2, 3, 6}));
}

TEST(ElementwiseLayers, AddNoiseAppendsTheSameNoiseRowEveryCall) {
    AddNoiseLayer l(3, 5, 1, 4);
    ASSERT_TRUE(l.ok());
    DataDescriptor<float> in, out;
    in.allocate({1, 4, 3});
    out.allocate({1, 4, 5});
    for (int i = 0; i < 12; ++i) in.data[i] = static_cast<float>(i);
    l.ForwardInference(&in, &out);
    const std::vector<float> first(out.data, out.data + 20);
    l.ForwardInference(&in, &out);
    EXPECT_EQ(std::vector<float>(out.data, out.data + 20), first);
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(first[r * 5 + k], in.data[r * 3 + k]);
        // The two extra columns of row r come from noise row r: for r = 1 and k = 4, output 9 must
        // equal noise element 3.
        for (int k = 3; k < 5; ++k) {
            EXPECT_GE(first[r * 5 + k], 0.0f);
            EXPECT_LE(first[r * 5 + k], 0.01f);
            EXPECT_EQ(first[r * 5 + k], l.noise.data[r * 2 + k - 3]);
        }
    }
}

// No rows in, nothing written, for every kind that takes rows.
TEST(ElementwiseLayers, ZeroRowsWriteNothing) {
    std::vector<std::unique_ptr<Layer>> layers;
    layers.emplace_back(new FullyConnectedLayer(4, 4));
    layers.emplace_back(new FullyConnectedLayerRelu(4, 4));
    layers.emplace_back(new ZeroOneReluLayer(4, 4));
    layers.emplace_back(new FullyConnectedLayerSigmoid(4, 4));
    layers.emplace_back(new ReluLayer(4));
    layers.emplace_back(new AddLayer(4));
    layers.emplace_back(new MulLayer(4));
    layers.emplace_back(new AddNoiseLayer(4, 4, 1, 2));
    for (auto& l : layers) {
        DataDescriptor<float> in, out;
        // The shape holds no elements, so room for the eight marker values is requested
        // separately.
        in.allocate({1, 0, 4}, 8);
        out.allocate({1, 0, 4}, 8);
        for (int i = 0; i < 8; ++i) out.data[i] = 42.0f;
        l->ForwardInference(&in, &out);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(out.data[i], 42.0f) << "type " << l->type;
    }
}

TEST(Tensor, RowsAndCounts) {
    DataDescriptor<float> t;
    EXPECT_EQ(t.count(), 1u);  // an empty shape counts one element
    // The last dimension is the row width and the ones before it multiply to the row count: {1, 7,
    // 3} has 7 rows, while {5} is a single row.
    t.shape = {1, 7, 3};
    EXPECT_EQ(t.rows(), 7u);
    t.shape = {5};
    EXPECT_EQ(t.rows(), 1u);
    t.shape = {2, 0, 3};
    EXPECT_EQ(t.rows(), 0u);
    EXPECT_EQ(t.count(), 0u);
}

}  // namespace
