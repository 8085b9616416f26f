/*
 * Converts rows of frames between cepstrum, mel-cepstrum and power spectrum, and derives a
 * minimum-phase spectrum from a log spectrum. The frame conversions mirror a half row into a
 * symmetric one, so that the in-place complex transform yields real values, and then move between
 * log amplitude and power. Mel conversions go through freqt instead, with opposite signs of the
 * warping constant for the two directions. The logarithm table is global and unlocked:
 * fastlog_init has to succeed before fastlog is called, and must not run alongside it.
 */
#include "vocoder/spectral_helpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fastlog {

double* fastlog_lookup = nullptr;
int64_t fastlog_man_offset = 0;

bool fastlog_init(int p) {
    if (p < 1 || p > 52) return false;
    const uint64_t n = uint64_t{1} << p;
    // Guards the byte count where size_t is narrower than 64 bits; p = 10 needs 1024 entries, or 8
    // KB.
    if (n > SIZE_MAX / sizeof(double)) return false;
    auto* table = static_cast<double*>(std::malloc(static_cast<size_t>(n) * sizeof(double)));
    if (!table) return false;
    std::free(fastlog_lookup);
    fastlog_lookup = table;
    fastlog_man_offset = 52 - p;
    table[0] = 0.0;
    const uint64_t one = 0x3FF0000000000000ull;
    for (uint64_t i = 1; i < n; ++i) {
        // Puts i into the top p mantissa bits of 1.0. With p = 2 and i = 1 this is 1.25, so
        // table[1] is ln 1.25 = 0.2231.
        const uint64_t bits = one | (i << (52 - p));
        double v;
        std::memcpy(&v, &bits, sizeof v);
        table[i] = std::log(v);
    }
    return true;
}

// Expects a positive normal x, as the sign bit is not masked out of the exponent. With p = 2, x =
// 10 is 1.25 * 2^3: table[1] + 3 ln 2 = 0.2231 + 2.0794 = 2.3026. Dropping the low mantissa bits
// makes the result low by less than about 2^-p.
double fastlog(double x) {
    int64_t b;
    std::memcpy(&b, &x, sizeof b);
    const int64_t e = (b >> 52) - 1023;
    const uint64_t m = static_cast<uint64_t>(b) & ((uint64_t{1} << 52) - 1);
    return fastlog_lookup[m >> fastlog_man_offset] + static_cast<double>(e) * 0.6931471805599453;
}

void fastlog_free() {
    std::free(fastlog_lookup);
    fastlog_lookup = nullptr;
}

}  // namespace fastlog

namespace voc {

// Feeds c1 from its highest coefficient down to c1[0], with g as the running result and d as its
// value one pass earlier. With a = 0 each pass just shifts g by one, so c2 is c1 cut or
// zero-padded. With c1 = {1, 2}, a = 0.5 and m2 = 1, g goes from {2, 0} to {2, 1.5}.
void freqt(const float* c1, int m1, float* c2, int m2, float a) {
    if (m2 < 0) return;
    std::vector<float> d(static_cast<size_t>(m2 + 1), 0.0f), g(static_cast<size_t>(m2 + 1), 0.0f);
    const float b = 1.0f - a * a;
    for (int i = -m1; i <= 0; ++i) {
        d[0] = g[0];
        g[0] = c1[-i] + a * d[0];
        if (m2 >= 1) {
            d[1] = g[1];
            g[1] = b * d[0] + a * d[1];
        }
        for (int j = 2; j <= m2; ++j) {
            d[j] = g[j];
            // Mixes the previous pass (d) with g[j - 1] from this pass, so j has to ascend.
            g[j] = d[j - 1] + a * (d[j] - g[j - 1]);
        }
    }
    for (int j = 0; j <= m2; ++j) c2[j] = g[j];
}

void cep2mcep(float* const* cepstra, int length, int frames, float* const* mcep, int order, float a) {
    const int h = length / 2;
    std::vector<float> w(static_cast<size_t>(h + 1));
    for (int t = 0; t < frames; ++t) {
        for (int k = 0; k <= h; ++k) w[k] = cepstra[t][k];
        // The symmetric cepstrum counts its two end terms once and the others twice. Halving the
        // ends gives half of that series, which is what gets warped; doubling term 0 afterwards
        // restores its convention.
        w[0] *= 0.5f;
        w[h] *= 0.5f;
        freqt(w.data(), h, mcep[t], order, a);
        mcep[t][0] *= 2.0f;
    }
}

void mcep2cep(float* const* mcep, int length, int frames, float* const* cepstra, int order, float a) {
    const int h = length / 2;
    if (order > h) order = h;
    std::vector<float> w(static_cast<size_t>(h + 1), 0.0f);
    for (int t = 0; t < frames; ++t) {
        // Entries above order keep their initial zeros across frames, because freqt does not write
        // to w.
        for (int k = 0; k <= order; ++k) w[k] = mcep[t][k];
        w[0] *= 0.5f;
        w[h] *= 0.5f;
        freqt(w.data(), h, cepstra[t], h, -a);
        cepstra[t][0] *= 2.0f;
        cepstra[t][h] *= 2.0f;
    }
}

// Returns an exponent, not a size: 2 gives 1, 3 gives 2, 1000 and 1024 both give 10. The 32-bit
// shift limits n to 2^30.
int nextpow2(long n) {
    if (n < 3) return 1;
    int k = 2;
    while ((int32_t{1} << k) < n) ++k;
    return k;
}

// Both arrays must hold the rounded-up size: n = 1000 transforms 1024 points.
int fft(float* re, float* im, long n) {
    const int bits = nextpow2(n);
    const long N = 1L << bits;
    long j = 0;
    // Bit-reversal reordering, where j is i with its bits reversed; i < j swaps a pair once, such
    // as 1 and 4 for N = 8. The loop must stop before N - 1, because from j = N - 1 the carry loop
    // below would reach k = 0 and never end.
    for (long i = 0; i < N - 1; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        long k = N / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    for (int l = 1; l <= bits; ++l) {
        const long le = 1L << l;
        const long half = le / 2;
        float wr, wi;
        if (half == 1) {
            wr = -1.0f;
            wi = static_cast<float>(-1.2246467991473532e-16);
        } else {
            const double ang = 3.141592653589793 / static_cast<double>(half);
            wr = static_cast<float>(std::cos(ang));
            wi = static_cast<float>(-std::sin(ang));
        }
        // u steps through the powers of w by multiplication, which costs one cosine and sine per
        // stage but lets float rounding build up along jj.
        float ur = 1.0f, ui = 0.0f;
        for (long jj = 0; jj < half; ++jj) {
            for (long i = jj; i < N; i += le) {
                const long q = i + half;
                const float tr = ur * re[q] - ui * im[q];
                const float ti = ur * im[q] + ui * re[q];
                // The lower half is written first because it needs re[i] and im[i] before they are
                // overwritten.
                re[q] = re[i] - tr;
                im[q] = im[i] - ti;
                re[i] = re[i] + tr;
                im[i] = im[i] + ti;
            }
            const float nr = ur * wr - ui * wi;
            ui = ur * wi + ui * wr;
            ur = nr;
        }
    }
    return 1;
}

int ifft(float* re, float* im, long n) {
    const long N = 1L << nextpow2(n);
    for (long i = 0; i < N; ++i) im[i] = -im[i];
    fft(re, im, n);
    const float rn = 1.0f / static_cast<float>(N);
    // The negative factor scales and undoes the conjugation in one step.
    const float rm = 1.0f / static_cast<float>(-N);
    for (long i = 0; i < N; ++i) {
        re[i] *= rn;
        im[i] *= rm;
    }
    return 1;
}

void cep2spg(float* const* cepstra, int length, int frames, float* const* spectra) {
    const int h = length / 2;
    const size_t N = static_cast<size_t>(1L << nextpow2(length));
    std::vector<float> re(N), im(N);
    for (int t = 0; t < frames; ++t) {
        std::fill(re.begin(), re.end(), 0.0f);
        std::fill(im.begin(), im.end(), 0.0f);
        re[0] = cepstra[t][0];
        for (int k = 1; k <= h; ++k) re[k] = re[static_cast<size_t>(length - k)] = cepstra[t][k];
        fft(re.data(), im.data(), length);
        for (int k = 0; k <= h; ++k) {
            // The factor is 1/32768. A row with only c[0] = 10.3972 gives exp = 32768, a = 1 and
            // power 1 in each bin.
            const double a = static_cast<double>(std::exp(re[k]) * 3.0517578125e-05f);
            spectra[t][k] = static_cast<float>(a * a);
        }
    }
}

void spg2cep(float* const* spectra, int length, int frames, float* const* cepstra) {
    const int h = length / 2;
    const size_t N = static_cast<size_t>(1L << nextpow2(length));
    std::vector<float> re(N), im(N);
    const double eps = static_cast<double>(1e-6f);
    for (int t = 0; t < frames; ++t) {
        std::fill(re.begin(), re.end(), 0.0f);
        std::fill(im.begin(), im.end(), 0.0f);
        for (int k = 0; k <= h; ++k) {
            // eps keeps a zero power finite: it becomes ln(1e-6), about -13.8.
            re[k] = static_cast<float>(std::log(std::sqrt(static_cast<double>(spectra[t][k])) * 32768.0 + eps));
            // Bin 0 is its own mirror, and length - 0 would index past the row.
            if (k >= 1) re[static_cast<size_t>(length - k)] = re[k];
        }
        ifft(re.data(), im.data(), length);
        for (int k = 0; k <= h; ++k) cepstra[t][k] = re[k];
    }
}

void cep2spg(const float* c, int length, float* spectrum, RealFft& fft1024) {
    if (length != 1024 || fft1024.size() != 1024) return;
    std::vector<float> b(1024), o(1024);
    b[0] = c[0];
    for (int k = 1; k <= 512; ++k) b[static_cast<size_t>(1024 - k)] = b[static_cast<size_t>(k)] = c[k];
    fft1024.forward(b.data(), o.data());
    // The mirrored input is even, so the sine sums vanish and the cosine sums are the log
    // amplitude. 10.3972 is ln 32768, the same scaling as in the frame version but applied in the
    // log domain.
    for (int k = 0; k <= 512; ++k) spectrum[k] = static_cast<float>(static_cast<double>(o[k]) - 10.3972);
}

bool InitializeMinimumPhaseAnalysis(int n, MinimumPhaseAnalysis* m) {
    if (n < 2 || (n & (n - 1)) != 0) return false;
    m->fft_size = n;
    m->log_spectrum.assign(static_cast<size_t>(n), 0.0f);
    m->minimum_phase_spectrum.assign(2 * static_cast<size_t>(n), 0.0f);
    m->cepstrum.assign(2 * static_cast<size_t>(n), 0.0f);
    m->work_re.assign(static_cast<size_t>(n), 0.0f);
    m->work_im.assign(static_cast<size_t>(n), 0.0f);
    return true;
}

void GetMinimumPhaseSpectrum(MinimumPhaseAnalysis* m) {
    const int N = m->fft_size;
    if (N < 2) return;
    const int H = N / 2;
    float* L = m->log_spectrum.data();
    float* C = m->cepstrum.data();
    float* S = m->minimum_phase_spectrum.data();
    float* re = m->work_re.data();
    float* im = m->work_im.data();
    for (int i = H + 1; i < N; ++i) L[i] = L[N - i];
    // Sums with exponent sign +1 through the forward transform: conj(FFT(conj(x))).
    for (int j = 0; j < N; ++j) {
        re[j] = L[j];
        im[j] = 0.0f;
    }
    fft(re, im, N);
    for (int k = 0; k <= H; ++k) {
        C[2 * k] = re[k];
        C[2 * k + 1] = -im[k];
    }
    C[1] = 0.0f;
    C[2 * H + 1] = 0.0f;
    // Folds the cepstrum: doubling 1 .. H-1 and clearing the upper half keeps the log amplitude as
    // the real part of the next transform and puts the minimum phase in its imaginary part.
    for (int k = 1; k < H; ++k) {
        C[2 * k] *= 2.0f;
        C[2 * k + 1] *= 2.0f;
    }
    for (int k = H + 1; k < N; ++k) C[2 * k] = C[2 * k + 1] = 0.0f;
    for (int j = 0; j < N; ++j) {
        re[j] = C[2 * j];
        im[j] = -C[2 * j + 1];
    }
    fft(re, im, N);
    for (int k = 0; k < N; ++k) {
        S[2 * k] = re[k];
        S[2 * k + 1] = -im[k];
    }
    const float fn = static_cast<float>(N);
    for (int k = 0; k <= H; ++k) {
        // Neither pass through fft scales, so the single 1/N is applied here.
        const float x = S[2 * k] / fn;
        const float y = S[2 * k + 1] / fn;
        std::printf("%d %f\n", k, static_cast<double>(y));
        // Approximates exp(x) as (1 + x/1024)^1024 by ten squarings; x = 1 gives about 2.717. It
        // holds while |x| is small against 1024.
        float mag = 1.0f + x * 0.0009765625f;
        for (int i = 0; i < 10; ++i) mag = mag * mag;
        S[2 * k] = static_cast<float>(mag * std::cos(static_cast<double>(y)));
        S[2 * k + 1] = static_cast<float>(mag * std::sin(static_cast<double>(y)));
    }
}

void DestroyMinimumPhaseAnalysis(MinimumPhaseAnalysis* m) {
    // A zero size makes GetMinimumPhaseSpectrum return at once until the next initialization.
    m->fft_size = 0;
    for (auto* v : {&m->log_spectrum, &m->minimum_phase_spectrum, &m->cepstrum, &m->work_re, &m->work_im}) {
        // Swapping with an empty vector releases the memory, which clear() would keep.
        std::vector<float>().swap(*v);
    }
}

}  // namespace voc
