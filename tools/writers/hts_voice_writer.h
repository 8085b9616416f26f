// Writer of HMM voice data: excitation pulses, noise and aperiodicity tables, settings, the binary
// decision-tree block and the 8-bit log-quantised distribution matrices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tts::tools {

struct HtsNodeRecord {
    int16_t question;  // below 0: this node is a leaf with distribution number `no`
    int16_t no;        // below 0: inner node index; otherwise a leaf's distribution number (from 1)
    int16_t yes;
};

struct HtsTreeRecord {
    uint8_t type;      // 0 log F0, 1 spectrum, 2 duration, 6 GV switch
    int8_t state;      // 2 .. nstate + 1 for the parameter streams
    std::vector<HtsNodeRecord> nodes;  // record k describes node -k
};

using HtsMatrix = std::vector<std::vector<float>>;  // rows of distribution values

struct HtsVoiceData {
    int32_t exi_lperiod = 32;
    int32_t exi_hperiod = 31;                // below exi_lperiod: no pulses
    std::vector<std::vector<float>> pulses;  // pulse p - exi_lperiod has p samples
    std::vector<float> noise;                // at least 1000
    std::vector<float> aperiodicity;         // at least 800
    std::string name;
    int32_t stage = 1;
    uint8_t use_log_gain = 1;
    int32_t sampling_rate = 16000;
    int32_t fperiod = 80;
    float alpha = 0.42f, beta = 0.0f, speed = 1.0f, base_volume = 1.0f, reverb_volume = 0.0f;
    float mul_pitch = 1.0f, add_pitch = 0.0f, resample = 1.0f, preemph = 0.0f;
    float whitenoise_factor = 1.0f, aperiodicity_scale = 1.0f;
    int32_t nstate = 5;
    float msd_threshold = 0.5f;
    std::vector<std::string> strings;            // pattern strings
    std::vector<std::vector<int16_t>> questions;  // string indexes per question
    std::vector<HtsTreeRecord> trees;
    // Distributions per tree of each model, in the order of that model's trees.
    // Duration rows: nstate means, nstate variances. Stream rows: V means, V variances (+ MSD weight).
    std::vector<HtsMatrix> duration_pdfs;
    int32_t spectrum_length = 0;  // 3 x (order + 1)
    std::vector<HtsMatrix> spectrum_pdfs;
    std::vector<HtsMatrix> lf0_pdfs;  // vector length 3
};

// Quantises one matrix: per column lo = min, L = ln(max - lo + 1), code = round(255 ln(x - lo + 1) / L).
std::vector<char> quantiseMatrix(const HtsMatrix& rows, size_t cols);
// The value a reader decodes from a code of a column.
float decodeQuantised(float lo, float L, uint8_t code);

std::vector<char> writeHtsVoice(const HtsVoiceData& voice);

}  // namespace tts::tools
