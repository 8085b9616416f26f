/*
 * Checks the conversions between wide strings and encoded bytes against values written out by
 * hand. Two call forms are exercised: buffer forms with explicit lengths and capacities, wrapped
 * by toNarrow and toWide, and string forms that return a string and stop at the first zero.
 * Malformed input keeps the text converted so far, while an unknown encoding gives size_t(-1) from
 * the buffer forms and an empty string from the string forms.
 */
#include "front/tn/engine/cmn/str_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vyn::str::EEncoding;

// Takes ints so that values above 0x7F can be listed without a narrowing error, and appends one by
// one so that zero bytes stay in the string.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

// Buffer-form conversion of a whole text in both directions.
std::string toNarrow(const std::wstring& w, EEncoding e) {
    // Four bytes per wide character is the most these encodings need, so capacity never cuts the
    // text. The extra byte keeps the buffer pointer non-null for empty input, since a null output
    // means a size query.
    std::vector<char> buf(w.size() * 4 + 1);
    const size_t n = vyn::str::wcstombs(w.data(), w.size(), buf.data(), buf.size(), e);
    // n is used as a length unchecked: pass only known encodings, because size_t(-1) would make
    // the string constructor throw.
    return std::string(buf.data(), n);
}
std::wstring toWide(const std::string& s, EEncoding e) {
    // Every character takes at least one byte, so the byte count bounds the wide length.
    std::vector<wchar_t> buf(s.size() + 1);
    const size_t n = vyn::str::mbstowcs(s.data(), s.size(), buf.data(), buf.size(), e);
    return std::wstring(buf.data(), n);
}

struct EncodingCase {
    EEncoding encoding;
    std::wstring wide;
    std::string narrow;
};

// Hand-written byte tables for every encoding the conversions know, including a character outside
// the basic plane where the encoding has one.
TEST(WideConversion, EveryEncodingBothWays) {
    // The last character of the UTF-16 rows is one wchar_t but a surrogate pair when encoded, so
    // three wide characters give 2 + 2 + 4 = 8 bytes.
    const std::vector<EncodingCase> cases = {
        {vyn::str::eUTF8, L"a\u4e2d\U0001F600", bytes({0x61, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80})},
        {vyn::str::eUTF16LE, L"a\u4e2d\U0001F600", bytes({0x61, 0, 0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE})},
        {vyn::str::eUTF16BE, L"a\u4e2d\U0001F600", bytes({0, 0x61, 0x4E, 0x2D, 0xD8, 0x3D, 0xDE, 0x00})},
        {vyn::str::eCP1250, L"\u0141\u00f3d\u017a", bytes({0xA3, 0xF3, 0x64, 0x9F})},
        {vyn::str::eGB18030, L"\u4e2d\u6587\U00020000", bytes({0xD6, 0xD0, 0xCE, 0xC4, 0x95, 0x32, 0x82, 0x36})},
        {vyn::str::eBIG5_HKSCS, L"\u4e2d\u6587", bytes({0xA4, 0xA4, 0xA4, 0xE5})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vyn::str::encodingName(c.encoding));
        EXPECT_EQ(toNarrow(c.wide, c.encoding), c.narrow);
        EXPECT_EQ(toWide(c.narrow, c.encoding), c.wide);
    }
}

TEST(WideConversion, ByteOrderMarksAreDropped) {
    const std::vector<std::pair<EEncoding, std::string>> cases = {
        {vyn::str::eUTF8, bytes({0xEF, 0xBB, 0xBF, 0x61, 0x62})},
        {vyn::str::eUTF16LE, bytes({0xFF, 0xFE, 0x61, 0, 0x62, 0})},
        {vyn::str::eUTF16LE, bytes({0xFE, 0xFF, 0x61, 0, 0x62, 0})},  // swapped mark reads as U+FFFE
        {vyn::str::eUTF16BE, bytes({0xFE, 0xFF, 0, 0x61, 0, 0x62})},
    };
    for (const auto& [enc, text] : cases) {
        SCOPED_TRACE(vyn::str::encodingName(enc));
        EXPECT_EQ(toWide(text, enc), L"ab");
        EXPECT_EQ(vyn::str::mbstowcs(text, enc), L"ab");
    }
    // Only the first character is a mark; a later U+FEFF stays.
    EXPECT_EQ(vyn::str::mbstowcs(bytes({0x61, 0xEF, 0xBB, 0xBF}), vyn::str::eUTF8), L"a\ufeff");
    EXPECT_EQ(vyn::str::mbstowcs(bytes({0xEF, 0xBB, 0xBF}), vyn::str::eUTF8), L"");
    // No mark is written.
    EXPECT_EQ(toNarrow(L"a", vyn::str::eUTF16BE), bytes({0, 0x61}));
}

TEST(WideConversion, StopsAtFirstInvalidOrIncompleteSequence) {
    // Literals are split after a hex escape because the escape would otherwise swallow following
    // hex digits such as c and d.
    const std::vector<std::pair<std::string, std::wstring>> utf8 = {
        {"ab\xFF" "cd", L"ab"},
        {"ab\x80" "cd", L"ab"},          // stray continuation byte
        {"ab\xE4\xB8", L"ab"},            // cut at the end
        {"ab\xE4" "a", L"ab"},            // lead without continuation
        {"\xC0\xAF" "x", L""},            // overlong form
        {"ab\xED\xA0\x80" "c", L"ab"},    // encoded surrogate
    };
    for (const auto& [in, want] : utf8) {
        EXPECT_EQ(vyn::str::mbstowcs(in, vyn::str::eUTF8), want) << in;
        EXPECT_EQ(toWide(in, vyn::str::eUTF8), want) << in;
    }
    // A code point the target cannot hold ends the output there.
    EXPECT_EQ(toNarrow(L"a\u4e2db", vyn::str::eCP1250), "a");
    // The bad values are appended as wchar_t casts because a literal may not name a surrogate or a
    // code point above 0x10FFFF.
    EXPECT_EQ(vyn::str::wcstombs(std::wstring(L"ab") + wchar_t(0xD800) + L"c", vyn::str::eUTF8), "ab");
    EXPECT_EQ(vyn::str::wcstombs(std::wstring(L"ab") + wchar_t(0x110000) + L"c", vyn::str::eUTF8), "ab");
}

TEST(WideConversion, StringFormsStopAtTheFirstZero) {
    EXPECT_EQ(vyn::str::mbstowcs(std::string("a\0b", 3), vyn::str::eUTF8), L"a");
    EXPECT_EQ(toWide(std::string("a\0b", 3), vyn::str::eUTF8), std::wstring(L"a\0b", 3));
    // In UTF-16LE the letter a is 0x61 followed by 0x00, so the result ends after its first byte.
    EXPECT_EQ(vyn::str::wcstombs(L"abc", vyn::str::eUTF16LE), "a");
    EXPECT_EQ(vyn::str::wcstombs(L"", vyn::str::eUTF8), "");
    EXPECT_EQ(vyn::str::mbstowcs("", vyn::str::eUTF8), L"");
    const std::wstring mixed = L"\u6c49\u5b57 and ASCII, \U0001F600.";
    EXPECT_EQ(vyn::str::mbstowcs(vyn::str::wcstombs(mixed, vyn::str::eUTF8), vyn::str::eUTF8), mixed);
}

TEST(WideConversion, ArgumentChecksInOrder) {
    wchar_t w[4];
    char c[4];
    const size_t bad = static_cast<size_t>(-1);
    // Neither 6 nor eFromBOM can be converted with; the calls below show which argument checks run
    // before the encoding is looked at.
    const auto unknown = static_cast<EEncoding>(6);
    const auto minusOne = vyn::str::eFromBOM;

    EXPECT_EQ(vyn::str::wcstombs(nullptr, 3, c, 4, vyn::str::eUTF8), 0u);
    EXPECT_EQ(vyn::str::wcstombs(L"abc", 0, c, 4, unknown), 0u);
    // The size query returns an upper bound of four bytes per character, 3 * 4 = 12, not the 3
    // bytes that abc needs in UTF-8.
    EXPECT_EQ(vyn::str::wcstombs(L"abc", 3, nullptr, 0, unknown), 12u);  // size query before the encoding
    EXPECT_EQ(vyn::str::wcstombs(L"abc", 3, c, 4, unknown), bad);
    EXPECT_EQ(vyn::str::wcstombs(L"abc", 3, c, 4, minusOne), bad);

    EXPECT_EQ(vyn::str::mbstowcs(nullptr, 0, w, 4, unknown), 0u);
    EXPECT_EQ(vyn::str::mbstowcs("abc", 3, nullptr, 0, unknown), 3u);
    EXPECT_EQ(vyn::str::mbstowcs("abc", 3, w, 4, unknown), bad);
    EXPECT_EQ(vyn::str::mbstowcs("abc", 3, w, 4, minusOne), bad);

    // The string forms never hand the error value back as a length.
    EXPECT_EQ(vyn::str::wcstombs(L"abc", unknown), "");
    EXPECT_EQ(vyn::str::mbstowcs("abc", unknown), L"");
}

TEST(WideConversion, OutputStopsAtCapacity) {
    char c[8] = {};
    // Each character needs 3 bytes. The first fits in 4, the second would end at byte 6, so it is
    // left out whole and 3 is returned.
    EXPECT_EQ(vyn::str::wcstombs(L"\u4e2d\u6587", 2, c, 4, vyn::str::eUTF8), 3u);
    EXPECT_EQ(std::string(c, 3), "\xE4\xB8\xAD");
    wchar_t w[2] = {};
    // Text may fill the whole capacity, leaving no room for a terminator, so the returned count is
    // the only length to rely on.
    EXPECT_EQ(vyn::str::mbstowcs("abcd", 4, w, 2, vyn::str::eUTF8), 2u);
    EXPECT_EQ(w[1], L'b');
}

}  // namespace
