// The phrasing model's quantised LSTM layers against a float LSTM written out here, their exactness
// across batch, grouping and threads, the quantiser and the row softmax.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include "front/prosody/pl_kernels.h"
#include "front/prosody/pl_lstm.h"
#include "writers/prosody_block_writer.h"

namespace {

using tts::tools::ByteWriter;

// Float weights in the form the record writers take. K is the length of one step's gate input: the
// layer's own input followed by the output fed back from the step before. P stays empty without
// projection.
struct Weights {
    int in, c, K;
    bool projected;
    std::vector<float> W, b, P;  // W: K x 4c (row = input position), P: c x c/2
};

Weights randomWeights(int in, int c, bool projected, unsigned seed) {
    // K depends on what is fed back: with in = 24 and c = 16 it is 24 + 8 = 32 when projected and
    // 24 + 16 = 40 when not.
    Weights w{in, c, in + (projected ? c / 2 : c), projected, {}, {}, {}};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.3f, 0.3f);
    w.W.resize(static_cast<size_t>(w.K) * 4 * c);
    w.b.resize(4 * static_cast<size_t>(c));
    for (float& x : w.W) x = u(rng);
    for (float& x : w.b) x = u(rng);
    if (projected) {
        w.P.resize(static_cast<size_t>(c) * (c / 2));
        for (float& x : w.P) x = u(rng);
    }
    return w;
}

// Goes through the same writers that produce model blocks, so each test that loads a layer also
// checks that writer and loader agree on the layout.
std::vector<char> record(const Weights& w, bool compressed) {
    ByteWriter out;
    if (w.projected)
        tts::tools::writeLstmProjection(out, w.W, w.b, w.P, w.K, w.c, compressed);
    else
        tts::tools::writeLstm(out, w.W, w.b, w.K, w.c, compressed);
    return out.take();
}

// The class has to match the weights: a projected record also carries P, which only the projection
// layer expects. The bytes live no longer than this call, so the cursor must not be used after it.
std::unique_ptr<PLLstmLayer> load(const Weights& w, bool compressed) {
    std::unique_ptr<PLLstmLayer> layer;
    if (w.projected)
        layer = std::make_unique<PLLstmProjectionLayer>(w.in, w.c, 1, 100);
    else
        layer = std::make_unique<PLLstmLayer>(w.in, w.c, 1, 100);
    const auto bytes = record(w, compressed);
    tts::Cursor cur(bytes.data(), bytes.size());
    EXPECT_TRUE(layer->FromBuf(cur, compressed));
    // The loader must consume exactly what the writer produced; leftover bytes would mean the two
    // disagree on a field or its size.
    EXPECT_TRUE(cur.atEnd());
    return layer;
}

// A float LSTM in double precision: the same gates, forget offset and projection.
std::vector<float> reference(const Weights& w, const std::vector<float>& x, int B, int T) {
    const int c = w.c, h = w.projected ? c / 2 : c;
    auto sig = [](double v) { return 1.0 / (1.0 + std::exp(-v)); };
    std::vector<float> out;
    for (int b = 0; b < B; ++b) {
        // Output and cell start at zero for each sequence and are carried only from step to step
        // within it.
        std::vector<double> y(static_cast<size_t>(h), 0.0), cell(static_cast<size_t>(c), 0.0);
        for (int t = 0; t < T; ++t) {
            std::vector<double> v(static_cast<size_t>(w.K));
            // Input is laid out sequence, step, feature. With T = 7 and 24 features, step 2 of
            // sequence 1 is row 1 * 7 + 2 = 9 and starts at float 216.
            for (int k = 0; k < w.in; ++k) v[static_cast<size_t>(k)] = x[(static_cast<size_t>(b) * T + t) * w.in + k];
            for (int k = 0; k < h; ++k) v[static_cast<size_t>(w.in + k)] = y[static_cast<size_t>(k)];
            std::vector<double> g(4 * static_cast<size_t>(c));
            // Column j of W feeds unit j. The 4c units lie in four blocks of c: input gate,
            // candidate, forget gate, output gate, and the cell update below relies on that order.
            for (int j = 0; j < 4 * c; ++j) {
                double s = w.b[static_cast<size_t>(j)];
                for (int k = 0; k < w.K; ++k) s += v[static_cast<size_t>(k)] * w.W[static_cast<size_t>(k) * 4 * c + j];
                g[static_cast<size_t>(j)] = s;
            }
            std::vector<double> m(static_cast<size_t>(c));
            for (int u = 0; u < c; ++u) {
                const size_t U = static_cast<size_t>(u), C = static_cast<size_t>(c);
                // The forget offset of 1 is added here and is not part of the stored bias: a raw
                // forget value of 0 keeps sigmoid(1), about 0.73, of the old cell.
                cell[U] = sig(g[2 * C + U] + 1.0) * cell[U] + sig(g[U]) * std::tanh(g[C + U]);
                // The output gate acts on the cell just updated, so this has to follow the line
                // above.
                m[U] = sig(g[3 * C + U]) * std::tanh(cell[U]);
            }
            // y is replaced only now, after every gate of the step has read the previous output.
            // Without projection h equals c and m is copied as it is.
            for (int k = 0; k < h; ++k) {
                double s = 0;
                if (w.projected)
                    for (int u = 0; u < c; ++u) s += m[static_cast<size_t>(u)] * w.P[static_cast<size_t>(u) * h + k];
                else
                    s = m[static_cast<size_t>(k)];
                y[static_cast<size_t>(k)] = s;
            }
            for (double v2 : y) out.push_back(static_cast<float>(v2));
        }
    }
    return out;
}

// Runs B sequences of T steps through the layer. x must hold no more than B * T * input_dim
// floats, since its whole length is copied into the descriptor.
std::vector<float> run(PLLstmLayer& layer, const std::vector<float>& x, int B, int T) {
    PLDataDescriptor<float> in({B, T, layer.input_dim});
    std::memcpy(in.data, x.data(), sizeof(float) * x.size());
    // Prefilled with -7, which a plain layer cannot produce because a sigmoid times a tanh stays
    // between -1 and 1, so a slot left unwritten stands out.
    std::vector<float> out(static_cast<size_t>(B) * T * layer.get_outdim(), -7.0f);
    PLDataDescriptor<float> y;
    y.data = out.data();
    EXPECT_TRUE(layer.ForwardInference(&in, &y));
    // The descriptor only borrowed the vector's memory; detaching it before it goes out of scope
    // leaves the vector as sole owner.
    y.data = nullptr;
    return out;
}

std::vector<float> randomInput(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> x(n);
    for (float& v : x) v = u(rng);
    return x;
}

TEST(PlLstm, OutputWidths) {
    EXPECT_EQ(PLLstmProjectionLayer(128, 256, 1, 100).get_outdim(), 128);
    EXPECT_EQ(PLLstmLayer(128, 256, 1, 100).get_outdim(), 256);
    // 128 inputs plus the 128 projected outputs fed back.
    EXPECT_EQ(PLLstmProjectionLayer(128, 256, 1, 100).gateInputs(), 256);
}

TEST(PlLstm, QuantisedLayersFollowAFloatLstm) {
    for (bool projected : {false, true}) {
        for (bool compressed : {false, true}) {
            const Weights w = randomWeights(24, 16, projected, 11);
            auto layer = load(w, compressed);
            const int B = 2, T = 7;
            const auto x = randomInput(static_cast<size_t>(B) * T * w.in, 12);
            const auto got = run(*layer, x, B, T);
            const auto ref = reference(w, x, B, T);
            double worst = 0;
            // The largest single error is kept rather than a mean, so one bad unit or step cannot
            // hide among good ones.
            for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::fabs(double(got[i]) - ref[i]));
            EXPECT_LT(worst, 0.03) << projected << compressed;
            EXPECT_GT(worst, 0.0);  // the 8-bit path really ran
        }
    }
}

TEST(PlLstm, PlainLoadQuantisesWithinOneStep) {
    const Weights w = randomWeights(10, 8, true, 4);
    auto layer = load(w, false);
    const int N = 32, K = w.K;
    // K is 10 + 4 = 14 here. Codes are stored unit by unit, N rows of K, while the float matrix is
    // K rows of N; hence the two different index forms below.
    ASSERT_EQ(layer->weights_q.size(), static_cast<size_t>(N * K));
    for (int j = 0; j < N; ++j) {
        const float s = layer->weight_scales[static_cast<size_t>(j)];
        float top = 0;
        for (int k = 0; k < K; ++k) top = std::max(top, std::fabs(w.W[static_cast<size_t>(k) * N + j]));
        // Compared exactly: the product is formed in double and rounded to float once, and doing
        // it in single precision could differ in the last bit.
        EXPECT_EQ(s, static_cast<float>(top * (1.0 / 127)));
        for (int k = 0; k < K; ++k) {
            const float wt = w.W[static_cast<size_t>(k) * N + j];
            const int code = layer->weights_q[static_cast<size_t>(j) * K + k];
            // The bound is a whole step, not half of one, which leaves room for truncated codes:
            // with a scale of 0.002, a weight of 0.0035 may become code 1, an error of 0.0015.
            EXPECT_LT(std::fabs(wt - code * s), s);
            // The largest weight is 127 steps in exact arithmetic, but rounding may put the
            // quotient just below that, and truncation then gives 126.
            if (std::fabs(wt) == top) {
                EXPECT_GE(std::abs(code), 126);
            }
        }
    }
    // An all-zero column: the smallest normal scale and zero codes.
    PLDataDescriptor<float> zero({3, 2});
    std::vector<int8_t> codes;
    std::vector<float> scales;
    pl_genWeightsC(codes, scales, zero);
    // The magnitude is floored at FLT_MIN before the division by 127, so the scale of an empty
    // column is tiny but not zero.
    EXPECT_EQ(scales[0], static_cast<float>(FLT_MIN * (1.0 / 127)));
    EXPECT_EQ(codes, std::vector<int8_t>(6, 0));
}

TEST(PlLstm, SequencesAreIndependentAndStartFromZero) {
    const Weights w = randomWeights(12, 8, true, 21);
    auto owned = load(w, true);
    // The cast holds because these weights are projected, for which load builds a projection
    // layer; it gives access to the projection matrix below.
    auto& layer = static_cast<PLLstmProjectionLayer&>(*owned);
    const int T = 3;
    const auto x = randomInput(2 * T * 12, 22);
    const auto both = run(layer, x, 2, T);
    const std::vector<float> second(x.begin() + T * 12, x.end());
    const auto alone = run(layer, second, 1, T);
    // Each step yields 8 / 2 = 4 values, so the second sequence starts at float 3 * 4 = 12. Equal
    // bits mean nothing leaked over from the first sequence.
    EXPECT_EQ(0, std::memcmp(both.data() + T * 4, alone.data(), sizeof(float) * alone.size()));

    // One step from a zero input: the gates are the biases, and the output is the projection of
    // sigmoid(o) * tanh(sigmoid(i) * tanh(j)).
    std::vector<float> zeros(12, 0.0f);
    // Input and fed-back output are both zero, so the weights contribute nothing. The forget gate
    // drops out too, since it multiplies a zero cell.
    const auto y = run(layer, zeros, 1, 1);
    const int c = 8;
    for (int k = 0; k < 4; ++k) {
        // Summed in single precision with u ascending, because the exact comparison below depends
        // on the order of the additions.
        float s = 0.0f;
        for (int u = 0; u < c; ++u) {
            const float cell = tanhf(layer.bias.data[c + u]) * pl_sigmoid_value(layer.bias.data[u]);
            const float m = tanhf(cell) * pl_sigmoid_value(layer.bias.data[3 * c + u]);
            s += m * layer.projection.data[u * 4 + k];
        }
        EXPECT_EQ(y[static_cast<size_t>(k)], s);
    }
}

// The gate product of one step written out: each input row quantised with the scale
// max|x| * (1/127) (in double, rounded to float) and codes truncated from x * (1/scale), the int32
// sums of code products, then bias + (row scale * unit scale) * sum, all in single precision.
TEST(PlLstm, GateProductIsItsFormulaBitForBit) {
    const Weights w = randomWeights(20, 8, false, 61);
    auto layer = load(w, false);
    // K is 28, so L is 68 and a row of ld = 136 floats spans two steps of L. The gates start at 68
    // + 28 + 8 = 104 and their 32 values end exactly at the row's end.
    const int R = 4, K = w.K, N = 32, L = K + 5 * 8, ld = 2 * L;
    std::vector<float> buf(static_cast<size_t>(R) * ld + L, 0.0f);
    std::mt19937 rng(62);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    for (int r = 0; r < R; ++r) {
        float* x = buf.data() + r * ld;
        for (int k = 0; k < K; ++k) x[k] = r == 2 ? 0.0f : u(rng);  // row 2: all zero
    }
    // Lies outside the range of the random values, so it is certain to set the row's scale, and
    // only if magnitudes are compared rather than signed values.
    buf[static_cast<size_t>(3) * ld] = -3.5f;  // row 3: its largest magnitude is negative
    buf[static_cast<size_t>(3) * ld + 1] = 1e-30f;
    // Copied before the call, because the gates are written into the same buffer.
    const std::vector<float> inputs = buf;
    std::vector<float> work(8 * R * 8);
    std::vector<int8_t> xq(static_cast<size_t>(K));
    float* G = buf.data() + L + K + 8;
    pl_lstm_inference_blas(buf.data(), G, buf.data() + 20, work.data(), R, N, K, ld, L, layer->weights_q.data(),
                           layer->weight_scales.data(), layer->bias.data, 8, xq.data());
    for (int r = 0; r < R; ++r) {
        const float* x = inputs.data() + r * ld;
        // Starting from FLT_MIN keeps the scale above zero for the all-zero row.
        float top = FLT_MIN;
        for (int k = 0; k < K; ++k) top = std::max(top, std::fabs(x[k]));
        const float sx = static_cast<float>(top * (1.0 / 127));
        const float inv = 1.0f / sx;
        std::vector<int> q(static_cast<size_t>(K));
        for (int k = 0; k < K; ++k) {
            // An all-zero row's scale is subnormal and its reciprocal infinite: 0 x inf, code 0.
            const float v = x[k] * inv;
            // The cast truncates toward zero: in row 3 the scale is 3.5 / 127, about 0.0276, so a
            // value of 1.0 gives 36.29 and code 36, while 1e-30 gives 0.
            q[static_cast<size_t>(k)] = std::isnan(v) ? 0 : static_cast<int>(v);
            ASSERT_LE(std::abs(q[static_cast<size_t>(k)]), 127);
        }
        for (int j = 0; j < N; ++j) {
            int32_t acc = 0;
            // At most 28 * 128 * 127 = 455,168 in magnitude, far inside int32 and below 2^24, so
            // the conversion to float below is exact.
            for (int k = 0; k < K; ++k) acc += layer->weights_q[static_cast<size_t>(j) * K + k] * q[static_cast<size_t>(k)];
            // The two scales are multiplied first and each result is kept in its own float;
            // another grouping could round differently and break the bitwise comparison.
            const float step = sx * layer->weight_scales[static_cast<size_t>(j)];
            const float product = step * static_cast<float>(acc);
            const float expected = layer->bias.data[j] + product;
            const float got = G[r * ld + j];
            EXPECT_EQ(0, std::memcmp(&got, &expected, sizeof got)) << "row " << r << " unit " << j;
            if (r == 2) {
                EXPECT_EQ(got, layer->bias.data[j]);
            }
        }
    }
}

TEST(PlLstm, BitExactAcrossGroupingAndThreads) {
    // The grouped gate product against the one-unit-at-a-time form, on one step buffer.
    {
        const Weights w = randomWeights(20, 8, false, 31);
        auto layer = load(w, false);
        const int R = 3, K = w.K, N = 32, L = K + 5 * 8, ld = 2 * L;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<float> a(static_cast<size_t>(R) * ld + L, 0.0f);
            // Only the first K values of each row are copied over; the rest of the buffer stays
            // zero.
            const auto x = randomInput(a.size(), 32);
            for (int r = 0; r < R; ++r)
                std::memcpy(a.data() + r * ld, x.data() + r * ld, sizeof(float) * K);
            std::vector<float> b = a, work(8 * R * 8), work2 = work;
            std::vector<int8_t> xq(static_cast<size_t>(K));
            pl_lstm_inference_blas(a.data(), a.data() + L + K + 8, a.data() + 20, work.data(), R, N, K, ld, L,
                                   layer->weights_q.data(), layer->weight_scales.data(), layer->bias.data, 8,
                                   xq.data());
            pl_lstm_inference(b.data(), b.data() + L + K + 8, b.data() + 20, work2.data(), R, N, K, ld, L,
                              layer->weights_q.data(), layer->weight_scales.data(), layer->bias.data, 8, xq.data());
            // The whole buffer is compared, not just the gates, so a difference in anything else
            // the two forms write would show as well.
            EXPECT_EQ(0, std::memcmp(a.data(), b.data(), sizeof(float) * a.size()));
        }
    }
    // Many sequences at once: kernels on a team from this thread, alone on a worker thread; and one
    // sequence at a time. All the same bits.
    const Weights w = randomWeights(16, 256, true, 41);
    auto layer = load(w, true);
    const int B = 260, T = 2;
    const auto x = randomInput(static_cast<size_t>(B) * T * 16, 42);
    const auto team = run(*layer, x, B, T);
    std::vector<float> single;
    {
        // Marks this thread as a worker until the closing brace, so the kernels run without a
        // team. The result is declared outside to outlive the scope.
        PlWorkerScope scope;
        single = run(*layer, x, B, T);
    }
    EXPECT_EQ(0, std::memcmp(team.data(), single.data(), sizeof(float) * team.size()));
    const std::vector<float> last(x.end() - T * 16, x.end());
    const auto alone = run(*layer, last, 1, T);
    // The last sequence starts at 259 * 2 * 128 = 66,304, 128 being the projected width of 256
    // cells.
    EXPECT_EQ(0, std::memcmp(team.data() + (B - 1) * T * 128, alone.data(), sizeof(float) * alone.size()));
}

TEST(PlLstm, RefusesWrongInputsAndShortRecords) {
    const Weights w = randomWeights(8, 4, true, 51);
    PLLstmProjectionLayer fresh(8, 4, 1, 100);
    PLDataDescriptor<float> in({1, 2, 8}), bad({1, 2, 9}), flat({2, 8});
    std::vector<float> out(64);
    PLDataDescriptor<float> y;
    y.data = out.data();
    EXPECT_FALSE(fresh.ForwardInference(&in, &y));  // not loaded
    auto layer = load(w, true);
    EXPECT_FALSE(layer->ForwardInference(&bad, &y));
    EXPECT_FALSE(layer->ForwardInference(&flat, &y));
    // Accepted after two refusals, so a refused call must leave the layer usable.
    EXPECT_TRUE(layer->ForwardInference(&in, &y));
    y.data = nullptr;
    for (bool compressed : {false, true}) {
        const auto bytes = record(w, compressed);
        // One byte short: the load has to fail, and the layer must then refuse to run just like
        // one that was never loaded.
        tts::Cursor cur(bytes.data(), bytes.size() - 1);
        PLLstmProjectionLayer l(8, 4, 1, 100);
        EXPECT_FALSE(l.FromBuf(cur, compressed));
        EXPECT_FALSE(l.ForwardInference(&in, &y));
    }
}

TEST(PlSoftmax, RowsOfProbabilities) {
    float even[] = {0.0f, 0.0f};
    plsoftmax(1, 2, 2, even);
    EXPECT_NEAR(even[0], 0.5f, 1e-6);
    EXPECT_EQ(even[0], even[1]);
    // Rows in the normal range are the plain fast-exponential quotient, bit for bit.
    float row[] = {3.5f, -2.0f, 0.25f, 79.0f};
    float sum = 0.0f, e[4];
    for (int k = 0; k < 4; ++k) sum += (e[k] = pl_fast_exp(row[k]));
    plsoftmax(1, 4, 4, row);
    // Multiplies by the reciprocal instead of dividing, since the two can differ in the last bit.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(row[k], e[k] * (1.0f / sum));
    // Scores that would saturate the exponential give probabilities, not NaN.
    float big[] = {100.0f, 0.0f, 100.0f, 99.0f}, tiny[] = {-120.0f, -121.0f}, huge[] = {1e30f, 1.0f};
    plsoftmax(1, 4, 4, big);
    plsoftmax(1, 2, 2, tiny);
    plsoftmax(1, 2, 2, huge);
    // Two scores tie at the top and one is 1 lower: 1 / (2 + e^-1), about 0.422, written here with
    // both parts halved.
    EXPECT_NEAR(big[0], 0.5 / (1 + 0.5 * std::exp(-1.0)), 1e-4);
    EXPECT_EQ(big[0], big[2]);
    EXPECT_EQ(big[1], 0.0f);
    EXPECT_NEAR(tiny[0], 1 / (1 + std::exp(-1.0)), 1e-4);
    EXPECT_EQ(huge[0], 1.0f);
    EXPECT_EQ(huge[1], 0.0f);
}

}  // namespace
