/*
 * Sizes and decodes weight blocks stored as per-row parameters followed by small integer codes.
 * The reader checks the whole block against the cursor first, then either expands 16-bit codes to
 * floats row by row or copies 8-bit codes as they are, handing the row parameters to callers that
 * ask for them.
 */
#include "inference/compressed_block.h"

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// out[j] = min + step * code[j] for j < n, the codes little-endian 16-bit values at `codes`: the
// multiplication and then the addition, each rounded to float, whatever the path.
void decodeRow(const unsigned char* codes, size_t n, float min, float step, float* out) {
    // Both loops share j: for n = 19 the vector loop handles 16 codes and the scalar loop the last
    // 3.
    size_t j = 0;
#if defined(__SSE2__)
    const __m128 m = _mm_set1_ps(min), s = _mm_set1_ps(step);
    const __m128i zero = _mm_setzero_si128();
    for (; j + 8 <= n; j += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + 2 * j));
        // Interleaving with zeros widens the codes as unsigned, so 65535 stays 65535 instead of
        // turning into -1.
        const __m128 lo = _mm_cvtepi32_ps(_mm_unpacklo_epi16(c, zero));
        const __m128 hi = _mm_cvtepi32_ps(_mm_unpackhi_epi16(c, zero));
        _mm_storeu_ps(out + j, _mm_add_ps(m, _mm_mul_ps(s, lo)));
        _mm_storeu_ps(out + j + 4, _mm_add_ps(m, _mm_mul_ps(s, hi)));
    }
#endif
    for (; j < n; ++j) {
        // Built from single bytes, so neither the alignment of the buffer nor the machine's byte
        // order matters: 0x34, 0x12 gives 0x1234.
        const unsigned code = static_cast<unsigned>(codes[2 * j]) | (static_cast<unsigned>(codes[2 * j + 1]) << 8);
        out[j] = min + step * static_cast<float>(code);
    }
}

}  // namespace

// For 2 rows of 3 columns, mode 0 takes 16 + 12 = 28 bytes and mode 1 takes 8 + 6 = 14. The 64-bit
// arithmetic holds the result for any two int sizes.
uint64_t compressedBlockSize(int rows, int cols, int mode) {
    if (rows < 0 || cols < 0) return 0;
    const uint64_t r = static_cast<uint64_t>(rows), c = static_cast<uint64_t>(cols);
    if (mode == 0) return 8 * r + 2 * r * c;
    if (mode == 1) return 4 * r + r * c;
    return 0;
}

bool readCompressData(tts::Cursor& cursor, void* dst, int rows, int cols, int mode, std::vector<float>* first,
                      std::vector<float>* second) {
    if (mode != 0 && mode != 1) return cursor.ok();
    // Needs its own test, because the size function returns 0 for negative sizes and that would
    // pass as an empty block.
    if (rows < 0 || cols < 0) {
        cursor.fail();
        return false;
    }
    // Comes before the vectors are allocated, so a row count the buffer cannot back never reaches
    // them.
    if (!cursor.need(compressedBlockSize(rows, cols, mode))) return false;
    const size_t r = static_cast<size_t>(rows), c = static_cast<size_t>(cols);
    if (mode == 0) {
        std::vector<float> mins(r), steps(r);
        cursor.readArray(mins.data(), r);
        cursor.readArray(steps.data(), r);
        // The whole block was checked above: the codes are one view, decoded row by row.
        const std::string_view codes = cursor.bytes(2 * r * c);
        if (!cursor.ok()) return false;
        const auto* bytes = reinterpret_cast<const unsigned char*>(codes.data());
        float* out = static_cast<float*>(dst);
        for (size_t i = 0; i < r; ++i) decodeRow(bytes + 2 * i * c, c, mins[i], steps[i], out + i * c);
        // Moved out only now, since decoding the rows still reads both vectors.
        if (first) *first = std::move(mins);
        if (second) *second = std::move(steps);
    } else {
        std::vector<float> scales(r);
        cursor.readArray(scales.data(), r);
        cursor.readBytes(dst, r * c);
        if (first) *first = std::move(scales);
    }
    return cursor.ok();
}
