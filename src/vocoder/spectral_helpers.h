// Offline conversions between cepstra, mel-cepstra and spectra of whole frame sequences, with a small
// radix-2 FFT, a table-driven logarithm and a minimum-phase spectrum routine. Frame matrices are arrays of
// row pointers owned and sized by the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "vocoder/real_fft.h"

namespace fastlog {
// Entry i = ln(1 + i / 2^p); null until fastlog_init.
extern double* fastlog_lookup;
// 52 - p.
extern int64_t fastlog_man_offset;

// Builds the table for precision p (1 .. 52). Returns false, keeping any earlier table, when p is out of
// range or the table cannot be allocated.
bool fastlog_init(int p);
// Approximate natural logarithm: the table value of the mantissa's cell plus exponent x ln 2.
double fastlog(double x);
void fastlog_free();
}  // namespace fastlog

namespace voc {

// All-pass frequency warping of c1[0 .. m1] into c2[0 .. m2] with constant a.
void freqt(const float* c1, int m1, float* c2, int m2, float a);
void cep2mcep(float* const* cepstra, int length, int frames, float* const* mcep, int order, float a);
void mcep2cep(float* const* mcep, int length, int frames, float* const* cepstra, int order, float a);

int nextpow2(long n);
// In-place transforms of 2^nextpow2(n) points: X[k] = sum x[m] e^(-2 pi i k m / N), and the inverse with
// 1/N. Both return 1.
int fft(float* re, float* im, long n);
int ifft(float* re, float* im, long n);

// Power spectrum (16-bit sample scale) of each cepstrum row, bins 0 .. length/2; length a power of two.
void cep2spg(float* const* cepstra, int length, int frames, float* const* spectra);
void spg2cep(float* const* spectra, int length, int frames, float* const* cepstra);
// Log amplitude (16-bit sample scale) of one cepstrum on a 1024-point transform: spectrum[0 .. 512].
void cep2spg(const float* cepstrum, int length, float* spectrum, RealFft& fft1024);

struct MinimumPhaseAnalysis {
    int fft_size = 0;
    std::vector<float> log_spectrum;            // N floats, bins 0 .. N/2 filled by the caller
    std::vector<float> minimum_phase_spectrum;  // N (re, im) pairs
    std::vector<float> cepstrum;                // N (re, im) pairs
    std::vector<float> work_re, work_im;        // transform work rows
};

// N must be an even power of two of at least 2; false otherwise.
bool InitializeMinimumPhaseAnalysis(int n, MinimumPhaseAnalysis* m);
// Prints "k phase" for every bin 0 .. N/2 and fills minimum_phase_spectrum from log_spectrum.
void GetMinimumPhaseSpectrum(MinimumPhaseAnalysis* m);
void DestroyMinimumPhaseAnalysis(MinimumPhaseAnalysis* m);

}  // namespace voc
