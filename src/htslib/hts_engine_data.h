// The settings record of one HMM voice: excitation pulses, noise and aperiodicity tables and the
// voice's settings, read from the head of the voice data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/cursor.h"

namespace tts::hts {

// One stored phrase template: parts of a segment whose parameter tracks can be replaced.
struct SynSeg {
    std::vector<int> first_frame;
    std::vector<int> last_frame;
    int32_t type = 0;  // 0 whole segment, 1 head and tail, 2 head, 3 tail
    std::vector<int> label_count;
    std::vector<int> text_size;
    std::vector<int> text_offset;
};

constexpr int kMaxPulsePeriod = 500;
constexpr int kNoiseTableUse = 1000;
constexpr int kAperiodicityUse = 800;

struct HTS_Global {
    HTS_Global();
    ~HTS_Global();
    HTS_Global(const HTS_Global&) = delete;
    HTS_Global& operator=(const HTS_Global&) = delete;

    // Reads the excitation tables and the settings (the first part of the voice data). False, with a
    // message, when the data is cut short or breaks the limits of the format; the record is then
    // left without tables.
    bool init(Cursor& cursor);

    // Excitation block as read (two i32 periods, then the pulses), kept as floats so that the
    // pulses can be addressed in place.
    std::vector<float> excitation_data;
    char model_name[256];
    int stage;
    bool use_log_gain;
    int sampling_rate;
    int fperiod;
    float alpha;
    float beta;
    std::vector<float> msd_threshold;
    std::vector<float> duration_interpolation_weights;
    std::vector<std::vector<float>> parameter_interpolation_weights;
    std::vector<std::vector<float>> gv_interpolation_weights;
    std::vector<float> gv_weight;
    float volume;
    float baseVolume;
    float reverbVolume;
    float mulPitch;
    float addPitch;
    float resample;
    float preemph;
    float whitenoise_factor;
    float speed;
    const float* excitation_pulses[kMaxPulsePeriod + 1];
    std::vector<float> noise_table;
    int exi_lperiod;
    int exi_hperiod;
    int ap_number;
    std::vector<float> aperiodicity_table;
    float aperiodicity_scale;
    // Phrase templates: nothing in the library fills them.
    std::vector<SynSeg> templates;
    std::vector<float> template_lf0;                   // one log F0 per template frame
    std::vector<std::vector<float>> template_spectrum;  // one spectrum row per template frame
    std::vector<char> template_text;                   // NUL-terminated key texts

private:
    void reset();
};

}  // namespace tts::hts
