// Filter vocoder path: the building blocks of the classic frame-by-frame vocoder (all-pole filter,
// mel-cepstrum to MLSA coefficients, noise generators, F0 interpolation and frame resampling).
#pragma once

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
