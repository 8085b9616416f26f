/*
 * Steps through UTF-8 one character at a time and writes code points back as bytes. Both
 * directions refuse surrogates and values above U+10FFFF, and both report that with 0.
 */
#include "front-japan/korea/kr_utf8.h"

#include "front/utils/tiny_utf8.h"

namespace Krfront {

int utf8_sequence(std::string_view s, std::size_t pos, char32_t* cp) {
    if (pos >= s.size()) return 0;
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    // With these leads gone, the length taken below is 2 to 4, which also keeps the index into
    // kSmallest in range.
    if (lead < 0xC2 || lead > 0xF4) return 0;  // continuation byte, overlong two-byte lead, F5..FF
    const int len = tiny_utf8::tiny_utf8_char_len(s[pos]);
    if (s.size() - pos < static_cast<std::size_t>(len)) return 0;
    for (int i = 1; i < len; ++i)
        if ((static_cast<unsigned char>(s[pos + i]) & 0xC0) != 0x80) return 0;
    // Every byte of the sequence is present and checked, so the decoder reads inside s.
    const auto value = static_cast<char32_t>(tiny_utf8::tiny_utf8_unicode(s.data() + pos));
    // Smallest value allowed per length: E0 80 80 decodes to 0, below 0x800, and is refused as
    // overlong.
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[len] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *cp = value;
    return len;
}

int append_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // Must come before the three-byte branch, which would otherwise encode surrogates.
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    if (cp < 0x10000) {
        // U+AC00 gives EA B0 80.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp > 0x10FFFF) return 0;
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace Krfront
