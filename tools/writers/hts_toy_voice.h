// Small synthetic HMM voices for tests, benchmarks and the htswriter tool: one distribution per phone
// and state, chosen by a chain of centre-phone questions; impulse pulses, uniform noise.
#pragma once

#include <string>
#include <vector>

#include "writers/hts_voice_writer.h"

namespace tts::tools {

struct HtsToyVoiceOptions {
    int nstate = 5;
    int order = 24;  // LSP order of the spectrum stream
    int sampling_rate = 16000;
    int fperiod = 80;
    int exi_lperiod = 20;
    int exi_hperiod = 400;
    std::vector<std::string> phones = {"pau", "a", "i", "u", "e", "o", "k", "s", "t", "n", "m"};
    std::vector<std::string> unvoiced = {"pau", "sil", "k", "s", "t"};
};

HtsVoiceData makeToyHtsVoice(const HtsToyVoiceOptions& options);

// Context labels "ll^l-c+r=rr" for a phone sequence (outside the sequence: "x").
std::vector<std::string> toyHtsLabels(const std::vector<std::string>& phones);

}  // namespace tts::tools
