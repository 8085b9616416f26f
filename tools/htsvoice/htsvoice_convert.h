// Conversion of a parsed HMM voice file (English full-context labels, a mel-cepstrum stream and an MSD
// log-F0 stream) into our HMM voice data at 16 kHz with an LSP spectrum stream.
#pragma once

#include <string>
#include <vector>

#include "htsvoice_file.h"
#include "variance_scaling.h"
#include "writers/hts_voice_writer.h"

namespace tts::htsvoice {

struct ConvertOptions {
    int order = 24;             // LSP order of the converted spectrum stream
    double targetRate = 16000;  // Hz
    std::string name = "english-hmm";
    // Scale each spectrum dimension's variances so that its smallest becomes this value before
    // quantisation (variance_scaling.h); 0 keeps them as converted.
    double spectrumVarianceTarget = 0.0;
    double lf0VarianceTarget = 0.0;  // the same for the log-F0 stream
    VarianceProjection projection = VarianceProjection::marginal;
};

struct ConvertReport {
    size_t questions = 0;       // after merging the models' question lists
    size_t twinnedPatterns = 0;  // "x" twins added for missing neighbours
    size_t spectrumRows = 0;
};

// Patterns that ask "0" for a missing previous or next syllable, word or phrase, with the "x" that our
// English labels write there.
const std::vector<std::pair<std::string, std::string>>& missingNeighbourTwins();

// False with a message when the voice is not of the expected kind (format, windows, streams) or a
// spectrum distribution cannot be converted.
bool convertVoice(const VoiceFile& in, const ConvertOptions& options, tts::tools::HtsVoiceData& out,
                  ConvertReport& report, std::string& error);

}  // namespace tts::htsvoice
