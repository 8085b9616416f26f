// Fixed-length real FFT in the packed layout used throughout the vocoder.
//
// A real sequence x[0 .. N-1] (N a power of two, H = N/2) and its spectrum both take N floats:
//   f[k]     = sum_n x[n] cos(2 pi k n / N)   for k = 0 .. H
//   f[H + k] = sum_n x[n] sin(2 pi k n / N)   for k = 1 .. H-1
// so (f[k], f[H+k]) is sum_n x[n] e^(+2 pi i k n / N), the conjugate of the usual bin. The inverse maps a
// packed spectrum back to N x[n]: it is not scaled by 1/N.
//
// A plan holds scratch memory: one object serves one thread at a time.
#pragma once

#include <memory>
#include <vector>

namespace voc {

class RealFft {
public:
    // n must be a power of two of at least 4; valid() tells whether the plans were made.
    explicit RealFft(int n);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    int size() const { return n_; }
    bool valid() const { return impl_ != nullptr; }

    // in: n time samples; out: n packed floats. in and out may not overlap.
    void forward(const float* in, float* out);
    // in: n packed floats; out: n time samples (times n). in and out may not overlap.
    void inverse(const float* in, float* out);

    struct Impl;

private:
    int n_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace voc
