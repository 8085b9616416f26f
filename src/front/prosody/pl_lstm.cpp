/*
 * Loads LSTM layers and runs them over batches of sequences. Both load routes end with int8 gate
 * weights and one scale per gate unit, and run refuses a layer until a load has set loaded_. run
 * lays the steps out as consecutive slots of one buffer, each with input, previous output,
 * previous cell and gates, so a gate product reads input and fed-back output as one stretch of K
 * floats. A step writes its gates, output and cell into the following slot; that is how state
 * moves on, so the steps have to run in order.
 */
#include "front/prosody/pl_lstm.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "front/prosody/pl_fully_connected.h"
#include "front/prosody/pl_kernels.h"
#include "front/utils/myblas.h"
#include "inference/cpu-layers/kernels_int8.h"
#include "inference/cpu-layers/lstm_kernels.h"

// The recurrent width is an argument because the virtual get_outdim() would still give the base
// answer while this constructor runs. Wrapping it in Recurrent keeps this overload apart from the
// public one with four ints.
PLLstmLayer::PLLstmLayer(int in, int c, int fourth, Recurrent recurrent)
    : fourth_arg(fourth), input_dim(in), cell_dim(c), weights({in + recurrent.width, 4 * c}), bias({4 * c}) {}

PLLstmLayer::PLLstmLayer(int in, int c, int, int fourth) : PLLstmLayer(in, c, fourth, Recurrent{c}) {}

PLLstmProjectionLayer::PLLstmProjectionLayer(int in, int c, int, int fourth)
    : PLLstmLayer(in, c, fourth, Recurrent{c / 2}), projection({c, c / 2}) {}

void pl_genWeightsC(std::vector<int8_t>& codes, std::vector<float>& scales, const PLDataDescriptor<float>& w) {
    // The network layers' quantiser does exactly this; it reads a view of our tensor.
    DataDescriptor<float> view;
    view.data = w.data;
    view.shape = w.shape;
    genWeightsC(codes, scales, view);
    // The tensor still belongs to w; with the pointer dropped, the view's destructor cannot reach
    // it.
    view.data = nullptr;
}

namespace {

bool readFloats(tts::Cursor& cursor, PLDataDescriptor<float>& t) {
    if (!t.storage) {
        cursor.fail();
        return false;
    }
    if (!cursor.readArray(t.storage, t.count())) return false;
    t.data = t.storage;
    return true;
}

}  // namespace

bool PLLstmLayer::FromBuf(tts::Cursor& cursor, char compressed) {
    const int N = 4 * cell_dim, K = gateInputs();
    if (compressed) {
        // Codes and scales go into locals and are moved into the layer only once the bias has been
        // read too, so a block cut short leaves the old codes in place. The float weights are not
        // filled on this path, and run does not need them.
        std::vector<int8_t> codes(static_cast<size_t>(N) * K);
        std::vector<float> scales;
        if (!pl_readCompressData(cursor, codes.data(), N, 0, K, 0, 1, &scales, nullptr)) return false;
        // One row of N codes: for cell_dim 64 that is a minimum, a range and 256 codes, 264 bytes
        // in all.
        if (!bias.storage || !pl_readCompressData(cursor, bias.storage, 1, 0, N, 0, 0, nullptr, nullptr)) {
            cursor.fail();
            return false;
        }
        bias.data = bias.storage;
        weights_q = std::move(codes);
        weight_scales = std::move(scales);
    } else {
        if (!readFloats(cursor, weights) || !readFloats(cursor, bias)) return false;
        pl_genWeightsC(weights_q, weight_scales, weights);
    }
    loaded_ = true;
    return true;
}

bool PLLstmProjectionLayer::FromBuf(tts::Cursor& cursor, char compressed) {
    const int N = 4 * cell_dim, K = gateInputs();
    if (compressed) {
        std::vector<int8_t> codes(static_cast<size_t>(N) * K);
        std::vector<float> scales;
        if (!pl_readCompressData(cursor, codes.data(), N, 0, K, 0, 1, &scales, nullptr)) return false;
        if (!readFloats(cursor, bias) || !readFloats(cursor, projection)) return false;
        weights_q = std::move(codes);
        weight_scales = std::move(scales);
    } else {
        if (!readFloats(cursor, weights) || !readFloats(cursor, bias) || !readFloats(cursor, projection))
            return false;
        pl_genWeightsC(weights_q, weight_scales, weights);
    }
    loaded_ = true;
    return true;
}

bool PLLstmLayer::FromFile(const char* prefix) {
    const std::string p(prefix ? prefix : "");
    if (!weights.storage || !bias.storage) return false;
    if (!plReadRawFloats((p + ".bin").c_str(), weights.storage, weights.count())) return false;
    if (!plReadRawFloats((p + ".bias.bin").c_str(), bias.storage, bias.count())) return false;
    weights.data = weights.storage;
    bias.data = bias.storage;
    pl_genWeightsC(weights_q, weight_scales, weights);
    loaded_ = true;
    return true;
}

bool PLLstmProjectionLayer::FromFile(const char* prefix) {
    if (!PLLstmLayer::FromFile(prefix)) return false;
    const std::string p(prefix ? prefix : "");
    if (!projection.storage || !plReadRawFloats((p + ".projection.bin").c_str(), projection.storage,
                                                projection.count())) {
        // The base load has already set loaded_; taking it back makes run refuse a layer whose
        // projection did not arrive.
        loaded_ = false;
        return false;
    }
    projection.data = projection.storage;
    return true;
}

// ---- gate products and cell updates ---------------------------------------------------------------

void pl_lstm_inference_blas(float* X, float* G, float* S, float* work, int R, int N, int K, int ld, int off,
                            const int8_t* codes, const float* scales, const float* bias, int c, int8_t* xq) {
    // The product has to come first: the cell update reads the gates back through S + off, which
    // must lead to the same place as G.
    lstm_gate_product(X, G, R, N, K, ld, codes, scales, bias, xq);
    pl_lstm_m(R, c, off, ld, S, work);
}

void pl_lstmp_inference_blas(float* X, float* G, float* S, float* work, int R, int N, int K, int ld, int off,
                             const int8_t* codes, const float* scales, const float* bias, int c, int8_t* xq,
                             const float* P) {
    lstm_gate_product(X, G, R, N, K, ld, codes, scales, bias, xq);
    pl_lstmp_m(R, c, off, ld, S, work, P);
}

void pl_lstm_inference(float* X, float* G, float* S, float* work, int R, int N, int K, int ld, int off,
                       const int8_t* codes, const float* scales, const float* bias, int c, int8_t* xq) {
    for (int r = 0; r < R; ++r) {
        const float* x = X + static_cast<long>(r) * ld;
        float* g = G + static_cast<long>(r) * ld;
        // One scale serves the whole input row, and both scales turn the integer sum back into a
        // float: sx = 0.02, scales[j] = 0.01 and acc = 300 add 0.06 to bias[j]. Each int8 product
        // is at most 16384 in magnitude, so acc cannot overflow for K below 131072.
        const float sx = tts::kernels::codeScale(x, K);
        const float inv = 1.0f / sx;
        for (int k = 0; k < K; ++k) xq[k] = tts::kernels::toCode(x[k] * inv);
        for (int j = 0; j < N; ++j) {
            int32_t acc = 0;
            tts::kernels::dotColumnsI8(xq, codes + static_cast<long>(j) * K, K, 1, &acc);
            g[j] = bias[j] + (sx * scales[j]) * static_cast<float>(acc);
        }
    }
    pl_lstm_m(R, c, off, ld, S, work);
}

void pl_lstm_inference(float* X, float* G, float* S, float* work, int R, int N, int K, int ld, int off,
                       float* weights, const float* bias, int c) {
    for (int r = 0; r < R; ++r) std::memcpy(G + static_cast<long>(r) * ld, bias, sizeof(float) * N);
    if (R && N && K) myblas::sgemm(R, N, K, X, ld, weights, G, ld);
    pl_lstm_m(R, c, off, ld, S, work);
}

namespace {

typedef float V4 __attribute__((vector_size(16)));

// Blocks of the work area, each R * c floats: gates I, J, F, O, the cell state C and two products.
struct Work {
    float *I, *J, *F, *O, *C, *P1, *P2, *Y;
    Work(float* w, long n) : I(w), J(w + n), F(w + 2 * n), O(w + 3 * n), C(w + 4 * n), P1(w + 5 * n),
                             P2(w + 6 * n), Y(w + 7 * n) {}
};

// Gathers the previous cell (at S + cellAt) and the four gate blocks (at S + off + gatesAt), then runs
// the cell update; P2 ends as the new output, C as the new cell.
void cellUpdate(int R, int c, int off, int ld, const float* S, long cellAt, long gatesAt, Work& w) {
    const long n = static_cast<long>(R) * c;
    const size_t bytes = sizeof(float) * static_cast<size_t>(c);
    for (int r = 0; r < R; ++r) {
        const float* row = S + static_cast<long>(r) * ld;
        const long at = static_cast<long>(r) * c;
        std::memcpy(w.C + at, row + cellAt, bytes);
        std::memcpy(w.I + at, row + off + gatesAt, bytes);
        std::memcpy(w.J + at, row + off + gatesAt + c, bytes);
        std::memcpy(w.F + at, row + off + gatesAt + 2 * c, bytes);
        std::memcpy(w.O + at, row + off + gatesAt + 3 * c, bytes);
    }
    const int ni = static_cast<int>(n);
    // A raw forget value of 0 thus becomes sigmoid(1), about 0.73, and most of the old cell is
    // kept.
    pl_MatAddConst(w.F, 1.0f, ni);
    pl_recurrent_activation(w.F, ni);
    // P1 is the kept part of the old cell and P2 the gated candidate; their sum is the new cell.
    // An old cell of 2 with forget gate 0.5 and a candidate of 0.8 with input gate 0.5 give 1.0 +
    // 0.4 = 1.4.
    std::memcpy(w.P1, w.C, sizeof(float) * n);
    pl_MatMulCoef(w.P1, w.F, ni);
    pl_recurrent_activation(w.I, ni);
    pl_activation(w.J, ni);
    std::memcpy(w.P2, w.J, sizeof(float) * n);
    pl_MatMulCoef(w.P2, w.I, ni);
    myblas::sxpy(ni, w.P1, w.P2);
    pl_recurrent_activation(w.O, ni);
    // The new cell must be saved before tanh overwrites P2. The 1.4 then becomes 0.885, and an
    // output gate of 0.5 makes the output about 0.443.
    std::memcpy(w.C, w.P2, sizeof(float) * n);
    pl_activation(w.P2, ni);
    pl_MatMulCoef(w.P2, w.O, ni);
}

}  // namespace

void pl_lstm_m(int R, int c, int off, int ld, float* S, float* work) {
    if (R <= 0 || c <= 0) return;
    Work w(work, static_cast<long>(R) * c);
    cellUpdate(R, c, off, ld, S, c, 2L * c, w);
    // Writing starts only after cellUpdate has gathered all rows. With one-step sequences, row r
    // stores its new state where row r + 1 had its old one, so gathering and writing row by row
    // would carry state from one sequence into the next.
    for (int r = 0; r < R; ++r) {
        float* row = S + static_cast<long>(r) * ld + off;
        const long at = static_cast<long>(r) * c;
        std::memcpy(row + c, w.C + at, sizeof(float) * c);
        std::memcpy(row, w.P2 + at, sizeof(float) * c);
    }
}

void pl_lstmp_m(int R, int c, int off, int ld, float* S, float* work, const float* P) {
    if (R <= 0 || c <= 0) return;
    const int h = c / 2;
    Work w(work, static_cast<long>(R) * c);
    // The output is only h wide here, so the cell starts at h and the gates at h + c.
    cellUpdate(R, c, off, ld, S, h, static_cast<long>(h) + c, w);
    for (int r = 0; r < R; ++r) {
        const float* __restrict m = w.P2 + static_cast<long>(r) * c;
        float* __restrict y = w.Y + static_cast<long>(r) * h;
        // y[k] = sum over u of m[u] * P[u][k], each sum from 0 in increasing u; eight k at a time in
        // vector lanes (a lane computes exactly the scalar sum).
        int k0 = 0;
        // With c = 200 and h = 100 this loop fills y[0] to y[95] in twelve rounds, and the scalar
        // loop fills the last four.
        for (; k0 + 8 <= h; k0 += 8) {
            V4 a0 = {0, 0, 0, 0}, a1 = {0, 0, 0, 0};
            for (int u = 0; u < c; ++u) {
                V4 p0, p1;
                const float* row = P + static_cast<long>(u) * h + k0;
                std::memcpy(&p0, row, sizeof p0);
                std::memcpy(&p1, row + 4, sizeof p1);
                const float mu = m[u];
                a0 += mu * p0;
                a1 += mu * p1;
            }
            std::memcpy(y + k0, &a0, sizeof a0);
            std::memcpy(y + k0 + 4, &a1, sizeof a1);
        }
        for (int k = k0; k < h; ++k) {
            float acc = 0.0f;
            for (int u = 0; u < c; ++u) acc += m[u] * P[static_cast<long>(u) * h + k];
            y[k] = acc;
        }
        float* row = S + static_cast<long>(r) * ld + off;
        std::memcpy(row + h, w.C + static_cast<long>(r) * c, sizeof(float) * c);
        std::memcpy(row, y, sizeof(float) * h);
    }
}

// ---- forward pass ---------------------------------------------------------------------------------

bool PLLstmLayer::run(PLDataDescriptor<float>* in, PLDataDescriptor<float>* out, const float* projection) {
    if (!loaded_ || !in || !out || !in->data || !out->data || in->shape.size() != 3 || in->shape[2] != input_dim ||
        cell_dim <= 0 || in->shape[0] < 0 || in->shape[1] < 0)
        return false;
    const int c = cell_dim, h = get_outdim(), K = gateInputs(), N = 4 * c;
    const long B = in->shape[0], T = in->shape[1];
    const long L = static_cast<long>(input_dim) + h + 5L * c;
    if (B == 0 || T == 0) return true;
    if (T * L > INT_MAX || B * T > INT_MAX / (L + 1)) return false;
    PLDataDescriptor<float> steps;
    PLDataDescriptor<float> work;
    // The extra step gives room for the state that the last step of the last sequence writes.
    // Nothing below sets the state of step 0 before it is read, so the zero start depends on
    // allocate handing out zeroed memory.
    if (!steps.allocate({static_cast<int>(B), static_cast<int>(T + 1), static_cast<int>(L)}) ||
        !work.allocate({8, static_cast<int>(B), c}))
        return false;
    std::vector<int8_t> xq(static_cast<size_t>(K));
    float* buf = steps.data;
    for (long q = 0; q < B * T; ++q)
        std::memcpy(buf + q * L, in->data + q * input_dim, sizeof(float) * static_cast<size_t>(input_dim));
    // Step t of sequence r is slot r * T + t, so sequences lie T slots apart. With input_dim 4, c
    // = h = 2 and T = 3, L is 4 + 2 + 10 = 16 and ld is 48: sequence 1 starts at float 48.
    const int ld = static_cast<int>(T * L), off = static_cast<int>(L);
    // The last step of sequence r puts its state into the first slot of sequence r + 1, which has
    // already used the old state there at step 0.
    for (long t = 0; t < T; ++t) {
        float* X = buf + t * L;
        float* S = X + input_dim;
        float* G = buf + (t + 1) * L + input_dim + h + c;
        if (projection)
            pl_lstmp_inference_blas(X, G, S, work.data, static_cast<int>(B), N, K, ld, off, weights_q.data(),
                                    weight_scales.data(), bias.data, c, xq.data(), projection);
        else
            pl_lstm_inference_blas(X, G, S, work.data, static_cast<int>(B), N, K, ld, off, weights_q.data(),
                                   weight_scales.data(), bias.data, c, xq.data());
    }
    // The output of slot q is found in slot q + 1, since each step writes one slot ahead.
    for (long q = 0; q < B * T; ++q)
        std::memcpy(out->data + q * h, buf + (q + 1) * L + input_dim, sizeof(float) * static_cast<size_t>(h));
    return true;
}

bool PLLstmLayer::ForwardInference(PLDataDescriptor<float>* in, PLDataDescriptor<float>* out) {
    return run(in, out, nullptr);
}

bool PLLstmProjectionLayer::ForwardInference(PLDataDescriptor<float>* in, PLDataDescriptor<float>* out) {
    if (cell_dim % 2 != 0) return false;
    return run(in, out, projection.data);
}

// ---- softmax --------------------------------------------------------------------------------------

void plsoftmax(int rows, int cols, int, float* x) {
    // Within this bound no fast exponential of a row saturates and a row of thousands of values
    // cannot overflow its sum.
    constexpr float kSafe = 80.0f;
    for (int r = 0; r < rows; ++r) {
        float* v = x + static_cast<long>(r) * cols;
        if (cols <= 0) continue;
        float top = v[0];
        for (int k = 1; k < cols; ++k)
            if (v[k] > top) top = v[k];
        // Subtracting a constant does not change a softmax: {100, 99} becomes {0, -1}, whose
        // exponentials 1 and 0.368 normalise to 0.731 and 0.269.
        const bool shift = top > kSafe || top < -kSafe;
        float sum = 0.0f;
        for (int k = 0; k < cols; ++k) {
            const float e = pl_fast_exp(shift ? v[k] - top : v[k]);
            v[k] = e;
            sum += e;
        }
        // For finite scores the sum is above 0: a shifted row contains an exact 1, and otherwise
        // the largest term is at least about exp(-80), 1.8e-35.
        const float inv = 1.0f / sum;
        for (int k = 0; k < cols; ++k) v[k] *= inv;
    }
}
