/*
 * Codes float weights and inputs in 8 bits, forms the LSTM gates from them and advances output and
 * cell by one time step. A step has two parts that must run in order: the product reads [x_t,
 * h_{t-1}] from the current time row and writes the gates into the next one, then the cell update
 * reads those gates together with the old cell. The cell update exists in two forms, one packing
 * all batch rows into scratch, the other working through short stack buffers. Float weights
 * replace only the product; the cell update after it is the same.
 */
#include "inference/cpu-layers/lstm_kernels.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "front/utils/myblas.h"
#include "inference/cpu-layers/kernels_elementwise.h"
#include "inference/cpu-layers/kernels_int8.h"

namespace tts::kernels {

float scaleOf(float m) { return static_cast<float>(static_cast<double>(m) * 0.007874015748031496); }

float codeScale(const float* v, int n, int stride) {
    // Starting at FLT_MIN rather than 0 bounds the magnitude from below when every value is zero.
    // A NaN fails the comparison, so it never becomes the scale.
    float m = FLT_MIN;
    for (int i = 0; i < n; ++i) {
        const float a = std::fabs(v[static_cast<long>(i) * stride]);
        if (a > m) m = a;
    }
    return scaleOf(m);
}

float largestMagnitude(const float* v, int n, float m) {
    for (int i = 0; i < n; ++i) {
        const float a = std::fabs(v[i]);
        if (a > m) m = a;
    }
    return m;
}

int8_t toCode(float q) {
    // The NaN test comes first because a NaN passes both clamps unchanged, and converting it to
    // int is undefined. The clamps do the same job for infinities and large values. Truncation is
    // symmetric: 31.75 gives 31 and -31.75 gives -31, and -128 never occurs.
    if (std::isnan(q)) return 0;
    if (q > 127.0f) q = 127.0f;
    if (q < -127.0f) q = -127.0f;
    return static_cast<int8_t>(static_cast<int>(q));
}

}  // namespace tts::kernels

using tts::kernels::codeScale;
using tts::kernels::toCode;

void genWeightsC(std::vector<int8_t>& codes, std::vector<float>& scales, const DataDescriptor<float>& weights) {
    // Weights with fewer than two dimensions count as 0 by 0 and leave both vectors empty.
    const int K = weights.shape.size() >= 2 ? weights.shape[0] : 0;
    const int G = weights.shape.size() >= 2 ? weights.shape[1] : 0;
    codes.assign(static_cast<size_t>(K) * G, 0);
    scales.assign(static_cast<size_t>(G), 0.0f);
    for (int j = 0; j < G; ++j) {
        // The weights are stored row by row, so stride G walks down column j.
        const float s = codeScale(weights.data + j, K, G);
        scales[j] = s;
        int8_t* col = codes.data() + static_cast<size_t>(j) * K;
        // This transposes as it codes, so that the codes of one gate lie side by side for the dot
        // product. With K = 3 and G = 4, the weight at row 2, column 1 is read from index 9 and
        // its code goes to index 5.
        for (int i = 0; i < K; ++i) col[i] = toCode(weights.data[static_cast<size_t>(i) * G + j] / s);
    }
}

namespace {

// Codes one batch row's concatenated vector; returns its scale.
float codeInput(const float* v, int n, int8_t* codes) {
    const float s = codeScale(v, n);
    // For an all-zero vector s is about 9.3e-41, whose reciprocal overflows to infinity. Each 0 *
    // infinity is then a NaN, which toCode turns into 0, so the codes still come out as zeros.
    const float r = 1.0f / s;
    for (int i = 0; i < n; ++i) codes[i] = toCode(v[i] * r);
    return s;
}

// Group is the number of gate columns handed to the dot product at once. It changes neither the
// integer sums nor the float arithmetic after them, only how the columns are split up.
template <int Group>
void gateProduct(const float* x, float* gates, int batch, int gateCols, int inputLen, int batchStride,
                 const int8_t* weightsC, const float* weightScales, const float* bias, int8_t* inputC) {
    for (int b = 0; b < batch; ++b) {
        const float* v = x + static_cast<long>(b) * batchStride;
        // In a call of one step these gates land in the time row of the following batch row, but
        // behind its x, h and c columns, so the input that row still has to read stays intact.
        float* g = gates + static_cast<long>(b) * batchStride;
        // Each batch row gets its own scale, and inputC is overwritten for each, so one buffer of
        // inputLen codes serves the whole batch.
        const float s = codeInput(v, inputLen, inputC);
        int32_t acc[Group];
        for (int j0 = 0; j0 < gateCols; j0 += Group) {
            // The last group may be narrower: 20 columns in groups of 8 give 8, 8 and 4.
            const int cols = gateCols - j0 < Group ? gateCols - j0 : Group;
            tts::kernels::dotColumnsI8(inputC, weightsC + static_cast<long>(j0) * inputLen, inputLen, cols, acc);
            for (int c = 0; c < cols; ++c) {
                const int j = j0 + c;
                const float k = s * weightScales[j];
                // The sum is scaled back to float before the bias is added. With s = 0.01, a
                // weight scale of 0.02 and a sum of 5000, the gate is 0.0002 * 5000 = 1 plus the
                // bias.
                g[j] = k * static_cast<float>(acc[c]) + bias[j];
            }
        }
    }
}

// Packs the old cell and the four gate blocks of all batch rows into rows of n = batch * h values:
// gates i, j, f, o in rows 0 to 3, the cell in row 6. Rows 4 and 5 are left for cellStep to fill.
// With batch 2 and h 3, the cell of batch row 1 starts at 36 + 3 = 39.
void gather(int batch, int h, int rowWidth, int batchStride, const float* hc, float* S) {
    const long n = static_cast<long>(batch) * h;
    for (int b = 0; b < batch; ++b) {
        const float* p = hc + static_cast<long>(b) * batchStride;
        const size_t bytes = sizeof(float) * h;
        const long at = static_cast<long>(b) * h;
        std::memcpy(S + 6 * n + at, p + h, bytes);
        std::memcpy(S + 0 * n + at, p + rowWidth + 2 * h, bytes);
        std::memcpy(S + 1 * n + at, p + rowWidth + 3 * h, bytes);
        std::memcpy(S + 2 * n + at, p + rowWidth + 4 * h, bytes);
        std::memcpy(S + 3 * n + at, p + rowWidth + 5 * h, bytes);
    }
}

// Must run after gather has read the whole batch: in a call of one step, the output and cell
// written for one batch row replace the previous ones of the following batch row.
void scatter(int batch, int h, int rowWidth, int batchStride, float* hc, const float* S) {
    const long n = static_cast<long>(batch) * h;
    for (int b = 0; b < batch; ++b) {
        float* p = hc + static_cast<long>(b) * batchStride;
        const long at = static_cast<long>(b) * h;
        std::memcpy(p + rowWidth + h, S + 6 * n + at, sizeof(float) * h);
        std::memcpy(p + rowWidth, S + 5 * n + at, sizeof(float) * h);
    }
}

}  // namespace

void lstm_gate_product(const float* x, float* gates, int batch, int gateCols, int inputLen, int batchStride,
                       const int8_t* weightsC, const float* weightScales, const float* bias, int8_t* inputC) {
    gateProduct<8>(x, gates, batch, gateCols, inputLen, batchStride, weightsC, weightScales, bias, inputC);
}

namespace {

// One cell step over the gathered gate rows S0..S3 and the cell state S6 (scratch holds S0..S6, n
// values each): S5 becomes the output, S6 the new cell state. `mixCell` may blend the new cell state
// (S5 at that point) with the old one (S6) before the output is formed.
template <typename MixCell>
void cellStep(int n, float* scratch, MixCell mixCell) {
    float* S0 = scratch;
    float* S1 = S0 + n;
    float* S2 = S1 + n;
    float* S3 = S2 + n;
    float* S4 = S3 + n;
    float* S5 = S4 + n;
    float* S6 = S5 + n;
    // Adds a forget bias of 1 to the gathered copy, so a pre-activation of 0 enters the logistic
    // as 1. The gates in the time row keep their values.
    MatAddConst(S2, 1.0f, n);
    recurrent_activation(S2, n);
    // The forget product is formed in a copy because mixCell still needs the old cell in S6.
    std::memcpy(S4, S6, sizeof(float) * n);
    MatMulCoef(S4, S2, n);
    recurrent_activation(S0, n);
    tts::kernels::tanhRange(S1, n);
    std::memcpy(S5, S1, sizeof(float) * n);
    MatMulCoef(S5, S0, n);
    // S5 now holds candidate times input gate plus old cell times forget gate.
    myblas::sxpy(n, S4, S5);
    mixCell(S5, S6);
    recurrent_activation(S3, n);
    // The new cell must be saved before the tangent overwrites S5 with the output.
    std::memcpy(S6, S5, sizeof(float) * n);
    tts::kernels::tanhRange(S5, n);
    MatMulCoef(S5, S3, n);
}

}  // namespace

void lstm_cell_rows(int batch, int h, int rowWidth, int batchStride, float* hc, bool zoneout, float z,
                    float oneMinusZ) {
    // Each batch row is worked through in pieces that fit the stack buffers; h = 100 gives pieces
    // of 64 and 36.
    constexpr int kPiece = 64;
    float I[kPiece], J[kPiece], F[kPiece], O[kPiece], C[kPiece];
    // With two batch rows and batchStride equal to rowWidth, hOut of row 0 is hPrev of row 1, so
    // row 1 has to be finished first.
    for (int b = batch - 1; b >= 0; --b) {
        float* p = hc + static_cast<long>(b) * batchStride;
        const float* hPrev = p;
        const float* cPrev = p + h;
        const float* gates = p + rowWidth + 2 * h;
        float* hOut = p + rowWidth;
        float* cOut = p + rowWidth + h;
        for (int k0 = 0; k0 < h; k0 += kPiece) {
            const int n = h - k0 < kPiece ? h - k0 : kPiece;
            for (int e = 0; e < n; ++e) {
                I[e] = gates[k0 + e];
                J[e] = gates[h + k0 + e];
                F[e] = gates[2 * h + k0 + e] + 1.0f;
                O[e] = gates[3 * h + k0 + e];
            }
            tts::kernels::fastLogisticRange(F, n);
            tts::kernels::fastLogisticRange(I, n);
            tts::kernels::tanhRange(J, n);
            tts::kernels::fastLogisticRange(O, n);
            for (int e = 0; e < n; ++e) C[e] = (J[e] * I[e]) + (cPrev[k0 + e] * F[e]);
            // The cell is mixed before the tangent, so the output below is built from the mixed
            // cell.
            if (zoneout)
                for (int e = 0; e < n; ++e) C[e] = (z * cPrev[k0 + e]) + C[e] * oneMinusZ;
            // J has served its purpose as candidate and becomes the output buffer, while C keeps
            // the cell for the store below.
            std::memcpy(J, C, sizeof(float) * static_cast<size_t>(n));
            tts::kernels::tanhRange(J, n);
            for (int e = 0; e < n; ++e) J[e] = J[e] * O[e];
            if (zoneout)
                for (int e = 0; e < n; ++e) J[e] = (z * hPrev[k0 + e]) + J[e] * oneMinusZ;
            std::memcpy(cOut + k0, C, sizeof(float) * static_cast<size_t>(n));
            std::memcpy(hOut + k0, J, sizeof(float) * static_cast<size_t>(n));
        }
    }
}

void lstm_m(int batch, int h, int rowWidth, int batchStride, float* hc, float* scratch) {
    const int n = batch * h;
    gather(batch, h, rowWidth, batchStride, hc, scratch);
    // The empty mix leaves the new cell as it was formed.
    cellStep(n, scratch, [](float*, const float*) {});
    scatter(batch, h, rowWidth, batchStride, hc, scratch);
}

void zoneout_lstm_m(int batch, int h, int rowWidth, int batchStride, float* hc, float* scratch, float z,
                    float oneMinusZ, const float* hPrev) {
    const int n = batch * h;
    gather(batch, h, rowWidth, batchStride, hc, scratch);
    cellStep(n, scratch, [&](float* cell, const float* old) {
        for (int k = 0; k < n; ++k) cell[k] = (z * old[k]) + cell[k] * oneMinusZ;
    });
    float* S5 = scratch + 5 * n;
    // The output is mixed here, before scatter, since scatter may overwrite the h_{t-1} of a
    // following batch row. hPrev is read with the batch stride while S5 is packed. With z = 0.1,
    // an old value of 2 and a new one of 1 give 0.2 + 0.9 = 1.1.
    for (int b = 0; b < batch; ++b) {
        const float* hp = hPrev + static_cast<long>(b) * batchStride;
        float* o = S5 + static_cast<long>(b) * h;
        for (int k = 0; k < h; ++k) o[k] = (z * hp[k]) + o[k] * oneMinusZ;
    }
    scatter(batch, h, rowWidth, batchStride, hc, scratch);
}

void lstm_inference_blas(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols, int inputLen,
                         int batchStride, int rowWidth, const int8_t* weightsC, const float* weightScales,
                         const float* bias, int h, int8_t* inputC) {
    gateProduct<8>(x, gates, batch, gateCols, inputLen, batchStride, weightsC, weightScales, bias, inputC);
    lstm_m(batch, h, rowWidth, batchStride, hc, scratch);
}

void lstm_inference(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols, int inputLen,
                    int batchStride, int rowWidth, const int8_t* weightsC, const float* weightScales,
                    const float* bias, int h, int8_t* inputC) {
    gateProduct<1>(x, gates, batch, gateCols, inputLen, batchStride, weightsC, weightScales, bias, inputC);
    lstm_m(batch, h, rowWidth, batchStride, hc, scratch);
}

namespace {
void floatGates(float* x, float* gates, int batch, int gateCols, int inputLen, int batchStride, float* weights,
                const float* bias) {
    // The bias is laid down first because the matrix product is added on top of it.
    for (int b = 0; b < batch; ++b)
        std::memcpy(gates + static_cast<long>(b) * batchStride, bias, sizeof(float) * gateCols);
    myblas::sgemm(batch, gateCols, inputLen, x, batchStride, weights, gates, batchStride);
}
}  // namespace

void lstm_inference(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols, int inputLen,
                    int batchStride, int rowWidth, float* weights, const float* bias, int h) {
    floatGates(x, gates, batch, gateCols, inputLen, batchStride, weights, bias);
    lstm_m(batch, h, rowWidth, batchStride, hc, scratch);
}

void zoneout_lstm_inference_blas(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols,
                                 int inputLen, int batchStride, int rowWidth, const int8_t* weightsC,
                                 const float* weightScales, const float* bias, int h, int8_t* inputC, float z,
                                 float oneMinusZ) {
    gateProduct<8>(x, gates, batch, gateCols, inputLen, batchStride, weightsC, weightScales, bias, inputC);
    // The multiplied vector ends with h_{t-1}, so its start is inputLen - h floats after x; for 80
    // inputs and h = 256 that is 336 - 256 = 80.
    zoneout_lstm_m(batch, h, rowWidth, batchStride, hc, scratch, z, oneMinusZ, x + inputLen - h);
}

void zoneout_lstm_inference(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols,
                            int inputLen, int batchStride, int rowWidth, const int8_t* weightsC,
                            const float* weightScales, const float* bias, int h, int8_t* inputC, float z,
                            float oneMinusZ) {
    gateProduct<1>(x, gates, batch, gateCols, inputLen, batchStride, weightsC, weightScales, bias, inputC);
    zoneout_lstm_m(batch, h, rowWidth, batchStride, hc, scratch, z, oneMinusZ, x + inputLen - h);
}

void zoneout_lstm_inference(float* x, float* gates, float* hc, float* scratch, int batch, int gateCols,
                            int inputLen, int batchStride, int rowWidth, float* weights, const float* bias, int h,
                            float z, float oneMinusZ) {
    floatGates(x, gates, batch, gateCols, inputLen, batchStride, weights, bias);
    zoneout_lstm_m(batch, h, rowWidth, batchStride, hc, scratch, z, oneMinusZ, x + inputLen - h);
}
