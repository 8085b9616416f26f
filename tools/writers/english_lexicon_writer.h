// Writers for the English front end's pronunciation data: the compressed lexicon entry table with its
// code tables, letter-to-sound rule sets, the lexicon container that holds both, and C++ sources of
// the compiled-in tables.
//
// The English data generator writes src/front-english/cmu_lex_data.cpp with lexiconDataSource (the
// lexicon's phone numbers follow cmu_lex_phone_table, the rules' outputs cmu_lts_phone_table) and
// src/front-english/us_cart_data.cpp with cartTreeSource (english_cart_writer.h), replacing the files'
// empty-data state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tts::tools::english {

struct LexEntry {
    std::string word;                 // lower-case word
    char pos = '0';                   // part-of-speech character: '0', 'n', 'v', 'j', 'd', 'b', 'y'
    std::vector<std::string> phones;  // phone names in speaking order (at least one)
};

struct EncodedLexicon {
    std::vector<uint8_t> data;            // the entry table (byte 0 is 0)
    int32_t numEntries = 0;
    std::vector<std::string> phoneTable;  // phone names by number
    std::vector<std::string> phoneCodes;  // code byte c (1..) expands to the phone numbers in phoneCodes[c-1]
    std::vector<std::string> keyCodes;    // code byte c (1..) expands to the characters in keyCodes[c-1]
};

// Code tables that cover every symbol of the entries once, then the most frequent longer pieces
// (greedily by bytes saved) up to 254 codes. Phone pieces hold up to 4 phones, key pieces up to 5
// characters.
std::vector<std::string> chooseKeyCodes(const std::vector<LexEntry>& entries, size_t maxCodes = 254);
std::vector<std::string> choosePhoneCodes(const std::vector<LexEntry>& entries,
                                          const std::vector<std::string>& phoneTable, size_t maxCodes = 254);

// Encodes the entries (sorted here by word, byte order) with the given code tables; empty code tables
// store phone numbers and key characters as plain bytes. False (with a reason) when a phone is not in
// the table, a symbol has no code, or a byte would be 0 or 255.
bool encodeLexicon(std::vector<LexEntry> entries, const std::vector<std::string>& phoneTable,
                   const std::vector<std::string>& phoneCodes, const std::vector<std::string>& keyCodes,
                   EncodedLexicon& out, std::string* error);

struct LtsNode {
    uint8_t feature = 255;  // 255: leaf
    uint8_t value = 0;      // the byte asked for, or the leaf's phone number
    uint16_t yes = 0;
    uint16_t no = 0;
};

struct LtsRulesData {
    std::vector<std::string> letters;  // letter table (written only with the tag); may be empty
    std::vector<std::string> phones;   // output names by number
    std::vector<uint16_t> letterIndex;
    std::vector<LtsNode> nodes;
};

// The 6-byte node array of a rule set.
std::vector<uint8_t> ltsModelBytes(const std::vector<LtsNode>& nodes);

// The container: tag and letters when `tagged`, then the rules, then the lexicon.
std::vector<char> writeLexiconContainer(const EncodedLexicon& lex, const LtsRulesData& lts, bool tagged);

// C++ source of the compiled-in data file (entry table, code tables, letter index and nodes), in the
// layout that src/front-english/cmu_lex_data.h declares. `header` is the file's first line.
std::string lexiconDataSource(const EncodedLexicon& lex, const LtsRulesData& lts, const std::string& header);

}  // namespace tts::tools::english
