// Multi-LSTM layers: a stack on worker threads equals the same LSTMs run one after the other.
#include <gtest/gtest.h>

#include "inference/cpu-layers/MultiLstmLayer.h"
#include "net_test_util.h"

using tts::tools::LstmWeights;
using tts::tools::NetworkWriter;

namespace {

struct Stack {
    int in;
    std::vector<int> hidden;
};

std::vector<LstmWeights> weightsOf(const Stack& s, unsigned seed) {
    std::vector<LstmWeights> subs;
    int in = s.in;
    for (int h : s.hidden) {
        subs.push_back(nettest::randomLstm(in, h, seed++));
        in = h;
    }
    return subs;
}

// The same sub-LSTMs as separate LSTM records.
std::vector<char> sequence(const Stack& s, const std::vector<LstmWeights>& subs, bool zoneout, float rate) {
    NetworkWriter w(0);
    w.input(s.in);
    for (const auto& l : subs) zoneout ? w.zoneoutLstm(rate, l) : w.lstm(l);
    return w.bytes();
}

std::vector<char> stacked(const Stack& s, const std::vector<LstmWeights>& subs, bool zoneout, float rate,
                          int8_t flag = 0) {
    NetworkWriter w(flag);
    w.input(s.in);
    zoneout ? w.zoneoutMultiLstm(rate, subs) : w.multiLstm(subs);
    return w.bytes();
}

TEST(MultiLstm, StackEqualsTheLstmsInSequenceAndSplitFeedingEqualsOneCall) {
    // N = 1, 2, 3; an intermediate hidden size larger than the layer's input and output.
    const Stack stacks[] = {{6, {5}}, {6, {4, 7}}, {3, {16, 5, 4}}};
    for (bool zoneout : {false, true}) {
        for (const Stack& s : stacks) {
            const auto subs = weightsOf(s, 40);
            InferenceNet seq, multi;
            ASSERT_TRUE(nettest::load(seq, sequence(s, subs, zoneout, 0.15f)));
            ASSERT_TRUE(nettest::load(multi, stacked(s, subs, zoneout, 0.15f)));
            ASSERT_EQ(multi.layers.size(), 1u);
            EXPECT_EQ(static_cast<LstmStackLayer*>(multi.layers[0])->subCount(), static_cast<int>(s.hidden.size()));
            const int T = 29;
            const std::vector<float> xs = nettest::randomFloats(static_cast<size_t>(T) * s.in, 3, -2, 2);
            const std::vector<float> expect = nettest::runSplit(seq, xs, {T});
            EXPECT_TRUE(nettest::sameBits(nettest::runSplit(multi, xs, {T}), expect))
                << "zoneout " << zoneout << ", N " << s.hidden.size();
            // A call with no frames in between changes nothing; blocks continue the sequence.
            multi.resetLayers();
            EXPECT_TRUE(nettest::sameBits(nettest::runSplit(multi, xs, {7, 0, 16, 1, 5}), expect))
                << "zoneout " << zoneout << ", N " << s.hidden.size();
        }
    }
}

TEST(MultiLstm, CompressedStackEqualsCompressedLstms) {
    const Stack s{5, {6, 3}};
    const auto subs = weightsOf(s, 70);
    NetworkWriter w(1);
    w.input(5);
    for (const auto& l : subs) w.lstm(l);
    InferenceNet seq, multi;
    ASSERT_TRUE(nettest::load(seq, w.bytes()));
    ASSERT_TRUE(nettest::load(multi, stacked(s, subs, false, 0, 1)));
    const std::vector<float> xs = nettest::randomFloats(20 * 5, 8);
    EXPECT_TRUE(nettest::sameBits(nettest::runSplit(multi, xs, {20}), nettest::runSplit(seq, xs, {20})));
}

TEST(MultiLstm, BufferHoldsOneHiddenSizePerSubLstmButTheLast) {
    const Stack s{4, {10, 64}};
    const std::vector<char> bytes = stacked(s, weightsOf(s, 1), false, 0);
    // header, INPUT record, record, N, h_0, then the two LSTMs' data.
    const size_t lstm0 = 4 * (4 + 10) * 40 + 4 * 40, lstm1 = 4 * (10 + 64) * 256 + 4 * 256;
    EXPECT_EQ(bytes.size(), 5 + 8 + 8 + 4 + 4 + lstm0 + lstm1);
    InferenceNet net;
    ASSERT_TRUE(nettest::load(net, bytes));
    EXPECT_EQ(net.getOutDim(), 64);
}

TEST(MultiLstm, LayerThatIsNeverCalledStopsItsWorkers) {
    const Stack s{3, {4, 4, 4}};
    for (int i = 0; i < 3; ++i) {
        InferenceNet net;
        ASSERT_TRUE(nettest::load(net, stacked(s, weightsOf(s, 5), i == 1, 0.3f)));
    }
}

TEST(MultiLstm, TruncatedStackFailsTheLoad) {
    const Stack s{3, {4, 5}};
    std::vector<char> bytes = stacked(s, weightsOf(s, 5), false, 0);
    bytes.resize(bytes.size() - 3);
    InferenceNet net;
    tts::Cursor c(bytes.data(), bytes.size());
    EXPECT_FALSE(net.initNetFromBuf(0, 1, 32, c));
}

}  // namespace
