// Input filtering, the Mandarin decision, the character alignment table and width folding.
//
// The alignment table has one entry per character of the text being processed: the character as a
// code point and its 0-based character position in the request. Position -2 marks a character the
// normaliser inserted, -3 a character of a discarded fragment; the driver resolves both.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace front {

using Alignment = std::vector<std::pair<wchar_t, int>>;
// True for a one-character UTF-8 string the segmenter lists as punctuation.
using PunctTest = std::function<bool(const std::string&)>;

constexpr int kInsertedPosition = -2;
constexpr int kDiscardedPosition = -3;

// Byte length of the UTF-8 character at text[i], never past the end of the text.
size_t char_len_at(std::string_view text, size_t i);
// Code point of the UTF-8 character at text[i]; U+FFFD for a sequence cut off by the text's end.
unsigned code_point_at(std::string_view text, size_t i);

inline bool is_cjk(unsigned c) { return c >= 0x4E00 && c <= 0x9FFF; }
inline bool is_fullwidth_letter(unsigned c) { return (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A); }
inline bool is_fullwidth_digit(unsigned c) { return c >= 0xFF10 && c <= 0xFF19; }

// Keeps CJK ideographs, printable ASCII, full-width letters and digits, the segmenter's punctuation
// and the signs the normalisation rules read beside a number (currency, per mille, plus-minus,
// degrees, arithmetic and comparison signs, unit ligatures; ¥ £ ¢ become ￥ ￡ ￠); U+FA08 becomes
// "行"; everything else is dropped together with its alignment entry.
// Sets `flag` (never clears it) when the text holds a CJK ideograph, or when letters are fewer than
// three and under half of all characters.
std::string filter_chars(const std::string& text, int& flag, Alignment& alignment, const PunctTest& is_punc);

// True when the text holds a CJK ideograph, an ASCII letter, or a full-width letter or digit.
bool is_valid_sentence(std::string_view text);

// Appends one entry per character of text, positions counting from 0.
void init_alignment_info(Alignment& alignment, const std::string& text);
// `after` is `before` trimmed of leading and trailing C-locale white space; drops the entries of the
// characters that trimming removed.
void trim_alignment_info(Alignment& alignment, const std::string& before, const std::string& after);
// Writes the table to standard output, one "[position] character" line per entry.
void print_alignment_info(const Alignment& alignment);

// Folds U+3000 to a space and U+FF01..U+FF5E to ASCII, then keeps ASCII only.
std::string half(const std::string& text);

}  // namespace front
