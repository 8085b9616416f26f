// The phrase-break predictor's compiled-in network: the trained tables of phrase_break_weights.cpp.
#include "front-english/phrase_break.h"
#include "front-english/phrase_break_weights.h"

const phrase_break_weights phrase_break_compiled = {wordemb, fc1, fc1_bias, fc2, fc2_bias};
