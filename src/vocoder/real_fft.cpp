/*
 * Wraps two interchangeable FFT backends, FFTW when TTS_VOCODER_FFTW is defined and kissfft
 * otherwise, behind one packed layout. The constructor builds both plans first and hands them to
 * impl_ only if both exist, so the transforms need just one null test and leave the output
 * untouched when it fails. Both directions negate the imaginary part, because the packed sine sums
 * are conjugate to the libraries' bins.
 */
#include "vocoder/real_fft.h"

#include <cstring>

#ifdef TTS_VOCODER_FFTW
#include <fftw3.h>
#include <mutex>
#else
#include <kissfft/kiss_fftr.h>
#endif

namespace voc {

#ifdef TTS_VOCODER_FFTW

namespace {
// Plan creation in FFTW is not thread-safe; execution on distinct plans is.
std::mutex& planMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

struct RealFft::Impl {
    int n = 0;
    float* time = nullptr;
    fftwf_complex* bins = nullptr;
    fftwf_plan fwd = nullptr;
    fftwf_plan inv = nullptr;
    ~Impl() {
        std::lock_guard<std::mutex> lock(planMutex());
        if (fwd) fftwf_destroy_plan(fwd);
        if (inv) fftwf_destroy_plan(inv);
        fftwf_free(time);
        fftwf_free(bins);
    }
};

RealFft::RealFft(int n) : n_(n) {
    // The bit test rejects sizes that are not powers of two: 8 & 7 is 0, while 6 & 5 is 4.
    if (n < 4 || (n & (n - 1)) != 0) return;
    auto impl = std::make_unique<Impl>();
    impl->n = n;
    // Declared after impl so that an early return unlocks first; ~Impl then takes the same
    // non-recursive mutex, which would deadlock if still held.
    std::lock_guard<std::mutex> lock(planMutex());
    impl->time = fftwf_alloc_real(static_cast<size_t>(n));
    impl->bins = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    if (!impl->time || !impl->bins) return;
    impl->fwd = fftwf_plan_dft_r2c_1d(n, impl->time, impl->bins, FFTW_ESTIMATE);
    impl->inv = fftwf_plan_dft_c2r_1d(n, impl->bins, impl->time, FFTW_ESTIMATE);
    if (impl->fwd && impl->inv) impl_ = std::move(impl);
}

RealFft::~RealFft() = default;

void RealFft::forward(const float* in, float* out) {
    if (!impl_) return;
    const int h = n_ / 2;
    std::memcpy(impl_->time, in, sizeof(float) * static_cast<size_t>(n_));
    fftwf_execute(impl_->fwd);
    for (int k = 0; k <= h; ++k) out[k] = impl_->bins[k][0];
    // For n = 8, slots 0..4 hold cosine sums and 5..7 the sine sums of bins 1..3.
    for (int k = 1; k < h; ++k) out[h + k] = -impl_->bins[k][1];
}

void RealFft::inverse(const float* in, float* out) {
    if (!impl_) return;
    const int h = n_ / 2;
    // The bins are refilled on every call, since FFTW's complex-to-real transform may overwrite
    // its input. Bins 0 and h have no packed sine slot, so their imaginary parts are set to zero.
    impl_->bins[0][0] = in[0];
    impl_->bins[0][1] = 0.0f;
    impl_->bins[h][0] = in[h];
    impl_->bins[h][1] = 0.0f;
    for (int k = 1; k < h; ++k) {
        impl_->bins[k][0] = in[k];
        impl_->bins[k][1] = -in[h + k];
    }
    fftwf_execute(impl_->inv);
    std::memcpy(out, impl_->time, sizeof(float) * static_cast<size_t>(n_));
}

#else

struct RealFft::Impl {
    kiss_fftr_cfg fwd = nullptr;
    kiss_fftr_cfg inv = nullptr;
    std::vector<kiss_fft_cpx> bins;
    ~Impl() {
        kiss_fftr_free(fwd);
        kiss_fftr_free(inv);
    }
};

RealFft::RealFft(int n) : n_(n) {
    if (n < 4 || (n & (n - 1)) != 0) return;
    auto impl = std::make_unique<Impl>();
    impl->fwd = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    impl->inv = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    impl->bins.resize(static_cast<size_t>(n / 2 + 1));
    if (impl->fwd && impl->inv) impl_ = std::move(impl);
}

RealFft::~RealFft() = default;

void RealFft::forward(const float* in, float* out) {
    if (!impl_) return;
    const int h = n_ / 2;
    kiss_fft_cpx* b = impl_->bins.data();
    kiss_fftr(impl_->fwd, in, b);
    // kiss computes sum x e^(-i...): its imaginary part is minus the sine sum.
    for (int k = 0; k <= h; ++k) out[k] = b[k].r;
    for (int k = 1; k < h; ++k) out[h + k] = -b[k].i;
}

void RealFft::inverse(const float* in, float* out) {
    if (!impl_) return;
    const int h = n_ / 2;
    kiss_fft_cpx* b = impl_->bins.data();
    b[0].r = in[0];
    b[0].i = 0.0f;
    b[h].r = in[h];
    b[h].i = 0.0f;
    for (int k = 1; k < h; ++k) {
        b[k].r = in[k];
        b[k].i = -in[h + k];
    }
    // Writes straight into out, with no scratch copy as in the FFTW branch.
    kiss_fftri(impl_->inv, b, out);
}

#endif

}  // namespace voc
