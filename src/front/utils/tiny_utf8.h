// Stepping through UTF-8 text held in char strings, without converting it. The lead byte alone decides
// a sequence's length; continuation bytes are not validated. Inline for per-character loops.
#pragma once

namespace tiny_utf8 {

// 4 for 11110xxx, 3 for 1110xxxx, 2 for 110xxxxx, otherwise 1 (ASCII, continuation bytes, F8..FF).
inline int tiny_utf8_char_len(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    if ((b & 0xF8) == 0xF0) return 4;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xE0) == 0xC0) return 2;
    return 1;
}

// Code point of the sequence at p. A byte that does not lead a multi-byte sequence is returned as its
// own value read as a signed char (a stray 0x80 gives -128). A sequence cut short by the terminating
// NUL stops there: the missing bytes add no bits and nothing past the NUL is read.
inline int tiny_utf8_unicode(const char* p) {
    const auto b0 = static_cast<unsigned char>(p[0]);
    const int len = tiny_utf8_char_len(p[0]);
    if (len == 1) return static_cast<signed char>(p[0]);
    static constexpr unsigned char kLeadMask[5] = {0, 0, 0x1F, 0x0F, 0x07};
    int cp = b0 & kLeadMask[len];
    bool cut = false;
    for (int i = 1; i < len; ++i) {
        const auto b = cut ? 0 : static_cast<unsigned char>(p[i]);
        if (b == 0) cut = true;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

// Number of sequences in the NUL-terminated string; the count ends at the NUL even when a lead byte
// announces more bytes than remain.
inline int tiny_utf8_len(const char* s) {
    int n = 0;
    while (*s) {
        const int len = tiny_utf8_char_len(*s);
        ++n;
        int i = 1;
        while (i < len && s[i]) ++i;
        s += i;
    }
    return n;
}

}  // namespace tiny_utf8
