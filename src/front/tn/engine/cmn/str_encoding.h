// Conversions between wide text (one UTF-32 code point per wchar_t) and narrow encodings, through iconv.
//
// Every call opens and closes its own conversion descriptor, so the functions are reentrant. A byte
// sequence that is invalid or incomplete in the source encoding, or a code point the target cannot
// represent, ends the conversion there: the result holds what was converted before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vyn::str {

// Narrow encodings known to the conversions. The values are stored and compared as numbers.
enum EEncoding : int32_t {
    eFromBOM = -1,  // text files only: take the encoding from the byte-order mark
    eCP1250 = 0,
    eGB18030 = 1,
    eBIG5_HKSCS = 2,
    eUTF8 = 3,
    eUTF16LE = 4,
    eUTF16BE = 5,
};

// The iconv name of an encoding, or nullptr for a value outside eCP1250..eUTF16BE.
const char* encodingName(EEncoding encoding);

// Wide to narrow. Returns the bytes written; no byte-order mark is written. A null source or a source
// length of 0 gives 0; a null destination gives the size bound srcLen * 4; an unknown encoding gives
// (size_t)-1; an encoding pair iconv cannot open gives 0.
size_t wcstombs(const wchar_t* src, size_t srcLen, char* dst, size_t dstCap, EEncoding encoding);

// Narrow to wide. Returns the wide characters written. A null source with length 0 gives 0; a null
// destination gives the size bound srcLen; an unknown encoding gives (size_t)-1; an encoding pair iconv
// cannot open gives 0. A leading U+FEFF or U+FFFE (a byte-order mark in any source encoding) is removed.
size_t mbstowcs(const char* src, size_t srcLen, wchar_t* dst, size_t dstCap, EEncoding encoding);

// String forms: convert the whole string and return the result up to its first zero unit (so UTF-16
// output is only meaningful through the buffer form). An empty input, an unknown encoding or an
// encoding iconv cannot open gives the empty string.
std::string wcstombs(const std::wstring& text, EEncoding encoding);
std::wstring mbstowcs(const std::string& text, EEncoding encoding);

}  // namespace vyn::str
