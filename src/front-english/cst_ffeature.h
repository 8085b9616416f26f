// Feature paths ("R:SylStructure.parent.parent.R:Word.gpos") and the registry of feature functions.
//
// A path is parts separated by "." or ":"; every part but the last is a step (n, p, nn, pp, parent,
// daughter, daughter1, daughtern, R <relation>), the last names the feature. A walker reads at most the
// first 199 bytes of a path and refuses a path of more than 99 parts; it allocates nothing.
#pragma once

#include "front-english/cst_utterance.h"

constexpr int CST_FFEATURE_MAX_PATH = 199;
constexpr int CST_FFEATURE_MAX_PARTS = 99;

// The item reached by every part of the path, or null.
cst_item* path_to_item(const cst_item* item, const char* path);
// The feature named by the path's last part at the item its steps reach; the constant "0" when the
// walk leads nowhere or the feature is absent; null after a part that is not a step (with a message).
const cst_val* ffeature(const cst_item* item, const char* path);
// ffeature of a path that is a single feature name (no steps), without splitting it.
const cst_val* ffeature_name(const cst_item* item, const char* name);
const char* ffeature_string(const cst_item* item, const char* path);
int ffeature_int(const cst_item* item, const char* path);
float ffeature_float(const cst_item* item, const char* path);

void ff_register(cst_features* list, const char* name, cst_ffunction f);
int ff_unregister(cst_features* list, const char* name);

// The shared default value "0".
const cst_val* ffeature_default_val();

const char* flite_ffeature_string(const cst_item* item, const char* path);
int flite_ffeature_int(const cst_item* item, const char* path);
float flite_ffeature_float(const cst_item* item, const char* path);
const cst_val* flite_ffeature(const cst_item* item, const char* path);
cst_item* flite_path_to_item(const cst_item* item, const char* path);
