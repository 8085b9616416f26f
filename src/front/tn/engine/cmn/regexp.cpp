/*
 * Compiles a wide pattern into a program and runs it over texts. The constructors set compiled_
 * only when compilation returns 0, and match refuses to run otherwise. Ignoring case is done by
 * rewriting the pattern before it is compiled, so match has no case handling of its own.
 */
#include "front/tn/engine/cmn/regexp.h"

#include <cwchar>
#include <string>

namespace vyn::RegExp {

namespace {

// Every ASCII letter outside brackets becomes the list of its two cases. Escapes are not recognised.
std::wstring foldCase(const wchar_t* pattern) {
    const size_t n = std::wcslen(pattern);
    std::wstring out;
    // One letter grows to four characters at most.
    out.reserve(n * 4 + 1);
    bool inBracket = false;
    for (const wchar_t* p = pattern; *p; ++p) {
        const wchar_t c = *p;
        if (c == L'[') {
            inBracket = true;
        } else if (c == L']') {
            inBracket = false;
        } else if (!inBracket && ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))) {
            // The two cases differ only in bit 0x20: 'G' (0x47) gives 'g' (0x67), written as [Gg].
            const wchar_t lower = c | 0x20;
            out += L'[';
            out += static_cast<wchar_t>(lower - 0x20);
            out += lower;
            out += L']';
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

regexp::regexp(const wchar_t* pattern, bool ignoreCase) {
    if (!pattern) {
        error_ = kErrNullPattern;
        return;
    }
    if (ignoreCase) {
        const std::wstring folded = foldCase(pattern);
        error_ = program_.compile(folded.c_str());
    } else {
        error_ = program_.compile(pattern);
    }
    compiled_ = error_ == 0;
}

regexp::regexp(const wchar_t* pattern, workspace& space) {
    error_ = pattern ? program_.compile(pattern, space) : kErrNullPattern;
    compiled_ = error_ == 0;
}

regexp& regexp::operator=(const regexp& other) {
    if (this == &other) return *this;
    program_ = other.program_;
    compiled_ = other.compiled_;
    // A copy of a failed regexp also reports 0 here, so only compiled() tells whether it can
    // match.
    error_ = 0;
    return *this;
}

bool regexp::match(const wchar_t* text, match_result* result) const {
    match_result local;
    match_result& r = result ? *result : local;
    if (!compiled_) {
        // Clears groups left in the caller's result by an earlier search.
        r = match_result();
        return false;
    }
    return program_.match(text, r);
}

}  // namespace vyn::RegExp
