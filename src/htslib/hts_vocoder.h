// Per-voice state of the waveform generators: the pitch-synchronous generator that every synthesis
// uses and the filter path. Set up once per voice, reused by every segment, released with the voice.
#pragma once

#include <cstdint>
#include <vector>

namespace tts::hts {

struct _HTS_Vocoder {
    int32_t stage{};
    float gamma{};
    bool use_log_gain{};
    int32_t fperiod{};
    int32_t interpolation_period{};
    int32_t noise_seed{};
    uint64_t random_state{};
    bool gaussian_noise{};
    float rate{};
    int32_t noise_pair_ready{};
    int32_t mseq_state{};
    int32_t order{};  // filter order m

    // Filter path: four vectors of m + 1 values carved from one buffer.
    float* coef{};
    float* coef_current{};
    float* coef_increment{};
    float* filter_delay{};
    double* lsp2lpc_work{};
    int32_t lsp2lpc_size{};
    int32_t coef_size{};

    // Pitch-synchronous generator.
    std::vector<float> filter_history{};  // m + 1 past outputs, newest first
    std::vector<float> lsp{};             // spectrum row at the current pitch mark
    std::vector<float> lpc{};             // gain and filter coefficients of the current period
    std::vector<float> sample_time{};     // only grows: n / rate
    std::vector<float> frame_time{};      // only grows: k * fperiod / rate
    std::vector<int32_t> next_frame{};    // only grows: per sample the frame after it
    std::vector<float> frame_f0{};
    std::vector<float> frame_voicing{};
    std::vector<float> sample_voicing{};
    std::vector<float> sample_f0{};
    std::vector<float> phase{};
    std::vector<int32_t> pitch_mark{};
    // Per-utterance counters kept for the voice that owns the generator: the voice resets both at the
    // start of an utterance and counts its segments in the second.
    int32_t utterance_frames{};
    int32_t utterance_segments{};

    // Filter path work buffers.
    double* warp_work{};
    int32_t warp_size{};
    float* energy_work{};
    int32_t energy_size{};
    float gauss_first{};
    float gauss_second{};
    float gauss_scale{};
    float* postfilter_work{};
    int32_t postfilter_size{};
    double* gcep_work{};
    int32_t gcep_size{};
    float* sine_table{};
    int32_t sine_size{};
    float pulse_phase{};
    float* pade_delay{};  // MLSA filter delays
    int32_t pade_size{};
};

// False when memory runs out (the record is then left cleared).
bool HTS_Vocoder_initialize(_HTS_Vocoder* v, int m, int stage, bool use_log_gain, int rate, int fperiod);
void HTS_exciation_clear(_HTS_Vocoder* v);
unsigned long HTS_srnd(unsigned long seed);

// LPC coefficients a[0..m] (a[0] = 1) of the LSPs w[0..m-1], in radians; work buffer grown as needed.
bool HTS_lsp2lpc(_HTS_Vocoder* v, const float* lsp, float* a, int m);

}  // namespace tts::hts
