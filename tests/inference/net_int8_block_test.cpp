// The int8 products on laid-out weights against naive sums, and the LSTM block road against the
// per-step road: the same bits for every shape, batch, call split and scale case.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>

#include "inference/cpu-layers/LstmLayer.h"
#include "inference/cpu-layers/kernels_elementwise.h"
#include "inference/cpu-layers/kernels_int8.h"
#include "inference/cpu-layers/kernels_int8_packed.h"
#include "inference/cpu-layers/lstm_kernels.h"
#include "net_test_util.h"

using tts::kernels::PackedI8;
using tts::tools::NetworkWriter;

namespace {

std::vector<int8_t> randomCodes(size_t n, unsigned seed, int lo, int hi) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(lo, hi);
    std::vector<int8_t> v(n);
    for (auto& c : v) c = static_cast<int8_t>(d(rng));
    return v;
}

struct Shape {
    int n, cols, rows;
    bool minCode;  // weights include -128
};

// Sizes around the chunk (32) and the panel (8), one and more rows than the tile takes.
const Shape kShapes[] = {{1, 1, 1, false},   {31, 7, 2, false},  {32, 8, 3, true},   {33, 9, 1, false},
                         {100, 30, 33, true}, {512, 64, 32, false}, {513, 17, 5, true}, {64, 2048, 2, false}};

// x rows of paddedN codes, zero past n.
std::vector<int8_t> paddedRows(const std::vector<int8_t>& x, int n, int rows, int pn) {
    std::vector<int8_t> p(static_cast<size_t>(rows) * pn, 0);
    for (int r = 0; r < rows; ++r) std::memcpy(p.data() + static_cast<size_t>(r) * pn, x.data() + static_cast<size_t>(r) * n, n);
    return p;
}

TEST(Int8Packed, ProductsEqualNaiveSums) {
    unsigned seed = 1;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << "n " << s.n << " cols " << s.cols << " rows " << s.rows);
        // Column j's codes at j * (n + 3): a stride other than n.
        const long stride = s.n + 3;
        std::vector<int8_t> w = randomCodes(static_cast<size_t>(s.cols) * stride, seed++, s.minCode ? -128 : -127, 127);
        if (s.minCode) w[0] = -128;
        const std::vector<int8_t> x = randomCodes(static_cast<size_t>(s.rows) * s.n, seed++, -127, 127);
        for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        PackedI8 p;
        ASSERT_TRUE(p.pack(w.data(), s.n, s.cols, stride, wide));
        EXPECT_EQ(p.noMinCode(), !s.minCode);
        EXPECT_EQ(p.paddedN() % PackedI8::kChunk, 0);
        const std::vector<int8_t> xp = paddedRows(x, s.n, s.rows, p.paddedN());

        std::vector<int32_t> want(static_cast<size_t>(s.rows) * s.cols);
        for (int r = 0; r < s.rows; ++r)
            for (int j = 0; j < s.cols; ++j) {
                int32_t sum = 0;
                for (int i = 0; i < s.n; ++i) sum += int32_t(x[static_cast<size_t>(r) * s.n + i]) * w[j * stride + i];
                want[static_cast<size_t>(r) * s.cols + j] = sum;
            }
        // Output rows wider than cols: nothing past column cols - 1 is written.
        const long accStride = s.cols + 5;
        using Gemm = void (*)(const PackedI8&, const int8_t*, long, int, int32_t*, long);
        std::vector<Gemm> paths = {tts::kernels::gemmI8, tts::kernels::gemmI8Portable};
        if (tts::kernels::hasAvx2()) paths.push_back(tts::kernels::gemmI8Avx2);
        for (Gemm g : paths) {
            std::vector<int32_t> acc(static_cast<size_t>(s.rows) * accStride, 12345);
            g(p, xp.data(), p.paddedN(), s.rows, acc.data(), accStride);
            for (int r = 0; r < s.rows; ++r) {
                for (int j = 0; j < s.cols; ++j)
                    ASSERT_EQ(acc[static_cast<size_t>(r) * accStride + j], want[static_cast<size_t>(r) * s.cols + j])
                        << "row " << r << " col " << j;
                for (long j = s.cols; j < accStride; ++j) ASSERT_EQ(acc[static_cast<size_t>(r) * accStride + j], 12345);
            }
        }

        // The recurrent form with its gates: (s * scale) * float(addend + sum) + bias, unfused.
        const std::vector<float> scales = nettest::randomFloats(s.cols, seed++, 1e-4f, 1e-2f);
        const std::vector<float> bias = nettest::randomFloats(s.cols, seed++);
        std::vector<int32_t> addend(s.cols);
        for (int j = 0; j < s.cols; ++j) addend[j] = (j * 7919) % 20001 - 10000;
        const float sc = 0.0123f;
        for (const int32_t* add : {static_cast<const int32_t*>(nullptr), static_cast<const int32_t*>(addend.data())}) {
            std::vector<float> expect(s.cols);
            for (int j = 0; j < s.cols; ++j) {
                const float k = sc * scales[j];
                expect[j] = k * static_cast<float>(want[j] + (add ? add[j] : 0)) + bias[j];
            }
            using Gates = void (*)(const PackedI8&, const int8_t*, const int32_t*, float, const float*, const float*, float*);
            std::vector<Gates> gpaths = {tts::kernels::gemvI8Gates, tts::kernels::gemvI8GatesPortable};
            if (tts::kernels::hasAvx2()) gpaths.push_back(tts::kernels::gemvI8GatesAvx2);
            for (Gates g : gpaths) {
                std::vector<float> gates(s.cols + 1, -7.0f);
                g(p, xp.data(), add, sc, scales.data(), bias.data(), gates.data());
                EXPECT_TRUE(nettest::sameBits(std::vector<float>(gates.begin(), gates.begin() + s.cols), expect));
                EXPECT_EQ(gates[s.cols], -7.0f);
            }
        }
        }
    }
}

TEST(Int8Packed, WidenedRowProductEqualsNaiveSums) {
    unsigned seed = 500;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << "n " << s.n << " cols " << s.cols << " rows " << s.rows);
        const long stride = s.n + 1;
        std::vector<int8_t> w = randomCodes(static_cast<size_t>(s.cols) * stride, seed++, -128, 127);
        w[0] = -128;
        const std::vector<int8_t> x = randomCodes(static_cast<size_t>(s.rows) * s.n, seed++, -127, 127);
        PackedI8 p;
        ASSERT_TRUE(p.pack(w.data(), s.n, s.cols, stride, true));
        const std::vector<int8_t> xp = paddedRows(x, s.n, s.rows, p.paddedN());
        std::vector<int16_t> xw(xp.size(), 777);
        tts::kernels::widenCodes(xp.data(), static_cast<int>(xp.size()), xw.data());
        for (size_t i = 0; i < xp.size(); ++i) ASSERT_EQ(xw[i], xp[i]);
        const long accStride = s.cols + 3;
        using Gemm = void (*)(const PackedI8&, const int16_t*, long, int, int32_t*, long);
        std::vector<Gemm> paths = {tts::kernels::gemmI16, tts::kernels::gemmI16Portable};
        if (tts::kernels::hasAvx2()) paths.push_back(tts::kernels::gemmI16Avx2);
        for (Gemm g : paths) {
            // Every row count up to the given one: the tiles of three rows and their remainders.
            for (int rows = 1; rows <= s.rows; ++rows) {
                std::vector<int32_t> acc(static_cast<size_t>(rows) * accStride, 12345);
                g(p, xw.data(), p.paddedN(), rows, acc.data(), accStride);
                for (int r = 0; r < rows; ++r) {
                    for (int j = 0; j < s.cols; ++j) {
                        int32_t sum = 0;
                        for (int i = 0; i < s.n; ++i) sum += int32_t(x[static_cast<size_t>(r) * s.n + i]) * w[j * stride + i];
                        ASSERT_EQ(acc[static_cast<size_t>(r) * accStride + j], sum) << "rows " << rows << " row " << r << " col " << j;
                    }
                    for (long j = s.cols; j < accStride; ++j) ASSERT_EQ(acc[static_cast<size_t>(r) * accStride + j], 12345);
                }
            }
        }
    }
    // Narrow weights are not taken: nothing is written.
    const int8_t w1[2] = {1, 2};
    PackedI8 narrow;
    ASSERT_TRUE(narrow.pack(w1, 2, 1, 2));
    const int16_t x1[32] = {3, 4};
    int32_t acc1 = 99;
    tts::kernels::gemmI16(narrow, x1, 32, 1, &acc1, 1);
    EXPECT_EQ(acc1, 99);
}

TEST(Int8Packed, VectorCodingEqualsTheScalarForms) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (int n : {1, 15, 16, 31, 32, 33, 100, 512}) {
        std::vector<float> v = nettest::randomFloats(static_cast<size_t>(n), static_cast<unsigned>(n), -3.0f, 3.0f);
        // Specials at the ends of the vector part and in the tail: NaN, infinities, a value that codes past
        // 127 before the clamp, and the largest magnitude behind a NaN.
        const float specials[] = {nan, inf, -inf, 400.0f, -400.0f, -0.0f, 5.5f};
        for (size_t k = 0; k < v.size() && k < 7; ++k) v[(k * 37) % v.size()] = specials[k];
        for (float inv : {1.0f, 42.3f, 1e-3f}) {
            std::vector<int8_t> got(static_cast<size_t>(n) + 1, 99), want(static_cast<size_t>(n) + 1, 99);
            tts::kernels::codesOf(v.data(), n, inv, got.data());
            for (int i = 0; i < n; ++i) want[static_cast<size_t>(i)] = tts::kernels::toCode(v[static_cast<size_t>(i)] * inv);
            EXPECT_EQ(got, want) << "n " << n << " inv " << inv;
        }
        for (float m : {FLT_MIN, 2.0f, 1000.0f}) {
            const float got = tts::kernels::largestMagnitudeOf(v.data(), n, m);
            const float want = tts::kernels::largestMagnitude(v.data(), n, m);
            EXPECT_EQ(std::memcmp(&got, &want, 4), 0) << "n " << n << " from " << m;
        }
    }
}

TEST(Int8Packed, RefusesEmptyShapes) {
    const int8_t w[4] = {1, 2, 3, 4};
    PackedI8 p;
    EXPECT_FALSE(p.pack(w, 0, 1, 1));
    EXPECT_FALSE(p.pack(w, 1, 0, 1));
    EXPECT_FALSE(p.pack(nullptr, 1, 1, 1));
    EXPECT_TRUE(p.empty());
}

// The floats of every `step`th bit pattern over all 2^32 (both signs, denormals, infinities, NaNs),
// then `more`.
std::vector<float> floatsOverAllPatterns(uint32_t step, std::initializer_list<float> more) {
    std::vector<float> x;
    for (uint64_t u = 0; u <= 0xFFFFFFFFull; u += step) {
        const uint32_t b = static_cast<uint32_t>(u);
        float f;
        std::memcpy(&f, &b, 4);
        x.push_back(f);
    }
    x.insert(x.end(), more);
    return x;
}

TEST(Int8Block, LogisticRangeEqualsTheScalarFunction) {
    // Bit patterns spread over all floats, the clamp edges and a length that leaves a scalar tail.
    const std::vector<float> x = floatsOverAllPatterns(
        4099, {0.0f, -0.0f, 1.0f, -1.0f, 87.9f, -87.9f, 88.7f, -88.7f, std::numeric_limits<float>::infinity(),
               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
               std::numeric_limits<float>::denorm_min(), 1065353216.0f / 12102203.0f});
    std::vector<float> got(x);
    tts::kernels::fastLogisticRange(got.data(), static_cast<int>(got.size()));
    for (size_t i = 0; i < x.size(); ++i) {
        const float want = tts::kernels::fastLogistic(x[i]);
        ASSERT_EQ(std::memcmp(&got[i], &want, 4), 0) << "x = " << x[i] << " at " << i;
    }
}

// Distance in units in the last place between two finite floats.
int64_t ulpsApart(float a, float b) {
    auto ordered = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, 4);
        return i < 0 ? -static_cast<int64_t>(i & 0x7FFFFFFF) : static_cast<int64_t>(i);
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

TEST(Int8Block, CellTanhIsWithinOneUlpOfTheCorrectlyRoundedTanh) {
    // Bit patterns spread over all floats, the tiny bound, the clamp, both signs of zero, infinities,
    // NaNs, and a length that leaves a scalar tail.
    const std::vector<float> x = floatsOverAllPatterns(
        4093, {0.0f, -0.0f, 0x1p-12f, -0x1p-12f, std::nextafter(0x1p-12f, 0.0f), 0.5f, -1.0f, 9.0f, 10.0f, 20.0f,
               -1e30f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
               std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(), 1e-30f});
    std::vector<float> got(x);
    tts::kernels::tanhRange(got.data(), static_cast<int>(got.size()));
    size_t off = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const float scalar = tts::kernels::tanhNear(x[i]);
        ASSERT_EQ(std::memcmp(&got[i], &scalar, 4), 0) << "x = " << x[i] << " at " << i;
        if (std::isnan(x[i])) {
            ASSERT_TRUE(std::isnan(got[i]));
            continue;
        }
        const float want = static_cast<float>(std::tanh(static_cast<double>(x[i])));
        ASSERT_LE(ulpsApart(got[i], want), 1) << "x = " << x[i];
        ASSERT_EQ(std::signbit(got[i]), std::signbit(x[i])) << "x = " << x[i];
        if (got[i] != want) ++off;
    }
    // One ulp off only where tanh(x) lies within about 2^-36 of a rounding midpoint: rarely.
    EXPECT_LT(off, x.size() / 10000);
    EXPECT_EQ(tts::kernels::tanhNear(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ(tts::kernels::tanhNear(-20.0f), -1.0f);
}

// Runs rows through a layer of the bytes on the block road and, with its laid-out weights dropped,
// on the per-step road; outputs and every time row must agree bit for bit.
struct RoadCase {
    int in, h, batch, maxLen;
    bool zoneout;
    float inputScale;          // small inputs make the recurrent output set the scale
    std::vector<int> calls;    // frames per call
};

template <class L>
void expectRoadsAgree(const RoadCase& c, const std::vector<char>& bytes, bool forceMinCode) {
    InferenceNet block, step;
    ASSERT_TRUE(nettest::load(block, bytes, c.batch, c.maxLen));
    ASSERT_TRUE(nettest::load(step, bytes, c.batch, c.maxLen));
    auto* lb = dynamic_cast<L*>(block.layers[0]);
    auto* ls = dynamic_cast<L*>(step.layers[0]);
    ASSERT_TRUE(lb && ls);
    if (forceMinCode) {
        // A compressed buffer may hold the code -128: the longer inner loop must give the same sums.
        for (auto* l : {lb, ls}) {
            l->core.weightsC[0] = -128;
            l->core.weightsC[l->core.weightsC.size() / 2] = -128;
            ASSERT_TRUE(l->core.pack());
        }
        EXPECT_FALSE(lb->core.packedH.noMinCode() && lb->core.packedX.noMinCode());
    }
    ASSERT_TRUE(lb->core.packed());
    ls->core.packedX.clear();
    ASSERT_FALSE(ls->core.packed());
    int at = 0;
    for (int T : c.calls) {
        const std::vector<float> xs =
            nettest::randomFloats(static_cast<size_t>(c.batch) * T * c.in, 100 + at, -c.inputScale, c.inputScale);
        const std::vector<float> a = nettest::run(block, xs, c.batch, T), b = nettest::run(step, xs, c.batch, T);
        ASSERT_TRUE(nettest::sameBits(a, b)) << "call at frame " << at;
        EXPECT_TRUE(nettest::sameBits(std::vector<float>(lb->core.state.data, lb->core.state.data + lb->core.state.count()),
                                      std::vector<float>(ls->core.state.data, ls->core.state.data + ls->core.state.count())));
        at += T;
    }
    EXPECT_EQ(ls->core.steps, 0);
    EXPECT_EQ(lb->core.steps, static_cast<long>(at) * c.batch);
}

TEST(Int8Block, LstmBlockRoadEqualsStepRoad) {
    const std::vector<RoadCase> cases = {
        {6, 9, 1, 32, false, 2.0f, {24}},
        {6, 9, 1, 32, true, 2.0f, {1, 5, 0, 7, 11}},
        {33, 17, 2, 8, false, 1.0f, {8, 1, 3}},         // h odd: 4h not a multiple of the panel
        {1, 1, 1, 4, false, 0.5f, {4, 4}},
        {40, 70, 1, 16, false, 0.01f, {16, 16}},         // the output sets most steps' scale
        {64, 64, 2, 12, true, 0.2f, {12, 1, 12}},
        {5, 8, 2, 150, false, 1.0f, {150, 64, 65, 1}},  // calls longer than the block of input sums
    };
    long blockSteps = 0, allSteps = 0;
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "in " << c.in << " h " << c.h << " batch " << c.batch << " zoneout "
                                        << c.zoneout << " scale " << c.inputScale);
        const auto w = nettest::randomLstm(c.in, c.h, static_cast<unsigned>(c.in * 31 + c.h));
        for (int8_t flag : {int8_t(0), int8_t(1)}) {
            NetworkWriter nw(flag);
            nw.input(c.in);
            if (c.zoneout)
                nw.zoneoutLstm(0.15f, w);
            else
                nw.lstm(w);
            const std::vector<char> bytes = nw.bytes();
            for (bool minCode : {false, true}) {
                if (c.zoneout)
                    expectRoadsAgree<ZoneoutLstmLayer>(c, bytes, minCode);
                else
                    expectRoadsAgree<LstmLayer>(c, bytes, minCode);
            }
        }
        // Both branches of a step (the block's input sums, the input coded again) were taken.
        InferenceNet net;
        ASSERT_TRUE(nettest::load(net, NetworkWriter(0).input(c.in).lstm(w).bytes(), c.batch, c.maxLen));
        for (int T : c.calls)
            nettest::run(net, nettest::randomFloats(static_cast<size_t>(c.batch) * T * c.in, 7, -c.inputScale, c.inputScale),
                         c.batch, T);
        auto* l = dynamic_cast<LstmLayer*>(net.layers[0]);
        blockSteps += l->core.blockSteps;
        allSteps += l->core.steps;
    }
    EXPECT_GT(blockSteps, 0);
    EXPECT_LT(blockSteps, allSteps);
}

TEST(Int8Block, DamagedBufferStillFailsTheLoad) {
    const std::vector<char> bytes = NetworkWriter(1).input(8).lstm(nettest::randomLstm(8, 8, 3)).bytes();
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t(20)}) {
        InferenceNet net;
        std::vector<char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        tts::Cursor c(part.data(), part.size());
        EXPECT_FALSE(net.initNetFromBuf(0, 1, 32, c)) << "cut at " << cut;
    }
}

}  // namespace
