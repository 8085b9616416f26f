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
