// Fills the word list from the analyser's per-morpheme texts (surface, a comma, the feature columns).
#pragma once

#include <string>
#include <vector>

#include "front-japan/jtalk/njd/njd.h"

// For each of the `count` feature strings in order: a new node loaded with NJDNode_load and appended
// with NJD_push_node (a compound entry appends all of its nodes). Null strings are skipped.
void mecab2njd(NJD* njd, const char* const* features, int count);
void mecab2njd(NJD* njd, const std::vector<std::string>& features);
