/*
 * Element-wise arithmetic on float arrays for the phrasing model, plus the reader of its 8-bit
 * weight blocks. Most kernels choose by length between a plain loop and the inference library's
 * team version, while addition of two arrays goes to myblas. PlWorkerScope marks the current
 * thread so that kernels called under it stay on the plain loop. Lengths of zero or less leave the
 * arrays untouched.
 */
#include "front/prosody/pl_kernels.h"

#include <cmath>
#include <cstring>

#include "front/utils/myblas.h"
#include "inference/cpu-layers/kernels_elementwise.h"

namespace {

// One flag per thread: marking a worker does not affect kernels running on other threads.
thread_local bool tl_worker = false;

inline float bitsToFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The library's element-wise thresholds: a team pays off from a few thousand logistic or tanh values,
// and only for very long arrays of additions, products and rectifications.
inline bool onTeam(long n) { return !tl_worker && n >= tts::kernels::kParallelMinItems; }
inline bool onTeamCheap(long n) { return !tl_worker && n >= tts::kernels::kParallelMinItemsCheap; }

}  // namespace

// The earlier value is kept and restored, so an inner scope that ends does not clear the mark of
// an outer one.
PlWorkerScope::PlWorkerScope() : previous_(tl_worker) { tl_worker = true; }
PlWorkerScope::~PlWorkerScope() { tl_worker = previous_; }
bool PlWorkerScope::active() { return tl_worker; }

// Builds the result from float bits: the scaled input lands in the exponent field, and the
// polynomial corrects the mantissa, running from about 1 at m = 1 to about 2 at m = 2. For v = 0,
// t is 1065353216 (0x3F800000), so e and m are 1 and the result is about 1.
float pl_fast_exp(float v) {
    float t = 12102203.0f * v + 1065353216.0f;
    // The limits must precede the integer cast, which is undefined for NaN or out-of-range values.
    // NaN and very negative inputs end at 0; the upper limit is the bit pattern of infinity.
    if (std::isnan(t) || t < 0.0f) {
        t = 0.0f;
    } else if (t > 2139095040.0f) {
        t = 2139095040.0f;
    }
    const uint32_t i = static_cast<uint32_t>(static_cast<int32_t>(t));
    const float e = bitsToFloat(i & 0x7F800000u);
    const float m = bitsToFloat((i & 0x007FFFFFu) | 0x3F800000u);
    const float p = (((0.013555747456848621f * m + -0.0021906199399381876f) * m + 0.16661714017391205f) * m +
                     0.31214672327041626f) * m + 0.5098710060119629f;
    return e * p;
}

// The library's fast logistic is this very formula (1 / (1 + fast_exp(-x)) in double).
float pl_sigmoid_value(float x) { return tts::kernels::fastLogistic(x); }

// The unnamed third argument is ignored: rows are taken as contiguous, with no gap between them.
void pl_relu(int rows, int cols, int, float* x) {
    const long n = static_cast<long>(rows) * cols;
    if (n <= 0) return;
    if (onTeamCheap(n)) return tts::kernels::team::relu(rows, cols, x);
    for (long k = 0; k < n; ++k)
        if (x[k] < 0.0f) x[k] = 0.0f;
}

void pl_MatAddConst(float* x, float c, int n) {
    if (n <= 0) return;
    if (onTeamCheap(n)) return tts::kernels::team::MatAddConst(x, c, n);
    for (int k = 0; k < n; ++k) x[k] += c;
}

void pl_MatMulCoef(float* x, const float* y, int n) {
    if (n <= 0) return;
    if (onTeamCheap(n)) return tts::kernels::team::MatMulCoef(x, y, n);
    for (int k = 0; k < n; ++k) x[k] *= y[k];
}

void pl_add_vector(int rows, int cols, float* x, float* y) {
    const long n = static_cast<long>(rows) * cols;
    if (n > 0) myblas::sxpy(static_cast<int>(n), y, x);
}

void pl_mul_vector(int rows, int cols, float* x, const float* y) {
    pl_MatMulCoef(x, y, rows * cols);
}

void pl_recurrent_activation(float* x, int n) {
    if (n <= 0) return;
    if (onTeam(n)) return tts::kernels::team::recurrent_activation(x, n);
    for (int k = 0; k < n; ++k) x[k] = tts::kernels::fastLogistic(x[k]);
}

void pl_sigmoid(int rows, int cols, int, float* x) { pl_recurrent_activation(x, rows * cols); }

void pl_activation(float* x, int n) {
    if (n <= 0) return;
    if (onTeam(n)) return tts::kernels::team::activation(x, n);
    for (int k = 0; k < n; ++k) x[k] = tanhf(x[k]);
}

// The block holds one offset per row, in mode 0 also one range per row, then rows x cols code
// bytes. Mode 0 writes floats to dst, mode 1 copies the raw bytes, so the type and size of dst
// depend on the mode.
bool pl_readCompressData(tts::Cursor& cursor, void* dst, int rows, int, int cols, int, int mode,
                         std::vector<float>* first, std::vector<float>* second) {
    // Any other mode succeeds without reading the cursor or writing dst.
    if (mode != 0 && mode != 1) return true;
    if (rows < 0 || cols < 0) {
        cursor.fail();
        return false;
    }
    const size_t R = static_cast<size_t>(rows), C = static_cast<size_t>(cols);
    const size_t headerFloats = mode == 0 ? 2 * R : R;
    // Checked before anything is allocated, and by division so that R * C cannot overflow. Two
    // rows of three columns in mode 0 need 16 header bytes and 6 codes.
    if (!cursor.need(headerFloats * 4) || (C > 0 && R > (cursor.remaining() - headerFloats * 4) / C)) {
        cursor.fail();
        return false;
    }
    std::vector<float> a(R), b(mode == 0 ? R : 0);
    cursor.readArray(a.data(), R);
    if (mode == 0) cursor.readArray(b.data(), R);
    const std::string_view codes = cursor.bytes(R * C);
    if (!cursor.ok()) return false;
    if (mode == 0) {
        float* out = static_cast<float*>(dst);
        for (size_t r = 0; r < R; ++r) {
            // The step is fixed per row, so code 0 gives exactly the offset a[r] for finite
            // values. The uint8_t cast below matters where char is signed: codes from 128 up would
            // turn negative.
            const float step = b[r] * kPlRangeStep;
            for (size_t c = 0; c < C; ++c)
                out[r * C + c] = step * static_cast<float>(static_cast<uint8_t>(codes[r * C + c])) + a[r];
        }
        if (first) *first = a;
        if (second) *second = b;
    } else {
        if (R * C != 0) std::memcpy(dst, codes.data(), R * C);
        if (first) *first = a;
    }
    return true;
}
