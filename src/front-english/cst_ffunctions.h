// Feature functions: derived features of segments, syllables, words, phrases and tokens computed on
// demand through feature paths. Counts come back as the shared small-number constants; the few
// functions that make a new value (the float features and "syl_vowel") hand it to the item's utterance,
// which releases it when it is deleted.
#pragma once

#include "front-english/cst_ffeature.h"

// Registers the 58 item feature functions, then (us_) the 18 label feature functions after them.
void basic_ff_register(cst_features* list);
void us_ff_register(cst_features* list);

const cst_val* ph_vc(const cst_item* p);
const cst_val* ph_vlng(const cst_item* p);
const cst_val* ph_vheight(const cst_item* p);
const cst_val* ph_vfront(const cst_item* p);
const cst_val* ph_vrnd(const cst_item* p);
const cst_val* ph_ctype(const cst_item* p);
const cst_val* ph_cplace(const cst_item* p);
const cst_val* ph_cvox(const cst_item* p);
const cst_val* cg_is_pau(const cst_item* p);
const cst_val* cg_duration(const cst_item* p);
const cst_val* cg_state_pos(const cst_item* p);
const cst_val* cg_state_place(const cst_item* p);
const cst_val* cg_state_index(const cst_item* p);
const cst_val* cg_state_rindex(const cst_item* p);
const cst_val* cg_phone_place(const cst_item* p);
const cst_val* cg_phone_index(const cst_item* p);
const cst_val* cg_phone_rindex(const cst_item* p);
const cst_val* cg_position_in_phrasep(const cst_item* p);
const cst_val* cg_find_phrase_number(const cst_item* p);
const cst_val* cg_syl_ratio(const cst_item* p);
const cst_val* cg_phrase_ratio(const cst_item* p);
const cst_val* cg_syls_in_phrase(const cst_item* p);
const cst_val* pos_in_phrase(const cst_item* p);
const cst_val* pos_in_word(const cst_item* p);
const cst_val* syllable_duration(const cst_item* p);
const cst_val* syl_vowel(const cst_item* p);
const cst_val* syl_numphones(const cst_item* p);
const cst_val* accented(const cst_item* p);

const cst_val* content_words_in(const cst_item* p);
const cst_val* content_words_out(const cst_item* p);
const cst_val* cg_content_words_in_phrase(const cst_item* p);

// Items from `item` to the end of its sibling list (item included); 0 for null.
int item_after_length(const cst_item* item);
// The first item of `item`'s sibling list; null for null.
cst_item* item_first(const cst_item* item);
