/*
 * Looks up phones and their features by name with linear searches over constant tables, and finds
 * the phone set that an item's utterance carries.
 */
#include "front-english/cst_phoneset.h"

#include <cstring>

int phone_id(const cst_phoneset* ps, const char* phone) {
    for (int i = 0; i < ps->phone_count; ++i)
        if (std::strcmp(ps->phone_names[i], phone) == 0) return i;
    return 0;
}

int phone_feat_id(const cst_phoneset* ps, const char* feature) {
    for (int i = 0; ps->feature_names[i]; ++i)
        if (std::strcmp(ps->feature_names[i], feature) == 0) return i;
    return 0;
}

const cst_val* phone_feature(const cst_phoneset* ps, const char* phone, const char* feature) {
    // The phone's row holds an index into feature_values, not the value itself. An unknown phone
    // or feature silently reads row or column 0.
    return ps->feature_values[ps->phone_features[phone_id(ps, phone)][phone_feat_id(ps, feature)]];
}

const char* phone_feature_string(const cst_phoneset* ps, const char* phone, const char* feature) {
    return val_string(phone_feature(ps, phone, feature));
}

const cst_phoneset* item_phoneset(const cst_item* item) {
    const cst_utterance* u = item_utt(item);
    return val_phoneset(feat_val(u ? u->features : nullptr, "phoneset"));
}
