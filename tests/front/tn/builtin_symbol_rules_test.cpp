// The built-in symbol-detection text: it reads completely and classifies the kinds of runs it names.
#include <gtest/gtest.h>

#include "front/tn/builtin_rule_texts.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/symbol_detect.h"
#include "rule_text.h"

namespace {

using vyn::tts::Putonghua::CSymbolDetect;
using vyn::tts::Putonghua::NSymbol::CSymbolDetectRules;

// Parses the text once per suite and shares the result among its tests, which only read it. The
// derived parameterised fixtures inherit the set-up and tear-down, so each of those suites parses
// again and frees its own copy.
class BuiltinSymbolRules : public testing::Test {
protected:
    static void SetUpTestSuite() {
        rules_ = new CSymbolDetectRules;
        const std::string_view utf8 = vyn::tts::Putonghua::builtinSymbolRules();
        text_ = new std::wstring(vyn::str::mbstowcs(std::string(utf8), vyn::str::eUTF8));
        // The capture wraps the parse alone, so the messages hold only what the parser wrote to
        // stderr. The outcome is stored rather than checked here; the first test asserts it.
        testing::internal::CaptureStderr();
        parsed_ = tn_test::parseSymbols(*text_, *rules_);
        messages_ = new std::string(testing::internal::GetCapturedStderr());
    }
    static void TearDownTestSuite() {
        delete rules_;
        delete text_;
        delete messages_;
    }
    static CSymbolDetectRules* rules_;
    static std::wstring* text_;
    static std::string* messages_;
    static bool parsed_;
};

CSymbolDetectRules* BuiltinSymbolRules::rules_ = nullptr;
std::wstring* BuiltinSymbolRules::text_ = nullptr;
std::string* BuiltinSymbolRules::messages_ = nullptr;
bool BuiltinSymbolRules::parsed_ = false;

TEST_F(BuiltinSymbolRules, ParsesSilentlyAndCompletely) {
    EXPECT_TRUE(parsed_);
    EXPECT_EQ(*messages_, "");
    EXPECT_EQ(text_->front(), L'\n');  // the text begins with an empty line
    EXPECT_EQ(rules_->namedPatterns().size(), 117u);
    EXPECT_EQ(rules_->ruleBlocks().size(), 1u);
    EXPECT_EQ(rules_->getRules(L"REGEXP_STRICT").size(), 25u);
    // REGEXP_ALLSYMBOL is the last definition of the text, the strict block follows it.
    const size_t last = text_->find(L"\nREGEXP_ALLSYMBOL");
    // Stops the test here, because the position is used in the search below.
    ASSERT_NE(last, std::wstring::npos);
    // The first closing quote at a line end after this name must also be the last one before the
    // strict block, so no other quoted definition can lie between them.
    EXPECT_EQ(text_->find(L"\"\n", last + 1), text_->rfind(L"\"\n", text_->find(L"\nREGEXP_STRICT")));
}

TEST_F(BuiltinSymbolRules, RunPatternIsTheNegatedChineseClass) {
    const auto& named = rules_->namedPatterns();
    // the third range is of compatibility ideographs, U+F900 to U+FAD9
    EXPECT_EQ(named.at(L"REGEXP_ALLSYMBOL"), (std::vector<std::wstring>{L"([^\x4E00-\x9FBB\x3400-\x4DB5\xF900-\xFAD9])+"}));
    EXPECT_EQ(named.at(L"TERMINATOR_PARAGRAPH"), (std::vector<std::wstring>{L"[\x19]"}));
    EXPECT_EQ(named.at(L"SPACE"), (std::vector<std::wstring>{L" \t\x3000"}));
    const vyn::cmn::CRegexp& run = rules_->getRegexp(L"REGEXP_ALLSYMBOL", 0);
    ASSERT_TRUE(run.compiled());
    // Pins the size of the compiled code, so a change in how the class compiles is noticed even
    // when the pattern text stays the same.
    EXPECT_EQ(run.code().length(), 28012);
}

TEST_F(BuiltinSymbolRules, EveryDefinitionCompiles) {
    for (const auto& [name, patterns] : rules_->namedPatterns())
        for (size_t i = 0; i < patterns.size(); ++i)
            EXPECT_TRUE(rules_->getRegexp(name, i).compiled()) << name << "[" << i << "]";
}

// What one row of the strict block should hold: the definition it names, how many patterns that
// has, and the type and formats it assigns.
struct StrictRow {
    const wchar_t* definition;
    size_t patterns;
    const wchar_t* type;
    std::vector<std::wstring> formats;  // one per pattern; empty when the row gives none
};

// Repeats one format for every pattern of a row: times(L"ymd", 4) gives four entries.
std::vector<std::wstring> times(const wchar_t* format, size_t n) { return std::vector<std::wstring>(n, format); }

TEST_F(BuiltinSymbolRules, StrictBlockRowsInOrder) {
    // Order is part of the contract, since an earlier row wins over a later one that also accepts
    // the text. The range row gives each pattern its own format: 1 + 1 + 3 + 3 + 3 + 1 + 3 = 15.
    const std::vector<StrictRow> rows = {
        {L"EMAIL_STRICT", 4, L"net", times(L"email", 4)},
        {L"URL_STRICT", 4, L"net", times(L"url", 4)},
        {L"YMD_STRICT", 4, L"date", times(L"ymd", 4)},
        {L"MDY_STRICT", 3, L"date", times(L"mdy", 3)},
        {L"DMY_STRICT", 3, L"date", times(L"dmy", 3)},
        {L"TIME_STRICT", 6, L"time", {}},
        {L"DURATION_STRICT", 24, L"duration", times(L"duration", 24)},
        {L"MEASURE_STRICT", 8, L"measure", {}},
        {L"PROPORTION_STRICT", 2, L"proportion", times(L"proportion", 2)},
        {L"RANGE_STRICT", 15, L"range",
         {L"percentageRange", L"moneyRange", L"ymdRange", L"ymdRange", L"ymdRange", L"mdyRange", L"mdyRange",
          L"mdyRange", L"dmyRange", L"dmyRange", L"dmyRange", L"yearRange", L"ymRange", L"ymRange", L"ymRange"}},
        {L"FRACTION_STRICT", 1, L"fraction", {}},
        {L"PERCENT_STRICT", 2, L"percentage", times(L"percentage", 2)},
        {L"MONEYTWO_STRICT", 1, L"moneytwo", {L"moneytwo"}},
        {L"MONEY_STRICT", 1, L"money", {L"money"}},
        {L"TRAIN_STRICT", 1, L"train", {L"train"}},
        {L"NUMBERTWO_STRICT", 1, L"numbertwo", {}},
        {L"NUMBER_STRICT", 2, L"number", {}},
        {L"MEASURETWO_STRICT", 1, L"measuretwo", {}},
        {L"MODEL_STRICT", 5, L"model", times(L"model", 5)},
        {L"HTML_ENTITY_STRICT", 1, L"alnum", {}},
        {L"PUNCTUATION_STRICT", 3, L"puncoriginal", {}},
        {L"ALNUMS_STRICT", 1, L"alnum", {}},
        {L"CHINESE_CHARACTERS", 1, L"", {}},
        {L"KONG_STRICT", 1, L"kong", {L"ignore"}},
        {L"ENG_STRICT", 1, L"model", {L"model"}},
    };
    const auto& block = rules_->getRules(L"REGEXP_STRICT");
    // Must hold before the loop, which indexes the block by the row numbers of the table.
    ASSERT_EQ(block.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const StrictRow& row = rows[r];
        const auto& rule = block[r];
        SCOPED_TRACE(testing::Message() << "row " << r + 1);
        EXPECT_EQ(rules_->namedPatterns().at(row.definition).size(), row.patterns);
        // Fatal on a mismatch, since the loop at the end of this body uses the count to index the
        // patterns.
        ASSERT_EQ(rule.count, row.patterns);
        EXPECT_EQ(rule.type, row.type);
        std::vector<std::wstring> formats = row.formats.empty() ? times(L"", row.patterns) : row.formats;
        // The parsed rule keeps one empty entry after its formats, so a row of 4 patterns has 5.
        formats.emplace_back();
        EXPECT_EQ(rule.formats, formats);
        // The entry's compiled patterns are those of the definition it names.
        for (size_t i = 0; i < rule.count; ++i) {
            ASSERT_TRUE(rule.patterns[i]->compiled()) << i;
            // Equal length of compiled code stands in for being the same pattern; it would not
            // tell apart two patterns that compile to the same size.
            EXPECT_EQ(rule.patterns[i]->code().length(), rules_->getRegexp(row.definition, i).code().length()) << i;
        }
    }
}

struct Example {
    const wchar_t* text;
    const wchar_t* type;
    const wchar_t* format;
};

class BuiltinStrictFormats : public BuiltinSymbolRules, public testing::WithParamInterface<Example> {};

TEST_P(BuiltinStrictFormats, Classifies) {
    // Filled with a marker so that the call has to overwrite all three, even where the right
    // answer is empty.
    std::wstring type = L"stale", format = L"stale", extra = L"stale";
    // True is expected even for text that no rule accepts; such text is recognised by its empty
    // type, as in the last two examples.
    EXPECT_TRUE(CSymbolDetect::detectFormat(*rules_, GetParam().text, type, format, extra));
    EXPECT_EQ(type, GetParam().type);
    EXPECT_EQ(format, GetParam().format);
    EXPECT_EQ(extra, L"");
}

// Text is given in full width, the form the rules accept; half-width abc matches none. Some
// examples depend on an earlier row declining: ３：７５ has to be passed over by the time row to reach
// proportion, and ２５／１２／２０１１ by the month-first row to be read day first.
INSTANTIATE_TEST_SUITE_P(
    Rows, BuiltinStrictFormats,
    testing::Values(
        Example{L"ａｂｃ．ｄ＠ｅｘａｍｐｌｅ．ｃｏｍ", L"net", L"email"},
        Example{L"ｍａｉｌｔｏ：ｌｉ＠ｍａｉｌ．ｃｎ", L"net", L"email"},
        Example{L"ｗｗｗ．ｅｘａｍｐｌｅ．ｃｏｍ", L"net", L"url"},
        Example{L"ｈｔｔｐ：／／ｗｗｗ．ｓｉｎａ．ｃｏｍ．ｃｎ／ｎｅｗｓ", L"net", L"url"},
        Example{L"１９２．１６８．１．１", L"net", L"url"},
        Example{L"２０１１／１２／２５", L"date", L"ymd"},
        Example{L"２０１１－１２－２５", L"date", L"ymd"},
        Example{L"１２／２５／２０１１", L"date", L"mdy"},
        Example{L"２５／１２／２０１１", L"date", L"dmy"},
        Example{L"１２：３０", L"time", L""},
        Example{L"１２：３０：４５", L"time", L""},
        Example{L"８：００ａｍ", L"time", L""},
        Example{L"８：００－９：３０", L"time", L""},
        Example{L"３ｈ２０", L"duration", L"duration"},
        Example{L"３’２０″", L"duration", L"duration"},
        Example{L"３．５ｋｇ", L"measure", L""},
        Example{L"１０－２０ｋｍ", L"measure", L""},
        Example{L"３：７５", L"proportion", L"proportion"},
        Example{L"５０％－６０％", L"range", L"percentageRange"},
        Example{L"２０１１．１２．２５－２０１２．１．１", L"range", L"ymdRange"},
        Example{L"（１９９８－２００８）", L"range", L"yearRange"},
        Example{L"１／２", L"fraction", L""},
        Example{L"５０％", L"percentage", L"percentage"},
        Example{L"￥１，２３４５", L"moneytwo", L"moneytwo"},
        Example{L"￥１２", L"money", L"money"},
        Example{L"ＨＫ＄３．５", L"money", L"money"},
        Example{L"Ｇ１２３", L"train", L"train"},
        Example{L"１，２３４５", L"numbertwo", L""},
        Example{L"１，２３４，５６７", L"number", L""},
        Example{L"１２３", L"number", L""},
        Example{L"ｋｇ／ｃｍ", L"measuretwo", L""},
        Example{L"ＡＢＣ", L"model", L"model"},
        Example{L"－ＸＹ２", L"model", L"model"},
        Example{L"&lt;", L"alnum", L""},
        Example{L"，", L"puncoriginal", L""},
        Example{L"《", L"puncoriginal", L""},
        Example{L"中文ａｂ", L"", L""},
        Example{L"\x3000\x3000\x3000", L"kong", L"ignore"},
        // accepted by no rule
        Example{L"abc", L"", L""},
        Example{L"＃＃", L"", L""}));

TEST_F(BuiltinSymbolRules, LetterRunsReachModelBeforeTheirOwnRows) {
    // ALNUMS_STRICT and ENG_STRICT accept these, but MODEL_STRICT comes first in the block.
    for (const wchar_t* text : {L"ＡＢｃ", L"ａ１"}) {
        // Shows that the later row would take the text too, so the type model below comes from row
        // order and not from ALNUMS_STRICT failing to match.
        EXPECT_TRUE(rules_->getRegexp(L"ALNUMS_STRICT", 0).match(text));
        std::wstring type, format, extra;
        CSymbolDetect::detectFormat(*rules_, text, type, format, extra);
        EXPECT_EQ(type, L"model") << text;
    }
    EXPECT_TRUE(rules_->getRegexp(L"ENG_STRICT", 0).match(L"ＡＢｃ"));
}

// An expected run, with offset and length counted in wide characters.
struct Run {
    const wchar_t* text;
    int start, length;  // -1: no run
};

class BuiltinRuns : public BuiltinSymbolRules, public testing::WithParamInterface<Run> {};

TEST_P(BuiltinRuns, FindsTheFirstRunOfNonChineseCharacters) {
    // Both start at -1, the value expected when nothing is found, so the call may either leave
    // them alone or set them.
    int start = -1, length = -1;
    const bool found = CSymbolDetect::detectSymbol(*rules_, GetParam().text, start, length);
    EXPECT_EQ(found, GetParam().start >= 0);
    EXPECT_EQ(start, GetParam().start);
    EXPECT_EQ(length, GetParam().length);
}

// In the date, 4 + 1 + 2 + 1 + 2 = 10 characters come before 日. The mixed line has Chinese
// characters from the edges of the ranges around ａｂ, and only that first run is reported, not the
// later ｃ. Full-width letters are not hex digits, so they do not extend the escape before them.
INSTANTIATE_TEST_SUITE_P(Texts, BuiltinRuns,
                         testing::Values(Run{L"中文汉字", -1, -1}, Run{L"", -1, -1},
                                         Run{L"２０１１／１２／２５日", 0, 10},
                                         Run{L"今天是２０１１年", 3, 4},
                                         Run{L"\x3400\xF900ａｂ\xFAD9\x9FBBｃ", 2, 2},
                                         Run{L"中\x9FBC文", 1, 1}));  // just past the last Chinese character

}  // namespace
