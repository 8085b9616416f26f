// The LSTM cell's hyperbolic tangent, evaluated in double precision and rounded once to float:
//   tanh(x) = (E - 1) / (E + 1), E = exp(2|x|), the sign of x put back;
// x itself when |x| < 2^-12 (where tanh(x) rounds to x), a NaN unchanged, 2|x| clamped to 20 (past
// which the quotient rounds to 1). exp is 2^k times a Taylor polynomial of degree 11 on the reduced
// argument r = 2|x| - k ln 2, |r| <= ln 2 / 2 (truncation below 2^-40 relative). The double result
// is within about 2^-36 of tanh(x) relative, so the float is the correctly rounded value or one
// unit in the last place away from it when tanh(x) lies that close to the middle between two floats.
//
// The scalar form and the four-lane AVX2 form perform the same IEEE double operations in the same
// order (no fused multiply-add: the library is built without contraction), so both give the same
// bits, whatever the length of the range and its tail.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "inference/cpu-layers/kernels_elementwise.h"
#include "inference/cpu-layers/kernels_int8.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TTS_HAVE_X86 1
#endif

namespace tts::kernels {

namespace {

constexpr double kLog2e = 1.4426950408889634;
// ln 2 in two parts; the high part has enough trailing zero bits that k times it is exact for the
// k that occur here (0 .. 29).
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kClamp = 20.0;
constexpr double kTiny = 0x1p-12;
// 1 / n! for n = 11 down to 2.
constexpr double kInvFact[10] = {1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0,
                                 1.0 / 720.0,      1.0 / 120.0,     1.0 / 24.0,      1.0 / 6.0,    1.0 / 2.0};

inline double bitsToDouble(uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

}  // namespace

float tanhNear(float x) {
    const double a = std::fabs(static_cast<double>(x));
    if (std::isnan(x) || a < kTiny) return x;
    const double y = 2.0 * a < kClamp ? 2.0 * a : kClamp;
    const double k = std::nearbyint(y * kLog2e);
    const double r = (y - k * kLn2Hi) - k * kLn2Lo;
    double p = kInvFact[0];
    for (int i = 1; i < 10; ++i) p = p * r + kInvFact[i];
    p = p * r + 1.0;
    p = p * r + 1.0;
    const double e = p * bitsToDouble(static_cast<uint64_t>(static_cast<int64_t>(k) + 1023) << 52);
    const float t = static_cast<float>((e - 1.0) / (e + 1.0));
    return std::signbit(x) ? -t : t;
}

#ifdef TTS_HAVE_X86

namespace {

// Four lanes of tanhNear.
__attribute__((target("avx2"))) inline __m128 tanh4(__m128 xf) {
    const __m256d x = _mm256_cvtps_pd(xf);
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    const __m256d a = _mm256_and_pd(x, absMask);
    const __m256d y = _mm256_min_pd(_mm256_add_pd(a, a), _mm256_set1_pd(kClamp));
    const __m256d k = _mm256_round_pd(_mm256_mul_pd(y, _mm256_set1_pd(kLog2e)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d r = _mm256_sub_pd(_mm256_sub_pd(y, _mm256_mul_pd(k, _mm256_set1_pd(kLn2Hi))),
                                    _mm256_mul_pd(k, _mm256_set1_pd(kLn2Lo)));
    __m256d p = _mm256_set1_pd(kInvFact[0]);
    // Unrolled, so that the groups of a turn interleave instead of each running a loop of its own.
#pragma GCC unroll 10
    for (int i = 1; i < 10; ++i) p = _mm256_add_pd(_mm256_mul_pd(p, r), _mm256_set1_pd(kInvFact[i]));
    const __m256d one = _mm256_set1_pd(1.0);
    p = _mm256_add_pd(_mm256_mul_pd(p, r), one);
    p = _mm256_add_pd(_mm256_mul_pd(p, r), one);
    // 2^k from the exponent bits (k is a whole number in 0 .. 29).
    const __m256i ki = _mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(k));
    const __m256d scale = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(ki, _mm256_set1_epi64x(1023)), 52));
    const __m256d e = _mm256_mul_pd(p, scale);
    const __m128 t = _mm256_cvtpd_ps(_mm256_div_pd(_mm256_sub_pd(e, one), _mm256_add_pd(e, one)));
    // The sign of x; x itself for a NaN and below the tiny bound.
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128 withSign = _mm_or_ps(t, _mm_and_ps(xf, signMask));
    const __m128 keep = _mm_or_ps(_mm_cmpunord_ps(xf, xf),
                                  _mm_cmplt_ps(_mm_andnot_ps(signMask, xf), _mm_set1_ps(static_cast<float>(kTiny))));
    return _mm_blendv_ps(withSign, xf, keep);
}

__attribute__((target("avx2"))) int tanhAvx2(float* x, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128 lo = tanh4(_mm_loadu_ps(x + i));
        const __m128 hi = tanh4(_mm_loadu_ps(x + i + 4));
        _mm_storeu_ps(x + i, lo);
        _mm_storeu_ps(x + i + 4, hi);
    }
    return i;
}

}  // namespace

void tanhRange(float* x, int n) {
    int i = hasAvx2() ? tanhAvx2(x, n) : 0;
    for (; i < n; ++i) x[i] = tanhNear(x[i]);
}

#else

void tanhRange(float* x, int n) {
    for (int i = 0; i < n; ++i) x[i] = tanhNear(x[i]);
}

#endif

}  // namespace tts::kernels
