// The break predictor's two vocabularies, in the order the trained weights depend on: 823 Hangul
// syllables and 41 part-of-speech tags (NNP stands twice, at 7 and 14).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace Krfront {

extern const std::array<std::string_view, 823> KORCHAR;
extern const std::array<std::string_view, 41> KORPOS;

// The first KORCHAR index (in table order) whose syllable occurs anywhere in `token`; KORCHAR.size()
// when none does.
std::size_t korchar_index(std::string_view token);

// The first KORPOS index (in table order) whose tag occurs anywhere in `tag`; KORPOS.size() when none
// does.
std::size_t korpos_index(std::string_view tag);

}  // namespace Krfront
