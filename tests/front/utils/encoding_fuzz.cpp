// Converts arbitrary bytes between the wide side and every encoding, and steps through them as UTF-8.
// Input: one byte choosing the encoding (values past the known ones included), then the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "front/tn/engine/cmn/str_encoding.h"
#include "front/utils/tiny_utf8.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto enc = static_cast<vyn::str::EEncoding>(static_cast<int>(data[0] % 8) - 1);
    const bool known = vyn::str::encodingName(enc) != nullptr;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // Narrow to wide, buffer form, with the size query's capacity.
    const size_t cap = vyn::str::mbstowcs(bytes.data(), bytes.size(), nullptr, 0, enc);
    check(cap == bytes.size());
    std::vector<wchar_t> wide(cap + 1);
    const size_t got = vyn::str::mbstowcs(bytes.data(), bytes.size(), wide.data(), cap, enc);
    if (!known) {
        check(bytes.empty() ? got == static_cast<size_t>(-1) || got == 0 : got == static_cast<size_t>(-1));
        return 0;
    }
    check(got <= cap);
    const std::wstring w(wide.data(), got);
    const std::wstring viaString = vyn::str::mbstowcs(bytes, enc);
    check(viaString == w.substr(0, w.find(L'\0')));

    // Wide back to narrow: UTF-8 text that decoded without a leading mark re-encodes to its own prefix.
    const std::string back = vyn::str::wcstombs(w, enc);
    if (enc == vyn::str::eUTF8 && w.find(L'\0') == std::wstring::npos && got > 0 &&
        (bytes.size() < 3 || bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) &&
        (bytes.size() < 3 || bytes.compare(0, 3, "\xEF\xBF\xBE") != 0))
        check(bytes.compare(0, back.size(), back) == 0);

    // Raw 32-bit units (surrogates and values past U+10FFFF included) as wide input.
    std::vector<wchar_t> units(bytes.size() / 4);
    if (!units.empty()) std::memcpy(units.data(), bytes.data(), units.size() * 4);
    std::vector<char> out(units.size() * 4 + 1);
    const size_t n = vyn::str::wcstombs(units.data(), units.size(), out.data(), out.size(), enc);
    check(n <= out.size());

    // UTF-8 stepping never reads past the terminating NUL.
    const std::string z = bytes.substr(0, bytes.find('\0'));
    int count = 0;
    for (const char* p = z.c_str(); *p;) {
        (void)tiny_utf8::tiny_utf8_unicode(p);
        const int len = tiny_utf8::tiny_utf8_char_len(*p);
        int i = 1;
        while (i < len && p[i]) ++i;
        p += i;
        ++count;
    }
    check(count == tiny_utf8::tiny_utf8_len(z.c_str()));
    return 0;
}
