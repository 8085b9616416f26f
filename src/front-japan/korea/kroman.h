// Hangul syllables to the phone symbols of the Korean voices.
//
// A syllable U+AC00 + s splits into head s / 588, body (s % 588) / 28 and tail s % 28; each part has
// its phone in a fixed table (the empty head and the empty tail have none). A syllable is written as
// its phones, each followed by a blank, then the syllable-end item "." and a blank:
// 한국어 gives "h a NX . g u GX . v . ". Every other character contributes nothing.
//
// Text is decoded as strict UTF-8 by the library itself; the process locale is never read or set.
// Bytes that start no well-formed sequence are skipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Krfront {

inline constexpr int kHeadCount = 19;
inline constexpr int kBodyCount = 21;
inline constexpr int kTailCount = 28;

// The table phones; an empty view for the empty entries and for an index outside the table.
std::string_view head_phone(int index);
std::string_view body_phone(int index);
std::string_view tail_phone(int index);

// Appends the phone items of one code point to dst when it is a Hangul syllable; returns whether it was.
bool append_syllable_phones(char32_t cp, std::string& dst);

// Appends the phone items of every Hangul syllable of src, in order; returns the number of syllables.
std::size_t append_hangul_phones(std::string_view src, std::string& dst);

// Appends the UTF-8 bytes of every Hangul syllable of src, in order, and nothing else.
void append_hangul_syllables(std::string_view src, std::string& dst);

}  // namespace Krfront

// The plain-function forms over NUL-terminated byte strings, with unmangled names.
extern "C" {

// Copy the table's phone (an empty string for the empty entries and for an index outside the table)
// into dst, which must hold 4 bytes, and return dst.
char* kroman_head_from_index(int index, char* dst);
char* kroman_body_from_index(int index, char* dst);
char* kroman_tail_from_index(int index, char* dst);

// A Hangul syllable: appends its phone items to the NUL-terminated out (which needs 12 free bytes),
// sets *is_hangul to 1 and returns 1. Any other code point: writes its UTF-8 form and a NUL at out
// (5 bytes at most), sets *is_hangul to 0 and returns the byte count, or -1 (nothing written) for a
// value that has no UTF-8 form.
int kroman_convert(int code_point, char* out, int* is_hangul);

// Append to the NUL-terminated dst the phone items (kroman_process_line) or the UTF-8 bytes
// (check_hangul) of every Hangul syllable of src. dst must have room for strlen(dst) + 4 * strlen(src)
// + 1 bytes (a 3-byte syllable writes at most 11). The growing forms above need no such care.
void kroman_process_line(const char* src, char* dst);
void check_hangul(const char* src, char* dst);

}
