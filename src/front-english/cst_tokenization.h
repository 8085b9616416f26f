// The tokenizer and the plain text-analysis stages: the Token relation from the input text (with the
// SSML attributes in force at each token), the Word relation from the voice's token-to-words function,
// and the test for an utterance break between two tokens.
#pragma once
#include "front-english/cst_tokenstream.h"

cst_utterance* default_tokenization(cst_utterance* u);
cst_utterance* default_textanalysis(cst_utterance* u);
cst_val* default_tokentowords(cst_item* token);
int default_utt_break(cst_tokenstream* ts, const char* next_token, cst_relation* tokens);

// Adds the words of a token-to-words result as daughters of the token and appends them to the Word
// relation: a string element names the word, a pair (name, features) also gives it the features.
// Returns the last word added, or null when the list is empty.
cst_item* add_token_words(cst_item* token, cst_relation* words, const cst_val* list);
