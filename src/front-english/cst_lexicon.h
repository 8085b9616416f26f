// The compressed pronouncing lexicon and its lookup.
//
// Entry table: byte 0 is 0; each entry is its phone code bytes (last piece first), 255, its key code
// bytes (part-of-speech character, then the word), 0. Entries are sorted by word. Lookups answer from
// the special words, then the added entries, then the table, then letter-to-sound.
#pragma once

#include "front-english/cst_lts.h"
#include "front-english/cst_utterance.h"

struct cst_lexicon {
    const char* name;
    int32_t num_entries;
    const uint8_t* data;
    int32_t num_bytes;
    const char* const* phone_table;
    const cst_lts_rules* lts_rules;
    int (*syl_boundary)(const cst_item* seg, const cst_val* rest);
    cst_val* (*lts_override)(const cst_lexicon* l, const char* word, const char* feats, const cst_features* f);
    const char* const* const* added_entries;
    const char* const* phones_huff_table;
    const char* const* entries_huff_table;
    uint8_t num_phones_huff;
    uint8_t num_entries_huff;
    uint8_t num_phones;
    cst_utterance* (*postlex)(cst_utterance* u);
    cst_val* extra_pronunciations;
    char version[100];
    // Number of names in phone_table, so that decoding never leaves it.
    int32_t phone_table_size;
};

// The compiled-in lexicon "cmu" (read-only, never freed).
const cst_lexicon* cmu_lex_init();
extern const char* const cmu_lex_phone_table[57];
extern const char* const* const cmu_lex_added_entries[];

cst_val* lex_lookup(const cst_lexicon* l, const char* word, const char* pos, const cst_features* feats);
int in_lex(const cst_lexicon* l, const char* word, const char* pos);
int lex_find_entry(const cst_lexicon* l, const char* key);

// Lexicons read from a container (see cst_lexicon_container.cpp). The readers check every field
// against the buffer and the format and return null for a container they cannot use.
cst_lexicon* cmulex_init_frombuf(const uint8_t* buf, size_t size);
cst_lexicon* cmulex_init_fromfile(const char* path);
cst_lexicon* new_lexicon();
void delete_lexicon(cst_lexicon* l);
