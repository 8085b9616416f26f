#include "front/utils/tiny_utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TinyUtf8, CharLenFromLeadByteAlone) {
    const std::vector<std::pair<int, int>> cases = {
        {0x00, 1}, {0x61, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xC3, 2}, {0xDF, 2},
        {0xE0, 3}, {0xE4, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 1}, {0xFE, 1}, {0xFF, 1},
    };
    for (auto [lead, len] : cases) EXPECT_EQ(tiny_utf8::tiny_utf8_char_len(static_cast<char>(lead)), len) << lead;
}

TEST(TinyUtf8, CodePoint) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"a", 0x61},
        {"\xC3\xA9", 0xE9},
        {"\xE4\xB8\xAD", 0x4E2D},
        {"\xEF\xBC\x91", 0xFF11},
        {"\xF0\x9F\x98\x80", 0x1F600},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},
        {"\x80", -128},                     // stray continuation byte, read as signed char
        {"\xFF", -1},
        {"\xE4\x41\x42", (4 << 12) | (1 << 6) | 2},  // continuation bytes are not checked
        {"\xE4", 0x4 << 12},                // cut short by the NUL: nothing past it is read
        {"\xF0\x9F", (0x1F << 12)},
    };
    for (const auto& [text, cp] : cases) EXPECT_EQ(tiny_utf8::tiny_utf8_unicode(text.c_str()), cp) << text;
}

TEST(TinyUtf8, Length) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 0}, {"a\xE4\xB8\xAD", 2}, {"\xF0\x9F\x98\x80x", 2}, {"\x80\x80", 2},
        {"a\xE4", 2},  // a lead announcing more bytes than remain still counts once
        {"\xF0", 1},
    };
    for (const auto& [text, n] : cases) EXPECT_EQ(tiny_utf8::tiny_utf8_len(text.c_str()), n) << text;
}

}  // namespace
