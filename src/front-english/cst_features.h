// Feature lists: names mapped to values, newest first, with an optional linked list searched after the
// list's own pairs (an utterance's features fall through to its voice's this way).
//
// A list holds one counted reference to each of its values. Names are not copied: the caller keeps
// them alive (string literals, or strings made by feat_own_string).
#pragma once

#include "front-english/cst_val.h"

struct cst_feature_pair {
    const char* name;
    cst_val* value;
    cst_feature_pair* next;
};

struct cst_feature_index;

struct cst_features {
    cst_feature_pair* pairs;
    void* ctx;
    cst_val* owned_strings;
    const cst_features* linked;
    cst_feature_index* index;  // optional sorted view of the own pairs (feat_build_index)
};

cst_features* new_features();
cst_features* new_features_local(void* ctx);
void delete_features(cst_features* f);

int feat_present(const cst_features* f, const char* name);
const cst_val* feat_val(const cst_features* f, const char* name);
int32_t feat_int(const cst_features* f, const char* name);
float feat_float(const cst_features* f, const char* name);
const char* feat_string(const cst_features* f, const char* name);

int32_t get_param_int(const cst_features* f, const char* name, int32_t def);
float get_param_float(const cst_features* f, const char* name, float def);
const char* get_param_string(const cst_features* f, const char* name, const char* def);
const cst_val* get_param_val(const cst_features* f, const char* name, const cst_val* def);

void feat_set(cst_features* f, const char* name, const cst_val* v);
void feat_set_int(cst_features* f, const char* name, int32_t v);
void feat_set_float(cst_features* f, const char* name, float v);
void feat_set_string(cst_features* f, const char* name, const char* v);
int feat_remove(cst_features* f, const char* name);
int feat_length(const cst_features* f);
int feat_copy_into(const cst_features* from, cst_features* to);
int feat_link_into(const cst_features* from, cst_features* to);
const char* feat_own_string(cst_features* f, const char* s);
// Builds a sorted index of the list's own pairs so that lookups in it take a binary search instead of a
// scan. For lists that are filled once and then only read (the voice's feature functions); adding or
// removing a pair drops the index (the list stays correct, only slower).
void feat_build_index(cst_features* f);

// Exported forwarders.
int32_t flite_get_param_int(const cst_features* f, const char* name, int32_t def);
float flite_get_param_float(const cst_features* f, const char* name, float def);
const char* flite_get_param_string(const cst_features* f, const char* name, const char* def);
const cst_val* flite_get_param_val(const cst_features* f, const char* name, const cst_val* def);
void flite_feat_set_int(cst_features* f, const char* name, int32_t v);
void flite_feat_set_float(cst_features* f, const char* name, float v);
void flite_feat_set_string(cst_features* f, const char* name, const char* v);
void flite_feat_set(cst_features* f, const char* name, const cst_val* v);
int flite_feat_remove(cst_features* f, const char* name);

// Deletes a feature list at the end of a scope unless released.
class cst_features_holder {
public:
    explicit cst_features_holder(cst_features* f) : f_(f) {}
    ~cst_features_holder() { delete_features(f_); }
    cst_features_holder(const cst_features_holder&) = delete;
    cst_features_holder& operator=(const cst_features_holder&) = delete;
    cst_features* get() const { return f_; }
    cst_features* release() {
        cst_features* f = f_;
        f_ = nullptr;
        return f;
    }

private:
    cst_features* f_;
};
