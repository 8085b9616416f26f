/*
 * Checks the wide string helpers: replacing, trimming, splitting, formatting, fetching one
 * character and comparing without case. Most tests run a table of inputs and expected results,
 * chosen for the edges: empty text, empty patterns, positions past the end and output too long for
 * its buffer. The tests share no state and can run in any order.
 */
#include "front/tn/engine/cmn/str_wide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WideStrings, Replace) {
    struct Case {
        std::wstring text, from, to, want;
    };
    const std::vector<Case> cases = {
        {L"aaa", L"a", L"aa", L"aaaaaa"},  // inserted text is not matched again
        {L"aaa", L"aa", L"a", L"aa"},
        {L"abcabc", L"bc", L"", L"aa"},
        {L"\u4e00x\u4e00", L"\u4e00", L"\uff11", L"\uff11x\uff11"},
        {L"abc", L"", L"x", L"abc"},  // empty pattern: unchanged
        {L"", L"a", L"b", L""},
    };
    // The copy gives the call a modifiable string while the table stays const.
    for (auto c : cases) EXPECT_EQ(vyn::str::replace(c.text, c.from, c.to), c.want) << c.want;
}

TEST(WideStrings, TrimAndFindNonSpace) {
    struct Case {
        std::wstring text, chars, want;
    };
    const std::vector<Case> cases = {
        {L"  ", L" ", L""}, {L"xaxbx", L"x", L"axb"}, {L"", L" ", L""}, {L"ab", L"", L"ab"},
        {L" \u3000a b\t", L" \t\u3000", L"a b"},
    };
    for (auto c : cases) EXPECT_EQ(vyn::str::trim(c.text, c.chars), c.want);

    EXPECT_EQ(vyn::str::findNonSpace(L"\u3000\tab", 0), 2u);
    EXPECT_EQ(vyn::str::findNonSpace(L"   ", 0), 3u);
    EXPECT_EQ(vyn::str::findNonSpace(L"a b", 1), 2u);
    // A start past the end yields the text length, 2, not the given 7.
    EXPECT_EQ(vyn::str::findNonSpace(L"ab", 7), 2u);
    EXPECT_EQ(vyn::str::findNonSpace(L"\n", 0), 0u);  // LF is not blank here
}

TEST(WideStrings, LowerCaseIsAsciiOnly) {
    std::wstring s = L"AZaz@[\u00c4\uff21";
    EXPECT_EQ(vyn::str::tolower(s), L"azaz@[\u00c4\uff21");
}

TEST(WideStrings, Tokenize) {
    struct Case {
        std::wstring text, delims;
        std::vector<std::wstring> want;
    };
    // Each delimiter ends a token, so leading and doubled ones give empty tokens, but nothing is
    // added after a final one: a single comma gives one empty token, not two.
    const std::vector<Case> cases = {
        {L",a,,b,", L",", {L"", L"a", L"", L"b"}},
        {L"", L",", {}},
        {L"ab", L",", {L"ab"}},
        {L"a,b;c", L",;", {L"a", L"b", L"c"}},
        {L",", L",", {L""}},
    };
    // The vector is reused with old content to prove that each call replaces it.
    std::vector<std::wstring> out = {L"stale"};
    for (const auto& c : cases) EXPECT_EQ(vyn::str::tokenize(c.text, c.delims, out), c.want) << c.text;
}

TEST(WideStrings, FormatCutsAtItsBuffer) {
    EXPECT_EQ(vyn::str::format(L"%d-%ls", 42, L"\u4e2d"), L"42-\u4e2d");
    const std::wstring longText(1000, L'x');
    const std::wstring out = vyn::str::format(L"%ls", longText.c_str());
    // The terminator takes the last place of the buffer, so 1000 characters are cut to
    // kFormatBuffer - 1.
    EXPECT_EQ(out, std::wstring(vyn::str::kFormatBuffer - 1, L'x'));
    EXPECT_EQ(vyn::str::format(L"%ls", std::wstring(259, L'y').c_str()).size(), 259u);

    wchar_t buf[8];
    EXPECT_EQ(vyn::str::snwprintf(buf, 8, L"%d", 123), 3);
    EXPECT_STREQ(buf, L"123");
    // Three digits do not fit in 2 places; this is reported as a negative result, not as a
    // shortened length.
    EXPECT_LT(vyn::str::snwprintf(buf, 2, L"%d", 123), 0);
}

TEST(WideStrings, FetchCharacterTakesSurrogatePairs) {
    wchar_t out[3];
    const wchar_t pair[] = {0xD83D, 0xDE00, L'a', 0};
    // The result points past the units consumed. A pair takes two, and with its terminator fills
    // all three places of out.
    EXPECT_EQ(vyn::str::fetchCharacter(pair, out), pair + 2);
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0xDE00);
    EXPECT_EQ(out[2], 0);
    const wchar_t lone[] = {0xD83D, L'a', 0};
    // A high surrogate not followed by a low one is passed through alone, so the next call starts
    // at the a.
    EXPECT_EQ(vyn::str::fetchCharacter(lone, out), lone + 1);
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0);
    const wchar_t wide[] = {0x1F600, 0};
    EXPECT_EQ(vyn::str::fetchCharacter(wide, out), wide + 1);
}

TEST(WideStrings, CaseInsensitiveCompare) {
    EXPECT_EQ(vyn::str::wcsnicmp(L"SPEAK", L"speak", 5), 0);
    // The strings differ only in the sixth character, beyond the limit of 5.
    EXPECT_EQ(vyn::str::wcsnicmp(L"SPEAKx", L"speaky", 5), 0);
    EXPECT_NE(vyn::str::wcsnicmp(L"say", L"sat", 3), 0);
}

}  // namespace
