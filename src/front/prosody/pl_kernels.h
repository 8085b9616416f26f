// Element-wise kernels, activations and the quantised block reader of the phrasing model's layers.
//
// Kernels work in place. On the thread that calls them a kernel over many elements runs on an OpenMP
// team (4 threads, 2 for adding a constant) in contiguous ranges; small arrays, and every call made from
// a phrasing worker thread (see PlWorkerScope), run on the calling thread, since a team opened per
// worker would multiply the threads on the machine. Results are per element, so they never depend on
// the split.
#pragma once

#include <cstdint>
#include <vector>

#include "common/cursor.h"

// The fast exponential: 2^23 / ln 2 * v + 127 * 2^23, clamped to [0, 255 * 2^23], truncated; its
// exponent bits make the power of two and its mantissa bits feed a quartic for 2^frac. Exact 1 at 0,
// infinity above about 88.7, 0 below about -87.3 (and for a NaN).
float pl_fast_exp(float v);
// 1 / (1 + pl_fast_exp(-x)) with the sum and reciprocal in double.
float pl_sigmoid_value(float x);

void pl_relu(int rows, int cols, int, float* x);           // x < 0 becomes +0 (not -0 or NaN)
void pl_MatAddConst(float* x, float c, int n);             // x += c
void pl_MatMulCoef(float* x, const float* y, int n);       // x *= y
void pl_add_vector(int rows, int cols, float* x, float* y);  // x += y over rows * cols (BLAS)
void pl_mul_vector(int rows, int cols, float* x, const float* y);  // x *= y over rows * cols
void pl_sigmoid(int rows, int cols, int, float* x);
void pl_recurrent_activation(float* x, int n);  // sigmoid
void pl_activation(float* x, int n);            // tanhf

// While alive, the kernels called from this thread run on it alone.
class PlWorkerScope {
public:
    PlWorkerScope();
    ~PlWorkerScope();
    PlWorkerScope(const PlWorkerScope&) = delete;
    PlWorkerScope& operator=(const PlWorkerScope&) = delete;
    static bool active();

private:
    bool previous_;
};

// The decoding constant of the 8-bit min-range block: 1/255 as float (bits 0x3B808081).
constexpr float kPlRangeStep = 0.003921568859368563f;

// Reads a quantised block of rows x cols from the cursor (cols is also the row stride of dst).
//  mode 0, 8-bit min-range block: rows float minima, rows float ranges, rows * cols uint8 codes; dst
//          (floats) gets min[r] + code * (range[r] * kPlRangeStep); first/second get the minima/ranges.
//  mode 1, int8 scale block: rows float scales, rows * cols int8 codes copied to dst (bytes); first
//          gets the scales.
//  other modes read and write nothing.
// False, with the cursor failed and dst untouched, when the block is not all there.
bool pl_readCompressData(tts::Cursor& cursor, void* dst, int rows, int, int cols, int, int mode,
                         std::vector<float>* first, std::vector<float>* second);
