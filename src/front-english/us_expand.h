// US-English token-to-words rules: the words spoken for one token, read in the context of its
// neighbours.
#pragma once
#include "front-english/cst_cart.h"

extern const cst_cart us_nums_cart;

cst_val* us_tokentowords(cst_item* token);
cst_val* us_expand_token(cst_item* token, const char* s);
cst_utterance* us_textanalysis(cst_utterance* u);
