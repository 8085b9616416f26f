// The phrasing layers' kernels, activations, quantised block reader and fully connected layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "front/prosody/pl_fully_connected.h"
#include "front/prosody/pl_kernels.h"
#include "writers/prosody_block_writer.h"

namespace {

using tts::tools::ByteWriter;

// Comparing bits instead of values tells -0.0 from 0.0 and catches a difference in the last place,
// which a float comparison with a tolerance would hide.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float floatOf(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The golden values belong to the approximation, not to the true exponential: for 1.0 the table
// has 0x402DF827, while e rounds to 0x402DF854. Replacing the kernel by std::exp would therefore
// fail here. The range ends are pinned too: 88.5 still gives a finite value, 89 gives infinity,
// and -88.5 gives 0.
TEST(PlActivations, FastExponentialAndSigmoidBitExact) {
    // Input, fast exponential, sigmoid: from data/fast_exp_golden.py (float32 NumPy, every step rounded).
    const uint32_t golden[][3] = {
        {0x00000000, 0x3F800000, 0x3F000000}, {0x3F800000, 0x402DF827, 0x3F3B26B1},
        {0xBF800000, 0x3EBC5A8F, 0x3E89B2CB}, {0x3F000000, 0x3FD3090C, 0x3F1F5969},
        {0xC0300000, 0x3D82EC72, 0x3D761D74}, {0x40490FD0, 0x41B91FAD, 0x3F75653E},
        {0x41200000, 0x46AC152B, 0x3F7FFD06}, {0xC1200000, 0x383E6BBC, 0x383E6954},
        {0x422A0000, 0x5E1F2F0C, 0x3F800000}, {0xC2710000, 0x14071332, 0x14071332},
        {0x42AE0000, 0x7E36D7DE, 0x3F800000}, {0x42B10000, 0x7F4CDCA8, 0x3F800000},
        {0x42B20000, 0x7F800000, 0x3F800000}, {0xC2AE0000, 0x00B3369C, 0x00B336B1},
        {0xC2B10000, 0x00000000, 0x0027FCE7}, {0xC2C80000, 0x00000000, 0x00000000},
        {0x3A83126F, 0x3F8020C3, 0x3F001060},
    };
    for (const auto& g : golden) {
        const float x = floatOf(g[0]);
        EXPECT_EQ(bitsOf(pl_fast_exp(x)), g[1]) << x;
        EXPECT_EQ(bitsOf(pl_sigmoid_value(x)), g[2]) << x;
        float v[1] = {x};
        // The array form works in place and must give the same bits as the single-value form.
        pl_recurrent_activation(v, 1);
        EXPECT_EQ(bitsOf(v[0]), g[2]) << x;
    }
    // Accuracy over the working range, and the sigmoid is the reciprocal form of the same exponential.
    double worst = 0;
    // The range stops at 80 on both sides, short of the overflow and underflow in the table, so
    // the relative error stays meaningful. The sum and the quotient are taken in double and
    // rounded to float once; doing them in float could change the last bit.
    for (float x = -80.0f; x <= 80.0f; x += 0.0137f) {
        worst = std::max(worst, std::fabs(pl_fast_exp(x) / std::exp(static_cast<double>(x)) - 1.0));
        ASSERT_EQ(bitsOf(pl_sigmoid_value(x)),
                  bitsOf(static_cast<float>(1.0 / (static_cast<double>(pl_fast_exp(-x)) + 1.0))))
            << x;
    }
    EXPECT_LT(worst, 2.5e-5);
    // Saturation follows from the reciprocal form: for 1e30 the inner exponential is 0 and 1 / (0
    // + 1) is 1; for -1e30 it is infinite and the quotient is 0.
    EXPECT_EQ(pl_sigmoid_value(1e30f), 1.0f);
    EXPECT_EQ(pl_sigmoid_value(-1e30f), 0.0f);
}

TEST(PlKernels, ReluSignsAndTeamMatchesCallingThread) {
    float v[] = {-0.0f, -1e-30f, NAN, -3.0f, 2.0f};
    // The results are those of "x < 0 ? 0 : x": -0.0 and NaN both fail the comparison and pass
    // through unchanged, while -1e-30 becomes +0. A max-based rewrite could alter the first or
    // third value.
    pl_relu(1, 5, 5, v);
    EXPECT_TRUE(std::signbit(v[0]));
    EXPECT_EQ(bitsOf(v[1]), 0u);
    EXPECT_TRUE(std::isnan(v[2]));
    EXPECT_EQ(v[3], 0.0f);
    EXPECT_EQ(v[4], 2.0f);

    // Large arrays go to a team on the caller's thread and stay on a worker thread: same bits.
    const int n = 200003;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-30.0f, 30.0f);
    std::vector<float> a(n), b(n);
    for (float& x : a) x = u(rng);
    for (float& x : b) x = u(rng);
    // Taking x by value leaves a intact for the second run. The two activations split the array at
    // n / 2 = 100001, so each gets a large part and the second starts at an odd offset.
    auto runAll = [&](std::vector<float> x) {
        pl_MatAddConst(x.data(), 1.0f, n);
        pl_MatMulCoef(x.data(), b.data(), n);
        pl_recurrent_activation(x.data(), n / 2);
        pl_activation(x.data() + n / 2, n - n / 2);
        pl_mul_vector(1, n, x.data(), b.data());
        pl_add_vector(1, n, x.data(), b.data());
        pl_relu(1, n, n, x.data());
        return x;
    };
    const std::vector<float> team = runAll(a);
    std::vector<float> single;
    {
        // The scope marks this thread as a worker until the block closes; the check behind the
        // block makes sure the mark is gone, so later kernels may use a team again.
        PlWorkerScope scope;
        EXPECT_TRUE(PlWorkerScope::active());
        single = runAll(a);
    }
    EXPECT_FALSE(PlWorkerScope::active());
    EXPECT_EQ(0, std::memcmp(team.data(), single.data(), sizeof(float) * n));
}

// A mode 0 block holds the minima, then the ranges, then one byte per value, here 16 + 16 + 12 =
// 44 bytes. A value is range * step * code + minimum, and each group of three codes shares one
// minimum and range. The byte 0xEE behind the block must stay unread.
TEST(PlBlocks, MinRangeAndScaleBlocks) {
    ByteWriter w;
    w.f32(-1.5f).f32(2.0f).f32(0.25f).f32(0.0f);  // minima
    w.f32(0.0f).f32(3.0f).f32(1.0f).f32(1e-3f);   // ranges
    const uint8_t codes[] = {0, 255, 17, 0, 255, 128, 1, 2, 3, 200, 100, 0};
    w.bytes(codes, sizeof codes);
    w.u8(0xEE);
    auto bytes = w.take();
    tts::Cursor cur(bytes.data(), bytes.size());
    std::vector<float> out(12), mins, ranges;
    ASSERT_TRUE(pl_readCompressData(cur, out.data(), 4, 0, 3, 0, 0, &mins, &ranges));
    EXPECT_EQ(cur.remaining(), 1u);
    EXPECT_EQ(mins, (std::vector<float>{-1.5f, 2.0f, 0.25f, 0.0f}));
    EXPECT_EQ(ranges[1], 3.0f);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[static_cast<size_t>(c)], -1.5f);  // range 0: the minimum
    // The step is 1/255 rounded to float, so code 255 reaches about minimum + range: 3 * 255/255 +
    // 2 = 5 for out[4], and code 128 gives about 3.506 for out[5].
    EXPECT_EQ(bitsOf(kPlRangeStep), 0x3B808081u);
    EXPECT_EQ(out[4], 3.0f * kPlRangeStep * 255.0f + 2.0f);
    EXPECT_EQ(out[5], 3.0f * kPlRangeStep * 128.0f + 2.0f);

    // Scale block: codes are copied as they are.
    ByteWriter s;
    s.f32(0.5f).f32(2.0f);
    const int8_t sc[] = {-127, 0, 5, 127, -1, 64};
    s.bytes(sc, sizeof sc);
    auto sb = s.take();
    tts::Cursor c2(sb.data(), sb.size());
    int8_t got[6];
    std::vector<float> scales;
    // Mode 1 has a single float table, the scales, which come back through the first vector; no
    // ranges exist, so the second may be null.
    ASSERT_TRUE(pl_readCompressData(c2, got, 2, 0, 3, 0, 1, &scales, nullptr));
    EXPECT_EQ(0, std::memcmp(got, sc, 6));
    EXPECT_EQ(scales, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_TRUE(c2.atEnd());

    // Another mode reads nothing; a short block fails without writing.
    tts::Cursor c3(sb.data(), sb.size());
    EXPECT_TRUE(pl_readCompressData(c3, got, 2, 0, 3, 0, 2, nullptr, nullptr));
    EXPECT_EQ(c3.position(), 0u);
    std::vector<float> untouched(12, 7.0f);
    // Dropping two bytes removes 0xEE and the last code, leaving 43 of the 44 bytes needed. The
    // size has to be checked before the first write for out to keep its 7.0.
    tts::Cursor c4(bytes.data(), bytes.size() - 2);
    EXPECT_FALSE(pl_readCompressData(c4, untouched.data(), 4, 0, 3, 0, 0, nullptr, nullptr));
    EXPECT_EQ(untouched[0], 7.0f);
    tts::Cursor c5(bytes.data(), bytes.size());
    // 2^30 * 2^30 is 2^60, which would wrap to 0 in 32 bits and look like an empty block. The call
    // must fail on size, since the target holds only 12 floats.
    EXPECT_FALSE(pl_readCompressData(c5, untouched.data(), 1 << 30, 0, 1 << 30, 0, 0, nullptr, nullptr));
}

TEST(PlFullyConnected, ForwardMatchesReferenceForEveryInputShape) {
    const int in = 6, out = 4;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> W(in * out), b(out);
    for (float& x : W) x = u(rng);
    for (float& x : b) x = u(rng);
    for (bool compressed : {false, true}) {
        ByteWriter w;
        tts::tools::writeFullyConnected(w, W, b, in, out, compressed);
        auto bytes = w.take();
        tts::Cursor cur(bytes.data(), bytes.size());
        PLFullyConnectedLayerRelu layer(in, out);
        ASSERT_TRUE(layer.FromBuf(cur, compressed));
        EXPECT_TRUE(cur.atEnd());
        // All dimensions but the last count as rows, so {6} is one row and {2, 3, 6} is six; the
        // output is always given as rows by out.
        for (const std::vector<int>& shape : {std::vector<int>{in}, std::vector<int>{2, 3, in}}) {
            PLDataDescriptor<float> x(shape), y({static_cast<int>(x.rows()), out});
            for (size_t i = 0; i < x.count(); ++i) x.data[i] = u(rng);
            ASSERT_TRUE(layer.ForwardInference(&x, &y));
            for (size_t r = 0; r < x.rows(); ++r)
                for (int j = 0; j < out; ++j) {
                    // The reference uses the weights as the layer read them, so quantisation error
                    // does not enter the 1e-5 tolerance. They are stored input by input: input k's
                    // weight for output j is at k * out + j. The clamp at 0 mirrors the Relu
                    // layer.
                    double ref = b[static_cast<size_t>(j)];
                    for (int k = 0; k < in; ++k)
                        ref += static_cast<double>(x.data[r * in + k]) * layer.weights.data[k * out + j];
                    ref = std::max(ref, 0.0);
                    EXPECT_NEAR(y.data[r * out + j], ref, 1e-5);
                    // Compressed weights are within one code step of the originals.
                    if (compressed) {
                        // The originals lie between -1 and 1, so a range is at most 2 and one code
                        // step at most 2 / 255, about 0.008. Index j alone addresses the weights
                        // of input 0.
                        EXPECT_NEAR(layer.weights.data[j], W[static_cast<size_t>(j)], 2.0 / 255);
                    }
                }
        }
        // Three rows would fit the output, but the last dimension is 7 instead of 6, so the layer
        // must refuse.
        PLDataDescriptor<float> wrong({3, in + 1}), y({3, out});
        EXPECT_FALSE(layer.ForwardInference(&wrong, &y));
        tts::Cursor shortCur(bytes.data(), bytes.size() - 1);
        PLFullyConnectedLayer again(in, out);
        EXPECT_FALSE(again.FromBuf(shortCur, compressed));
    }
}

TEST(PlFullyConnected, FileFormReportsMissingFilesInsteadOfExiting) {
    const std::string prefix = testing::TempDir() + "pl_fc_layer";
    const float w[] = {1, 2, 3, 4, 5, 6, 99}, b[] = {0.5f, -0.5f, 99};
    // Each stream is a temporary that is closed at the end of its statement, so the files are
    // complete before FromFile opens them. The weight file holds seven floats for a layer of 3 * 2
    // = 6; the surplus 99 is ignored.
    std::ofstream(prefix + ".bin", std::ios::binary).write(reinterpret_cast<const char*>(w), sizeof w);
    std::ofstream(prefix + ".bias.bin", std::ios::binary).write(reinterpret_cast<const char*>(b), 4);  // short
    PLFullyConnectedLayer layer(3, 2);
    ASSERT_TRUE(layer.FromFile(prefix.c_str()));
    EXPECT_EQ(layer.weights.data[5], 6.0f);
    EXPECT_EQ(layer.bias.data[0], 0.5f);
    EXPECT_EQ(layer.bias.data[1], 0.0f);  // short file: the rest stays as constructed
    testing::internal::CaptureStdout();
    // A missing weight file returns false with one line on stdout, naming the path with ".bin"
    // added to the prefix.
    EXPECT_FALSE(layer.FromFile((prefix + "_missing").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Cannot open file " + prefix + "_missing.bin\n");
}

}  // namespace
