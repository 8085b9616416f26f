// Numbers, digit strings, letter strings and roman numerals said as English words, and the test of
// whether a letter string can be said as a word. Each expander returns a new list of string values
// (null for no words) that the caller owns.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "front-english/cst_val.h"

cst_val* en_exp_digits(const char* s);
cst_val* en_exp_number(const char* s);
cst_val* en_exp_ordinal(const char* s);
cst_val* en_exp_id(const char* s);
cst_val* en_exp_real(const char* s);
cst_val* en_exp_letters(const char* s);
int en_exp_roman(const char* s);
int us_aswd(const char* word);

// The same readings appended to a word vector (what the list forms are built from).
namespace us_words {
using Words = std::vector<std::string>;
void digits(std::string_view s, Words& out);
void number(std::string_view s, Words& out);
void ordinal(std::string_view s, Words& out);
void id(std::string_view s, Words& out);
void real(std::string_view s, Words& out);
void letters(std::string_view s, Words& out);
// A new list of string values holding the words in order (null when there are none).
cst_val* to_list(const Words& w);
}  // namespace us_words
