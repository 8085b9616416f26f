// The matrix-matrix product on wide weights with the input block widened once: three rows by four
// columns per register tile (twelve sums, three input vectors, one weight vector: the sixteen AVX2
// registers), one multiply-add instruction per 16 codes and no sign instruction.
#include <cstring>

#include "inference/cpu-layers/kernels_int8.h"
#include "inference/cpu-layers/kernels_int8_packed.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TTS_HAVE_X86 1
#endif

namespace tts::kernels {

namespace {

constexpr int kP = PackedI8::kPanel;
constexpr int kC = PackedI8::kChunk;

// Finds one weight in the packed layout: 256 bytes per chunk of 16 codes, and 32 bytes per column
// inside a chunk. For j = 10, i = 20 that is panel 1, byte 256 + 64 + 8 = 328. The copy goes
// through memcpy because the storage is an array of bytes.
int16_t wideAt(const PackedI8& w, int j, int i) {
    int16_t v;
    std::memcpy(&v, w.panel(j / kP) + static_cast<size_t>(i / 16) * kP * kC + static_cast<size_t>(j % kP) * kC + 2 * (i % 16),
                2);
    return v;
}

void widenPortable(const int8_t* codes, int n, int16_t* wide) {
    for (int i = 0; i < n; ++i) wide[i] = codes[i];
}

}  // namespace

void gemmI16Portable(const PackedI8& w, const int16_t* x, long xStride, int rows, int32_t* acc, long accStride) {
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < w.cols(); ++j) {
            int32_t s = 0;
            // Running to paddedN() instead of n adds nothing to the sum, the weights past n being
            // zero, but x must be readable that far.
            for (int i = 0; i < w.paddedN(); ++i) s += static_cast<int32_t>(x[r * xStride + i]) * wideAt(w, j, i);
            acc[r * accStride + j] = s;
        }
}

#ifdef TTS_HAVE_X86

namespace {

// Sums of R rows (x, x + xStride, ...) against the four columns at pw, kept in registers over all
// chunks; `out` gets them once at the end.
template <int R>
__attribute__((target("avx2"))) inline void tile4(const int8_t* pw, int chunks, const int16_t* x, long xStride,
                                                  __m256i* out) {
    __m256i a[R * 4];
#pragma GCC unroll 12
    for (int k = 0; k < R * 4; ++k) a[k] = _mm256_setzero_si256();
    for (int c = 0; c < chunks; ++c) {
        const int8_t* wc = pw + static_cast<size_t>(c) * kP * kC;
        __m256i xv[R];
#pragma GCC unroll 3
        for (int r = 0; r < R; ++r)
            xv[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + r * xStride + static_cast<long>(c) * 16));
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
            // The aligned load relies on panels starting on 64-byte bounds and on column chunks of
            // exactly 32 bytes; the rows of x carry no such promise and are loaded unaligned.
            const __m256i wv = _mm256_load_si256(reinterpret_cast<const __m256i*>(wc + q * kC));
#pragma GCC unroll 3
            // Neighbouring products are summed in pairs into 32-bit lanes. With codes in -127..127
            // a pair reaches at most 2 * 127 * 128 = 32512 in size, so the multiply-add cannot
            // overflow.
            for (int r = 0; r < R; ++r) a[r * 4 + q] = _mm256_add_epi32(a[r * 4 + q], _mm256_madd_epi16(wv, xv[r]));
        }
    }
#pragma GCC unroll 12
    for (int k = 0; k < R * 4; ++k) out[k] = a[k];
}

// The four lane sums of a0 .. a3, in order.
__attribute__((target("avx2"))) inline __m128i sum4(const __m256i* a) {
    // hadd stays within each 128-bit half, so after two rounds both halves hold partial sums of a0
    // .. a3 in that order, and adding the halves completes them.
    const __m256i h = _mm256_hadd_epi32(_mm256_hadd_epi32(a[0], a[1]), _mm256_hadd_epi32(a[2], a[3]));
    return _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
}

// Multiplies R rows with one panel, as two groups of four columns. `valid` is the number of real
// columns in the panel: with 6 the second group stores two sums, with 4 or fewer it is skipped.
template <int R>
__attribute__((target("avx2"))) inline void rowsOfPanel(const int8_t* pw, int chunks, const int16_t* x, long xStride,
                                                        int32_t* dst, long accStride, int valid) {
    for (int half = 0; half < 2; ++half) {
        const int jh = half * 4;
        if (jh >= valid) break;
        __m256i a[R * 4];
        tile4<R>(pw + jh * kC, chunks, x, xStride, a);
        const int n = valid - jh < 4 ? valid - jh : 4;
        for (int r = 0; r < R; ++r) {
            const __m128i s = sum4(a + r * 4);
            int32_t* d = dst + r * accStride + jh;
            if (n == 4) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s);
            } else {
                // Sums of padding columns must not be stored: with accStride equal to the column
                // count they would overwrite the start of the next row, which panel 0 has already
                // filled.
                alignas(16) int32_t t[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(t), s);
                std::memcpy(d, t, sizeof(int32_t) * static_cast<size_t>(n));
            }
        }
    }
}

}  // namespace

namespace {
__attribute__((target("avx2"))) void widenAvx2(const int8_t* codes, int n, int16_t* wide) {
    int i = 0;
    for (; i + 16 <= n; i += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(wide + i),
                            _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i))));
    // The last n % 16 codes go one at a time, so no load reaches past the n codes.
    for (; i < n; ++i) wide[i] = codes[i];
}
}  // namespace

__attribute__((target("avx2"))) void gemmI16Avx2(const PackedI8& w, const int16_t* x, long xStride, int rows,
                                                 int32_t* acc, long accStride) {
    // The division is exact because paddedN() is a multiple of 32: n = 40 is padded to 64 and
    // gives 4 chunks.
    const int chunks = w.paddedN() / 16;
    for (int p = 0; p < w.panels(); ++p) {
        const int8_t* pw = w.panel(p);
        const int j0 = p * kP;
        const int valid = w.cols() - j0 < kP ? w.cols() - j0 : kP;
        int r = 0;
        for (; r + 3 <= rows; r += 3) rowsOfPanel<3>(pw, chunks, x + r * xStride, xStride, acc + r * accStride + j0, accStride, valid);
        // r is not advanced after the groups of three, so at most one of these two calls runs: 8
        // rows go as 3 + 3 + 2.
        if (rows - r == 2) rowsOfPanel<2>(pw, chunks, x + r * xStride, xStride, acc + r * accStride + j0, accStride, valid);
        if (rows - r == 1) rowsOfPanel<1>(pw, chunks, x + r * xStride, xStride, acc + r * accStride + j0, accStride, valid);
    }
}

#else

namespace {
void widenAvx2(const int8_t* codes, int n, int16_t* wide) { widenPortable(codes, n, wide); }
}  // namespace
void gemmI16Avx2(const PackedI8& w, const int16_t* x, long xStride, int rows, int32_t* acc, long accStride) {
    gemmI16Portable(w, x, xStride, rows, acc, accStride);
}

#endif

void gemmI16(const PackedI8& w, const int16_t* x, long xStride, int rows, int32_t* acc, long accStride) {
    // Narrow panels have half the bytes, so reading them as 16-bit codes would run past their end.
    // In all these cases acc is left untouched.
    if (w.empty() || !w.wide() || rows <= 0) return;
    if (hasAvx2())
        gemmI16Avx2(w, x, xStride, rows, acc, accStride);
    else
        gemmI16Portable(w, x, xStride, rows, acc, accStride);
}

void widenCodes(const int8_t* codes, int n, int16_t* wide) {
    if (hasAvx2())
        widenAvx2(codes, n, wide);
    else
        widenPortable(codes, n, wide);
}

}  // namespace tts::kernels
