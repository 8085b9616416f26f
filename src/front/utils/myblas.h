// Single-precision BLAS calls of the numeric code, one fixed convention each (OpenBLAS, CBLAS interface).
// No state, no checking: each wrapper is one CBLAS call computing on the calling thread (the engine
// sets OpenBLAS to one thread when a voice or vocoder starts).
#pragma once

namespace myblas {

// C += A * B, row-major, untransposed: A is M x K (row stride lda), B is K x N (row stride N),
// C is M x N (row stride ldc). Callers preload C (a bias, or zeros).
void sgemm(int M, int N, int K, float* A, int lda, float* B, float* C, int ldc);
// y[i] += x[i]
void sxpy(int n, float* x, float* y);
// y[i] += a * x[i]
void saxpy(int n, float a, float* x, float* y);
// x[i] *= a
void sscal(int n, float a, float* x);
// sum of x[i*incx] * y[i*incy] over n elements
float sdot(int n, float* x, int incx, float* y, int incy);

}  // namespace myblas
