// Lexical insertion (words into syllables and segments), the syllable-boundary tests and the
// post-lexical rules.
#pragma once

#include "front-english/cst_utterance.h"

cst_utterance* default_lexical_insertion(cst_utterance* u);
// 1 when a syllable ends after `seg` (a SylStructure segment); `rest` holds the word's phones still to come.
int cmu_syl_boundary_mo(const cst_item* seg, const cst_val* rest);
int cmu_syl_boundary(const cst_item* seg, const cst_val* rest);
cst_utterance* cmu_postlex(cst_utterance* u);
