// The ASCII fold the driver's character converter applies before normalisation: U+0021..U+007E to
// U+FF01..U+FF5E, everything else unchanged.
#pragma once

#include <string>

namespace tn_test {

inline std::wstring fold(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= 0x21 && c <= 0x7E) c = static_cast<wchar_t>(c + 0xFEE0);
    return s;
}

}  // namespace tn_test
