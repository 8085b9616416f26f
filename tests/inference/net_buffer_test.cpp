// The network buffer: layout examples byte for byte, the chain it builds, and damaged buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "inference/compressed_block.h"
#include "inference/cpu-layers/ElementwiseLayers.h"
#include "inference/cpu-layers/FullyConnectedLayer.h"
#include "inference/cpu-layers/LstmSVDLayer.h"
#include "inference/cpu-layers/MultiLstmLayer.h"
#include "inference/inference_net.h"
#include "inference/net_limits.h"
#include "net_test_util.h"
#include "writers/byte_writer.h"
#include "writers/network_writer.h"

using tts::tools::ByteWriter;
using tts::tools::Mode0Block;
using tts::tools::NetworkWriter;

namespace {

// Weights are stored one row per input and one column per output, so these eight values form a 4
// by 2 matrix.
const std::vector<float> kW8 = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<float> kB2 = {0.5f, -0.5f};

// Pins the raw layout: a flag byte, the record count, then for each record its type and dimension
// followed by its data. That gives 1 + 4 + 8 + 8 + 32 + 8 = 61 bytes, where the input record (type
// -1) counts as a record but builds no layer.
TEST(NetworkBuffer, RawFullyConnectedExampleIs61BytesAndLoads) {
    ByteWriter expect;
    expect.u8(0).i32(2).i32(-1).i32(4).i32(0).i32(2).array(kW8).array(kB2);
    const std::vector<char> bytes = NetworkWriter(0).input(4).fc(0, 2, kW8, kB2).bytes();
    ASSERT_EQ(bytes.size(), 61u);
    EXPECT_EQ(bytes, expect.data());

    InferenceNet net;
    tts::Cursor c(bytes.data(), bytes.size());
    ASSERT_TRUE(net.initNetFromBuf(0, 1, 32, c));
    EXPECT_EQ(c.position(), 61u);
    ASSERT_EQ(net.layers.size(), 1u);
    // There is one more output than there are layers. Slot 0 stands for the network's input and
    // stays null until a run supplies it.
    EXPECT_EQ(net.outputs.size(), 2u);
    EXPECT_EQ(net.outputs[0], nullptr);
    // The frame capacity of 32 comes from the third argument of initNetFromBuf, and the last
    // dimension from the layer's output width.
    EXPECT_EQ(net.outputs[1]->shape, (std::vector<int>{1, 32, 2}));
    auto* fc = dynamic_cast<FullyConnectedLayer*>(net.layers[0]);
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(fc->type, 0);
    EXPECT_EQ(fc->inDim, 4);
    EXPECT_EQ(fc->outDim, 2);
    EXPECT_EQ(fc->weights.data, fc->weights.storage);
    EXPECT_EQ(fc->bias.data, fc->bias.storage);
    // [1, 0, 0, 1] picks weight rows 0 and 3: (1 + 7, 2 + 8) plus the bias.
    EXPECT_EQ(nettest::run(net, {1, 0, 0, 1}, 1, 1), (std::vector<float>{8.5f, 9.5f}));
}

// Takes one min and one step per row and rows * cols codes in row order. The lengths are not
// checked, so the caller must keep them consistent.
Mode0Block block(int rows, int cols, std::vector<float> mins, std::vector<float> steps, std::vector<uint16_t> codes) {
    Mode0Block b;
    b.rows = rows;
    b.cols = cols;
    b.mins = std::move(mins);
    b.steps = std::move(steps);
    b.codes = std::move(codes);
    return b;
}

TEST(NetworkBuffer, CompressedFullyConnectedExampleIs81BytesAndDecodes) {
    const Mode0Block w = block(4, 2, {0.5f, 0, 1, -1}, {0.25f, 1, 0, 2}, {0, 4, 1, 2, 7, 9, 0, 1});
    const Mode0Block b = block(1, 2, {0.5f}, {0.5f}, {0, 2});
    ByteWriter expect;
    expect.u8(1).i32(2).i32(-1).i32(4).i32(0).i32(2);
    // Each block is written as all mins, all steps, then all codes. The weights take 16 + 16 + 16
    // bytes and the bias 4 + 4 + 4, which with 21 bytes of flag, count and record heads makes 81.
    expect.array(w.mins).array(w.steps).array(w.codes).array(b.mins).array(b.steps).array(b.codes);
    const std::vector<char> bytes = NetworkWriter(1).input(4).fcBlocks(0, 2, w, b).bytes();
    ASSERT_EQ(bytes.size(), 81u);
    EXPECT_EQ(bytes, expect.data());

    InferenceNet net;
    ASSERT_TRUE(nettest::load(net, bytes));
    const float* wt = net.layers[0]->weights.data;
    // code 0 gives the row's min exactly; min 0.5, step 0.25, code 4 gives 1.5; a step of 0 gives the min.
    EXPECT_EQ(std::vector<float>(wt, wt + 8), (std::vector<float>{0.5f, 1.5f, 1, 2, 1, 1, -1, 1}));
    EXPECT_EQ(std::vector<float>(net.layers[0]->bias.data, net.layers[0]->bias.data + 2),
              (std::vector<float>{0.5f, 1.5f}));
}

// Row widths on both sides of the 8 codes a vector step decodes, codes with the high bit set, a block
// that ends exactly at the buffer's end and one that lacks a byte.
TEST(NetworkBuffer, CompressedBlocksDecodeEveryCodeAtEveryRowWidth) {
    for (int cols : {1, 7, 8, 9, 16, 17, 31}) {
        SCOPED_TRACE(testing::Message() << "cols " << cols);
        const int rows = 3;
        // The rows cover a negative min, a negative step and a very small step.
        const std::vector<float> mins = {-1.5f, 0.25f, 3.0f}, steps = {1.0f / 64, -0.003f, 2.5e-5f};
        std::vector<uint16_t> codes(static_cast<size_t>(rows) * cols);
        // Spreads the codes over the 16-bit range: the first three are 65535, 40503 and 15470. The
        // first two would turn negative if the decoder treated codes as signed.
        for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint16_t>(i * 40503u + (i % 3 ? 0 : 65535u));
        ByteWriter w;
        w.array(mins).array(steps).array(codes);
        const std::vector<char>& bytes = w.data();

        // The extra element at the end is a guard; it must still be 99 after decoding, which shows
        // that a vector step did not write past the last row.
        std::vector<float> out(codes.size() + 1, 99.0f), gotMins, gotSteps;
        tts::Cursor c(bytes.data(), bytes.size());
        ASSERT_TRUE(readCompressData(c, out.data(), rows, cols, 0, &gotMins, &gotSteps));
        EXPECT_TRUE(c.atEnd());
        EXPECT_EQ(gotMins, mins);
        EXPECT_EQ(gotSteps, steps);
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < cols; ++j) {
                const size_t k = static_cast<size_t>(r) * cols + j;
                // The comparison below is exact, so the product is formed in float and then added,
                // as the decoder has to do at every row width.
                const float product = steps[r] * static_cast<float>(codes[k]);
                EXPECT_EQ(out[k], mins[r] + product) << "row " << r << " col " << j;
            }
        EXPECT_EQ(out.back(), 99.0f);

        // A read that lacks one byte must fail before it writes anything, so the output keeps its
        // 7s.
        std::vector<float> untouched(codes.size(), 7.0f);
        tts::Cursor shortCursor(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(readCompressData(shortCursor, untouched.data(), rows, cols, 0, nullptr, nullptr));
        EXPECT_TRUE(shortCursor.failed());
        EXPECT_EQ(untouched, std::vector<float>(codes.size(), 7.0f));
    }
}

TEST(NetworkBuffer, AnyNonZeroFlagReadsCompressedBlocks) {
    const Mode0Block w = block(4, 2, {1, 2, 3, 4}, {1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7});
    const Mode0Block b = block(1, 2, {0}, {1}, {1, 2});
    std::vector<char> one = NetworkWriter(1).input(4).fcBlocks(0, 2, w, b).bytes();
    // The flag is signed, so -1 checks that a negative value counts as compressed too. Only byte 0
    // differs between the buffers, so both networks must give the same result: the weights decode
    // to 1, 2, 4, 5, 7, 8, 10, 11 and the bias to 1, 2, which for this input yields 71 and 82.
    for (int8_t flag : {int8_t(2), int8_t(-1)}) {
        std::vector<char> other = one;
        other[0] = static_cast<char>(flag);
        InferenceNet a, c;
        ASSERT_TRUE(nettest::load(a, one));
        ASSERT_TRUE(nettest::load(c, other)) << int(flag);
        EXPECT_EQ(nettest::run(a, {1, 2, 3, 4}, 1, 1), nettest::run(c, {1, 2, 3, 4}, 1, 1));
    }
}

TEST(NetworkBuffer, CountZeroGivesAnEmptyChain) {
    const std::vector<char> bytes = NetworkWriter(0).bytes();
    InferenceNet net;
    tts::Cursor c(bytes.data(), bytes.size());
    ASSERT_TRUE(net.initNetFromBuf(0, 1, 32, c));
    // The flag byte and the four-byte count are all there is to read.
    EXPECT_EQ(c.position(), 5u);
    EXPECT_TRUE(net.layers.empty());
    ASSERT_EQ(net.outputs.size(), 1u);
    EXPECT_EQ(net.outputs[0], nullptr);
    // Without layers there is no width to report, so both dimensions are -1, while the
    // down-sampling factor stays at the neutral 1.
    EXPECT_EQ(net.getInDim(), -1);
    EXPECT_EQ(net.getOutDim(), -1);
    EXPECT_EQ(net.getDownSampleFrameNum(), 1);
}

TEST(NetworkBuffer, RecordsBuildTheirLayersWithTheCurrentInputDimension) {
    NetworkWriter w(1);
    w.input(4).fc(3, 6, nettest::randomFloats(24, 1), nettest::randomFloats(6, 2));
    // Going from 6 down to 5 is accepted; an input record that widens the rows between layers is
    // rejected, as the damaged-buffer test shows.
    w.input(5);  // an input record between layers changes the next layer's input only
    w.fcSigmoid(3, nettest::randomFloats(15, 3), nettest::randomFloats(3, 4));  // raw even when compressed
    w.vector(4, {1, 2, 3}, 7);  // keeps its input width; the output tensor takes the record's 7
    w.relu();
    w.addNoise(9);
    w.lstmSvd(2, nettest::randomFloats(8, 5));
    const std::vector<char> bytes = w.bytes();
    InferenceNet net;
    ASSERT_TRUE(nettest::load(net, bytes));
    ASSERT_EQ(net.layers.size(), 6u);
    // Each entry is type, input width and output width. The widths chain through the records: the
    // vector layer reports 3, but its record's 7 becomes the input of the layer after it, and the
    // noise layer widens 7 to 9 for the LSTM.
    const int expect[][3] = {{3, 4, 6}, {6, 5, 3}, {4, 3, 3}, {7, 7, 7}, {2, 7, 9}, {8, 9, 2}};
    for (size_t i = 0; i < net.layers.size(); ++i) {
        EXPECT_EQ(net.layers[i]->type, expect[i][0]) << i;
        EXPECT_EQ(net.layers[i]->inDim, expect[i][1]) << i;
        EXPECT_EQ(net.layers[i]->outDim, expect[i][2]) << i;
    }
    // Output i + 1 belongs to layer i, so this is the vector layer's tensor.
    EXPECT_EQ(net.outputs[3]->shape[2], 7);
    auto* sig = net.layers[1];
    // The same seed reproduces the values written above, so the raw weights can be compared
    // without keeping a copy.
    const std::vector<float> raw = nettest::randomFloats(15, 3);
    EXPECT_EQ(std::vector<float>(sig->weights.data, sig->weights.data + 15), raw);
    // The SVD layer's weightless tensor consumed its one value; the bias followed.
    EXPECT_EQ(std::vector<float>(net.layers[5]->bias.data, net.layers[5]->bias.data + 8), nettest::randomFloats(8, 5));
}

TEST(NetworkBuffer, TwoNetworksReadBackToBack) {
    ByteWriter both;
    NetworkWriter(0).input(4).fc(0, 2, kW8, kB2).appendTo(both);
    NetworkWriter(0).input(2).lstm(nettest::randomLstm(2, 3, 7)).appendTo(both);
    // Both loads share one cursor. The first must stop right after its last record, at byte 61,
    // because the second network's flag byte is read from there.
    tts::Cursor c(both.data().data(), both.size());
    InferenceNet a, b;
    ASSERT_TRUE(a.initNetFromBuf(0, 1, 32, c));
    EXPECT_EQ(c.position(), 61u);
    ASSERT_TRUE(b.initNetFromBuf(0, 1, 32, c));
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(b.getInDim(), 2);
    EXPECT_EQ(b.getOutDim(), 3);
}

// A buffer holding every record type, in both forms.
std::vector<char> everyRecord(int8_t compressed) {
    // The widths have to chain for the load to succeed: 6, 5, 4 through the next layers, 6 after
    // the noise layer, then 3, 5, 3, 2 and 3. Weight counts follow from them, for example 6 * 5 =
    // 30 for the first layer. A change to one width means changing the sizes of the records after
    // it.
    NetworkWriter w(compressed);
    w.input(6).fc(0, 5, nettest::randomFloats(30, 1), nettest::randomFloats(5, 2));
    w.fc(3, 4, nettest::randomFloats(20, 3), nettest::randomFloats(4, 4));
    w.fc(16, 4, nettest::randomFloats(16, 5), nettest::randomFloats(4, 6));
    w.fcSigmoid(4, nettest::randomFloats(16, 7), nettest::randomFloats(4, 8));
    w.relu().vector(4, {1, 2, 3, 4}).vector(5, {2, 2, 2, 2}).addNoise(6);
    w.lstm(nettest::randomLstm(6, 3, 9)).zoneoutLstm(0.1f, nettest::randomLstm(3, 5, 10));
    w.lstmSvd(3, nettest::randomFloats(12, 11));
    w.multiLstm({nettest::randomLstm(3, 4, 12), nettest::randomLstm(4, 2, 13)});
    w.zoneoutMultiLstm(0.2f, {nettest::randomLstm(2, 3, 14)});
    return w.bytes();
}

TEST(NetworkBuffer, EveryRecordTypeLoadsAndEveryTruncationFails) {
    for (int8_t flag : {int8_t(0), int8_t(1)}) {
        const std::vector<char> bytes = everyRecord(flag);
        InferenceNet full;
        ASSERT_TRUE(nettest::load(full, bytes)) << int(flag);
        // Each record except the input builds one layer; a multi-LSTM counts once however many
        // LSTMs it holds.
        ASSERT_EQ(full.layers.size(), 13u);
        EXPECT_EQ(full.getOutDim(), 3);
        // Five frames of 6 values go in and five frames of 3 come out, hence 15.
        EXPECT_EQ(nettest::run(full, nettest::randomFloats(6 * 5, 20), 1, 5).size(), 15u);
        // Cuts at each of the first 64 bytes, then at every 37th, so that the cuts fall at varying
        // places inside the larger arrays.
        for (size_t n = 0; n < bytes.size(); n += (n < 64 ? 1 : 37)) {
            InferenceNet net;
            tts::Cursor c(bytes.data(), n);
            EXPECT_FALSE(net.initNetFromBuf(0, 1, 32, c)) << "flag " << int(flag) << ", " << n << " bytes";
            EXPECT_TRUE(c.failed());
            // A failed load must drop the layers it had already built and leave the same single
            // output slot as an empty chain.
            EXPECT_TRUE(net.layers.empty());
            EXPECT_EQ(net.outputs.size(), 1u);
        }
    }
}

TEST(NetworkBuffer, DamagedBuffersFailTheLoad) {
    using tts::inference::kMaxDim;
    // These 40 zero bytes are a complete 4 by 2 weight matrix and its bias, so the cases that use
    // them fail on the type, dimension or order of the record and not for lack of data.
    const std::string fcData(4 * 4 * 2 + 4 * 2, '\0');
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    ByteWriter negative;
    negative.u8(0).i32(-3);
    ByteWriter tooMany;
    // Announces 1000 records but supplies one.
    tooMany.u8(0).i32(1000).i32(-1).i32(4);
    std::string zeroSubs(4, '\0');
    std::string tooManySubs;
    {
        ByteWriter s;
        s.i32(tts::inference::kMaxDim);
        tooManySubs = s.str();
    }
    // Some cases are a single step past a rule: noise width 3 for an input of 4, or an input of
    // kMaxDim + 1. The truncated weights offer 20 of the 32 bytes needed. The relu after input(5)
    // is refused because the previous layer delivers rows of only 2 values.
    const Case cases[] = {
        {"unknown type 12", NetworkWriter(0).input(4).raw(12, 2, fcData).bytes()},
        {"unknown type -2", NetworkWriter(0).input(4).raw(-2, 2).bytes()},
        {"negative record count", negative.take()},
        {"record count past the buffer", tooMany.take()},
        {"dim 0", NetworkWriter(0).input(4).raw(7, 0).bytes()},
        {"negative dim", NetworkWriter(0).input(4).raw(0, -2, fcData).bytes()},
        {"input dim past the limit", NetworkWriter(0).input(kMaxDim + 1).bytes()},
        {"first record not INPUT", NetworkWriter(0).raw(0, 2, fcData).bytes()},
        {"multi-LSTM with N = 0", NetworkWriter(0).input(4).raw(9, 2, zeroSubs).bytes()},
        {"multi-LSTM with a huge N", NetworkWriter(0).input(4).raw(9, 2, tooManySubs).bytes()},
        {"noise width below its input", NetworkWriter(0).input(4).addNoise(3).bytes()},
        {"FC weights past the end", NetworkWriter(0).input(4).raw(0, 2, fcData.substr(0, 20)).bytes()},
        {"input record widening the rows between layers", NetworkWriter(0).input(4).fc(0, 2, kW8, kB2).input(5).relu().bytes()},
        {"vector record narrower than its input", NetworkWriter(0).input(4).vector(4, {1, 2, 3, 4}, 2).bytes()},
        {"huge FC dims", NetworkWriter(0).input(kMaxDim).raw(0, kMaxDim, fcData).bytes()},
        {"too many unbacked floats", [] {
             // A relu record takes a few bytes, but its output tensor needs room for 32 frames of
             // kMaxDim floats. Eighty of them ask for far more memory than the buffer's size
             // suggests, though each width alone is within the limit.
             NetworkWriter w(0);
             w.input(kMaxDim);
             for (int i = 0; i < 80; ++i) w.relu();
             return w.bytes();
         }()},
    };
    for (const Case& k : cases) {
        InferenceNet net;
        tts::Cursor c(k.bytes.data(), k.bytes.size());
        EXPECT_FALSE(net.initNetFromBuf(0, 1, 32, c)) << k.what;
        // The cursor must be marked failed even where the bytes were present and only a value was
        // wrong, so that a caller reading on from the same cursor also stops.
        EXPECT_TRUE(c.failed()) << k.what;
        EXPECT_TRUE(net.layers.empty()) << k.what;
    }
}

}  // namespace
