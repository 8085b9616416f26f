// UTF-32 form of the UTF-8 texts of words and tags, for the per-word comparisons of the rules and of
// tone sandhi. Well-formed UTF-8 gives the same code points as vyn::str::mbstowcs, without a
// converter per call.
#pragma once

#include <string>

#include "front/utils/tiny_utf8.h"

namespace g2p {

inline std::wstring widen_utf8(const std::string& s) {
    std::wstring out;
    out.reserve(s.size());
    const char* p = s.c_str();
    const char* end = p + s.size();
    while (p < end && *p) {
        out.push_back(static_cast<wchar_t>(tiny_utf8::tiny_utf8_unicode(p)));
        int len = tiny_utf8::tiny_utf8_char_len(*p);
        while (len-- > 0 && p < end && *p) ++p;
    }
    return out;
}

}  // namespace g2p
