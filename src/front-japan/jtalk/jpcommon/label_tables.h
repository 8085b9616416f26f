// Constant tables of the Japanese label writer.
#pragma once

#include <cstddef>
#include <string_view>

namespace jpcommon {

// A constant table: rows in search order.
template <typename Row>
struct Table {
    const Row* rows;
    std::size_t count;
    const Row* begin() const { return rows; }
    const Row* end() const { return rows + count; }
};

// A label-level name and the code that labels carry for it.
struct WordCode {
    const char* name;
    const char* code;
};

// One mora of a pronunciation: its katakana and one or two phones (second null when there is one).
struct MoraRow {
    const char* text;
    const char* phone1;
    const char* phone2;
};

struct VowelPair {
    const char* voiced;
    const char* devoiced;
};

Table<WordCode> posCodes();    // 33 rows
Table<WordCode> ctypeCodes();  // 12 rows
Table<WordCode> cformCodes();  // 8 rows
Table<MoraRow> moraRows();     // 162 rows
Table<VowelPair> devoicedVowels();

// The first UTF-8 character of `text` (as many bytes as its lead byte announces and the text holds).
std::string_view firstCharacter(std::string_view text);

// The first mora row whose text begins `text`, or null.
const MoraRow* findMora(std::string_view text);

}  // namespace jpcommon
