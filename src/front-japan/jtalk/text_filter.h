// The characters the Japanese front end accepts: ASCII and U+0800 to U+9FA5 (punctuation, symbols,
// kana, the CJK ideographs up to U+9FA5). Everything else is dropped, nothing is replaced.
#pragma once

#include <string>
#include <string_view>

namespace jtalk {

// `out` becomes the accepted characters of `in`, unchanged. Bytes that start no sequence (stray
// continuation bytes, 0xF8 to 0xFF) and a sequence cut short by the end of `in` are dropped.
void filter(std::string_view in, std::string& out);

}  // namespace jtalk
