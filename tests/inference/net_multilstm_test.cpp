// Multi-LSTM layers: a stack on worker threads equals the same LSTMs run one after the other.
#include <gtest/gtest.h>

#include "inference/cpu-layers/MultiLstmLayer.h"
#include "net_test_util.h"

using tts::tools::LstmWeights;
using tts::tools::NetworkWriter;

namespace {

// Builds networks from fixed-seed random LSTM weights and compares, bit for bit, two ways of
// computing the same output. One pairing sets a multi-LSTM layer against separate LSTM records;
// the other loads the same bytes twice and strips the packed weights from one copy, so the two
// take different code paths. Recurrent state carries over from call to call, so frames must be fed
// in the same order to both sides. The remaining tests cover the record's byte layout, destruction
// without a run, and a truncated buffer.
struct Stack {
    int in;
    std::vector<int> hidden;
};

// Chains the sizes: each LSTM reads the hidden output of the one before. For {3, {16, 5, 4}} the
// result is 3 to 16, 16 to 5 and 5 to 4. The same seed gives the same weights, so both forms of a
// network can be written from one result.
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

// The flag goes to the writer's constructor, whereas sequence() fixes it at 0. rate is used only
// with zoneout.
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
            // Must hold before the cast below, which takes layers[0] to be the whole stack.
            ASSERT_EQ(multi.layers.size(), 1u);
            EXPECT_EQ(static_cast<LstmStackLayer*>(multi.layers[0])->subCount(), static_cast<int>(s.hidden.size()));
            const int T = 29;
            const std::vector<float> xs = nettest::randomFloats(static_cast<size_t>(T) * s.in, 3, -2, 2);
            const std::vector<float> expect = nettest::runSplit(seq, xs, {T});
            EXPECT_TRUE(nettest::sameBits(nettest::runSplit(multi, xs, {T}), expect))
                << "zoneout " << zoneout << ", N " << s.hidden.size();
            // A call with no frames in between changes nothing; blocks continue the sequence.
            multi.resetLayers();
            // The lengths 7 + 0 + 16 + 1 + 5 add up to T = 29, so the joined output has the size
            // of the single call. Without the reset above, the first block would start from the
            // state left by the previous run.
            EXPECT_TRUE(nettest::sameBits(nettest::runSplit(multi, xs, {7, 0, 16, 1, 5}), expect))
                << "zoneout " << zoneout << ", N " << s.hidden.size();
        }
    }
}

// The stack with every sub-LSTM on the block road against the same stack on the per-step road: the
// same bits for batch 1 and 2, calls of 0 to 150 frames (more than a block of input sums), both
// compression flags, weights holding the code -128, plain and zoneout.
TEST(MultiLstm, BlockRoadEqualsStepRoad) {
    struct Case {
        Stack stack;
        // maxLen is the length given to load(); no entry of calls is larger than it.
        int batch, maxLen;
        bool zoneout;
        float inputScale;  // small inputs make the recurrent outputs set most steps' scale
        std::vector<int> calls;
    };
    const std::vector<Case> cases = {
        {{6, {5}}, 1, 32, false, 2.0f, {1, 5, 0, 7, 11}},
        {{6, {9, 7}}, 2, 16, true, 1.0f, {16, 1, 3}},
        {{3, {16, 5, 4}}, 1, 150, false, 0.05f, {150, 64, 65, 1}},
        {{33, {17, 40}}, 2, 150, true, 0.5f, {0, 150, 1, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "in " << c.stack.in << ", N " << c.stack.hidden.size() << ", batch "
                                        << c.batch << ", zoneout " << c.zoneout);
        const auto subs = weightsOf(c.stack, 90);
        for (int8_t flag : {int8_t(0), int8_t(1)}) {
            for (bool minCode : {false, true}) {
                InferenceNet block, step;
                const std::vector<char> bytes = stacked(c.stack, subs, c.zoneout, 0.2f, flag);
                ASSERT_TRUE(nettest::load(block, bytes, c.batch, c.maxLen));
                ASSERT_TRUE(nettest::load(step, bytes, c.batch, c.maxLen));
                auto* lb = static_cast<LstmStackLayer*>(block.layers[0]);
                auto* ls = static_cast<LstmStackLayer*>(step.layers[0]);
                // Both copies get the same code changes, so the packed data stays the only
                // difference between them.
                for (int k = 0; k < lb->subCount(); ++k) {
                    if (minCode) {
                        // Codes a compressed buffer may hold: the longer inner loop gives the same sums.
                        for (auto* l : {lb, ls}) {
                            l->subCore(k).weightsC[0] = -128;
                            l->subCore(k).weightsC[l->subCore(k).weightsC.size() / 2] = -128;
                            // Packs again after the edit, so that the packed form is built from
                            // the changed codes.
                            ASSERT_TRUE(l->subCore(k).pack());
                        }
                    }
                    // If the block copy were not packed, both copies would take the per-step road
                    // and the comparison would prove nothing.
                    ASSERT_TRUE(lb->subCore(k).packed());
                    // Has to come after pack(), which ran on this copy too. The zero step count
                    // checked further down confirms that the block road was not taken.
                    ls->subCore(k).packedX.clear();
                }
                int at = 0;
                for (int T : c.calls) {
                    // at moves the seed along with the frame position, so later calls get fresh
                    // inputs. A call of 0 frames leaves at unchanged but draws no numbers either.
                    const std::vector<float> xs = nettest::randomFloats(static_cast<size_t>(c.batch) * T * c.stack.in,
                                                                        200 + at, -c.inputScale, c.inputScale);
                    ASSERT_TRUE(nettest::sameBits(nettest::run(block, xs, c.batch, T), nettest::run(step, xs, c.batch, T)))
                        << "flag " << int(flag) << " minCode " << minCode << ", call at frame " << at;
                    at += T;
                }
                long blockSteps = 0, steps = 0;
                for (int k = 0; k < lb->subCount(); ++k) {
                    const LstmCore& a = lb->subCore(k);
                    const LstmCore& b = ls->subCore(k);
                    // Comparing the state of each sub-LSTM also shows a difference inside the
                    // stack that the last output might hide.
                    EXPECT_TRUE(nettest::sameBits(std::vector<float>(a.state.data, a.state.data + a.state.count()),
                                                  std::vector<float>(b.state.data, b.state.data + b.state.count())))
                        << "time rows of sub-LSTM " << k;
                    EXPECT_EQ(b.steps, 0);
                    // Counts one step per frame and batch row: calls of 16, 1 and 3 frames with
                    // batch 2 give 20 * 2 = 40 for each sub-LSTM.
                    EXPECT_EQ(a.steps, static_cast<long>(at) * c.batch);
                    blockSteps += a.blockSteps;
                    steps += a.steps;
                }
                // Only the case with scale 0.05 gets here. It must have at least one step that the
                // block road did not count as its own, so that the mixed path is covered as well.
                if (c.inputScale < 0.1f) {
                    EXPECT_LT(blockSteps, steps);
                }
            }
        }
    }
}

TEST(MultiLstm, CompressedStackEqualsCompressedLstms) {
    const Stack s{5, {6, 3}};
    const auto subs = weightsOf(s, 70);
    // Written out by hand because sequence() cannot set the flag to 1.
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

// Each net is destroyed at the end of its round without a run, so a destructor that waited forever
// for a worker would hang the test. The middle round uses zoneout.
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
    // Three bytes are less than one float, so the cut falls inside the last value.
    bytes.resize(bytes.size() - 3);
    InferenceNet net;
    tts::Cursor c(bytes.data(), bytes.size());
    // Calls the loader directly, since load() also returns false for leftover bytes and would not
    // show which check failed.
    EXPECT_FALSE(net.initNetFromBuf(0, 1, 32, c));
}

}  // namespace
