// The LSTM family: quantised gate product against the NumPy reference, carry between calls, batch
// rows, compressed and uncompressed forms, zoneout and the SVD layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "inference/cpu-layers/LstmLayer.h"
#include "inference/cpu-layers/LstmSVDLayer.h"
#include "inference/cpu-layers/kernels_elementwise.h"
#include "inference/cpu-layers/lstm_kernels.h"
#include "net_test_util.h"

using tts::tools::LstmWeights;
using tts::tools::NetworkWriter;

namespace {

// Tests the LSTM layers at three levels: stored reference data, whole networks built with
// NetworkWriter, and the gate kernels called directly. Reference files are read whole by slurp,
// which returns an empty vector if the file cannot be opened, and are then decoded in order
// through a Cursor. A loaded network keeps its LSTM state from one run to the next, so a test that
// needs a zero start must load a fresh network or call resetLayers first. Most comparisons are bit
// for bit, since carrying state or changing the storage form must not alter rounding.
std::vector<char> slurp(const std::string& name) {
    std::ifstream f(std::string(TTS_TEST_DATA_DIR) + "/inference/data/" + name, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(LstmGolden, FastLogisticMatchesTheReferenceBitForBit) {
    const std::vector<char> bytes = slurp("logistic_golden.bin");
    tts::Cursor c(bytes.data(), bytes.size());
    // The file holds a count, then that many inputs, then as many expected outputs.
    const int n = c.i32();
    std::vector<float> x(n), y(n);
    ASSERT_TRUE(c.readArray(x.data(), n) && c.readArray(y.data(), n));
    // The kernel works in place, so a copy keeps x available for the failure message.
    std::vector<float> got(x);
    recurrent_activation(got.data(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(std::memcmp(&got[i], &y[i], 4), 0) << "x = " << x[i];
}

TEST(LstmGolden, QuantisedLstmMatchesTheReference) {
    const std::vector<char> caseBytes = slurp("lstm_golden_case.bin"), expBytes = slurp("lstm_golden_expect.bin");
    tts::Cursor c(caseBytes.data(), caseBytes.size()), e(expBytes.data(), expBytes.size());
    // Initialisers in one declaration run from left to right, so these reads follow the file
    // order. Reordering the names would assign the header values wrongly.
    const int in = c.i32(), h = c.i32(), T = c.i32(), B = c.i32();
    // K is the width of the joined input and hidden vector, and G counts the gate columns, four
    // per hidden unit.
    const int K = in + h, G = 4 * h;
    LstmWeights l;
    l.hidden = h;
    l.weights.resize(static_cast<size_t>(K) * G);
    l.bias.resize(G);
    std::vector<float> xs(static_cast<size_t>(B) * T * in);
    // Requiring atEnd after the last array catches a file whose sizes disagree with its header,
    // not only one that is too short.
    ASSERT_TRUE(c.readArray(l.weights.data(), l.weights.size()) && c.readArray(l.bias.data(), G) &&
                c.readArray(xs.data(), xs.size()) && c.atEnd());
    std::vector<int8_t> codes(static_cast<size_t>(G) * K);
    std::vector<float> scales(G), gates(static_cast<size_t>(B) * G), outs(static_cast<size_t>(B) * T * h);
    ASSERT_TRUE(e.readArray(codes.data(), codes.size()) && e.readArray(scales.data(), G) &&
                e.readArray(gates.data(), gates.size()) && e.readArray(outs.data(), outs.size()) && e.atEnd());

    InferenceNet net;
    ASSERT_TRUE(nettest::load(net, NetworkWriter(0).input(in).lstm(l).bytes(), B, T));
    auto* layer = dynamic_cast<LstmLayer*>(net.layers[0]);
    ASSERT_NE(layer, nullptr);
    // Codes and scales must match exactly. If they did not, a later difference in the gates could
    // not be told apart from an error in the product.
    EXPECT_EQ(layer->core.weightsC, codes);
    EXPECT_TRUE(nettest::sameBits(layer->core.weightScales, scales));

    const std::vector<float> y = nettest::run(net, xs, B, T);
    // The first step's gate pre-activations (time row 1 of each batch row) are exact.
    const int rw = layer->core.rowWidth();
    for (int b = 0; b < B; ++b) {
        // A state row starts with the inputs, followed by 2 * h floats and then the 4 * h gate
        // values, so in + 2 * h skips to the gates. Batch row b starts T rows after the one before
        // it; with T = 10, the first step of batch row 1 is found in state row 11.
        const float* g = layer->core.state.data + (static_cast<size_t>(b) * T + 1) * rw + in + 2 * h;
        EXPECT_TRUE(nettest::sameBits(std::vector<float>(g, g + G), std::vector<float>(gates.begin() + b * G,
                                                                                        gates.begin() + (b + 1) * G)))
            << "batch row " << b;
        // The all-zero gate column 3 is its bias.
        EXPECT_EQ(g[3], l.bias[3]);
    }
    ASSERT_EQ(y.size(), outs.size());
    // The outputs have also passed through the activations and through every earlier step, so they
    // are held to a small tolerance instead of exact bits.
    for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], outs[i], 2e-5) << i;
}

// Runs the same sequence through fresh copies of a network in different splits.
void expectSplitsEqualOneCall(const std::vector<char>& bytes, int in, int T) {
    const std::vector<float> xs = nettest::randomFloats(static_cast<size_t>(T) * in, 77, -2, 2);
    InferenceNet whole;
    // The limit of 32 time rows covers the longest single call, which is all of T.
    ASSERT_TRUE(nettest::load(whole, bytes, 1, 32));
    const std::vector<float> one = nettest::runSplit(whole, xs, {T});
    // Each split adds up to T: for 24 steps the second is 5 + 0 + 7 + 12. Its empty call must
    // leave the state untouched. T has to be greater than 12, or the T - 12 parts would be empty
    // or negative.
    const std::vector<std::vector<int>> splits = {{1, T - 1}, {5, 0, 7, T - 12}, {3, 3, 3, 3, T - 12}, {T - 1, 1}};
    for (const auto& s : splits) {
        InferenceNet net;
        ASSERT_TRUE(nettest::load(net, bytes, 1, 32));
        EXPECT_TRUE(nettest::sameBits(nettest::runSplit(net, xs, s), one)) << "split of " << s.size() << " calls";
        // After Reset the layer starts again from zero state.
        net.resetLayers();
        EXPECT_TRUE(nettest::sameBits(nettest::runSplit(net, xs, {T}), one));
    }
}

TEST(Lstm, SplitFeedingEqualsOneCall) {
    // Both writer flags and both layer kinds go through the same check, so each combination has to
    // carry its state across calls exactly.
    for (int8_t flag : {int8_t(0), int8_t(1)}) {
        expectSplitsEqualOneCall(NetworkWriter(flag).input(6).lstm(nettest::randomLstm(6, 9, 3)).bytes(), 6, 24);
        expectSplitsEqualOneCall(
            NetworkWriter(flag).input(6).zoneoutLstm(0.1f, nettest::randomLstm(6, 9, 4)).bytes(), 6, 24);
    }
}

TEST(Lstm, BatchRowsAreIndependentSequences) {
    const std::vector<char> bytes = NetworkWriter(0).input(4).lstm(nettest::randomLstm(4, 5, 8)).bytes();
    const int T = 9;
    const std::vector<float> a = nettest::randomFloats(T * 4, 1), b = nettest::randomFloats(T * 4, 2);
    // Batch rows are stored one after the other: all of sequence a, then all of sequence b.
    std::vector<float> ab(a);
    ab.insert(ab.end(), b.begin(), b.end());
    InferenceNet two, single;
    ASSERT_TRUE(nettest::load(two, bytes, 2, 16));
    ASSERT_TRUE(nettest::load(single, bytes, 1, 16));
    // Two calls of two rows each, against each sequence alone.
    std::vector<float> first = nettest::run(two, ab, 2, T), second = nettest::run(two, ab, 2, T);
    auto twice = [](const std::vector<float>& v) {
        std::vector<float> r(v);
        r.insert(r.end(), v.begin(), v.end());
        return r;
    };
    std::vector<float> expect = nettest::runSplit(single, twice(a), {T, T});
    // Without this reset, sequence b would start from the final state of sequence a and could not
    // match its batch row.
    single.resetLayers();
    std::vector<float> eb = nettest::runSplit(single, twice(b), {T, T});
    // One batch row yields 9 * 5 = 45 floats per call. The first 45 values of expect and eb
    // therefore belong to the first call and the rest to the second.
    const size_t n = static_cast<size_t>(T) * 5;
    EXPECT_TRUE(nettest::sameBits(std::vector<float>(first.begin(), first.begin() + n),
                                  std::vector<float>(expect.begin(), expect.begin() + n)));
    EXPECT_TRUE(nettest::sameBits(std::vector<float>(first.begin() + n, first.end()),
                                  std::vector<float>(eb.begin(), eb.begin() + n)));
    EXPECT_TRUE(nettest::sameBits(std::vector<float>(second.begin(), second.begin() + n),
                                  std::vector<float>(expect.begin() + n, expect.end())));
    EXPECT_TRUE(nettest::sameBits(std::vector<float>(second.begin() + n, second.end()),
                                  std::vector<float>(eb.begin() + n, eb.end())));
}

// An odd hidden size leaves a last group of four gate columns; the one-column form agrees.
TEST(Lstm, OddHiddenSizeAndColumnFormAgree) {
    const int in = 3, h = 3, K = in + h, G = 4 * h, B = 2;
    const LstmWeights l = nettest::randomLstm(in, h, 11);
    DataDescriptor<float> w;
    w.allocate({K, G});
    std::memcpy(w.data, l.weights.data(), l.weights.size() * 4);
    std::vector<int8_t> codes;
    std::vector<float> scales;
    genWeightsC(codes, scales, w);
    for (int j = 0; j < G; ++j) {
        int big = 0;
        // The codes of one gate column lie together, K at a time. Each column is scaled on its
        // own, so its largest magnitude has to come out at the end of the int8 range, with 126
        // accepted as well as 127.
        for (int i = 0; i < K; ++i) big = std::max(big, std::abs(int(codes[j * K + i])));
        EXPECT_TRUE(big == 127 || big == 126) << "column " << j;
    }
    // With h = 3 and in = 3 a row is 21 floats wide. The stride is two rows per batch row, because
    // the inputs are read from one row and the gates are written into the next, here from offset
    // 21 + 3 + 6 = 30.
    const int rw = 6 * h + in, stride = 2 * rw;
    std::vector<float> rowsA = nettest::randomFloats(static_cast<size_t>(B) * 2 * rw + rw, 5);
    // The copy is made before either call, so both forms start from the same random contents.
    // Comparing the whole buffers afterwards also reveals a write by just one form outside the
    // gate cells.
    std::vector<float> rowsB = rowsA, scratch(8 * B * h);
    std::vector<int8_t> inputC(K);
    lstm_inference_blas(rowsA.data(), rowsA.data() + rw + in + 2 * h, rowsA.data() + in, scratch.data(), B, G, K,
                        stride, rw, codes.data(), scales.data(), l.bias.data(), h, inputC.data());
    lstm_inference(rowsB.data(), rowsB.data() + rw + in + 2 * h, rowsB.data() + in, scratch.data(), B, G, K, stride,
                   rw, codes.data(), scales.data(), l.bias.data(), h, inputC.data());
    EXPECT_TRUE(nettest::sameBits(rowsA, rowsB));
}

TEST(Lstm, CompressedFormEqualsTheFloatFormWithTheSameCodes) {
    const int in = 5, h = 4, G = 16;
    LstmWeights l = nettest::randomLstm(in, h, 21);
    // A bias that a 16-bit row reproduces exactly: min -1, step 1/64.
    tts::tools::Mode0Block bias;
    bias.rows = 1;
    bias.cols = G;
    bias.mins = {-1.0f};
    bias.steps = {1.0f / 64};
    for (int j = 0; j < G; ++j) {
        bias.codes.push_back(static_cast<uint16_t>(j * 9));
        // Code 9 stands for -1 + 9 / 64 = -0.859375. All these values are multiples of 1/64 and so
        // exact in float, which leaves no rounding difference between the two bias forms.
        l.bias[j] = -1.0f + static_cast<float>(j * 9) / 64;
    }
    // This copy has to come after the loop above, so that both networks hold the same bias.
    LstmWeights blocks = l;
    blocks.hasBlocks = true;
    // The block holds 8-bit codes made from the same weights that the raw network quantises when
    // it loads. Equal outputs require both routes to end in the same codes.
    blocks.weightBlock = tts::tools::quantise8Columns(l.weights, in + h, G);
    blocks.biasBlock = bias;
    InferenceNet raw, packed;
    ASSERT_TRUE(nettest::load(raw, NetworkWriter(0).input(in).lstm(l).bytes()));
    ASSERT_TRUE(nettest::load(packed, NetworkWriter(1).input(in).lstm(blocks).bytes()));
    const std::vector<float> xs = nettest::randomFloats(20 * in, 9, -3, 3);
    EXPECT_TRUE(nettest::sameBits(nettest::run(raw, xs, 1, 20), nettest::run(packed, xs, 1, 20)));
}

TEST(ZoneoutLstm, RateZeroIsThePlainLstmAndRateOneKeepsTheStartState) {
    const LstmWeights l = nettest::randomLstm(4, 6, 31);
    const std::vector<float> xs = nettest::randomFloats(10 * 4, 2, -2, 2);
    InferenceNet plain, z0, z1;
    ASSERT_TRUE(nettest::load(plain, NetworkWriter(0).input(4).lstm(l).bytes()));
    ASSERT_TRUE(nettest::load(z0, NetworkWriter(0).input(4).zoneoutLstm(0.0f, l).bytes()));
    ASSERT_TRUE(nettest::load(z1, NetworkWriter(0).input(4).zoneoutLstm(1.0f, l).bytes()));
    EXPECT_TRUE(nettest::sameBits(nettest::run(plain, xs, 1, 10), nettest::run(z0, xs, 1, 10)));
    // At rate 1 the update weight is 0, so the zero start state is never replaced and every output
    // is exactly zero.
    for (float v : nettest::run(z1, xs, 1, 10)) EXPECT_EQ(v, 0.0f);
}

TEST(ZoneoutLstm, RateIsReadBeforeTheWeights) {
    // With 2 inputs and 3 hidden units there are 5 * 12 weights and 12 biases of 4 bytes each.
    // Together with 25 bytes for the header, records and rate, that makes 313 bytes.
    const std::vector<char> bytes = NetworkWriter(0).input(2).zoneoutLstm(0.1f, nettest::randomLstm(2, 3, 1)).bytes();
    InferenceNet net;
    ASSERT_TRUE(nettest::load(net, bytes));
    auto* z = dynamic_cast<ZoneoutLstmLayer*>(net.layers[0]);
    ASSERT_NE(z, nullptr);
    // If the rate were read after the weights, this field would hold a weight instead of 0.1f.
    EXPECT_EQ(z->zoneoutRate, 0.1f);
    EXPECT_EQ(z->updateWeight, 1.0f - 0.1f);
    // 5 header bytes, two records of 8 bytes, the rate, then the LSTM data.
    EXPECT_EQ(bytes.size(), 5u + 8 + 8 + 4 + 4 * 5 * 12 + 4 * 12);
}

TEST(LstmSvd, ZeroBiasKeepsStateAtZeroAndBufferFormRunsOnItsBias) {
    InferenceNet zero, biased;
    // The bias has 16 entries, four gates for each of the 4 hidden units.
    ASSERT_TRUE(nettest::load(zero, NetworkWriter(0).input(3).lstmSvd(4, std::vector<float>(16, 0.0f)).bytes()));
    const std::vector<float> xs = nettest::randomFloats(8 * 3, 4, -5, 5);
    for (float v : nettest::run(zero, xs, 1, 8)) EXPECT_EQ(v, 0.0f);
    // Without factors the input does not matter.
    ASSERT_TRUE(nettest::load(biased, NetworkWriter(0).input(3).lstmSvd(4, nettest::randomFloats(16, 3)).bytes()));
    const std::vector<float> a = nettest::run(biased, xs, 1, 8);
    // The first run left a state behind, so the second input can give the same outputs only after
    // a reset.
    biased.resetLayers();
    EXPECT_TRUE(nettest::sameBits(a, nettest::run(biased, nettest::randomFloats(8 * 3, 5), 1, 8)));
    // Outputs that were all zero would also pass the comparison above, so this shows that the bias
    // really drives the state.
    EXPECT_NE(a[0], 0.0f);
}

}  // namespace
