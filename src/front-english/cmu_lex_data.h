// The compiled-in lexicon and letter-to-sound data, as written by the English data generator.
#pragma once

#include <cstdint>

struct cmu_lex_compiled_data {
    const uint8_t* entries;  // the entry table
    int32_t num_bytes;
    int32_t num_entries;
    const char* const* phones_huff_table;   // 256 slots, or null
    const char* const* entries_huff_table;  // 256 slots, or null
};

struct cmu_lts_compiled_data {
    const uint16_t* letter_index;  // first node of the trees of "a" to "z"
    int32_t num_letter_index;
    const uint8_t* model;  // num_nodes nodes of 6 bytes
    int32_t num_nodes;
};

extern const cmu_lex_compiled_data cmu_lex_compiled;
extern const cmu_lts_compiled_data cmu_lts_compiled;
