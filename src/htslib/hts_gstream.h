// Generated-parameter set of one segment: the frame streams handed to the waveform generator and the
// rendered samples.
#pragma once

#include <cstdint>
#include <vector>

namespace tts::hts {

struct HTS_Global;
struct SynSeg;
struct _HTS_Label;
struct _HTS_PStreamSet;
struct _HTS_SStreamSet;
struct _HTS_Vocoder;

constexpr float kUnvoicedLf0 = -1.0e10f;
// Most samples of one segment (10 minutes at 48 kHz).
constexpr long long kMaxSegmentSamples = 600LL * 48000;

struct _HTS_GStream {
    int32_t static_length{};
    float** par{};  // total_frame x static_length
};

struct _HTS_GStreamSet {
    int32_t total_nsample{};
    int32_t total_frame{};
    int32_t nstream{};
    _HTS_GStream* gstream{};
    float* excitation{};
    float* speech{};
    int16_t* speech16{};
};

void HTS_GStreamSet_initialize(_HTS_GStreamSet* gss);
// Assembles the frame streams and renders the samples; 1 on success, 0 on failure.
int HTS_GStreamSet_create(_HTS_GStreamSet* gss, _HTS_PStreamSet* pss, _HTS_SStreamSet* sss, _HTS_Label* label,
                          int states_per_label, HTS_Global& global, int size, _HTS_Vocoder& vocoder);
int HTS_GStreamSet_get_total_nsample(const _HTS_GStreamSet* gss);
int HTS_GStreamSet_get_total_frame(const _HTS_GStreamSet* gss);
int HTS_GStreamSet_get_static_length(const _HTS_GStreamSet* gss, int stream);
float HTS_GStreamSet_get_parameter(const _HTS_GStreamSet* gss, int stream, int frame, int i);
int16_t HTS_GStreamSet_get_speech(const _HTS_GStreamSet* gss, int i);
void HTS_GStreamSet_clear(_HTS_GStreamSet* gss);

// Allocates the streams and buffers of a set of total_frame frames (fperiod x (frames - 1) samples,
// none for fewer than 2 frames); false on failure.
bool HTS_GStreamSet_allocate(_HTS_GStreamSet* gss, int nstream, const int* static_length, int total_frame,
                             int fperiod);

int copyPstreamData(_HTS_GStreamSet* gss, _HTS_PStreamSet* pss, _HTS_SStreamSet* sss, int S, HTS_Global& global,
                    int row0, int first_label, int last_label);
int copyPstreamDataReplace(_HTS_GStreamSet* gss, int row0, HTS_Global& global, int first_frame, int last_frame,
                           int rows);
float getLinearResampleVal(float position, int column, const float* data, float step, int stride, int count);
int getFrameNumFromPhoneNum(_HTS_SStreamSet* sss, int S, SynSeg& seg, std::vector<int>& rank, int label_count,
                            std::vector<int>& start, std::vector<int>& end, int from_end);

// The pitch-synchronous generator: renders the set's frames into its speech buffer.
void HTS_Vocoder_synthesize_sen_psola(_HTS_GStreamSet* gss, HTS_Global& global, int size, _HTS_Vocoder& vocoder);
// Five-frame moving average of the spectrum stream, in place (rows t-1 and t-2 already smoothed).
void HTS_smooth_spectrum(_HTS_GStreamSet* gss);

}  // namespace tts::hts
