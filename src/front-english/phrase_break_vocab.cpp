// The phrase-break predictor's vocabulary as strings, in index order: row r of the embedding table
// belongs to entry r. The entries are those of the trained tables, copied once when the library loads.
#include "front-english/phrase_break.h"
#include "front-english/phrase_break_weights.h"

const std::array<std::string, PHRASE_BREAK_VOCAB> wordlist = [] {
    std::array<std::string, PHRASE_BREAK_VOCAB> w;
    for (int i = 0; i < PHRASE_BREAK_VOCAB; ++i) w[static_cast<size_t>(i)] = phrase_break_vocabulary[i];
    return w;
}();
