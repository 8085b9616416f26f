/*
 * Packs int8 weight columns into aligned, zero-padded panels and multiplies rows of codes by them.
 * pack must succeed before a product does any work: gemmI8 and gemvI8Gates return without writing
 * when the weights are empty. Both choose AVX2 or portable code at run time, and the AVX2 side
 * then picks a tile form from the flags pack recorded, wide() and noMinCode(). The products run
 * over paddedN() codes, so each row of x must be readable that far. codesOf and largestMagnitudeOf
 * serve the quantising of float inputs.
 */
#include "inference/cpu-layers/kernels_int8_packed.h"

#include <cstring>
#include <new>

#include "inference/cpu-layers/kernels_int8.h"
#include "inference/cpu-layers/lstm_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TTS_HAVE_X86 1
#endif

namespace tts::kernels {

namespace {

// The AVX2 code assumes eight columns per panel and 32 bytes per chunk: sum8 yields one panel of
// results, and each chunk is one 256-bit load. Changing either constant means rewriting the tiles.
constexpr int kP = PackedI8::kPanel;
constexpr int kC = PackedI8::kChunk;
constexpr size_t kAlign = 64;

// Rounds up to a multiple of m for positive v: 33 with m = 32 gives 64, while 64 stays 64.
long roundUp(long v, long m) { return (v + m - 1) / m * m; }

// The m <= kC / 2 codes at src as 16-bit integers (host order) at dst.
void widenChunk(const int8_t* src, size_t m, int8_t* dst) {
#if defined(__SSE2__)
    if (m == kC / 2) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        // The mask is 0xFF under negative codes and 0 elsewhere; interleaving it as the high byte
        // sign-extends each code, which matches the little-endian int16 layout of the scalar path
        // below.
        const __m128i sign = _mm_cmpgt_epi8(_mm_setzero_si128(), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(c, sign));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpackhi_epi8(c, sign));
        return;
    }
#endif
    int16_t codes[kC / 2];
    for (size_t k = 0; k < m; ++k) codes[k] = src[k];
    // Writes just 2 * m bytes, so the rest of a short final chunk keeps the zeros it was allocated
    // with.
    std::memcpy(dst, codes, 2 * m);
}

}  // namespace

void PackedI8::clear() {
    // Swapping with an empty vector releases the storage, which clear() on the vector need not do.
    std::vector<int8_t>().swap(block_);
    base_ = nullptr;
    n_ = cols_ = paddedN_ = panels_ = 0;
    noMin_ = true;
    wide_ = false;
}

bool PackedI8::pack(const int8_t* src, int n, int cols, long colStride, bool wide) {
    // Starting from the cleared state means that a failed pack leaves the object empty, not
    // holding its former weights.
    clear();
    if (!src || n <= 0 || cols <= 0) return false;
    const long pn = roundUp(n, kC);
    const long panels = roundUp(cols, kP) / kP;
    // For n = 100 and cols = 10, pn is 128 and there are 2 panels, so the block takes 128 * 8 * 2
    // = 2048 bytes, or 4096 in the wide form.
    const size_t bytes = static_cast<size_t>(pn) * kP * static_cast<size_t>(panels) * (wide ? 2 : 1);
    try {
        // The extra kAlign bytes leave room to move the start to a 64-byte boundary. The zero fill
        // matters too: padding codes and padding columns must add nothing to a sum.
        block_.assign(bytes + kAlign, 0);
    } catch (const std::bad_alloc&) {
        clear();
        return false;
    }
    const uintptr_t a = reinterpret_cast<uintptr_t>(block_.data());
    // An address with remainder 16 moves forward by 48, and an aligned one by 0 thanks to the
    // outer modulo. The tiles use aligned loads on the weights and would fault without this. base_
    // points into block_, so block_ must not be reallocated while the weights are in use.
    base_ = block_.data() + ((kAlign - a % kAlign) % kAlign);
    n_ = n;
    cols_ = cols;
    paddedN_ = static_cast<int>(pn);
    panels_ = static_cast<int>(panels);
    wide_ = wide;
    // Column j's codes go chunk by chunk to its slot of each chunk row of its panel: kC codes a chunk,
    // or kC / 2 codes widened to 16 bits in the wide form; the padding stays zero.
    const size_t perChunk = wide ? kC / 2 : kC;
    // The distance in bytes between consecutive chunks of one column, since the chunks of the
    // panel's other columns lie between them. It is the same for both forms; a wide chunk simply
    // holds half as many codes.
    const size_t chunkRow = static_cast<size_t>(kP) * kC;
    const size_t count = static_cast<size_t>(n);
    for (int j = 0; j < cols; ++j) {
        const int8_t* col = src + static_cast<long>(j) * colStride;
        // 0x80 is the byte of -128. One occurrence in any column turns off the tile form that
        // negates weights, because -128 has no positive int8 counterpart.
        if (noMin_ && std::memchr(col, 0x80, count)) noMin_ = false;
        // Column 10 goes to panel 1, slot 2, and so starts 64 bytes into that panel.
        int8_t* dst = base_ + static_cast<size_t>(j / kP) * panelBytes() + static_cast<size_t>(j % kP) * kC;
        for (size_t i = 0; i < count; i += perChunk, dst += chunkRow) {
            const size_t m = count - i < perChunk ? count - i : perChunk;
            if (wide) {
                widenChunk(col + i, m, dst);
            } else if (m == kC) {
                std::memcpy(dst, col + i, kC);  // a whole chunk: one fixed-size copy
            } else {
                std::memcpy(dst, col + i, m);
            }
        }
    }
    return true;
}

int8_t PackedI8::at(int j, int i) const {
    const int p = j / kP, q = j % kP;
    if (wide_) {
        int16_t v;
        // Wide chunks hold 16 two-byte codes. For j = 10 and i = 20 this is chunk 1, slot 2, code
        // 4: 256 + 64 + 8 = byte 328 of panel 1. The memcpy reads an int16 out of int8 storage
        // without breaking the aliasing rules.
        std::memcpy(&v, panel(p) + static_cast<size_t>(i / 16) * kP * kC + static_cast<size_t>(q) * kC + 2 * (i % 16), 2);
        return static_cast<int8_t>(v);
    }
    return panel(p)[static_cast<size_t>(i / kC) * kP * kC + static_cast<size_t>(q) * kC + i % kC];
}

// ---- portable path: the same sums, column by column over the packed layout ----

namespace {

int32_t columnSum(const PackedI8& w, int j, const int8_t* x) {
    if (w.wide()) {
        int32_t s = 0;
        // Runs to the padded length, as the vector code does. The weights there are zero, so the
        // values of x past n do not matter, but they must be readable.
        for (int i = 0; i < w.paddedN(); ++i) s += static_cast<int32_t>(x[i]) * static_cast<int32_t>(w.at(j, i));
        return s;
    }
    const int8_t* base = w.panel(j / kP) + static_cast<size_t>(j % kP) * kC;
    const int chunks = w.paddedN() / kC;
    int32_t s = 0;
    for (int c = 0; c < chunks; ++c) {
        const int8_t* wc = base + static_cast<size_t>(c) * kP * kC;
        const int8_t* xc = x + static_cast<size_t>(c) * kC;
        for (int e = 0; e < kC; ++e) s += static_cast<int32_t>(xc[e]) * static_cast<int32_t>(wc[e]);
    }
    return s;
}

}  // namespace

void gemmI8Portable(const PackedI8& w, const int8_t* x, long xStride, int rows, int32_t* acc, long accStride) {
    // Strides count elements, not bytes. Just the first cols() entries of each output row are
    // written.
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < w.cols(); ++j) acc[r * accStride + j] = columnSum(w, j, x + r * xStride);
}

void gemvI8GatesPortable(const PackedI8& w, const int8_t* x, const int32_t* addend, float s,
                         const float* colScale, const float* bias, float* gates) {
    for (int j = 0; j < w.cols(); ++j) {
        const int32_t a = columnSum(w, j, x) + (addend ? addend[j] : 0);
        // The scales are multiplied together before the sum is applied, the same order as in the
        // vector version. With s = 0.5, colScale = 0.02, a = 300 and a bias of 1, the gate is 0.01
        // * 300 + 1 = 4.
        const float k = s * colScale[j];
        gates[j] = k * static_cast<float>(a) + bias[j];
    }
}

#ifdef TTS_HAVE_X86

namespace {

// Sums of an R x C tile: rows x, x + xStride, ... against C columns of a panel (pw addresses the
// first of them). With Safe (no weight code -128) the product of a chunk is |x| times w with x's
// sign; otherwise |w| times x with w's sign. Either way the pairs stay within int16 (at most
// 2 * 128 * 127) and are widened to int32 before they are added.
template <int R, int C, bool Safe>
__attribute__((target("avx2"))) inline void tile(const int8_t* pw, int chunks, const int8_t* x, long xStride,
                                                 __m256i* acc) {
    // Multiplying by ones turns madd into a widening add: each pair of int16 values becomes one
    // int32, before accumulation could overflow 16 bits.
    const __m256i ones = _mm256_set1_epi16(1);
    // The sums live in registers for the whole loop (a local array the compiler can split up) and
    // go to `acc` once at the end.
    __m256i a[R * C];
#pragma GCC unroll 16
    for (int k = 0; k < R * C; ++k) a[k] = _mm256_setzero_si256();
    for (int c = 0; c < chunks; ++c) {
        const int8_t* wc = pw + static_cast<size_t>(c) * kP * kC;
        __m256i xv[R], xa[R];
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r) {
            xv[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + r * xStride + static_cast<long>(c) * kC));
            // In the Safe form |x| is taken once per row and reused for all C columns. The other
            // form needs x with its sign, because there the weight's sign is moved onto it; the
            // codes must then stay at or above -127.
            xa[r] = Safe ? _mm256_abs_epi8(xv[r]) : xv[r];
        }
#pragma GCC unroll 8
        for (int q = 0; q < C; ++q) {
            // The aligned load relies on the 64-byte base set by pack and on chunks of 32 bytes.
            // The rows of x have no such guarantee and are loaded unaligned.
            const __m256i wv = _mm256_load_si256(reinterpret_cast<const __m256i*>(wc + q * kC));
            if (Safe) {
#pragma GCC unroll 4
                for (int r = 0; r < R; ++r)
                    a[r * C + q] = _mm256_add_epi32(
                        a[r * C + q], _mm256_madd_epi16(_mm256_maddubs_epi16(xa[r], _mm256_sign_epi8(wv, xv[r])), ones));
            } else {
                const __m256i wa = _mm256_abs_epi8(wv);
#pragma GCC unroll 4
                for (int r = 0; r < R; ++r)
                    a[r * C + q] = _mm256_add_epi32(
                        a[r * C + q], _mm256_madd_epi16(_mm256_maddubs_epi16(wa, _mm256_sign_epi8(xv[r], wv)), ones));
            }
        }
    }
#pragma GCC unroll 16
    for (int k = 0; k < R * C; ++k) acc[k] = a[k];
}

// The same tile on wide weights: 16 codes of each row widened once per chunk and multiplied into
// int32 pairs with one instruction per column (products at most 128 * 127, pairs exact).
template <int R, int C>
__attribute__((target("avx2"))) inline void tileWide(const int8_t* pw, int chunks16, const int8_t* x, long xStride,
                                                     __m256i* acc) {
    __m256i a[R * C];
#pragma GCC unroll 16
    for (int k = 0; k < R * C; ++k) a[k] = _mm256_setzero_si256();
    for (int c = 0; c < chunks16; ++c) {
        // Each step still moves one full chunk row through the weights, but only 16 codes through
        // x, because a wide weight takes two bytes.
        const int8_t* wc = pw + static_cast<size_t>(c) * kP * kC;
        __m256i xv[R];
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r)
            xv[r] = _mm256_cvtepi8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + r * xStride + static_cast<long>(c) * 16)));
#pragma GCC unroll 8
        for (int q = 0; q < C; ++q) {
            const __m256i wv = _mm256_load_si256(reinterpret_cast<const __m256i*>(wc + q * kC));
#pragma GCC unroll 4
            for (int r = 0; r < R; ++r) a[r * C + q] = _mm256_add_epi32(a[r * C + q], _mm256_madd_epi16(wv, xv[r]));
        }
    }
#pragma GCC unroll 16
    for (int k = 0; k < R * C; ++k) acc[k] = a[k];
}

// One tile of either form: Mode 0 wide, 1 narrow without -128, 2 narrow.
template <int Mode, int R, int C>
__attribute__((target("avx2"))) inline void anyTile(const int8_t* pw, int paddedN, const int8_t* x, long xStride,
                                                    __m256i* acc) {
    // The chunk count depends on the form: a padded length of 128 is 8 wide chunks of 16 codes, or
    // 4 narrow chunks of 32.
    if (Mode == 0)
        tileWide<R, C>(pw, paddedN / 16, x, xStride, acc);
    else
        tile<R, C, Mode == 1>(pw, paddedN / kC, x, xStride, acc);
}

// The eight lane sums of a0 .. a7, in order.
__attribute__((target("avx2"))) inline __m256i sum8(const __m256i* a) {
    const __m256i h01 = _mm256_hadd_epi32(a[0], a[1]);
    const __m256i h23 = _mm256_hadd_epi32(a[2], a[3]);
    const __m256i h45 = _mm256_hadd_epi32(a[4], a[5]);
    const __m256i h67 = _mm256_hadd_epi32(a[6], a[7]);
    const __m256i lo = _mm256_hadd_epi32(h01, h23);  // per 128-bit half: partial sums of a0..a3
    const __m256i hi = _mm256_hadd_epi32(h45, h67);  // of a4..a7
    // hadd works within each 128-bit half, so lo and hi each hold one partial sum per column in
    // both halves. 0x20 gathers the low halves and 0x31 the high halves; adding them completes the
    // sums with a0 first.
    return _mm256_add_epi32(_mm256_permute2x128_si256(lo, hi, 0x20), _mm256_permute2x128_si256(lo, hi, 0x31));
}

// The four lane sums of a0 .. a3, in order.
__attribute__((target("avx2"))) inline __m128i sum4(const __m256i* a) {
    const __m256i h = _mm256_hadd_epi32(_mm256_hadd_epi32(a[0], a[1]), _mm256_hadd_epi32(a[2], a[3]));
    // Each half holds partial sums of the four accumulators in the same order, so adding the
    // halves finishes them.
    return _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
}

inline void storeSome(int32_t* dst, const int32_t* src, int count) {
    std::memcpy(dst, src, sizeof(int32_t) * static_cast<size_t>(count));
}

template <int Mode>
__attribute__((target("avx2"))) void gemmAvx2(const PackedI8& w, const int8_t* x, long xStride, int rows,
                                              int32_t* acc, long accStride) {
    // For each panel, the rows are used up by progressively smaller tiles that share the counter
    // r: seven rows go as 4 + 2 + 1 in the wide form and 2 + 2 + 2 + 1 in the narrow forms.
    const int pn = w.paddedN();
    alignas(32) int32_t tmp[kP];
    for (int p = 0; p < w.panels(); ++p) {
        const int8_t* pw = w.panel(p);
        const int j0 = p * kP;
        // The number of real columns in this panel. With 10 columns, panel 1 starts at column 8
        // and has 2; results for the other six slots must not reach acc, which may have no room
        // for them.
        const int valid = w.cols() - j0 < kP ? w.cols() - j0 : kP;
        int r = 0;
        // Wide weights: four rows by two columns per tile (six loads per eight multiply-adds).
        if (Mode == 0) {
            for (; r + 4 <= rows; r += 4) {
                for (int jq = 0; jq < valid; jq += 2) {
                    __m256i a[8];
                    tileWide<4, 2>(pw + jq * kC, pn / 16, x + r * xStride, xStride, a);
                    // With an odd number of columns, the last tile also covers a zero-filled
                    // padding column. Its slot lies inside the panel, so the load is valid, and
                    // its sum is dropped below.
                    const int n = valid - jq < 2 ? 1 : 2;
                    for (int rr = 0; rr < 4; ++rr) {
                        const __m256i h = _mm256_hadd_epi32(a[rr * 2], a[rr * 2 + 1]);  // per half: c0 c0 c1 c1
                        const __m128i s2 = _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
                        const __m128i s = _mm_add_epi32(s2, _mm_shuffle_epi32(s2, 0xB1));  // lanes 0, 2: c0, c1
                        int32_t* dst = acc + (r + rr) * accStride + j0 + jq;
                        dst[0] = _mm_cvtsi128_si32(s);
                        if (n == 2) dst[1] = _mm_extract_epi32(s, 2);
                    }
                }
            }
        }
        // Two rows by four columns per tile: each weight chunk loaded once for both rows, each code
        // chunk once for the four columns; the panel stays in the first-level cache for all rows.
        for (; r + 2 <= rows; r += 2) {
            for (int half = 0; half < 2; ++half) {
                const int jh = half * 4;
                // A panel with at most four real columns has nothing in its second half.
                if (jh >= valid) break;
                __m256i a[8];
                anyTile<Mode, 2, 4>(pw + jh * kC, pn, x + r * xStride, xStride, a);
                const int n = valid - jh < 4 ? valid - jh : 4;
                for (int rr = 0; rr < 2; ++rr) {
                    const __m128i s = sum4(a + rr * 4);
                    int32_t* dst = acc + (r + rr) * accStride + j0 + jh;
                    if (n == 4) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);
                    } else {
                        // A full store would write past the last column, so the sums go through
                        // tmp and only n of them are copied.
                        _mm_store_si128(reinterpret_cast<__m128i*>(tmp), s);
                        storeSome(dst, tmp, n);
                    }
                }
            }
        }
        for (; r < rows; ++r) {
            __m256i a[8];
            // A single leftover row leaves enough registers to take all eight columns of the panel
            // in one pass.
            anyTile<Mode, 1, 8>(pw, pn, x + r * xStride, xStride, a);
            const __m256i s = sum8(a);
            int32_t* dst = acc + r * accStride + j0;
            if (valid == kP) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), s);
            } else {
                _mm256_store_si256(reinterpret_cast<__m256i*>(tmp), s);
                storeSome(dst, tmp, valid);
            }
        }
    }
}

template <int Mode>
__attribute__((target("avx2"))) void gemvGatesAvx2(const PackedI8& w, const int8_t* x, const int32_t* addend,
                                                   float s, const float* colScale, const float* bias,
                                                   float* gates) {
    const int pn = w.paddedN();
    const __m256 sv = _mm256_set1_ps(s);
    alignas(32) int32_t ti[kP];
    alignas(32) float ts[kP], tb[kP], tg[kP];
    for (int p = 0; p < w.panels(); ++p) {
        const int8_t* pw = w.panel(p);
        __m256i a[8];
        // The row stride is 0 because there is only one row, so it is never stepped.
        anyTile<Mode, 1, 8>(pw, pn, x, 0, a);
        __m256i sum = sum8(a);
        const int j0 = p * kP;
        const int valid = w.cols() - j0 < kP ? w.cols() - j0 : kP;
        if (valid == kP) {
            // The addend is added as an integer, before the conversion to float, so that the sum
            // stays exact up to that point. A null addend means none.
            if (addend) sum = _mm256_add_epi32(sum, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(addend + j0)));
            const __m256 k = _mm256_mul_ps(sv, _mm256_loadu_ps(colScale + j0));
            const __m256 g = _mm256_add_ps(_mm256_mul_ps(k, _mm256_cvtepi32_ps(sum)), _mm256_loadu_ps(bias + j0));
            _mm256_storeu_ps(gates + j0, g);
        } else {
            // In a partial panel, full loads from addend, colScale and bias would run past their
            // ends. The real entries are copied into zeroed buffers instead, and only those
            // results are copied back.
            std::memset(ti, 0, sizeof ti);
            std::memset(ts, 0, sizeof ts);
            std::memset(tb, 0, sizeof tb);
            if (addend) storeSome(ti, addend + j0, valid);
            std::memcpy(ts, colScale + j0, sizeof(float) * static_cast<size_t>(valid));
            std::memcpy(tb, bias + j0, sizeof(float) * static_cast<size_t>(valid));
            sum = _mm256_add_epi32(sum, _mm256_load_si256(reinterpret_cast<const __m256i*>(ti)));
            const __m256 k = _mm256_mul_ps(sv, _mm256_load_ps(ts));
            _mm256_store_ps(tg, _mm256_add_ps(_mm256_mul_ps(k, _mm256_cvtepi32_ps(sum)), _mm256_load_ps(tb)));
            std::memcpy(gates + j0, tg, sizeof(float) * static_cast<size_t>(valid));
        }
    }
}

__attribute__((target("avx2"))) int codesAvx2(const float* v, int n, float inv, int8_t* codes) {
    const __m256 r = _mm256_set1_ps(inv), hi = _mm256_set1_ps(127.0f), lo = _mm256_set1_ps(-127.0f);
    // The packs below work within 128-bit halves and leave the groups of four codes in the order
    // 0, 2, 4, 6, 1, 3, 5, 7; this permutation restores the input order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i q[4];
        for (int k = 0; k < 4; ++k) {
            __m256 f = _mm256_mul_ps(_mm256_loadu_ps(v + i + 8 * k), r);
            f = _mm256_andnot_ps(_mm256_cmp_ps(f, f, _CMP_UNORD_Q), f);  // NaN -> 0
            // The clamp must come before the conversion, which turns out-of-range floats into
            // INT_MIN; that would pack to -128, a code the narrow products cannot accept for x.
            f = _mm256_min_ps(_mm256_max_ps(f, lo), hi);
            // Truncates towards zero: 2.9 becomes 2 and -2.9 becomes -2.
            q[k] = _mm256_cvttps_epi32(f);
        }
        const __m256i b = _mm256_packs_epi16(_mm256_packs_epi32(q[0], q[1]), _mm256_packs_epi32(q[2], q[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(codes + i), _mm256_permutevar8x32_epi32(b, order));
    }
    // Returns how many values were converted, a multiple of 32; the caller finishes the rest.
    return i;
}

__attribute__((target("avx2"))) float magnitudeAvx2(const float* v, int n, float m, int& done) {
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 a = _mm256_set1_ps(m), b = a;
    int i = 0;
    // max(|v|, acc) keeps acc where |v| is a NaN.
    for (; i + 16 <= n; i += 16) {
        // The accumulator has to stay the second operand: max_ps returns its second operand when
        // either is NaN, so swapping them would let a NaN in.
        a = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(v + i), absMask), a);
        b = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(v + i + 8), absMask), b);
    }
    alignas(32) float t[8];
    _mm256_store_ps(t, _mm256_max_ps(a, b));
    float r = m;
    for (float x : t)
        if (x > r) r = x;
    // Tells the caller where the tail starts. For n = 20 it is 16; below 16 it is 0 and the result
    // is simply m.
    done = i;
    return r;
}

}  // namespace

void gemmI8Avx2(const PackedI8& w, const int8_t* x, long xStride, int rows, int32_t* acc, long accStride) {
    // Wide is tested first because the -128 question matters only to the narrow tiles, which
    // multiply through maddubs.
    if (w.wide())
        gemmAvx2<0>(w, x, xStride, rows, acc, accStride);
    else if (w.noMinCode())
        gemmAvx2<1>(w, x, xStride, rows, acc, accStride);
    else
        gemmAvx2<2>(w, x, xStride, rows, acc, accStride);
}

void gemvI8GatesAvx2(const PackedI8& w, const int8_t* x, const int32_t* addend, float s, const float* colScale,
                     const float* bias, float* gates) {
    if (w.wide())
        gemvGatesAvx2<0>(w, x, addend, s, colScale, bias, gates);
    else if (w.noMinCode())
        gemvGatesAvx2<1>(w, x, addend, s, colScale, bias, gates);
    else
        gemvGatesAvx2<2>(w, x, addend, s, colScale, bias, gates);
}

void codesOf(const float* v, int n, float inv, int8_t* codes) {
    int i = hasAvx2() ? codesAvx2(v, n, inv, codes) : 0;
    for (; i < n; ++i) codes[i] = toCode(v[i] * inv);
}

float largestMagnitudeOf(const float* v, int n, float m) {
    int i = 0;
    // Sets i as well as m, so the scalar call continues from the maximum found so far and covers
    // just the tail.
    if (hasAvx2()) m = magnitudeAvx2(v, n, m, i);
    return largestMagnitude(v + i, n - i, m);
}

#else

void codesOf(const float* v, int n, float inv, int8_t* codes) {
    for (int i = 0; i < n; ++i) codes[i] = toCode(v[i] * inv);
}

float largestMagnitudeOf(const float* v, int n, float m) { return largestMagnitude(v, n, m); }

// Without x86 the AVX2 names still exist and forward to the portable code, so callers need no
// conditional compilation.
void gemmI8Avx2(const PackedI8& w, const int8_t* x, long xStride, int rows, int32_t* acc, long accStride) {
    gemmI8Portable(w, x, xStride, rows, acc, accStride);
}
void gemvI8GatesAvx2(const PackedI8& w, const int8_t* x, const int32_t* addend, float s, const float* colScale,
                     const float* bias, float* gates) {
    gemvI8GatesPortable(w, x, addend, s, colScale, bias, gates);
}

#endif

void gemmI8(const PackedI8& w, const int8_t* x, long xStride, int rows, int32_t* acc, long accStride) {
    // Leaves acc untouched when there is nothing to multiply; it is not zeroed.
    if (w.empty() || rows <= 0) return;
    if (hasAvx2())
        gemmI8Avx2(w, x, xStride, rows, acc, accStride);
    else
        gemmI8Portable(w, x, xStride, rows, acc, accStride);
}

// Both strides can be 0 because row 0 is the only one addressed.
void gemvI8(const PackedI8& w, const int8_t* x, int32_t* acc) { gemmI8(w, x, 0, 1, acc, 0); }

void gemvI8Gates(const PackedI8& w, const int8_t* x, const int32_t* addend, float s, const float* colScale,
                 const float* bias, float* gates) {
    // With empty weights the gates are not written at all, not even with the bias, so the caller
    // cannot count on them being initialised.
    if (w.empty()) return;
    if (hasAvx2())
        gemvI8GatesAvx2(w, x, addend, s, colScale, bias, gates);
    else
        gemvI8GatesPortable(w, x, addend, s, colScale, bias, gates);
}

}  // namespace tts::kernels
