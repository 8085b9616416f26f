// Formant emphasis of a mel-cepstral distribution before it becomes line spectral pairs: coefficients
// c2 and above of the static, delta and delta-delta means are multiplied by 1 + beta (the variances by
// (1 + beta)^2), which deepens the envelope's peaks and valleys, and c0 of the static mean is moved so
// that the envelope's power over the target band stays what it was. It stands in for what the
// waveform generator's five-frame spectrum smoothing and LSP spacing take from the formants.
#pragma once

#include <vector>

#include "spectrum_to_lsp.h"

namespace tts::htsvoice {

// row: M static means, M delta means, M delta-delta means, then the 3 M variances. False when the
// emphasised envelope has no finite band power.
bool emphasiseFormants(std::vector<float>& row, int M, double beta, const EnvelopeConverter& converter);

}  // namespace tts::htsvoice
