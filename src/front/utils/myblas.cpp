/*
 * Forwards each wrapper to one CBLAS routine with the remaining arguments fixed: in sgemm both
 * scale factors are 1.0f, so the product is added to C instead of replacing it.
 */
#include "front/utils/myblas.h"

#include <cblas.h>

namespace myblas {

void sgemm(int M, int N, int K, float* A, int lda, float* B, float* C, int ldc) {
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, M, N, K, 1.0f, A, lda, B, N, 1.0f, C, ldc);
}

void sxpy(int n, float* x, float* y) { cblas_saxpy(n, 1.0f, x, 1, y, 1); }

void saxpy(int n, float a, float* x, float* y) { cblas_saxpy(n, a, x, 1, y, 1); }

void sscal(int n, float a, float* x) { cblas_sscal(n, a, x, 1); }

float sdot(int n, float* x, int incx, float* y, int incy) { return cblas_sdot(n, x, incx, y, incy); }

}  // namespace myblas
