// Int8 weights laid out once, at load, in the order the products read them, and the products on them:
// the matrix-matrix product of a block of frames (the parts of a layer that do not depend on its
// recurrent state) and the matrix-vector product of one frame (the recurrent part), the latter with
// the requantisation to float gates fused into its output loop.
//
// Layout: columns (gate columns, n codes each) in panels of kPanel; a panel holds, for each chunk of
// 32 bytes (kChunk codes, or 16 in the wide form), the chunk of each of its columns one after the
// other, so that one product walks the weights front to back in a single stream. n is padded with zero codes to a multiple of kChunk and
// the last panel with zero columns; code vectors passed in must likewise hold paddedN() codes, zeros
// past n. Every sum is the exact 32-bit integer sum of code products, whatever the path (AVX2 or
// portable) or the shape: as with dotColumnsI8 the vector codes lie in -127..127 and n * 127 * 128
// stays below 2^31. The weights may hold any signed byte; a set without -128 takes the shorter
// inner loop (one sign operation per column chunk instead of an absolute value and a sign).
//
// Caches: the recurrent block of an LSTM of 512 cells (512 codes by 2048 gate columns, 1 MB narrow)
// does not fit a core's second-level cache (512 KB here); a layer multiplies it once per frame, frame
// after frame over the whole block, before the next layer starts (so the input half of layer k + 1
// is one block product after layer k's block). Measured on one core, the recurrent product runs
// at the same rate from the second level (a 256 KB block) as streamed from the shared third level
// (1 MB): about 105-115 GOP/s, bounded by its four instructions per 32 products (sign, two
// multiply-adds, add), not by the stream; walking the panels in alternate directions from step to
// step (to start on what the last step left in the second level), software prefetching ahead and
// non-temporal prefetching of all but a resident part gained nothing or were slower. The input
// blocks are read once per block of frames in the wide form (kernels_int8_wide.cpp), each panel
// (8 KB) staying in the first-level cache while every frame of the block is multiplied with it.
//
// Everything runs on the calling thread. The packed weights are only read by the products, so any
// number of threads may use one PackedI8 at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tts::kernels {

class PackedI8 {
public:
    static constexpr int kPanel = 8;
    static constexpr int kChunk = 32;

    // `cols` columns of n codes; column j's codes are at src + j * colStride. False (and empty) when
    // a size is not positive or the block cannot be had. `wide` keeps every code as a 16-bit integer
    // (twice the bytes): the form for weights that the matrix-matrix product reads from the
    // first-level cache, where one multiply-add instruction per 16 codes beats the 8-bit pair.
    bool pack(const int8_t* src, int n, int cols, long colStride, bool wide = false);
    void clear();

    bool empty() const { return cols_ == 0; }
    int n() const { return n_; }
    int cols() const { return cols_; }
    int paddedN() const { return paddedN_; }
    int paddedCols() const { return panels_ * kPanel; }
    int panels() const { return panels_; }
    // True when no code is -128 (the shorter inner loop applies).
    bool noMinCode() const { return noMin_; }
    bool wide() const { return wide_; }
    const int8_t* panel(int p) const { return base_ + static_cast<size_t>(p) * panelBytes(); }
    size_t panelBytes() const { return static_cast<size_t>(paddedN_) * kPanel * (wide_ ? 2 : 1); }
    // Code of column j, position i (i < paddedN(), j < paddedCols(); zero in the padding).
    int8_t at(int j, int i) const;

private:
    std::vector<int8_t> block_;
    int8_t* base_ = nullptr;  // block_ aligned to 64 bytes
    int n_ = 0, cols_ = 0, paddedN_ = 0, panels_ = 0;
    bool noMin_ = true;
    bool wide_ = false;
};

// acc[r * accStride + j] = sum over i < n of x[r * xStride + i] * W_j[i], r < rows, j < cols (only
// those are written). Each row of x holds paddedN codes.
void gemmI8(const PackedI8& w, const int8_t* x, long xStride, int rows, int32_t* acc, long accStride);
// The same product on wide weights (pack(..., wide = true)) with rows of x already widened to 16 bits
// (widenCodes), each holding paddedN codes: the block form, where the rows are widened once and read
// by every panel. Does nothing when the weights are not wide.
void gemmI16(const PackedI8& w, const int16_t* x, long xStride, int rows, int32_t* acc, long accStride);
// wide[i] = codes[i] for i < n.
void widenCodes(const int8_t* codes, int n, int16_t* wide);
// One row: acc[j] for j < cols.
void gemvI8(const PackedI8& w, const int8_t* x, int32_t* acc);
// The recurrent product with its output loop: for j < cols,
//   gates[j] = (s * colScale[j]) * float(addend[j] + sum_i x[i] * W_j[i]) + bias[j]
// (addend may be null: nothing added), the float operations in that order and unfused.
void gemvI8Gates(const PackedI8& w, const int8_t* x, const int32_t* addend, float s, const float* colScale,
                 const float* bias, float* gates);

// The coding of a vector for these products: codes[i] = toCode(v[i] * inv) (truncated toward zero
// into -127..127, a NaN giving 0), and the magnitude its scale is made of: m raised to every |v[i]|
// that is strictly greater (NaNs never raise it); both the same as the scalar forms of lstm_kernels.h.
void codesOf(const float* v, int n, float inv, int8_t* codes);
float largestMagnitudeOf(const float* v, int n, float m);

// The paths, for tests and benchmarks (the Avx2 forms only when hasAvx2()).
void gemmI8Portable(const PackedI8& w, const int8_t* x, long xStride, int rows, int32_t* acc, long accStride);
void gemmI8Avx2(const PackedI8& w, const int8_t* x, long xStride, int rows, int32_t* acc, long accStride);
void gemmI16Portable(const PackedI8& w, const int16_t* x, long xStride, int rows, int32_t* acc, long accStride);
void gemmI16Avx2(const PackedI8& w, const int16_t* x, long xStride, int rows, int32_t* acc, long accStride);
void gemvI8GatesPortable(const PackedI8& w, const int8_t* x, const int32_t* addend, float s,
                         const float* colScale, const float* bias, float* gates);
void gemvI8GatesAvx2(const PackedI8& w, const int8_t* x, const int32_t* addend, float s, const float* colScale,
                     const float* bias, float* gates);

}  // namespace tts::kernels
