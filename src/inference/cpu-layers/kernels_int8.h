// The int8 dot-product kernel: the hot loop of every quantised gate product.
//
//   dotColumnsI8(x, w, n, cols, acc):  acc[j] = sum over i < n of x[i] * w[j * n + i],  j < cols
//
// x is one vector of n signed codes, w holds `cols` columns of n codes each, one column after the
// other; the sums are exact 32-bit integers. The codes of x must lie in -127..127 (the quantisers
// of this library never produce -128); w may hold any signed byte. The caller keeps n * 127 * 128
// below 2^31 (n up to 131071).
//
// An AVX2 path and a portable path give identical sums; the AVX2 one is chosen at run time when the
// processor has it. The AVX2 path works on four columns and 64 codes per turn, loading each chunk
// of x once for the four; pass as many columns per call as are at hand (the LSTM passes eight).
#pragma once

#include <cstdint>

namespace tts::kernels {

void dotColumnsI8(const int8_t* x, const int8_t* w, int n, int cols, int32_t* acc);

// The two paths, for tests and benchmarks. dotColumnsI8Avx2 may only be called when
// hasAvx2() is true.
void dotColumnsI8Portable(const int8_t* x, const int8_t* w, int n, int cols, int32_t* acc);
void dotColumnsI8Avx2(const int8_t* x, const int8_t* w, int n, int cols, int32_t* acc);
bool hasAvx2();

}  // namespace tts::kernels
