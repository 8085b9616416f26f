// Reading symbol-detection rule texts.
#include <gtest/gtest.h>

#include "front/tn/symbol_rules.h"
#include "rule_text.h"

namespace {

using vyn::tts::Putonghua::NSymbol::CSymbolDetectRules;
using tn_test::parseSymbols;

// An unknown name gives an empty list, so the tests can use emptiness to show that a definition
// was never stored.
std::vector<std::wstring> patternsOf(const CSymbolDetectRules& rules, const std::wstring& name) {
    const auto it = rules.namedPatterns().find(name);
    return it == rules.namedPatterns().end() ? std::vector<std::wstring>{} : it->second;
}

TEST(SymbolRules, DefinitionsContinuationsAndReferences) {
    CSymbolDetectRules rules;
    // A line with only a pattern continues the definition above it, and the second A is ignored
    // because the first one stays. {A} stands for the first pattern of A and {A[1]} for the
    // second, so B becomes x followed by y.
    ASSERT_TRUE(parseSymbols(L"A\t\"x\"\n\"y\"\nA \"z\"\nB \"{A}{A[1]}\"\nC \"\\t\\x19\\\\\\d\"\nD \"{D}q\"\n\"{D}r\"\n"
                             L"E \"a\"b\"\n",
                             rules));
    EXPECT_EQ(patternsOf(rules, L"A"), (std::vector<std::wstring>{L"x", L"y"}));
    EXPECT_EQ(patternsOf(rules, L"B"), (std::vector<std::wstring>{L"xy"}));
    // \t and \x19 turn into the characters they name, and the three backslashes before d come out
    // as two.
    EXPECT_EQ(patternsOf(rules, L"C"), (std::vector<std::wstring>{L"\t\x19\\\\d"}));
    EXPECT_EQ(patternsOf(rules, L"D"), (std::vector<std::wstring>{L"q", L"r"}));  // not visible to itself
    EXPECT_EQ(patternsOf(rules, L"E"), (std::vector<std::wstring>{L"a"}));       // ends at the inner quote
}

TEST(SymbolRules, EntriesTakeTheirDefinitionsPatternsAndFormats) {
    CSymbolDetectRules rules;
    // TWO has two patterns, so each of its entries gets two formats and the empty one at the end.
    // Of a,b,c the c is dropped, and a single a leaves the second format empty and is not
    // repeated.
    ASSERT_TRUE(parseSymbols(L"TWO \"^a$\"\n\"^b$\"\nBLOCK {\nTWO \"t1\" \"\"\nTWO t2 a,b,c\nTWO \"\"t3\" a\nNONE x y\n}\n",
                             rules));
    const auto& block = rules.getRules(L"BLOCK");
    ASSERT_EQ(block.size(), 4u);
    EXPECT_EQ(block[0].count, 2u);
    EXPECT_EQ(block[0].type, L"t1");
    EXPECT_EQ(block[0].formats, (std::vector<std::wstring>{L"", L"", L""}));
    EXPECT_EQ(block[1].type, L"t2");
    EXPECT_EQ(block[1].formats, (std::vector<std::wstring>{L"a", L"b", L""}));
    EXPECT_EQ(block[2].type, L"t3");
    EXPECT_EQ(block[2].formats, (std::vector<std::wstring>{L"a", L"", L""}));
    ASSERT_EQ(block[0].patterns.size(), 3u);
    EXPECT_TRUE(block[0].patterns[0]->match(L"a"));
    EXPECT_TRUE(block[0].patterns[1]->match(L"b"));
    EXPECT_FALSE(block[0].patterns[2]->compiled());
    // An entry naming no definition has no patterns and never matches.
    EXPECT_EQ(block[3].count, 0u);
    // The closing uncompiled pattern is there even with a count of 0, so the last element can be
    // read here too.
    ASSERT_EQ(block[3].patterns.size(), 1u);
    EXPECT_FALSE(block[3].patterns[0]->compiled());
    EXPECT_EQ(block[3].formats, (std::vector<std::wstring>{L""}));
}

TEST(SymbolRules, BlockStartStoresThePendingDefinition) {
    CSymbolDetectRules rules;
    // X is still pending when B{ is met, as a continuation could have followed. The block start
    // has to store it, or the entry would find no patterns and have a count of 0. The brace needs
    // no space before it.
    ASSERT_TRUE(parseSymbols(L"X \"^x$\"\nB{\nX t f\n}\nB {\nX u g\n}\n", rules));
    ASSERT_EQ(rules.getRules(L"B").size(), 1u);  // the second block of the name is dropped
    EXPECT_EQ(rules.getRules(L"B")[0].type, L"t");
    EXPECT_EQ(rules.getRules(L"B")[0].count, 1u);
}

struct FailCase {
    const wchar_t* text;
    const wchar_t* stored;  // a definition stored before the failing line, or null
};

// Holds no state; it only carries the FailCase to the test.
class SymbolRuleFailures : public testing::TestWithParam<FailCase> {};

TEST_P(SymbolRuleFailures, LineThatFitsNoKindEndsTheParse) {
    CSymbolDetectRules rules;
    EXPECT_FALSE(parseSymbols(GetParam().text, rules)) << GetParam().text;
    if (GetParam().stored)
        EXPECT_EQ(patternsOf(rules, GetParam().stored).size(), 1u) << GetParam().text;
    else
        EXPECT_TRUE(rules.namedPatterns().empty()) << GetParam().text;
    // AFTER stands behind the failing line in every text, so its absence shows that the parse
    // stopped there and did not skip the line.
    EXPECT_TRUE(patternsOf(rules, L"AFTER").empty());
}

// A definition is stored when the next one or a block begins. With the stray brace, the valid Q
// line has already stored P; with the empty pattern, the Q line itself fails while P is pending,
// so nothing is stored.
INSTANTIATE_TEST_SUITE_P(
    Table, SymbolRuleFailures,
    testing::Values(FailCase{L"\"x\"\nAFTER \"y\"\nZ \"z\"\n", nullptr},                       // continuation in state 0
                    FailCase{L"P \"p\"\nB {\n\"x\"\n}\nAFTER \"y\"\nZ \"z\"\n", L"P"},        // after a block start
                    FailCase{L"P \"p\"\nB {\nP t f\n\"x\"\n}\nAFTER \"y\"\n", L"P"},          // after an entry
                    FailCase{L"P \"p\"\nB {\n}\n\"x\"\nAFTER \"y\"\nZ \"z\"\n", L"P"},        // after a block end
                    FailCase{L"P \"p\"\nB {\nQ \"q\"\n}\nAFTER \"y\"\nZ \"z\"\n", L"P"},      // definition in a block
                    FailCase{L"P \"p\"\nQ \"q\"\n}\nAFTER \"y\"\nZ \"z\"\n", L"P"},           // block end outside a block
                    FailCase{L"P \"p\"\nQ \"\"\nAFTER \"y\"\n", nullptr}));  // an empty pattern; P was still pending

TEST(SymbolRules, CommentsBlankLinesAndCrLf) {
    CSymbolDetectRules lf, crlf;
    ASSERT_TRUE(parseSymbols(L"\nA \"^a$\"\nB {\nA t f\n}\n", lf));
    // The commented A would win if it were read, since the first definition of a name stays. The
    // literal is split after \x3000 because B is a hex digit and would join the escape. That
    // ideographic space counts as indentation, and the blank and carriage return behind f must not
    // end up in the format.
    ASSERT_TRUE(parseSymbols(L"\r\n// A \"no\"\r\n   A \"^a$\"\r\n\r\n\x3000" L"B {\r\n\tA t f \r\n}\r\n", crlf));
    EXPECT_EQ(patternsOf(crlf, L"A"), patternsOf(lf, L"A"));
    ASSERT_EQ(crlf.getRules(L"B").size(), 1u);
    EXPECT_EQ(crlf.getRules(L"B")[0].formats[0], L"f");
}

TEST(SymbolRules, WhatTheTextEndsWithIsKept) {
    CSymbolDetectRules rules;
    // No later line stores LAST, so the end of the text has to, with the continuation that lacks a
    // newline.
    ASSERT_TRUE(parseSymbols(L"A \"^a$\"\nB {\nA t f\n}\nLAST \"z\"\n\"w\"", rules));
    EXPECT_EQ(patternsOf(rules, L"LAST"), (std::vector<std::wstring>{L"z", L"w"}));
    CSymbolDetectRules open;
    // The block is never closed, yet its entry is kept and the parse succeeds.
    ASSERT_TRUE(parseSymbols(L"A \"^a$\"\nB {\nA t f\n", open));
    EXPECT_EQ(open.getRules(L"B").size(), 1u);
}

TEST(SymbolRules, LookupsOfWhatDoesNotExist) {
    CSymbolDetectRules rules;
    ASSERT_TRUE(parseSymbols(L"A \"^a$\"\n\"(\"\nB {\nA t f\n}\n", rules));
    EXPECT_TRUE(rules.getRules(L"NOBLOCK").empty());
    EXPECT_TRUE(rules.getRegexp(L"A", 0).compiled());
    EXPECT_FALSE(rules.getRegexp(L"A", 1).compiled());  // does not compile
    EXPECT_FALSE(rules.getRegexp(L"A", 2).compiled());  // no such index
    // A missing name or index gives an uncompiled expression and no error, so callers have to ask
    // compiled().
    EXPECT_FALSE(rules.getRegexp(L"NONE", 0).compiled());
    // The pattern that does not compile keeps its place in the list, so indexes still agree with
    // the definition.
    EXPECT_EQ(rules.getRegexps(L"A").size(), 2u);
    EXPECT_TRUE(rules.getRegexps(L"NONE").empty());
}

TEST(SymbolRules, SecondInitializeReplacesBlocksAndAddsPatterns) {
    CSymbolDetectRules rules;
    ASSERT_TRUE(parseSymbols(L"A \"^a$\"\nB {\nA t f\n}\n", rules));
    ASSERT_TRUE(parseSymbols(L"A \"^z$\"\nC \"^c$\"\nD {\nC u g\n}\n", rules));
    EXPECT_TRUE(rules.getRules(L"B").empty());
    EXPECT_EQ(rules.getRules(L"D").size(), 1u);
    // The first definition of a name also wins across calls: a second text can add C but cannot
    // redefine A.
    EXPECT_EQ(patternsOf(rules, L"A"), (std::vector<std::wstring>{L"^a$"}));
    EXPECT_TRUE(rules.getRegexp(L"A", 0).match(L"a"));
    EXPECT_TRUE(rules.getRegexp(L"C", 0).match(L"c"));
    EXPECT_TRUE(rules.clear());
    EXPECT_TRUE(rules.getRules(L"D").empty());
    EXPECT_TRUE(rules.getRegexp(L"C", 0).compiled());  // the named patterns stay
}

TEST(SymbolRules, InitializeFromFile) {
    CSymbolDetectRules rules;
    EXPECT_FALSE(rules.initialize(L"/nonexistent/symbols.txt"));
    const std::string path = testing::TempDir() + "tn_symbol_rules_file.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const char text[] = "CH \"^[\xE4\xB8\x80-\xE9\xBE\xBB]+$\"\nB {\nCH \"\" \"\"\n}\n";
    // UTF-8 bytes for the range U+4E00 to U+9FBB, written out so that the file does not depend on
    // the compiler's character set.
    std::fwrite(text, 1, sizeof text - 1, f);
    // The final zero of the array is left out, as it is not part of the rule text.
    std::fclose(f);
    // Turns each byte into one wide character, which gives the same path only if that path is
    // ASCII.
    const std::wstring wpath(path.begin(), path.end());
    EXPECT_TRUE(rules.initialize(wpath.c_str()));
    EXPECT_TRUE(rules.getRegexp(L"CH", 0).match(L"中文"));
    std::remove(path.c_str());
}

}  // namespace
