/*
 * Provides the search, cutting, formatting and comparison helpers for wide strings. The editing
 * functions change their argument in place and return it, so calls can be chained. The formatting
 * functions pass their arguments on to vswprintf.
 */
#include "front/tn/engine/cmn/str_wide.h"

#include <cstdarg>
#include <cwchar>

namespace vyn::str {

std::wstring& replace(std::wstring& s, const std::wstring& from, const std::wstring& to) {
    if (from.empty()) return s;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::wstring::npos) {
        s.replace(pos, from.size(), to);
        // Stepping over the inserted text keeps the loop finite when `to` contains `from`:
        // replacing "a" with "aa" in "aba" gives "aabaa".
        pos += to.size();
    }
    return s;
}

std::wstring& trim(std::wstring& s, const std::wstring& chars) {
    const size_t first = s.find_first_not_of(chars);
    if (first == std::wstring::npos) {
        s.clear();
        return s;
    }
    const size_t last = s.find_last_not_of(chars);
    // The tail goes first because erasing the front would shift the index in last. last is valid
    // here, since a character to keep was found above.
    s.erase(last + 1);
    s.erase(0, first);
    return s;
}

size_t findNonSpace(const std::wstring& s, size_t pos) {
    for (size_t i = pos; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (c != L' ' && c != 0x3000 && c != L'\t') return i;
    }
    return s.size();
}

std::wstring& tolower(std::wstring& s) {
    for (wchar_t& c : s) {
        if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
    }
    return s;
}

std::vector<std::wstring>& tokenize(const std::wstring& s, const std::wstring& delimiters,
                                    std::vector<std::wstring>& out) {
    out.clear();
    size_t start = 0;
    size_t p = s.find_first_of(delimiters);
    if (p == std::wstring::npos) {
        if (!s.empty()) out.push_back(s);
        return out;
    }
    // For "a,,b," cut at commas the loop adds "a", an empty token and "b"; start then equals
    // s.size(), so nothing is added after it.
    for (; p != std::wstring::npos; p = s.find_first_of(delimiters, start)) {
        out.push_back(s.substr(start, p - start));
        start = p + 1;
    }
    if (start < s.size()) out.push_back(s.substr(start));
    return out;
}

std::wstring format(const wchar_t* fmt, ...) {
    if (!fmt) return std::wstring();
    wchar_t buf[kFormatBuffer] = {};
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vswprintf(buf, kFormatBuffer, fmt, ap);
    va_end(ap);
    // On overflow the C library fills the buffer without a terminator and returns -1.
    if (n < 0) buf[kFormatBuffer - 1] = L'\0';
    return std::wstring(buf);
}

const wchar_t* fetchCharacter(const wchar_t* p, wchar_t* out) {
    // p[1] is read only when p[0] is a high surrogate, so a terminator in p[0] is not read past.
    // An unpaired surrogate is copied as a single unit.
    if (p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = 0;
        return p + 2;
    }
    out[0] = p[0];
    out[1] = 0;
    return p + 1;
}

int snwprintf(wchar_t* buf, size_t n, const wchar_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // The result is negative when the output and its terminator do not fit in n characters.
    const int r = std::vswprintf(buf, n, fmt, ap);
    va_end(ap);
    return r;
}

int wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) { return ::wcsncasecmp(a, b, n); }

}  // namespace vyn::str
