// Weights of the phrase-break predictor: written by the English data generator.
//
// EMPTY-DATA STATE: the generator has not been run yet, so there are no weights; the predictor then
// gives probability 0 for every token and breaks follow only the punctuation rules. The generator
// replaces this file with the trained tables (wordemb 1000 x 20, fc1 63 x 20, fc1_bias 20, fc2 20 x 1,
// fc2_bias 1) and points phrase_break_compiled at them.
#include "front-english/phrase_break.h"

const phrase_break_weights phrase_break_compiled = {nullptr, nullptr, nullptr, nullptr, nullptr};
