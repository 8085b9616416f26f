// Label list of one segment: the full-context labels with optional start and end frames.
#pragma once

namespace tts::hts {

struct _HTS_LabelString {
    _HTS_LabelString* next{};
    char* name{};
    float start{};  // frames; -1.0 when not given
    float end{};
};

struct _HTS_Label {
    _HTS_LabelString* head{};
    int size{};
    bool frame_flag{};
    float speech_speed{};
};

void HTS_Label_initialize(_HTS_Label* label);
// False (with a message) when the list is not empty or memory runs out.
bool HTS_Label_load_from_string_list(_HTS_Label* label, int sampling_rate, int fperiod, const char* const* lines,
                                     int count);
// Label text of tokens "[start end] name" per label; times in 100 ns units.
bool HTS_Label_load_from_string(_HTS_Label* label, int sampling_rate, int fperiod, const char* text);
void HTS_Label_set_speech_speed(_HTS_Label* label, float f);
void HTS_Label_set_frame_specified_flag(_HTS_Label* label, bool flag);
int HTS_Label_get_size(const _HTS_Label* label);
bool HTS_Label_get_frame_specified_flag(const _HTS_Label* label);
float HTS_Label_get_speech_speed(const _HTS_Label* label);
const char* HTS_Label_get_string(const _HTS_Label* label, int i);
float HTS_Label_get_start_frame(const _HTS_Label* label, int i);
float HTS_Label_get_end_frame(const _HTS_Label* label, int i);
void HTS_Label_clear(_HTS_Label* label);

}  // namespace tts::hts
