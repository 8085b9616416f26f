// Korean number reading, and the step that turns analysed morphemes into syllable tokens.
//
// Numbers are read as Sino-Korean syllables over KORNUM (digits 공 to 구, then 십 백 천 만 억); readings
// are runs of 3-byte syllables appended to a growing text.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Krfront {

inline constexpr std::array<std::string_view, 15> KORNUM = {
    "공", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구", "십", "백", "천", "만", "억"};
inline constexpr std::string_view KORNUM_POINT = "점";
inline constexpr std::string_view KORNUM_PERCENT = "퍼센트";

// Appends the reading of a digit string. Nothing for an empty text or one holding any non-digit.
// Digit by digit for a leading 0, a single digit or 14 digits and more; otherwise with place units
// and no unit above 억 (10^12 reads 만억), a 1 before a unit silent (10 십, 10000 만, 10^8 억) except
// before 만 or 억 when a higher digit of that group is not 0 (110000 십일만, 1100000000 십일억).
void i2p(std::string_view digits, std::string& dst);

// Appends every digit as its syllable; other bytes give nothing.
void p2p(std::string_view digits, std::string& dst);

// Appends i2p of the integer digits, 점, then the fraction digits one by one.
void f2p(std::string_view integer_digits, std::string_view fraction_digits, std::string& dst);

// Appends the reading of a number morpheme's surface (without its word-end blank): a plain digit run
// through i2p; digits with one decimal point through f2p; digit groups with commas between groups of
// three read as the number without its commas; any other text digit by digit.
void read_number(std::string_view surface, std::string& dst);

// Appends every complete 3-byte group of `text` (from the first byte on) as a token with tag `tag`; a
// final group of 1 or 2 bytes is dropped.
void split_utf8_syllables(std::string_view text, const std::string& tag, std::vector<std::string>& tokens,
                          std::vector<std::string>& tags);

// Turns the morphemes (surfaces, a word-end blank on the last morpheme of a written word, and their
// tags) into tokens and token tags, appended: numbers read out (one written with group commas or a
// decimal point over several morphemes read as one, see written_number), a morpheme beginning with
// "%" right after a number read 퍼센트 (tag NNG; a pause mark kept in that morpheme, as in "%,", gives
// 트 a "," before its word-end blank would), Hangul cut into syllables, Latin words whole, separators, sentence ends and
// other symbols attached to the token before as "," "." "?", and word ends marked on the last token
// (from the second token on). Morphemes are walked by `surfaces`; a missing tag counts as empty.
void convert_korean_numbers(const std::vector<std::string>& surfaces, const std::vector<std::string>& tags,
                            std::vector<std::string>& tokens, std::vector<std::string>& token_tags);

}  // namespace Krfront
