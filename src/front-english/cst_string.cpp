/*
 * Copies, cuts, joins and compares byte strings, and converts between UTF-8 text and code points.
 * The copying functions rely on cst_alloc handing out zeroed memory, because they write no
 * terminator themselves. The UTF-8 functions take a sequence's length from its lead byte through
 * utf8_sequence_length, and the cst_val versions wrap the plain ones.
 */
#include "front-english/cst_string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

char* copyBytes(const char* s, size_t n) {
    char* out = cst_alloc(char, n + 1);
    if (n) std::memcpy(out, s, n);
    return out;
}

}  // namespace

char* cst_strdup(const char* s) { return s ? copyBytes(s, std::strlen(s)) : nullptr; }

// Out-of-range arguments are clamped: a negative start counts as 0, a negative len as 0, and a
// start past the end gives an empty string. For "hello", start 3 and len 10 give "lo".
char* cst_substr(const char* s, int start, int len) {
    if (!s) return nullptr;
    if (len < 0) len = 0;
    char* out = cst_alloc(char, len + 1);
    const size_t n = std::strlen(s);
    const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
    if (from < n) {
        const size_t avail = n - from;
        std::memcpy(out, s + from, avail < static_cast<size_t>(len) ? avail : static_cast<size_t>(len));
    }
    return out;
}

char* cst_string_before(const char* s, const char* needle) {
    // The result stops at the first occurrence; null means that needle does not occur.
    const char* at = std::strstr(s, needle);
    return at ? copyBytes(s, static_cast<size_t>(at - s)) : nullptr;
}

char* cst_downcase(const char* s) {
    char* out = cst_strdup(s);
    // Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through
    // untouched. A null s gives null.
    for (char* p = out; p && *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return out;
}

char* cst_upcase(const char* s) {
    char* out = cst_strdup(s);
    for (char* p = out; p && *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return out;
}

char* cst_strcat(const char* a, const char* b) { return cst_strcat3(a, b, ""); }

char* cst_strcat3(const char* a, const char* b, const char* c) {
    const size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
    char* out = cst_alloc(char, la + lb + lc + 1);
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb);
    std::memcpy(out + la + lb, c, lc);
    return out;
}

int cst_member_string(const char* s, const char* const* table) {
    // The table must end with a null pointer.
    for (; *table; ++table)
        if (std::strcmp(s, *table) == 0) return 1;
    return 0;
}

const char* cst_strchr(const char* s, int c) { return std::strchr(s, c); }
const char* cst_strrchr(const char* s, int c) { return std::strrchr(s, c); }
double cst_atof(const char* s) { return std::atof(s); }

int utf8_sequence_length(char lead) {
    // The constant packs length minus one in two bits per high nibble. 0xC and 0xD read 1 (two
    // bytes), 0xE reads 2 (three) and 0xF reads 3 (four); all lower nibbles read 0, so a stray
    // continuation byte counts as one.
    const unsigned nibble = static_cast<unsigned char>(lead) >> 4;
    return static_cast<int>((0xE5000000u >> (2 * nibble)) & 3u) + 1;
}

cst_val* cst_utf8_explode(const char* s) {
    cst_val_holder list(nullptr);
    const size_t n = std::strlen(s);
    for (size_t i = 0; i < n;) {
        size_t len = static_cast<size_t>(utf8_sequence_length(s[i]));
        if (len > n - i) len = n - i;  // a sequence cut by the end keeps the bytes that exist
        char piece[5] = {0, 0, 0, 0, 0};
        std::memcpy(piece, s + i, len);
        cst_val_holder v(string_val(piece));
        // Each piece goes on the front, so the list grows backwards and is reversed at the end. v
        // gives up its value only once the new cell holds it.
        list.reset(cons_val(v.get(), list.release()));
        v.release();
        i += len;
    }
    return val_reverse(list.release());
}

int cst_utf8_ord_string(const char* s) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s);
    const size_t len = std::strlen(s);
    if (len == 0) return -1;
    const int n = utf8_sequence_length(s[0]);
    // The string must be exactly one character long; anything shorter or longer gives -1.
    if (static_cast<int>(len) != n) return -1;
    int c;
    switch (n) {
        case 1: return b[0];
        case 2:
            // For the bytes C3 A9 this is (3 << 6) | 0x29 = 233. Values below 0x80 would have
            // fitted in one byte, so such overlong forms are refused.
            c = ((b[0] & 0x1F) << 6) | (b[1] & 0x3F);
            return c < 0x80 ? -1 : c;
        case 3:
            if ((b[2] & 0xC0) != 0x80) return -1;
            c = ((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F);
            // Refuses overlong forms and the surrogate range, which is not valid in UTF-8.
            return (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) ? -1 : c;
        default:
            if ((b[3] & 0xC0) != 0x80) return -1;
            c = ((b[0] & 0x07) << 18) | ((b[1] & 0x3F) << 12) | ((b[2] & 0x3F) << 6) | (b[3] & 0x3F);
            return (c < 0x10000 || c > 0x10FFFF) ? -1 : c;
    }
}

cst_val* cst_utf8_ord(const cst_val* v) { return int_val(cst_utf8_ord_string(val_string(v))); }

int utf8_chr(int c, char* buf) {
    // buf needs room for five bytes, the longest form plus its terminator. 0x20AC takes the
    // three-byte path and becomes E2 82 AC.
    unsigned char* o = reinterpret_cast<unsigned char*>(buf);
    int n;
    if (c < 0x80) {
        o[0] = static_cast<unsigned char>(c);
        n = 1;
    } else if (c < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        n = 3;
    } else {
        // Code points past the UTF-8 range are written in the four-byte form of their low 21 bits.
        o[0] = static_cast<unsigned char>(0xF0 | ((c >> 18) & 0x07));
        o[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        n = 4;
    }
    o[n] = 0;
    return n;
}

cst_val* cst_utf8_chr(const cst_val* v) {
    char buf[5];
    utf8_chr(val_int(v), buf);
    return string_val(buf);
}
