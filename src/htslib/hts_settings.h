// Voice settings, engine accessors and the text-format loaders (labels, windows, decision trees).
#pragma once

#include "htslib/hts_engine.h"
#include "htslib/hts_file.h"

namespace tts::hts {

// Setters clamp to their ranges; an entry that does not exist is left alone.
void HTS_Engine_set_sampling_rate(HTS_Global* global, int i);
// Kept within 1 to 48000, like the sampling rate.
void HTS_Engine_set_fperiod(HTS_Global* global, int i);
void HTS_Engine_set_alpha(HTS_Global* global, float f);
// Stored as the global's stage; negatives become 0.
void HTS_Engine_set_gamma(HTS_Global* global, int i);
void HTS_Engine_set_log_gain(HTS_Global* global, bool b);
// Raised to -1 if lower, with no upper limit.
void HTS_Engine_set_beta(HTS_Global* global, float f);
void HTS_Engine_set_msd_threshold(HTS_Global* global, int stream, float f);
// The three interpolation weight setters store f unchanged.
void HTS_Engine_set_duration_interpolation_weight(HTS_Global* global, int i, float f);
void HTS_Engine_set_parameter_interpolation_weight(HTS_Global* global, int stream, int i, float f);
void HTS_Engine_set_gv_interpolation_weight(HTS_Global* global, int stream, int i, float f);
// Kept within 0 to 2.
void HTS_Engine_set_gv_weight(HTS_Global* global, int stream, float f);
void HTS_Engine_set_volume(HTS_Global* global, float f);

// This and the frame period are read from the engine's global settings.
int HTS_Engine_get_sampling_rate(const _HTS_Engine* engine);
int HTS_Engine_get_fperiod(const _HTS_Engine* engine);
int HTS_Engine_get_nstream(const _HTS_Engine* engine);
int HTS_Engine_get_nstate(const _HTS_Engine* engine);
int HTS_Engine_get_total_state(const _HTS_Engine* engine);
// Gives 0 when s is outside the current states.
int HTS_Engine_get_state_duration(const _HTS_Engine* engine, int s);
// Indices are not checked here or in the setter below.
float HTS_Engine_get_state_mean(const _HTS_Engine* engine, int stream, int s, int i);
void HTS_Engine_set_state_mean(_HTS_Engine* engine, int stream, int s, int i, float f);
// Uses the current sampling rate and frame period, so set them first.
bool HTS_Engine_load_label_from_string(_HTS_Engine* engine, const char* text);
bool HTS_Engine_load_gv_switch_from_fp(HTS_Global* global, _HTS_ModelSet* ms, _HTS_File* file);
bool HTS_ModelSet_load_gv_switch(_HTS_ModelSet* ms, _HTS_File* file);
// Discards the old contents; false leaves the model clear.
bool HTS_Model_load_tree(_HTS_Model* model, _HTS_File* file);
// files must hold size entries, one per window.
bool HTS_Window_load(_HTS_Window* window, _HTS_File** files, int size);

}  // namespace tts::hts
