// Conversion of a parsed HMM voice file (English full-context labels, a mel-cepstrum stream and an MSD
// log-F0 stream) into our HMM voice data at 16 kHz with an LSP spectrum stream.
#pragma once

#include <string>
#include <vector>

#include "htsvoice_file.h"
#include "writers/hts_voice_writer.h"

namespace tts::htsvoice {

struct ConvertOptions {
    int order = 24;             // LSP order of the converted spectrum stream
    double targetRate = 16000;  // Hz
    std::string name = "english-hmm";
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
