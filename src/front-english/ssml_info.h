// The per-byte SSML attribute list that travels with English text of SSML input, and its value kind.
// An utterance that holds the list as "input_ssml" owns it and frees it when it is deleted.
#pragma once

#include <cstdint>

#include "front-english/cst_val.h"

extern "C" {

struct SSMLInfoStruct {
    char volume[100];
    char pitch[100];
    char rate[100];
    uint8_t prosody_flags[3];
    char break_time[100];
    char break_strength[100];
    char action_type[100];
    uint8_t action_flags[3];
    SSMLInfoStruct* next;
};

int get_len(SSMLInfoStruct* list);
void delete_ssml_info(SSMLInfoStruct* list);
cst_val* ssml_info_val(SSMLInfoStruct* list);
SSMLInfoStruct* val_ssml_info(const cst_val* v);
void val_delete_ssml_info(void* p);

}  // extern "C"

struct cst_utterance;

extern "C" {
// One record gathering the text fields of the nodes at the 1-based positions start to end - 1: a later
// non-empty value replaces an earlier one. Flags are 0 and next is null.
SSMLInfoStruct get_ssml_info(SSMLInfoStruct* list, int start, int end);
// Sets "input_text" to a copy of text and "input_ssml" to the list; the utterance owns the list.
int utt_set_input_text_ssml(cst_utterance* u, const char* text, SSMLInfoStruct* list);
}  // extern "C"
