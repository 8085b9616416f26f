// Small operations on wide strings used by the rule parsers, the normaliser and the XML code.
// All are stateless and reentrant.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vyn::str {

// Replaces every occurrence of `from`, left to right; the search resumes after the inserted text, so
// inserted text is never matched again. An empty `from` leaves s unchanged.
std::wstring& replace(std::wstring& s, const std::wstring& from, const std::wstring& to);

// Removes every leading and trailing character that occurs in `chars`.
std::wstring& trim(std::wstring& s, const std::wstring& chars);

// Index of the first character at or after pos that is not U+0020, U+3000 or TAB; s.size() if none.
size_t findNonSpace(const std::wstring& s, size_t pos);

// Maps A..Z to a..z in place; every other character is unchanged.
std::wstring& tolower(std::wstring& s);

// Clears out and cuts s at every delimiter character. Adjacent delimiters give empty tokens, a leading
// delimiter an empty first token; a trailing delimiter gives no empty last token.
std::vector<std::wstring>& tokenize(const std::wstring& s, const std::wstring& delimiters,
                                    std::vector<std::wstring>& out);

// Formats into a buffer of kFormatBuffer wide characters: at most kFormatBuffer - 1 characters come
// back; longer output is cut there.
constexpr size_t kFormatBuffer = 260;
std::wstring format(const wchar_t* fmt, ...);

// Reads one character that may be a UTF-16 surrogate pair into out (room for three units, terminated
// by 0) and returns p advanced past it.
const wchar_t* fetchCharacter(const wchar_t* p, wchar_t* out);

// vswprintf over the arguments, and its result.
int snwprintf(wchar_t* buf, size_t n, const wchar_t* fmt, ...);

// Case-insensitive comparison of at most n wide characters (wcsncasecmp).
int wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);

}  // namespace vyn::str
