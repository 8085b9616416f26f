/*
 * Checks the float kernels of myblas against answers obtained another way. The matrix product is
 * compared with a naive loop summed in double, the vector calls with small values that floats hold
 * exactly. VectorOps keeps working on one y, so each expected vector depends on the calls before
 * it and their order matters.
 */
#include "front/utils/myblas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct Shape {
    int M, N, K, lda, ldc;
};

// C += A*B against a naive triple loop, on odd shapes and padded strides, with C preloaded.
TEST(Myblas, SgemmAddsProductOntoPreloadedOutput) {
    // {3, 4, 7, 9, 6} leaves two unused floats after each row of A and of C. {5, 2, 0, 1, 2} has K
    // = 0, so the product is empty and C must keep its preloaded values.
    const Shape shapes[] = {{1, 1, 1, 1, 1}, {17, 33, 5, 5, 33}, {3, 4, 7, 9, 6}, {5, 2, 0, 1, 2}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    for (const Shape& s : shapes) {
        std::vector<float> A(static_cast<size_t>(s.M) * s.lda), B(static_cast<size_t>(s.K) * s.N),
            C(static_cast<size_t>(s.M) * s.ldc);
        for (float& x : A) x = u(rng);
        for (float& x : B) x = u(rng);
        for (float& x : C) x = u(rng);
        std::vector<float> want = C;
        for (int i = 0; i < s.M; ++i)
            for (int j = 0; j < s.N; ++j) {
                double acc = want[i * s.ldc + j];
                for (int k = 0; k < s.K; ++k) acc += double(A[i * s.lda + k]) * B[k * s.N + j];
                want[i * s.ldc + j] = static_cast<float>(acc);
            }
        myblas::sgemm(s.M, s.N, s.K, A.data(), s.lda, B.data(), C.data(), s.ldc);
        // Goes through the padding of C as well, so a write outside the N columns also fails.
        for (size_t i = 0; i < C.size(); ++i) EXPECT_NEAR(C[i], want[i], 1e-5f) << s.M << "x" << s.N << "x" << s.K;
    }
}

TEST(Myblas, VectorOps) {
    std::vector<float> x{1, 2, 3, 4}, y{10, 20, 30, 40};
    myblas::sxpy(4, x.data(), y.data());
    EXPECT_EQ(y, (std::vector<float>{11, 22, 33, 44}));
    myblas::saxpy(2, -2.f, x.data(), y.data());
    EXPECT_EQ(y, (std::vector<float>{9, 18, 33, 44}));
    myblas::sscal(3, 0.5f, y.data());
    EXPECT_EQ(y, (std::vector<float>{4.5f, 9, 16.5f, 44}));
    // Stride 2 picks x[0] = 1 and x[2] = 3.
    EXPECT_FLOAT_EQ(myblas::sdot(2, x.data(), 2, x.data(), 2), 1 * 1 + 3 * 3);

    const std::vector<float> before = y;
    myblas::sxpy(0, x.data(), y.data());
    myblas::saxpy(0, 3.f, x.data(), y.data());
    EXPECT_EQ(y, before);
    EXPECT_EQ(myblas::sdot(0, x.data(), 1, y.data(), 1), 0.f);
}

}  // namespace
