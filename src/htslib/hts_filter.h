// Filter vocoder path: the building blocks of the classic frame-by-frame vocoder (all-pole filter,
// mel-cepstrum to MLSA coefficients, noise generators, F0 interpolation and frame resampling).
#pragma once

#include <cstdint>
#include <vector>

namespace tts::hts {

struct _HTS_Vocoder;

struct Excitation_adjust {
    float low;
    float high;
    float factor;
};

// One step of an all-pole filter: y = x - sum a[k] d[k-1], k = 1..m; the delay line d (m values,
// newest first) moves on by one.
float poledf(float x, const float* a, int m, float* d);
// MLSA coefficients b from a mel-cepstrum c (order m, all-pass constant alpha); in may equal out.
void HTS_mcep_to_mlsa(const float* in, float* out, int m, float alpha);
// One noise sample: Gaussian (polar method) or +-1 from the M-sequence register.
float HTS_white_noise(_HTS_Vocoder* v);
// F0 in Hz at a fractional frame of a log F0 track of `frames` frames (unvoiced below -10000).
float interpol(float** track, float position, int frames);
float excitation_filter(const std::vector<Excitation_adjust>& table, float f0);
// Resamples in_frames frames of `width` values to out_frames frames by linear interpolation.
void NormDur2tts(const float* in, int in_frames, float* out, int out_frames, int width);

}  // namespace tts::hts

namespace tts::hts {

struct HTS_Global;
struct _HTS_GStreamSet;
struct _HTS_SStreamSet;
struct _HTS_Label;

constexpr int kEnergyOrder = 95;  // impulse responses and warped cepstra: 96 coefficients

// One sample of the MLSA filter exp(b0) R4(F1) R4(F2) with the fourth-order Pade approximation;
// d holds the filter's delays (HTS_mlsadf_delays(m) values, zero at the start).
int HTS_mlsadf_delays(int m);
float HTS_mlsadf(float x, const float* b, int m, float alpha, float* d);
void HTS_mlsa_to_mcep(const float* b, float* c, int m, float alpha);

// Frequency warping of a cepstrum of `order` by alpha into kEnergyOrder + 1 coefficients.
void HTS_warp_cepstrum(double*& work, int32_t& size, const float* in, int order, float* out, float alpha);
// Normalised generalised cepstrum of `order` from gamma to gamma 1, kEnergyOrder + 1 coefficients.
void HTS_gcep_convert(double*& work, int32_t& size, const float* in, int order, float gamma, float* out);
float HTS_mlsa_energy(_HTS_Vocoder* v, const float* b, int order, float alpha);
float HTS_lsp_energy(_HTS_Vocoder* v, const float* lsp, int order, float alpha);
void HTS_Vocoder_postfilter_mcp(_HTS_Vocoder* v, float* mcep, int order, float alpha, float beta);
void HTS_Vocoder_postfilter_lsp(_HTS_Vocoder* v, float* lsp, int order, float alpha, float beta);

// In-place radix-2 complex FFT (n a power of 2) and the real FFT of n points through one of n / 2.
bool HTS_fft(_HTS_Vocoder& v, float* real, float* imag, int n);
bool HTS_fftr(float* x, float* y, int n, _HTS_Vocoder& v);
// Log spectrum (x real part, y imaginary part) of a cepstrum of `order`, zero-padded to l points.
bool HTS_c2sp(const float* c, int order, float* x, float* y, int l, _HTS_Vocoder& v);

// Filter path of a whole segment: excitation frame by frame, then genWave into the speech buffer.
void HTS_Vocoder_synthesize_sen(_HTS_GStreamSet* gss, HTS_Global& global, int size, _HTS_Vocoder& v);
void genWave(_HTS_Vocoder& v, _HTS_GStreamSet* gss, int order, float alpha, float beta, float* out,
             HTS_Global& global);

}  // namespace tts::hts

namespace tts::hts {

// Harmonic excitation from a pulse train, in place (see the definition file for the layout of tables:
// ten tables of table_length values each, one after the other).
void pulse2sin(float* pulses, int n, const float* tables, int table_length, _HTS_GStreamSet* gss);
// Per-label loudness normalisation of a rendered segment; previous_gain carries across segments.
void HTS_GStreamSet_norm_energy(float* wave, const _HTS_SStreamSet* sss, const _HTS_Label* label, int S,
                                int fperiod, float* previous_gain);

}  // namespace tts::hts
