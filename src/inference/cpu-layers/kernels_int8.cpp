/*
 * Computes exact int8 dot products of one vector against consecutive columns. dotColumnsI8 asks
 * hasAvx2, whose answer is cached after the first call, and takes either the portable double loop
 * or the AVX2 path. The latter hands columns to group in fours and then singly; group accumulates
 * int32 lanes through chunkProduct, folds them with hsum and adds the leftover codes one by one.
 */
#include "inference/cpu-layers/kernels_int8.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TTS_HAVE_X86 1
#endif

namespace tts::kernels {

void dotColumnsI8Portable(const int8_t* x, const int8_t* w, int n, int cols, int32_t* acc) {
    for (int j = 0; j < cols; ++j) {
        const int8_t* col = w + static_cast<long>(j) * n;
        int32_t s = 0;
        for (int i = 0; i < n; ++i) s += static_cast<int32_t>(x[i]) * static_cast<int32_t>(col[i]);
        acc[j] = s;
    }
}

#ifdef TTS_HAVE_X86

bool hasAvx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}

namespace {

// One 32-byte chunk of one column into eight int32 lanes: |w| (unsigned) times x with w's sign,
// pairwise in int16 (at most 2 * 128 * 127, no saturation), then pairs of those into int32.
__attribute__((target("avx2"))) inline __m256i chunkProduct(__m256i xv, __m256i wv, __m256i ones) {
    // maddubs needs one unsigned operand, so w's sign moves to x: w = -3 and x = 5 become 3 and
    // -5, still -15. A weight of -128 is fine, since its absolute value reads as unsigned 128; an
    // x of -128 would not survive negation, hence the limit on x.
    const __m256i wa = _mm256_abs_epi8(wv);
    const __m256i xs = _mm256_sign_epi8(xv, wv);
    return _mm256_madd_epi16(_mm256_maddubs_epi16(wa, xs), ones);
}

__attribute__((target("avx2"))) inline int32_t hsum(__m256i v) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    // 0x4E swaps the two 64-bit halves and 0xB1 swaps neighbouring lanes, so two additions fold
    // four lanes into one.
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return _mm_cvtsi128_si32(s);
}

// G columns at once, two chunks per turn (2 G independent sums), x loaded once per chunk for all G.
template <int G>
__attribute__((target("avx2"))) inline void group(const int8_t* x, const int8_t* w, int n, int32_t* acc) {
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i a[G], b[G];
    for (int g = 0; g < G; ++g) a[g] = b[g] = _mm256_setzero_si256();
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i + 32));
        for (int g = 0; g < G; ++g) {
            const int8_t* c = w + static_cast<long>(g) * n + i;
            a[g] = _mm256_add_epi32(a[g], chunkProduct(x0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)), ones));
            b[g] = _mm256_add_epi32(b[g],
                                    chunkProduct(x1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 32)), ones));
        }
    }
    for (; i + 32 <= n; i += 32) {
        const __m256i xv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        for (int g = 0; g < G; ++g) {
            const __m256i wv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + static_cast<long>(g) * n + i));
            a[g] = _mm256_add_epi32(a[g], chunkProduct(xv, wv, ones));
        }
    }
    for (int g = 0; g < G; ++g) {
        int32_t s = hsum(_mm256_add_epi32(a[g], b[g]));
        const int8_t* col = w + static_cast<long>(g) * n;
        // Handles the codes past the last whole 32 without reading beyond the column. For n = 100,
        // the loops above take 64 and 32 codes, and this one the last 4.
        for (int k = i; k < n; ++k) s += static_cast<int32_t>(x[k]) * static_cast<int32_t>(col[k]);
        acc[g] = s;
    }
}

}  // namespace

__attribute__((target("avx2"))) void dotColumnsI8Avx2(const int8_t* x, const int8_t* w, int n, int cols,
                                                      int32_t* acc) {
    int j = 0;
    // Ten columns run as two groups of four and two single columns.
    for (; j + 4 <= cols; j += 4) group<4>(x, w + static_cast<long>(j) * n, n, acc + j);
    for (; j < cols; ++j) group<1>(x, w + static_cast<long>(j) * n, n, acc + j);
}

#else

bool hasAvx2() { return false; }
void dotColumnsI8Avx2(const int8_t* x, const int8_t* w, int n, int cols, int32_t* acc) {
    dotColumnsI8Portable(x, w, n, cols, acc);
}

#endif

void dotColumnsI8(const int8_t* x, const int8_t* w, int n, int cols, int32_t* acc) {
    if (hasAvx2())
        dotColumnsI8Avx2(x, w, n, cols, acc);
    else
        dotColumnsI8Portable(x, w, n, cols, acc);
}

}  // namespace tts::kernels
