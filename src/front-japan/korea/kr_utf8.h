// Strict UTF-8 stepping for the Korean front end: only well-formed sequences count as characters, so a
// lead byte followed by ASCII, an overlong form or a surrogate never turns into a code point. Nothing
// depends on the process locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Krfront {

// Length (1 to 4) of the well-formed sequence starting at s[pos], with its code point in *cp; 0 when
// the bytes there start no well-formed sequence (stray continuation byte, too few continuation bytes
// before the end of s, overlong form, surrogate, above U+10FFFF, bytes F8 to FF).
int utf8_sequence(std::string_view s, std::size_t pos, char32_t* cp);

// Appends the UTF-8 form of cp; returns the number of bytes written, 0 for a surrogate or a value
// above U+10FFFF (nothing is appended then).
int append_utf8(char32_t cp, std::string& out);

// Precomposed Hangul syllables, U+AC00 to U+D7A3.
constexpr bool is_hangul_syllable(char32_t cp) { return cp >= 0xAC00 && cp <= 0xD7A3; }

}  // namespace Krfront
