// State sequence of one segment: per state its duration in frames and, per stream, the mean and
// variance rows (and the MSD weight) looked up in the model set, with a copy of the delta windows.
#pragma once

#include <vector>

namespace tts::hts {

struct HTS_Global;
struct _HTS_ModelSet;
struct _HTS_Label;

// Longest segment the engine renders: 200000 frames (over 16 minutes at 5 ms frames). Voice data whose
// durations ask for more is malformed; the segment is refused rather than exhausting memory.
constexpr long long kMaxSegmentFrames = 200000;

struct _HTS_SStream {
    int vector_length{};
    float** mean{};
    float** vari{};
    float* msd{};
    int win_size{};
    int* win_l_width{};
    int* win_r_width{};
    float** win_coefficient{};
    int win_max_width{};
    float* gv_mean{};
    float* gv_vari{};
    bool* gv_switch{};
};

struct _HTS_SStreamSet {
    _HTS_SStream* sstream{};
    int nstream{};
    int nstate{};
    int* duration{};
    int total_state{};
    int total_frame{};
};

void HTS_SStreamSet_initialize(_HTS_SStreamSet* sss);
// False when the duration weights sum to 0 (nothing built), when a parameter stream's weights sum
// to 0, when memory runs out or when a label finds no distribution (the set is then cleared).
bool HTS_SStreamSet_create(_HTS_SStreamSet* sss, const _HTS_ModelSet* ms, _HTS_Label* label,
                           std::vector<float>& duration_weights, std::vector<std::vector<float>>& parameter_weights,
                           std::vector<std::vector<float>>& gv_weights, HTS_Global& global);
float HTS_set_duration(int* duration, const float* mean, const float* vari, int size, float frame_length);

int HTS_SStreamSet_get_nstream(const _HTS_SStreamSet* sss);
int HTS_SStreamSet_get_vector_length(const _HTS_SStreamSet* sss, int stream);
bool HTS_SStreamSet_is_msd(const _HTS_SStreamSet* sss, int stream);
int HTS_SStreamSet_get_total_state(const _HTS_SStreamSet* sss);
int HTS_SStreamSet_get_total_frame(const _HTS_SStreamSet* sss);
float HTS_SStreamSet_get_msd(const _HTS_SStreamSet* sss, int stream, int state);
int HTS_SStreamSet_get_window_size(const _HTS_SStreamSet* sss, int stream);
int HTS_SStreamSet_get_window_left_width(const _HTS_SStreamSet* sss, int stream, int window);
int HTS_SStreamSet_get_window_right_width(const _HTS_SStreamSet* sss, int stream, int window);
float HTS_SStreamSet_get_window_coefficient(const _HTS_SStreamSet* sss, int stream, int window, int k);
int HTS_SStreamSet_get_window_max_width(const _HTS_SStreamSet* sss, int stream);
bool HTS_SStreamSet_use_gv(const _HTS_SStreamSet* sss, int stream);
int HTS_SStreamSet_get_duration(const _HTS_SStreamSet* sss, int state);
float HTS_SStreamSet_get_mean(const _HTS_SStreamSet* sss, int stream, int state, int i);
void HTS_SStreamSet_set_mean(_HTS_SStreamSet* sss, int stream, int state, int i, float f);
float HTS_SStreamSet_get_vari(const _HTS_SStreamSet* sss, int stream, int state, int i);
void HTS_SStreamSet_set_vari(_HTS_SStreamSet* sss, int stream, int state, int i, float f);
float HTS_SStreamSet_get_gv_mean(const _HTS_SStreamSet* sss, int stream, int i);
float HTS_SStreamSet_get_gv_vari(const _HTS_SStreamSet* sss, int stream, int i);
void HTS_SStreamSet_set_gv_switch(_HTS_SStreamSet* sss, int stream, int state, bool flag);
bool HTS_SStreamSet_get_gv_switch(const _HTS_SStreamSet* sss, int stream, int state);
void HTS_SStreamSet_clear(_HTS_SStreamSet* sss);

}  // namespace tts::hts
