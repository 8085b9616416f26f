// The acoustic model container of a built-in neural voice: a duration network and an acoustic network
// of realistic size over the compiled-in question set of the language, with deterministic weights.
//
// No trained model ships. The weights are seeded values, except a few units set by hand from the
// question set's centre-phone questions, so that the voice gives phone-dependent durations, voiced
// frames on vowels, noise on unvoiced consonants and near-silence on pauses: the pipeline runs on
// plausible values, but the result does not sound like speech.
#pragma once

#include <vector>

namespace tts::voices {

struct NetworkSizes {
    int durationHidden = 128;  // fully connected ReLU layer of the duration network
    int durationCells = 64;    // its LSTM
    int acousticHidden = 256;  // fully connected ReLU layer of the acoustic network
    int acousticCells = 128;   // its LSTM
};

// The hand-set units need at least 3 duration units and cells and 27 acoustic units and cells.
bool sizesFit(const NetworkSizes& sizes);

// The languages that have a built-in neural voice: 'c', 'e', 'j' and 'k'.
bool knownLanguage(char language);

// The neural model data (header records and both networks) for a known language; empty for any other
// language and for sizes that do not fit.
std::vector<char> buildNeuralModelData(char language, const NetworkSizes& sizes = {});

// The whole container (model type 0) around it, with an information block naming the voice.
std::vector<char> buildNeuralVoice(char language, const NetworkSizes& sizes = {});

}  // namespace tts::voices
