// Phone sets: phone names with their articulatory features, compiled-in constant data.
#pragma once

#include "front-english/cst_utterance.h"

struct cst_phoneset {
    const char* name;
    const char* const* feature_names;
    const cst_val* const* feature_values;
    const char* const* phone_names;
    const char* silence;
    int32_t phone_count;
    const int32_t* const* phone_features;
};

extern const cst_phoneset us_phoneset;

// Index of the phone (0, the first phone, when unknown).
int phone_id(const cst_phoneset* ps, const char* phone);
// Index of the feature name (0, the first feature, when unknown).
int phone_feat_id(const cst_phoneset* ps, const char* feature);
const cst_val* phone_feature(const cst_phoneset* ps, const char* phone, const char* feature);
const char* phone_feature_string(const cst_phoneset* ps, const char* phone, const char* feature);
// The "phoneset" feature of the item's utterance (an analysis error when there is none).
const cst_phoneset* item_phoneset(const cst_item* item);
