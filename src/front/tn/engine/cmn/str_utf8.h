// UTF-8 to wide text by a plain decoding loop, giving exactly what the string form of mbstowcs gives
// for eUTF8: the code points up to the first one that is zero, a leading U+FEFF or U+FFFE removed,
// and the text ended by the first byte sequence that is not well-formed UTF-8 (an overlong form, a
// surrogate, a code point above U+10FFFF, a stray or missing continuation byte, a sequence cut short).
#pragma once

#include <string>
#include <string_view>

namespace vyn::str {

std::wstring widenUtf8(std::string_view utf8);

}  // namespace vyn::str
