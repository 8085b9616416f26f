// The boundary code of an SSML break strength, shared by both phrasing models: 10 for a weak break
// ("x-weak", "weak"), 11 "medium", 12 strong ("strong", "x-strong"), -1 for anything else.
#pragma once

#include <string>

namespace front::prosody {

inline int breakStrengthCode(const std::wstring& strength) {
    if (strength == L"x-weak" || strength == L"weak") return 10;
    if (strength == L"medium") return 11;
    if (strength == L"strong" || strength == L"x-strong") return 12;
    return -1;
}

}  // namespace front::prosody
