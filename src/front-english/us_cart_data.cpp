// Node arrays of the compiled-in trees: written by the English data generator.
//
// EMPTY-DATA STATE: the generator has not been run yet, so every tree has no nodes. cart_interpret gives
// no answer for such a tree, so words keep no "pos" (lexicon lookups then use any part of speech) and
// syllables get no accent or end tone. The generator replaces this file with the trained nodes.
#include "front-english/cst_cart.h"

// The phrasing tree is carried by the voice but never interpreted; its questions come with its data.
const char* const us_phrasing_cart_feature_names[] = {nullptr};

const cst_cart us_pos_cart = {nullptr, us_pos_cart_feature_names, 0};
const cst_cart us_int_accent_cart = {nullptr, us_int_accent_cart_feature_names, 0};
const cst_cart us_int_tone_cart = {nullptr, us_int_tone_cart_feature_names, 0};
const cst_cart us_phrasing_cart = {nullptr, us_phrasing_cart_feature_names, 0};
