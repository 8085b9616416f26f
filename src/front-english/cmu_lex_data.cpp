// Compiled-in lexicon and letter-to-sound data: written by the English data generator.
//
// EMPTY-DATA STATE: the generator has not been run yet. The entry table holds no entry (only its
// leading 0 byte) and the letter-to-sound model has no nodes, so the lexicon knows only its special
// words and added entries and every other word gets the empty pronunciation. The generator replaces
// this file with the tables built from the pronouncing dictionary.
#include "front-english/cmu_lex_data.h"

namespace {
const uint8_t kNoEntries[] = {0};
}  // namespace

const cmu_lex_compiled_data cmu_lex_compiled = {kNoEntries, 1, 0, nullptr, nullptr};
const cmu_lts_compiled_data cmu_lts_compiled = {nullptr, 0, nullptr, 0};
