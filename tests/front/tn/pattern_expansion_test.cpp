/*
 * Checks how pattern texts are expanded: {name} and {name[index]} are replaced by named patterns,
 * and backslash escapes are resolved. A table of cases runs through one parameterised test against
 * fixed definitions. A separate test then confirms that the normalisation and symbol rule parsers
 * give the same expansion for the same text.
 */
#include <gtest/gtest.h>

#include "front/tn/normalization_rule_parser.h"
#include "front/tn/pattern_expansion.h"
#include "front/tn/symbol_rules.h"

namespace {

using vyn::tts::Putonghua::expandPatternReferences;
using vyn::tts::Putonghua::NamedPatterns;

struct ExpansionCase {
    const wchar_t* text;
    const wchar_t* expected;
};

class Expansion : public testing::TestWithParam<ExpansionCase> {};

TEST_P(Expansion, ExpandsReferencesAndEscapes) {
    // A has the valid indexes 0 and 1, the empty name lets {} resolve, and C is left out so that
    // the table can ask for a missing name.
    const NamedPatterns defs = {{L"A", {L"x", L"y"}}, {L"B", {L"z"}}, {L"", {L"e"}}};
    EXPECT_EQ(expandPatternReferences(GetParam().text, defs), GetParam().expected) << GetParam().text;
}

// Text is scanned once from left to right and output is not read again: in \\t the first two
// characters become one backslash and the t stays a letter, and the \x that comes from \{A} is not
// taken for a hexadecimal escape. Unknown or incomplete escapes stay as written.
INSTANTIATE_TEST_SUITE_P(
    Table, Expansion,
    testing::Values(ExpansionCase{L"{A}", L"x"}, ExpansionCase{L"{A[1]}", L"y"}, ExpansionCase{L"<{A[0]}{B}>", L"<xz>"},
                    ExpansionCase{L"{}", L"e"},
                    // missing names and indexes give nothing, never a pattern out of range
                    ExpansionCase{L"a{C}b", L"ab"}, ExpansionCase{L"a{A[2]}b", L"ab"},
                    ExpansionCase{L"a{A[99999999999999999999]}b", L"ab"}, ExpansionCase{L"a{A[-1]}b", L"ab"},
                    ExpansionCase{L"a{A[x]}b", L"ab"},
                    // references that are not closed
                    ExpansionCase{L"a{A", L"a"}, ExpansionCase{L"a{A[1}b", L"ab"}, ExpansionCase{L"a{A[1]xb", L"axb"},
                    ExpansionCase{L"a{A[1]", L"a"}, ExpansionCase{L"a{A[1", L"a"},
                    // escapes
                    ExpansionCase{L"\\\\", L"\\"}, ExpansionCase{L"a\\tb", L"a\tb"}, ExpansionCase{L"[\\x19]", L"[\x19]"},
                    ExpansionCase{L"\\d", L"\\d"}, ExpansionCase{L"\\<", L"\\<"}, ExpansionCase{L"\\{A}", L"\\x"},
                    ExpansionCase{L"ab\\", L"ab\\"}, ExpansionCase{L"\\x1", L"\\x1"}, ExpansionCase{L"\\\\t", L"\\t"},
                    // a double quote ends the text, also after a backslash
                    ExpansionCase{L"x\"tail{A}", L"x"}, ExpansionCase{L"\\\"tail", L"\\"}, ExpansionCase{L"", L""}));

// The table's cases run as suite Table/Expansion, so this plain test can use the bare name without
// a fixture clash.
TEST(Expansion, BothParsersExpandAlike) {
    const NamedPatterns defs = {{L"A", {L"x", L"y"}}};
    const std::wstring text = L"{A[1]}\\t{A}";
    EXPECT_EQ(vyn::tts::Putonghua::NNormalization::CNormalizationRuleParser::getRealRegexp(text, defs), L"y\tx");
    EXPECT_EQ(vyn::tts::Putonghua::NSymbol::CSymbolDetectRules::getRealRegexp(text, defs), L"y\tx");
}

}  // namespace
