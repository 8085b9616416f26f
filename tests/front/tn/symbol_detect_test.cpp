// Detection over small rule texts: what a missing or broken rule does.
#include <gtest/gtest.h>

#include "front/tn/symbol_detect.h"
#include "rule_text.h"

namespace {

using vyn::tts::Putonghua::CSymbolDetect;
using vyn::tts::Putonghua::NSymbol::CSymbolDetectRules;
using tn_test::parseSymbols;

struct Format {
    std::wstring type, format, extra = L"stale";
};

// All three outputs go in holding "stale", so one that detectFormat left untouched would show. The
// call returns true even when no rule matches; an unclassified text is seen only by its empty type
// and format.
Format classify(const CSymbolDetectRules& rules, const std::wstring& text) {
    Format f{L"stale", L"stale"};
    EXPECT_TRUE(CSymbolDetect::detectFormat(rules, text, f.type, f.format, f.extra));
    EXPECT_EQ(f.extra, L"");
    return f;
}

TEST(SymbolDetect, WithoutTheRunPatternNothingIsFound) {
    CSymbolDetectRules rules;
    ASSERT_TRUE(parseSymbols(L"OTHER \"[a-z]+\"\n", rules));
    // Values that no detection gives, to show that a failed call leaves both outputs as they were.
    int start = -7, length = -7;
    EXPECT_FALSE(CSymbolDetect::detectSymbol(rules, L"abc", start, length));
    EXPECT_EQ(start, -7);
    EXPECT_EQ(length, -7);

    // The group is never closed, so the pattern does not compile and counts as missing.
    CSymbolDetectRules broken;
    ASSERT_TRUE(parseSymbols(L"REGEXP_ALLSYMBOL \"([a-z]\"\n", broken));
    EXPECT_FALSE(CSymbolDetect::detectSymbol(broken, L"abc", start, length));
}

TEST(SymbolDetect, FindsTheLeftmostLongestRun) {
    CSymbolDetectRules rules;
    ASSERT_TRUE(parseSymbols(L"RUN \"[a-z]+\"\nREGEXP_ALLSYMBOL \"{RUN}\"\n", rules));
    int start = -1, length = -1;
    // The run ab at 2 is taken although cde at 5 is longer: the place decides before the length.
    ASSERT_TRUE(CSymbolDetect::detectSymbol(rules, L"12ab3cde", start, length));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 2);
    EXPECT_FALSE(CSymbolDetect::detectSymbol(rules, L"123", start, length));
}

TEST(SymbolDetect, WithoutTheStrictBlockEverythingIsUnclassified) {
    CSymbolDetectRules rules;
    // The entry in OTHER would match "a", but classification reads only the block REGEXP_STRICT.
    ASSERT_TRUE(parseSymbols(L"A \"a\"\nOTHER {\nA t f\n}\n", rules));
    const Format f = classify(rules, L"a");
    EXPECT_EQ(f.type, L"");
    EXPECT_EQ(f.format, L"");
}

TEST(SymbolDetect, FirstMatchingPatternDecidesAndBrokenPatternsHideOnlyTheirRule) {
    CSymbolDetectRules rules;
    // A rule's formats go by pattern index, so "abc", which fits PAIR's second pattern, gets p1.
    // BROKEN's second pattern does not compile, which ends the search in that rule only.
    ASSERT_TRUE(parseSymbols(L"BROKEN \"^x$\"\n\"(\"\n\"^y$\"\n"
                             L"PAIR \"^y$\"\n\"^[a-z]+$\"\n"
                             L"HAN \"^[一-龻]\"\n"
                             L"REGEXP_STRICT {\nBROKEN broken b0,b1,b2\nPAIR pair p0,p1\nHAN \"\" \"\"\n}\n",
                             rules));
    Format f = classify(rules, L"x");
    EXPECT_EQ(f.type, L"broken");
    EXPECT_EQ(f.format, L"b0");
    f = classify(rules, L"y");  // BROKEN's third pattern is never tried
    EXPECT_EQ(f.type, L"pair");
    EXPECT_EQ(f.format, L"p0");
    f = classify(rules, L"abc");
    EXPECT_EQ(f.type, L"pair");
    EXPECT_EQ(f.format, L"p1");
    f = classify(rules, L"中a");  // a matching rule may give an empty type
    EXPECT_EQ(f.type, L"");
    EXPECT_EQ(f.format, L"");
    f = classify(rules, L"123");
    EXPECT_EQ(f.type, L"");
    EXPECT_EQ(f.format, L"");
}

}  // namespace
