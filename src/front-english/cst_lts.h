// Letter-to-sound rules: one decision tree per letter over a window of four letters on each side.
//
// Node (6 bytes): feature (position in the feature string, 255 in a leaf), value (the byte that position
// must equal; the phone number in a leaf), next-if-equal and next-if-different (uint16 little-endian).
#pragma once

#include "front-english/cst_val.h"

struct cst_lts_rules {
    const char* name;
    const uint16_t* letter_index;
    const uint8_t* model;
    const char* const* phone_table;
    uint8_t num_lts_phones;
    int32_t window_size;
    int32_t extra_features;
    const char* const* letter_table;
    int32_t num_letters;
    // Sizes of the tables above, so that a walk never leaves them.
    int32_t num_letter_index;
    int32_t num_nodes;
    int32_t phone_table_size;
};

// The phone names of words spelled in "a" to "z" (null when the word produces nothing).
cst_val* lts_apply(const char* word, const char* feats, const cst_lts_rules* r);
// The same for rule sets whose letter table holds UTF-8 characters.
cst_val* lts_apply_new(const char* word, const char* feats, const cst_lts_rules* r);

// The compiled-in rules (see cmu_lts_data.cpp for their data state) and their 75 output names.
extern const char* const cmu_lts_phone_table[76];
const cst_lts_rules* cmu_lts_rules();
