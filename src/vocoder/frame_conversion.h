// Per-frame conversions of the preprocessing: band aperiodicities to 513 bins, mel-cepstrum to cepstrum
// (all-pass warping truncated by cep_opt) and the direct linear conversion.
#pragma once

// Fills row[0 .. fft_size/2] from the three band aperiodicities.
void pap2ap(int, const float* bap, int, float* row, int fft_size);
// Cepstrum row[0 .. fft_size/2] of the mel-cepstrum mc[0 .. order] (order <= 40), warping constant alpha.
void mcep2cep(const float* mc, int fft_size, float* row, int order, float alpha);
// Truncated all-pass warping of c1[0 .. order] into c2[0 .. m2].
void freqt_mcep2cep(const float* c1, int, float* c2, int m2, float a, int order);
// Direct conversion: row[k] = dcep_bias[k] + sum_i c[i] dcep_weight[i][k], i = 0 .. min(order, 40),
// k < min(count, 513).
void dcep2cep(const float* c, int order, float* row, int count);
