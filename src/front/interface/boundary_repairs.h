// Corrections of the prosodic boundary codes of a Mandarin fragment's words, after phrasing and
// pronunciation. Only the words' boundary codes change.
//
// Codes: 0..3 from phrasing (3 ends a sentence), 10..12 SSML break marks (folded to 0..2 here), 13 the
// last word before a full-width comma.
#pragma once

#include <vector>

#include "front/utils/core_types.h"

namespace front {

using WordList = std::vector<core_type::word>;

// After the CRF phrasing of one sentence: no sentence end inside a sentence unless punctuation
// follows, none after "到" or "距离".
void crf_repair_inner_ends(WordList& sentence);
// After the CRF phrasing of one sentence: a phrase holds at least six characters.
void crf_repair_short_phrases(WordList& sentence);

// The five passes over a fragment's sentences, in the order they run.
void punctuation_pass(std::vector<WordList>& sentences);
void sentence_end_pass(std::vector<WordList>& sentences);
void fold_break_marks(std::vector<WordList>& sentences);
// `last_fragment`: this is the request's last fragment; `english_follows`: the next fragment is English.
void fragment_end_rule(std::vector<WordList>& sentences, bool last_fragment, bool english_follows);
void blank_word_pass(std::vector<WordList>& sentences);

// All five in order.
void boundary_passes(std::vector<WordList>& sentences, bool last_fragment, bool english_follows);

}  // namespace front
