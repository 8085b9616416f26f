#include "front/tn/engine/cmn/str_utf8.h"

#include <cstdint>
#include <cstring>

namespace vyn::str {

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Whether the eight bytes are all ASCII and none of them is zero.
bool plainAscii(uint64_t bytes) {
    constexpr uint64_t kLow = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    const bool hasZero = ((bytes - kLow) & ~bytes & kHigh) != 0;
    return (bytes & kHigh) == 0 && !hasZero;
}

}  // namespace

std::wstring widenUtf8(std::string_view utf8) {
    // Written through a pointer into room for one character a byte, then cut to what was written.
    std::wstring wide(utf8.size(), L'\0');
    wchar_t* out = wide.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = p + utf8.size();
    while (p < end) {
        // Runs of ASCII eight bytes at a time.
        while (end - p >= 8) {
            uint64_t bytes;
            std::memcpy(&bytes, p, sizeof bytes);
            if (!plainAscii(bytes)) break;
            for (int k = 0; k < 8; ++k) out[k] = static_cast<wchar_t>(p[k]);
            out += 8;
            p += 8;
        }
        if (p == end) break;
        const unsigned char lead = *p;
        if (lead < 0x80) {
            if (lead == 0) break;
            *out++ = static_cast<wchar_t>(lead);
            ++p;
            continue;
        }
        // The length of the sequence and the range its second byte must lie in (which rules out
        // overlong forms, surrogates and code points above U+10FFFF).
        size_t length;
        unsigned char low = 0x80, high = 0xBF;
        uint32_t c;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0Fu;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07u;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            break;
        }
        if (static_cast<size_t>(end - p) < length || p[1] < low || p[1] > high) break;
        size_t i = 1;
        for (; i < length && isContinuation(p[i]); ++i) c = (c << 6) | (p[i] & 0x3Fu);
        if (i < length) break;
        *out++ = static_cast<wchar_t>(c);
        p += length;
    }
    wide.resize(static_cast<size_t>(out - wide.data()));
    if (!wide.empty() && (wide[0] == 0xFEFF || wide[0] == 0xFFFE)) wide.erase(0, 1);
    return wide;
}

}  // namespace vyn::str
