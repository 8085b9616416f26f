/*
 * Checks that an input stream over a wide string reads lines, seeks only from zero to the string's
 * length, and puts characters back without changing the string.
 */
#include "front/tn/engine/cmn/cmn_charstream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Stream = vyn::cmn::inputcharstream<wchar_t>;

TEST(CharStream, ReadsTheStringInPlace) {
    const std::wstring text = L"\u89c4\u5219 one\ntwo\n";
    Stream in(text);
    std::wstring line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, L"\u89c4\u5219 one");
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, L"two");
    // The final newline already ended "two", so no characters remain and no empty third line
    // appears.
    EXPECT_FALSE(std::getline(in, line));
    EXPECT_TRUE(in.eof());
}

TEST(CharStream, EmptyString) {
    const std::wstring empty;
    Stream in(empty);
    EXPECT_EQ(in.peek(), std::char_traits<wchar_t>::eof());
    in.clear();
    EXPECT_TRUE(in.seekg(0));
    EXPECT_FALSE(in.seekg(1));
}

TEST(CharStream, Seeking) {
    const std::wstring text = L"0123456789";
    Stream in(text);
    EXPECT_TRUE(in.seekg(-2, std::ios_base::end));
    EXPECT_EQ(in.tellg(), 8);
    EXPECT_EQ(in.get(), L'8');
    EXPECT_FALSE(in.seekg(1, std::ios_base::end));
    // The failed seek set failbit, and tellg would return -1 until it is cleared.
    in.clear();
    EXPECT_EQ(in.tellg(), 9);  // a failed seek leaves the position
    EXPECT_TRUE(in.seekg(-3, std::ios_base::cur));
    EXPECT_EQ(in.get(), L'6');
    EXPECT_FALSE(in.seekg(-1));
    in.clear();
    EXPECT_TRUE(in.seekg(10));
    EXPECT_EQ(in.peek(), std::char_traits<wchar_t>::eof());
    // A character put back must be the one read; the string is never written.
    in.clear();
    in.seekg(1);
    in.get();
    EXPECT_TRUE(in.putback(L'1'));
    // The first putback moved from 2 to 1, so this one compares 'x' with the '0' at index 0.
    EXPECT_FALSE(in.putback(L'x'));
    EXPECT_EQ(text, L"0123456789");
}

}  // namespace
