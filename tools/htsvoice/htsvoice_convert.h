// Conversion of a parsed HMM voice file (English or Japanese full-context labels, a mel-cepstrum stream
// and an MSD log-F0 stream; a low-pass filter stream of the excitation is left out) into our HMM voice
// data at 16 kHz with an LSP spectrum stream.
#pragma once

#include <string>
#include <vector>

#include "htsvoice_file.h"
#include "label_twins.h"
#include "variance_scaling.h"
#include "writers/hts_voice_writer.h"

namespace tts::htsvoice {

struct ConvertOptions {
    int order = 24;             // LSP order of the converted spectrum stream
    double targetRate = 16000;  // Hz
    std::string name;  // empty: "english-hmm" or "japanese-hmm" after the voice's labels
    // Scale each spectrum dimension's variances so that its smallest becomes this value before
    // quantisation (variance_scaling.h); 0 keeps them as converted.
    double spectrumVarianceTarget = 0.0;
    double lf0VarianceTarget = 0.0;  // the same for the log-F0 stream
    VarianceProjection projection = VarianceProjection::marginal;
    // Japanese voices: how much higher the voice's labels counted a mora's position in its accent phrase
    // than ours (the fields of /A:); its questions on those fields are rewritten by it.
    int moraOffset = 0;
    double formantEmphasis = 0.0;  // beta of formant_emphasis.h; 0 converts the envelopes as they are
};

struct ConvertReport {
    size_t questions = 0;       // after merging the models' question lists
    size_t twinnedPatterns = 0;  // twins added in our labels' form (label_twins.h)
    size_t shiftedPatterns = 0;  // mora-position patterns rewritten (ConvertOptions::moraOffset)
    size_t spectrumRows = 0;
    char language = 'e';                     // of the voice's labels: 'e' English, 'j' Japanese
    std::vector<std::string> droppedStreams;  // streams left out (the excitation's low-pass filter)
};

// False with a message when the voice is not of the expected kind (label format, windows, streams,
// sampling frequency below the target's, a frame period of no whole number of target samples) or a
// spectrum distribution cannot be converted.
bool convertVoice(const VoiceFile& in, const ConvertOptions& options, tts::tools::HtsVoiceData& out,
                  ConvertReport& report, std::string& error);

}  // namespace tts::htsvoice
