// Element-wise kernels shared by every layer kind. All work in place on float arrays.
//
// The team forms (namespace `team`, used by the deep phrasing model) split their range over an OpenMP
// team (4 threads, 2 for MatAddConst) in contiguous ranges: with T threads, q = n / T and rem = n % T,
// thread t < rem takes q + 1 items from t * (q + 1), any other thread q items from t * q + rem. Results
// are per element, so the split never changes them. The free kernels, which the duration and acoustic
// networks call, run on the calling thread at every size: the library starts no thread pool behind its
// host's back (a team's threads stay in the OpenMP runtime's pool), and on one core a team only adds its
// start-up. The phrasing kernels decide themselves when to take the team forms: at kParallelMinItems
// items for the logistic and tanh kernels (measured: at 512 values the calling thread is faster, at
// 4096 a team of 4 is about twice as fast), at kParallelMinItemsCheap for the additions and products.
#pragma once

#include <cstddef>

namespace tts::kernels {

constexpr int kParallelMinItems = 4096;
constexpr int kParallelMinItemsCheap = 1 << 16;

// The fast logistic 1 / (1 + exp(-x)): a bit-level exp approximation; exact 0.5 at 0, exact 0 and 1
// far out, 0 for a NaN.
float fastLogistic(float x);
// x[i] = fastLogistic(x[i]) for i < n on the calling thread, eight lanes at a time where the
// processor has AVX2 (the same bits as the scalar function).
void fastLogisticRange(float* x, int n);

// The hyperbolic tangent of the LSTM cell update (kernels_tanh.cpp): evaluated in double precision
// and rounded once, so within one unit in the last place of the correctly rounded tanh (glibc's
// tanhf, which `activation` keeps, is within two of it); x for |x| < 2^-12, a NaN unchanged.
float tanhNear(float x);
// x[i] = tanhNear(x[i]) for i < n on the calling thread, eight lanes at a time where the processor
// has AVX2 (the same bits as the scalar function).
void tanhRange(float* x, int n);

// The same kernels always on an OpenMP team, whatever the size (tests and benchmarks compare the two).
namespace team {
void relu(int rows, int dim, float* x);
void recurrent_activation(float* x, int n);
void activation(float* x, int n);
void MatAddConst(float* a, float c, int n);
void MatMulCoef(float* a, const float* b, int n);
void mul_vector(int rows, int dim, float* x, const float* v);
}  // namespace team

}  // namespace tts::kernels

// x[i] = 0 where x[i] < 0, for i < rows * dim (the third argument is not used).
void relu(int rows, int dim, int, float* x);
// x[i] = fastLogistic(x[i]) for i < rows * dim (the third argument is not used).
void sigmoid(int rows, int dim, int, float* x);
// x[i] = fastLogistic(x[i]) for i < n.
void recurrent_activation(float* x, int n);
// x[i] = tanhf(x[i]) for i < n.
void activation(float* x, int n);
// a[i] += c for i < n.
void MatAddConst(float* a, float c, int n);
// a[i] *= b[i] for i < n.
void MatMulCoef(float* a, const float* b, int n);
// x[r * dim + j] += v[j] for every row r < rows (BLAS on the calling thread).
void add_vector(int rows, int dim, float* x, float* v);
// x[i] *= v[i % dim] for i < rows * dim.
void mul_vector(int rows, int dim, float* x, const float* v);
