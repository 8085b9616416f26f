// Running the HMM engine on a label list outside the voice object, stage by stage, so that its tree
// leaves, state durations and generated tracks can be compared with another engine's, and rendering the
// samples the way the HMM voice does (pause-delimited segments, pauses halved).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "htslib/hts_engine.h"

namespace tts::htsvoice {

// A voice loaded from its voice data (the model data of an acoustic container), with its engine record.
class HmmVoice {
public:
    HmmVoice() = default;
    ~HmmVoice();
    HmmVoice(const HmmVoice&) = delete;
    HmmVoice& operator=(const HmmVoice&) = delete;

    // False when the voice data cannot be read (the voice is then unusable).
    bool load(std::vector<char> voiceData);
    bool loaded() const { return loaded_; }

    tts::hts::HTS_Global global;
    tts::hts::_HTS_ModelSet ms{};
    tts::hts::_HTS_Vocoder vocoder{};
    tts::hts::_HTS_Engine engine{};

private:
    std::vector<char> data_;
    bool loaded_ = false;
    bool initialised_ = false;
};

// The model data of an acoustic container; false with a message when it is not an HMM voice.
bool hmmVoiceData(const std::vector<char>& container, std::vector<char>& data, std::string& error);

// Segments [first, last] as the HMM voice cuts them: each ends at a label with "-pau+", the last at
// the end of the list.
std::vector<std::pair<int, int>> pauseSegments(const std::vector<std::string>& labels);

// One segment run to parameter generation, at speed 1 and without the pause halving of synthesis.
struct SegmentTrace {
    int first = 0, last = 0;
    std::vector<int> durationLeaves;   // per label
    std::vector<int> streamLeaves;     // per label and state: stream 0, stream 1
    std::vector<int> stateDurations;   // per label and state, in frames
    std::vector<float> lf0;            // per frame; tts::hts::kUnvoicedLf0 where unvoiced
    int spectrumLength = 0;            // static values per spectrum frame
    std::vector<float> spectrum;       // frames x spectrumLength
    int frames() const { return static_cast<int>(lf0.size()); }
};

// False with a message when a stage fails. Leaves the engine's per-segment records empty.
bool traceSegment(HmmVoice& voice, const std::vector<std::string>& labels, int first, int last, SegmentTrace& out,
                  std::string& error);

// Renders every segment through the engine's synthesis entry and appends the samples (floats at the
// voice's rate, before the output volume). Segments that fail add nothing and are counted.
int renderLabels(HmmVoice& voice, const std::vector<std::string>& labels, std::vector<float>& samples,
                 double* secondsToFirstSegment = nullptr);

// Labels from the text of a label file: one per line, optionally behind "start end " times; blank
// lines are skipped.
std::vector<std::string> parseLabelText(const std::string& text);

}  // namespace tts::htsvoice
