/*
 * Applies activations, additions and products in place to float arrays. One private implementation
 * serves both public forms of most kernels: a flag passed to forRange decides whether the body
 * sees the whole range on the calling thread or one contiguous slice per OpenMP thread. The
 * logistic goes through fastLogisticRange, which picks AVX2 at run time and finishes the remainder
 * with the scalar function. Since both give the same bits, slice boundaries do not affect the
 * result.
 */
#include "inference/cpu-layers/kernels_elementwise.h"

#include <omp.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// Runs body(begin, end) over [0, n): the team forms (`team::`, the deep phrasing model's kernels) on an
// OpenMP team of `threads`, cut into the contiguous ranges described in the header; every other call on
// the calling thread, so the acoustic and duration networks start no thread pool of their own.
template <class Body>
void forRange(int n, int threads, bool alwaysTeam, Body body) {
    if (n <= 0) return;
    if (!alwaysTeam) {
        body(0, n);
        return;
    }
#pragma omp parallel num_threads(threads)
    {
        // The team size is read inside the region because OpenMP may grant fewer threads than
        // requested; cutting by the requested number would then leave items undone. For n = 10 and
        // T = 4, q = 2 and rem = 2, so the ranges are 0-3, 3-6, 6-8 and 8-10, ends excluded.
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
    // Builds the bit pattern of exp(-x) as a number: 1065353216 is the pattern of 1.0f, and
    // 12102203 is about 2^23 / ln 2, so each ln 2 added to x lowers the exponent field by one.
    float b = 1065353216.0f - prod;
    // NaN is tested first because it fails both comparisons below. The clamp also keeps the int32
    // conversion in range. At the lower bound s is 0 and the result is 1; at the upper bound, the
    // pattern of infinity, s is infinite and the result is 0.
    if (std::isnan(b)) {
        b = 2139095040.0f;
    } else if (b < 0.0f) {
        b = 0.0f;
    } else if (b > 2139095040.0f) {
        b = 2139095040.0f;
    }
    const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(b));
    // Splits the pattern into a mantissa m in [1, 2) and a power of two s; the polynomial then
    // bends the linear mantissa towards the true exponential. For x = ln 2, m is about 1 and s is
    // 0.5, so e is about 0.5 and the result about 0.667.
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

#if defined(__x86_64__) || defined(__i386__)

namespace {

// fastLogistic on eight lanes: the same IEEE operations in the same order, lane by lane (the clamp
// as three selections, the truncation to int32, the bit masks, the polynomial in float and the
// final division in double), so every lane equals the scalar function bit for bit.
__attribute__((target("avx2"))) void fastLogistic8(float* x, int n8) {
    const __m256 kScale = _mm256_set1_ps(12102203.0f), kOne = _mm256_set1_ps(1065353216.0f);
    const __m256 kTop = _mm256_set1_ps(2139095040.0f), kZero = _mm256_setzero_ps();
    const __m256i kMant = _mm256_set1_epi32(0x007FFFFF), kExpOne = _mm256_set1_epi32(0x3F800000);
    const __m256i kExp = _mm256_set1_epi32(0x7F800000);
    const __m256 c0 = _mm256_set1_ps(0.013555747456848621f), c1 = _mm256_set1_ps(-0.0021906199399381876f);
    const __m256 c2 = _mm256_set1_ps(0.16661714017391205f), c3 = _mm256_set1_ps(0.31214672327041626f);
    const __m256 c4 = _mm256_set1_ps(0.5098710060119629f);
    const __m256d dOne = _mm256_set1_pd(1.0);
    for (int i = 0; i + 8 <= n8; i += 8) {
        const __m256 prod = _mm256_mul_ps(_mm256_loadu_ps(x + i), kScale);
        __m256 b = _mm256_sub_ps(kOne, prod);
        const __m256 isNan = _mm256_cmp_ps(b, b, _CMP_UNORD_Q);
        const __m256 below = _mm256_cmp_ps(b, kZero, _CMP_LT_OQ);
        const __m256 above = _mm256_cmp_ps(b, kTop, _CMP_GT_OQ);
        b = _mm256_blendv_ps(b, kZero, below);
        // NaN lanes join the upper clamp, as in the scalar branch, and so end as 0.
        b = _mm256_blendv_ps(b, kTop, _mm256_or_ps(above, isNan));
        const __m256i v = _mm256_cvttps_epi32(b);
        const __m256 m = _mm256_castsi256_ps(_mm256_or_si256(_mm256_and_si256(v, kMant), kExpOne));
        const __m256 s = _mm256_castsi256_ps(_mm256_and_si256(v, kExp));
        __m256 p = _mm256_mul_ps(c0, m);
        p = _mm256_add_ps(p, c1);
        p = _mm256_mul_ps(p, m);
        p = _mm256_add_ps(p, c2);
        p = _mm256_mul_ps(p, m);
        p = _mm256_add_ps(p, c3);
        p = _mm256_mul_ps(p, m);
        p = _mm256_add_ps(p, c4);
        const __m256 e = _mm256_mul_ps(p, s);
        // The division needs doubles, so the eight floats are widened and divided as two groups of
        // four, then rounded back to float.
        const __m256d lo = _mm256_div_pd(dOne, _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(e)), dOne));
        const __m256d hi = _mm256_div_pd(dOne, _mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(e, 1)), dOne));
        _mm256_storeu_ps(x + i, _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo)));
    }
}

bool avx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}

}  // namespace

void fastLogisticRange(float* x, int n) {
    int i = 0;
    if (avx2() && n >= 8) {
        // Rounds down to whole groups of eight: for n = 20, the vector code takes 16 values and
        // the scalar loop the last 4.
        i = n / 8 * 8;
        fastLogistic8(x, i);
    }
    for (; i < n; ++i) x[i] = fastLogistic(x[i]);
}

#else

void fastLogisticRange(float* x, int n) {
    for (int i = 0; i < n; ++i) x[i] = fastLogistic(x[i]);
}

#endif

}  // namespace tts::kernels

namespace tts::kernels {
namespace {

// A NaN fails the comparison and stays as it is, and so does -0.0.
void reluImpl(int n, bool t, float* x) {
    forRange(n, 4, t, [x](int b, int e) {
        for (int i = b; i < e; ++i)
            if (x[i] < 0.0f) x[i] = 0.0f;
    });
}
void logisticImpl(float* x, int n, bool t) {
    forRange(n, 4, t, [x](int b, int e) { fastLogisticRange(x + b, e - b); });
}
void tanhImpl(float* x, int n, bool t) {
    forRange(n, 4, t, [x](int b, int e) {
        for (int i = b; i < e; ++i) x[i] = tanhf(x[i]);
    });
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
        // A thread's range may begin in the middle of a row, so the index into v is derived from
        // the start: with dim = 4 and b = 6 it begins at 2, then wraps at each row end without
        // another division.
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
    // The row offset is widened before multiplying so that it cannot overflow int on large
    // matrices.
    for (int r = 0; r < rows; ++r) myblas::sxpy(dim, v, x + static_cast<size_t>(r) * dim);
}
void mul_vector(int rows, int dim, float* x, const float* v) { mulVectorImpl(rows, dim, x, v, false); }
