// Parameter generation: smooth frame-level tracks from the state statistics of one segment, by
// maximum-likelihood generation under the delta windows (banded LDL' solve per static dimension),
// with the global-variance refinement where the state sequence carries GV statistics.
#pragma once

#include <cstdint>
#include <vector>

namespace tts::hts {

struct _HTS_SStreamSet;

struct _HTS_PStream {
    int32_t vector_length{};
    int32_t static_length{};
    int32_t length{};
    int32_t width{};
    float** par{};
    float** mean{};
    float** ivar{};
    float* work{};
    float** band_matrix{};
    float* band_vector{};
    int32_t win_size{};
    int32_t* win_l_width{};
    int32_t* win_r_width{};
    float** win_coefficient{};
    uint8_t* msd_flag{};
    float* gv_mean{};
    float* gv_vari{};
    uint8_t* gv_switch{};
    int32_t gv_length{};
};

struct _HTS_PStreamSet {
    _HTS_PStream* pstream{};
    int32_t nstream{};
    int32_t total_frame{};
};

void HTS_PStreamSet_initialize(_HTS_PStreamSet* pss);
// 1 on success; 0 when the set is not clear (left as it is) or memory runs out (left clear).
int HTS_PStreamSet_create(_HTS_PStreamSet* pss, _HTS_SStreamSet* sss, std::vector<float>& msd_threshold,
                          std::vector<float>& gv_weight);
int HTS_PStreamSet_get_nstream(const _HTS_PStreamSet* pss);
int HTS_PStreamSet_get_static_length(const _HTS_PStreamSet* pss, int stream);
int HTS_PStreamSet_get_total_frame(const _HTS_PStreamSet* pss);
float HTS_PStreamSet_get_parameter(const _HTS_PStreamSet* pss, int stream, int frame, int i);
float* HTS_PStreamSet_get_parameter_vector(const _HTS_PStreamSet* pss, int stream, int frame);
bool HTS_PStreamSet_get_msd_flag(const _HTS_PStreamSet* pss, int stream, int frame);
bool HTS_PStreamSet_is_msd(const _HTS_PStreamSet* pss, int stream);
void HTS_PStreamSet_clear(_HTS_PStreamSet* pss);

// Inverse of a variance, bounded for zero, tiny and huge values.
float HTS_finv(float x);

}  // namespace tts::hts
