#include "inference/cpu-layers/kernels_elementwise.h"

#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "front/utils/myblas.h"

namespace tts::kernels {
namespace {

inline float bitsToFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Runs body(begin, end) over [0, n): on an OpenMP team of `threads` when n is large enough, cut into
// the contiguous ranges described in the header, else on the calling thread.
template <class Body>
void forRange(int n, int threads, bool alwaysTeam, Body body, int minItems = kParallelMinItemsCheap) {
    if (n <= 0) return;
    if (!alwaysTeam && n < minItems) {
        body(0, n);
        return;
    }
#pragma omp parallel num_threads(threads)
    {
        const int T = omp_get_num_threads();
        const int t = omp_get_thread_num();
        const int q = n / T, rem = n % T;
        const int begin = t < rem ? t * (q + 1) : t * q + rem;
        const int count = t < rem ? q + 1 : q;
        body(begin, begin + count);
    }
}

}  // namespace


float fastLogistic(float x) {
    const float prod = x * 12102203.0f;
    float b = 1065353216.0f - prod;
    if (std::isnan(b)) {
        b = 2139095040.0f;
    } else if (b < 0.0f) {
        b = 0.0f;
    } else if (b > 2139095040.0f) {
        b = 2139095040.0f;
    }
    const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(b));
    const float m = bitsToFloat((v & 0x007FFFFFu) | 0x3F800000u);
    const float s = bitsToFloat(v & 0x7F800000u);
    float p = 0.013555747456848621f * m;
    p = p + -0.0021906199399381876f;
    p = p * m;
    p = p + 0.16661714017391205f;
    p = p * m;
    p = p + 0.31214672327041626f;
    p = p * m;
    p = p + 0.5098710060119629f;
    const float e = p * s;
    return static_cast<float>(1.0 / (static_cast<double>(e) + 1.0));
}

}  // namespace tts::kernels

namespace tts::kernels {
namespace {

void reluImpl(int n, bool t, float* x) {
    forRange(n, 4, t, [x](int b, int e) {
        for (int i = b; i < e; ++i)
            if (x[i] < 0.0f) x[i] = 0.0f;
    });
}
void logisticImpl(float* x, int n, bool t) {
    forRange(n, 4, t, [x](int b, int e) {
        for (int i = b; i < e; ++i) x[i] = fastLogistic(x[i]);
    }, kParallelMinItems);
}
void tanhImpl(float* x, int n, bool t) {
    forRange(n, 4, t, [x](int b, int e) {
        for (int i = b; i < e; ++i) x[i] = tanhf(x[i]);
    }, kParallelMinItems);
}
void addConstImpl(float* a, float c, int n, bool t) {
    forRange(n, 2, t, [a, c](int b, int e) {
        for (int i = b; i < e; ++i) a[i] += c;
    });
}
void mulCoefImpl(float* a, const float* b, int n, bool t) {
    forRange(n, 4, t, [a, b](int lo, int hi) {
        for (int i = lo; i < hi; ++i) a[i] *= b[i];
    });
}
void mulVectorImpl(int rows, int dim, float* x, const float* v, bool t) {
    if (dim <= 0) return;
    forRange(rows * dim, 4, t, [x, v, dim](int b, int e) {
        int j = b % dim;
        for (int i = b; i < e; ++i) {
            x[i] *= v[j];
            if (++j == dim) j = 0;
        }
    });
}

}  // namespace

namespace team {
void relu(int rows, int dim, float* x) { reluImpl(rows * dim, true, x); }
void recurrent_activation(float* x, int n) { logisticImpl(x, n, true); }
void activation(float* x, int n) { tanhImpl(x, n, true); }
void MatAddConst(float* a, float c, int n) { addConstImpl(a, c, n, true); }
void MatMulCoef(float* a, const float* b, int n) { mulCoefImpl(a, b, n, true); }
void mul_vector(int rows, int dim, float* x, const float* v) { mulVectorImpl(rows, dim, x, v, true); }
}  // namespace team

}  // namespace tts::kernels

using namespace tts::kernels;

void relu(int rows, int dim, int, float* x) { reluImpl(rows * dim, false, x); }
void sigmoid(int rows, int dim, int, float* x) { logisticImpl(x, rows * dim, false); }
void recurrent_activation(float* x, int n) { logisticImpl(x, n, false); }
void activation(float* x, int n) { tanhImpl(x, n, false); }
void MatAddConst(float* a, float c, int n) { addConstImpl(a, c, n, false); }
void MatMulCoef(float* a, const float* b, int n) { mulCoefImpl(a, b, n, false); }
void add_vector(int rows, int dim, float* x, float* v) {
    for (int r = 0; r < rows; ++r) myblas::sxpy(dim, v, x + static_cast<size_t>(r) * dim);
}
void mul_vector(int rows, int dim, float* x, const float* v) { mulVectorImpl(rows, dim, x, v, false); }
