/*
 * Expands a rule pattern in one pass from left to right. At each position the text is either a
 * braced reference, which is looked up in the definitions, or an escape, or a plain run that is
 * copied whole. Inserted patterns go straight to the output and are not scanned again, so braces
 * or escapes inside a stored pattern come out as they are.
 */
#include "front/tn/pattern_expansion.h"

#include <cstdint>

namespace vyn::tts::Putonghua {

namespace {

// Pattern `index` of `name`, or nothing when either is missing.
const std::wstring* lookup(const NamedPatterns& definitions, std::wstring_view name, int64_t index) {
    // The index can be negative, because characters below '0' count as negative digits, so both
    // ends are checked before the cast.
    const auto it = definitions.find(name);
    if (it == definitions.end() || index < 0 || static_cast<uint64_t>(index) >= it->second.size()) return nullptr;
    return &it->second[static_cast<size_t>(index)];
}

}  // namespace

std::wstring expandPatternReferences(std::wstring_view source, const NamedPatterns& definitions) {
    const std::wstring_view text = source.substr(0, source.find(L'"'));
    const size_t n = text.size();
    std::wstring out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const wchar_t c = text[i];
        if (c == L'{') {
            size_t j = i + 1;
            while (j < n && text[j] != L'}' && text[j] != L'[') ++j;
            // What was expanded so far is still returned; only the unclosed tail is dropped.
            if (j >= n) break;  // the text ends inside the reference
            const std::wstring_view name = text.substr(i + 1, j - i - 1);
            if (text[j] == L'}') {
                if (const std::wstring* p = lookup(definitions, name, 0)) out += *p;
                i = j + 1;
                continue;
            }
            // {NAME[k]}: every character before ']' counts as a digit; the value saturates.
            int64_t index = 0;
            size_t k = j + 1;
            while (k < n && text[k] != L']' && text[k] != L'}') {
                const int64_t digit = static_cast<int64_t>(text[k]) - L'0';
                // Clamping at every step keeps the next multiplication by ten well inside 64 bits,
                // however long the index is. An empty index stays 0 and selects pattern 0.
                index = index * 10 + digit;
                if (index > INT32_MAX) index = INT32_MAX;
                if (index < INT32_MIN) index = INT32_MIN;
                ++k;
            }
            if (k >= n) break;
            if (text[k] == L'}') {  // closed before the index was
                i = k + 1;
                continue;
            }
            if (k + 1 < n && text[k + 1] == L'}') {
                if (const std::wstring* p = lookup(definitions, name, index)) out += *p;
                i = k + 2;
            } else {
                // The bracket closed without a brace right after it: nothing is inserted and
                // reading resumes behind the bracket, so the x} of {NAME[1]x} is copied literally.
                i = k + 1;
            }
            continue;
        }
        if (c == L'\\' && i + 1 < n) {
            const wchar_t next = text[i + 1];
            if (next == L'\\') {
                out += L'\\';
                i += 2;
                continue;
            }
            if (next == L't') {
                out += L'\t';
                i += 2;
                continue;
            }
            if (next == L'x' && i + 3 < n && text[i + 2] == L'1' && text[i + 3] == L'9') {
                out += static_cast<wchar_t>(0x19);
                i += 4;
                continue;
            }
        }
        // Up to the next character that may start a reference or an escape, in one piece.
        size_t run = i + 1;
        while (run < n && text[run] != L'{' && text[run] != L'\\') ++run;
        // The run holds at least the current character, so the loop always advances, even on a
        // lone backslash. In \{ the backslash is copied and the brace then starts a reference.
        out.append(text, i, run - i);
        i = run;
    }
    return out;
}

}  // namespace vyn::tts::Putonghua
