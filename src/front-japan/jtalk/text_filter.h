// The characters the Japanese front end accepts: ASCII and U+0800 to U+9FA5 (punctuation, symbols,
// kana, the CJK ideographs up to U+9FA5), the half-width katakana, punctuation and sound marks
// (U+FF61 to U+FF9F, which the analyser text turns into full-width kana), and the full-width forms of
// ASCII and the full-width and half-width signs, which are folded to their usual forms. Everything
// else is dropped.
#pragma once

#include <string>
#include <string_view>

namespace jtalk {

// `out` becomes the accepted characters of `in`:
// - ASCII, U+0800 to U+9FA5 and U+FF61 to U+FF9F are kept unchanged;
// - U+FF01 to U+FF5E (full-width ASCII) become their ASCII character, so that "１００％" reads as "100%";
// - U+FFE0 to U+FFEE become their usual forms (￥ to ¥, ￡ to £, ￫ to →, ...; U+FFE7 is no
//   character and is dropped).
// Bytes that start no sequence (stray continuation bytes, 0xF8 to 0xFF) and a sequence cut short by
// the end of `in` are dropped.
void filter(std::string_view in, std::string& out);

}  // namespace jtalk
