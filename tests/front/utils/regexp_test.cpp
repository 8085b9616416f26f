#include "front/tn/engine/cmn/regexp.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using vyn::RegExp::match_result;
using vyn::RegExp::regexp;

std::wstring repeatText(const std::wstring& unit, int times) {
    std::wstring s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}

struct MatchCase {
    std::wstring pattern;
    std::wstring text;
    bool ignoreCase;
    bool found;
    // (start, length) of slot 0 and then of each group; the vector's size is substrings().
    std::vector<std::pair<int, int>> slots;
};

// One row per behaviour: every node kind, the repetition forms, the search hints and the recording
// of groups.
TEST(Regexp, MatchTable) {
    const std::vector<MatchCase> cases = {
        // EXACTLY: exact comparison, leftmost match, first-character hint
        {L"abc", L"xxabcx", false, true, {{2, 3}}},
        {L"ab", L"aB AB", false, false, {}},
        {L"bc", L"abcbc", false, true, {{1, 2}}},
        {L"cat|dog", L"hotdog", false, true, {{3, 3}}},
        // BOL / EOL: no attempt is made at the end position of the text
        {L"a*", L"", false, false, {}},
        {L"$", L"", false, false, {}},
        {L"$", L"abc", false, false, {}},
        {L"^$", L"", false, true, {{0, 0}}},
        {L"^", L"abc", false, true, {{0, 0}}},
        {L"a$", L"aba", false, true, {{2, 1}}},
        {L"^b", L"ab", false, false, {}},
        {L"x^", L"xx", false, false, {}},
        {L"a|^b", L"cb", false, false, {}},
        {L"a|^b", L"bc", false, true, {{0, 1}}},
        // ANY
        {L"a.c", L"abc", false, true, {{0, 3}}},
        {L".", L"", false, false, {}},
        {L"\u4e2d.", L"\u4e2d\u6587", false, true, {{0, 2}}},
        // ANYOF / ANYBUT and the bracket rules
        {L"[abc]+", L"xxbca!", false, true, {{2, 3}}},
        {L"[^abc]+", L"abxyc", false, true, {{2, 2}}},
        {L"[]a]+", L"x]a]", false, true, {{1, 3}}},
        {L"[a-]", L"x-", false, true, {{1, 1}}},
        {L"[a-c-e]+", L"xabcdef", false, true, {{1, 5}}},
        {L"[^]]", L"]]x", false, true, {{2, 1}}},
        {L"[^a]", L"a", false, false, {}},
        {L"[\u4e00-\u9fbb]+", L"abc\u4e2d\u6587def", false, true, {{3, 2}}},
        {L"[\uff10-\uff19]+\u5e74", L"\u516c\u5143\uff12\uff10\uff12\uff13\u5e74", false, true, {{2, 5}}},
        // STAR / PLUS over single characters; a following literal limits the counts tried
        {L"ab*c", L"abbbc", false, true, {{0, 5}}},
        {L"ab*c", L"ac", false, true, {{0, 2}}},
        {L"ab+", L"abbb", false, true, {{0, 4}}},
        {L"ab+", L"a", false, false, {}},
        {L"a.*b", L"xaxxbxxbz", false, true, {{1, 7}}},
        {L"x*", L"abc", false, true, {{0, 0}}},
        {L"a?b", L"b", false, true, {{0, 1}}},
        {L"a?b", L"ab", false, true, {{0, 2}}},
        // required literal of a pattern that starts with a repetition
        {L"a*bcd", L"xxbcd", false, true, {{2, 3}}},
        {L"a*bcd", L"abcx", false, false, {}},
        // WORDA / WORDZ
        {L"\\<ab", L"x ab", false, true, {{2, 2}}},
        {L"\\<ab", L"xab", false, false, {}},
        {L"ab\\>", L"ab", false, true, {{0, 2}}},
        {L"ab\\>", L"ab c", false, true, {{0, 2}}},
        {L"ab\\>", L"abc", false, false, {}},
        {L"\\<\u4e2d", L"\u4e2d", false, false, {}},  // characters above U+007F are not word characters
        {L"\\<a", L"\u4e2da", false, true, {{1, 1}}},
        // escapes, and literal runs ended by LF
        {L"a\\.b", L"axb a.b", false, true, {{4, 3}}},
        {L"\\(x\\)", L"(x)", false, true, {{0, 3}}},
        {L"a\\*", L"a*", false, true, {{0, 2}}},
        {L"ab\\**", L"ab***", false, true, {{0, 5}}},
        {L"a\nb", L"a\nb", false, true, {{0, 3}}},
        // groups: OPEN / CLOSE, BRANCH, BACK, NOTHING
        {L"(ab)*c", L"ababc", false, true, {{0, 5}, {0, 4}}},
        {L"(ab)+", L"xababy", false, true, {{1, 4}, {1, 4}}},
        {L"(a|b)*c", L"abac", false, true, {{0, 4}, {0, 3}}},
        {L"(a)|b", L"b", false, true, {{0, 1}, {0, 0}}},  // tried on a failed path: empty, still counted
        {L"(a)|(b)", L"a", false, true, {{0, 1}, {0, 1}}},  // group 2 never tried ends the count
        {L"(ab)?c", L"xc", false, true, {{1, 1}, {1, 0}}},
        {L"((a)(b))", L"ab", false, true, {{0, 2}, {0, 2}, {0, 1}, {1, 1}}},
        {L"(a|ab)(c|bcd)(d*)", L"abcd", false, true, {{0, 4}, {0, 1}, {1, 3}, {4, 0}}},
        {L"a(|b)c", L"ac", false, true, {{0, 2}, {1, 0}}},
        {L"()", L"x", false, true, {{0, 0}, {0, 0}}},
        {L"(x+y)*z", L"xyxxyz", false, true, {{0, 6}, {0, 5}}},
        // ignore case: letters outside brackets only, escapes not recognised by the rewrite
        {L"ab", L"xAB", true, true, {{1, 2}}},
        {L"[a]b", L"AB", true, false, {}},
        {L"a\\b", L"A[Bb]", true, true, {{0, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern [" << std::string(c.pattern.begin(), c.pattern.end()) << "]");
        regexp re(c.pattern.c_str(), c.ignoreCase);
        ASSERT_TRUE(re.compiled()) << re.error();
        match_result r;
        ASSERT_EQ(re.match(c.text.c_str(), &r), c.found);
        if (!c.found) {
            EXPECT_EQ(r.substrings(), 0);
            continue;
        }
        ASSERT_EQ(r.substrings(), static_cast<int>(c.slots.size()));
        for (size_t i = 0; i < c.slots.size(); ++i) {
            EXPECT_EQ(r.substart(static_cast<int>(i)), c.slots[i].first) << "slot " << i;
            EXPECT_EQ(r.sublength(static_cast<int>(i)), c.slots[i].second) << "slot " << i;
        }
    }
}

TEST(Regexp, CompileErrors) {
    const std::vector<std::pair<std::wstring, int>> cases = {
        {L"a**", 11},
        {L"a*+", 11},
        {L"*a", 15},
        {L"a|*", 15},
        {L"(a*)*", 10},
        {L"(a?)+", 10},
        {L"^*", 10},
        {L"\\<+", 10},
        {L"a\\", 16},
        {L"\\", 16},
        {L"(a", 7},
        {L"((a)", 7},
        {L"a)", 8},
        {L"[z-a]", 12},
        {L"[abc", 13},
        {L"[", 13},
        {L"[\u4e00-\u9fbb][\u4e00-\u9fbb]", 5},  // 2 x 20,924 list words
        {std::wstring(L"[") + wchar_t(1) + L"-" + wchar_t(0x7FFFFFFF) + L"]", 5},
        {repeatText(L"(a)", 79), 6},
        // Kinds 9 and 14 cannot arise: a branch stops at '|', ')' and the end before an item is read.
    };
    for (const auto& [pattern, kind] : cases) {
        regexp re(pattern.c_str());
        EXPECT_FALSE(re.compiled()) << std::string(pattern.begin(), pattern.end());
        EXPECT_EQ(re.error(), kind) << std::string(pattern.begin(), pattern.end());
        EXPECT_FALSE(re.match(L"aaa"));
    }
    regexp none(nullptr, false);
    EXPECT_FALSE(none.compiled());
    EXPECT_EQ(none.error(), 2);

    // The largest program that still fits: marker, BRANCH, ANYOF, list, END.
    const std::wstring fits = std::wstring(L"[") + wchar_t(0x100) + L"-" + wchar_t(0x100 + 32766 - 11 - 1) + L"]";
    EXPECT_TRUE(regexp(fits.c_str()).compiled());
    EXPECT_EQ(regexp(fits.c_str()).code().length(), 32766);
    const std::wstring over = std::wstring(L"[") + wchar_t(0x100) + L"-" + wchar_t(0x100 + 32766 - 11) + L"]";
    EXPECT_EQ(regexp(over.c_str()).error(), 5);
}

// Long lists (ranges of many characters) answer exactly like the characters they were written with:
// both ends of every range, the neighbours outside them, single characters and duplicates.
TEST(Regexp, LongListsMatchTheirCharacters) {
    const std::wstring body = L"_0-9a-zA-Z\u4e00-\u4e05\u9fbb-\u9fbbx-z\u3000";
    const auto in = [](wchar_t c) {
        return c == L'_' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
               (c >= 0x4e00 && c <= 0x4e05) || c == 0x9fbb || c == 0x3000;
    };
    const regexp anyOf((L"^[" + body + L"]$").c_str());
    const regexp anyBut((L"^[^" + body + L"]$").c_str());
    ASSERT_TRUE(anyOf.compiled() && anyBut.compiled());
    for (wchar_t c = 1; c < 0xA000; ++c) {
        const wchar_t text[2] = {c, 0};
        ASSERT_EQ(anyOf.match(text), in(c)) << static_cast<int>(c);
        ASSERT_EQ(anyBut.match(text), !in(c)) << static_cast<int>(c);
    }
    const wchar_t negative[2] = {static_cast<wchar_t>(-5), 0};
    EXPECT_FALSE(anyOf.match(negative));
    EXPECT_TRUE(anyBut.match(negative));
}

TEST(Regexp, SeventyEightGroups) {
    const std::wstring pattern = repeatText(L"(a)", 78);
    regexp re(pattern.c_str());
    ASSERT_TRUE(re.compiled());
    match_result r;
    const std::wstring text = L"x" + std::wstring(78, L'a');
    ASSERT_TRUE(re.match(text.c_str(), &r));
    EXPECT_EQ(r.substrings(), 79);
    EXPECT_EQ(r.substart(78), 78);
    EXPECT_EQ(r.sublength(78), 1);
}

TEST(Regexp, ProgramLayout) {
    // ab+ compiles a as its own literal and b as a PLUS item.
    regexp re(L"ab+");
    ASSERT_TRUE(re.compiled());
    const wchar_t* code = re.code().code();
    const std::vector<int> want = {-100,                 // marker
                                   6, 16, 0,             // BRANCH -> END
                                   8, 5, 0, L'a', 0,     // EXACTLY "a" -> PLUS
                                   11, 8, 0,             // PLUS -> END
                                   8, 0, 0, L'b', 0,     // its operand
                                   0, 0, 0};             // END
    ASSERT_EQ(re.code().length(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(code[i], want[i]) << "word " << i;
    EXPECT_EQ(re.code().firstChar(), L'a');

    regexp complex(L"(ab)*");
    ASSERT_TRUE(complex.compiled());
    // BRANCH(loop) OPEN1 EXACTLY CLOSE1 BACK BRANCH NOTHING END: the BACK link is negative.
    const wchar_t* c = complex.code().code();
    bool sawBack = false;
    for (int i = 1; i + 2 < complex.code().length(); ++i) {
        if (c[i] == 7 && c[i + 2] == 0 && static_cast<int16_t>(c[i + 1] & 0xFFFF) < 0) sawBack = true;
    }
    EXPECT_TRUE(sawBack);
    EXPECT_EQ(complex.code().required(), nullptr);  // no literal on the top-level chain

    EXPECT_TRUE(regexp(L"^ab").code().anchored());
    EXPECT_EQ(regexp(L"a|b").code().firstChar(), 0);
    regexp must(L"x*ab(c)de");
    ASSERT_NE(must.code().required(), nullptr);
    EXPECT_EQ(std::wstring(must.code().required()), L"de");  // the later literal wins the tie
}

TEST(Regexp, CopiesAreIndependent) {
    regexp* original = new regexp(L"x*(b+)cd");
    regexp copy(*original);
    regexp assigned;
    assigned = *original;
    assigned = assigned;
    delete original;
    for (const regexp* re : {&copy, &assigned}) {
        match_result r;
        ASSERT_TRUE(re->match(L"abbcd", &r));
        EXPECT_EQ(r.substart(1), 1);
        EXPECT_EQ(r.sublength(1), 2);
        EXPECT_FALSE(re->match(L"abbce"));  // required literal still points into a live program
    }
    regexp bad(L"(");
    regexp badCopy(bad);
    EXPECT_FALSE(badCopy.compiled());
    EXPECT_EQ(badCopy.error(), 0);  // the error kind is not copied
    vyn::cmn::CRegexp alias(L"a");
    EXPECT_TRUE(alias.match(L"ba"));
}

TEST(Regexp, QueriesOutsideTheMatch) {
    match_result fresh;
    EXPECT_EQ(fresh.substrings(), 0);
    EXPECT_EQ(fresh.substart(0), -1);
    EXPECT_EQ(fresh.sublength(0), 0);

    regexp re(L"(a)|(b)");
    match_result r;
    ASSERT_TRUE(re.match(L"a", &r));
    EXPECT_EQ(r.substart(2), -1);
    EXPECT_EQ(r.sublength(2), 0);
    EXPECT_EQ(r.substart(-1), -1);
    EXPECT_EQ(r.substart(100), -1);

    EXPECT_FALSE(re.match(nullptr, &r));
    EXPECT_EQ(r.substrings(), 0);
    // A failed search leaves no filled slot behind, even after groups were tried.
    ASSERT_FALSE(regexp(L"(a)x").match(L"aaa", &r));
    EXPECT_EQ(r.substrings(), 0);
    EXPECT_EQ(r.substart(1), -1);

    regexp uncompiled(L"a)");
    ASSERT_TRUE(re.match(L"b", &r));
    EXPECT_FALSE(uncompiled.match(L"a)", &r));
    EXPECT_EQ(r.substrings(), 0);
}

TEST(Regexp, LongTexts) {
    // A complex repetition within the depth bound still matches.
    const std::wstring ok = repeatText(L"ab", 1000) + L"c";
    regexp loop(L"(ab)*c");
    match_result r;
    ASSERT_TRUE(loop.match(ok.c_str(), &r));
    EXPECT_EQ(r.sublength(0), 2001);
    EXPECT_EQ(r.sublength(1), 2000);

    // Past the bound an attempt fails as no match instead of exhausting the stack.
    const std::wstring deep = repeatText(L"ab", 50000) + L"c";
    loop.match(deep.c_str(), &r);

    // Exponential backtracking over 100,000 characters ends within the search's work allowance.
    const std::wstring as = std::wstring(100000, L'a') + L"!b";
    EXPECT_FALSE(regexp(L"(a|aa)*b").match(as.c_str()));
    EXPECT_FALSE(regexp(L"((a+)+)+b").match(as.c_str(), &r));
    EXPECT_FALSE(regexp(L"(.*)*x").compiled());  // '*' over an item that can be empty

    // Single-character repetitions need no recursion per character.
    const std::wstring digits = L"x" + std::wstring(100000, L'\uff11') + L"y";
    regexp run(L"[\uff10-\uff19]+y");
    ASSERT_TRUE(run.match(digits.c_str(), &r));
    EXPECT_EQ(r.substart(0), 1);
    EXPECT_EQ(r.sublength(0), 100001);
}

}  // namespace
