// The condition objects that rule lines build.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "front/tn/normalization_rule_parser.h"
#include "rule_text.h"

namespace {

using namespace vyn::tts::Putonghua::NNormalization;
using tn_test::parseNormalization;

// The condition of the single rule of an interpret section holding the line; null when none was stored.
class ConditionSyntax : public testing::Test {
protected:
    const CNormalizationCondition* parse(const std::wstring& ruleLine) {
        messages_ = parseNormalization(L"begin interpret t\n" + ruleLine + L"\nend\n", rules_);
        const auto it = rules_.interpretRules.find(L"t");
        // The section can be absent or stored without rules, so both are ruled out before the
        // first rule is taken.
        if (it == rules_.interpretRules.end() || it->second.empty()) return nullptr;
        return it->second[0].condition.get();
    }
    CNormalizationRules rules_;
    std::string messages_;
};

TEST_F(ConditionSyntax, VerbsBuildTheirConditions) {
    // The text gives the position first and the length second. A single length sets both bounds,
    // so 2 becomes the range 2 to 2.
    const auto* len = dynamic_cast<const CNormalizationConditionWordLen*>(parse(L"WordLen(-1, 2) : x"));
    ASSERT_NE(len, nullptr);
    EXPECT_EQ(len->position, -1);
    EXPECT_EQ(len->minLength, 2);
    EXPECT_EQ(len->maxLength, 2);

    // The given length itself passes: minLength is 3, not 4, and a maximum of -1 stands for no
    // upper limit.
    len = dynamic_cast<const CNormalizationConditionWordLen*>(parse(L"WordLenGreaterThan(1,3) : x"));
    ASSERT_NE(len, nullptr);
    EXPECT_EQ(len->minLength, 3);
    EXPECT_EQ(len->maxLength, -1);

    // Here too the given length is included, so lengths 0 to 3 pass.
    len = dynamic_cast<const CNormalizationConditionWordLen*>(parse(L"WordLenLessThan(0,3) : x"));
    ASSERT_NE(len, nullptr);
    EXPECT_EQ(len->minLength, 0);
    EXPECT_EQ(len->maxLength, 3);

    const auto* chars = dynamic_cast<const CNormalizationConditionMatchChar*>(parse(L"MatchChar(-2,16,\"a b\") : x"));
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(chars->from, -2);
    EXPECT_EQ(chars->to, 16);
    EXPECT_EQ(chars->chars, L"a b");  // blanks inside the quotes are characters too

    // {X} stays in the pattern, whereas a format header has such references replaced by the
    // definitions.
    const auto* re = dynamic_cast<const CNormalizationConditionMatchRegexp*>(parse(L"MatchRegexp(1,1,\"^{X}[０-９]\") : x"));
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->pattern, L"^{X}[０-９]");  // used as written
    EXPECT_EQ(messages_, "");
}

TEST_F(ConditionSyntax, ListsAreCutAtCommasAndTrimmed) {
    // The leading comma yields an empty first item, but the trailing one adds nothing after it.
    // Trimming also removes the ideographic space behind the second word.
    const auto* words = dynamic_cast<const CNormalizationConditionMatchWord*>(parse(L"MatchWord(-5,5,\",时间, 上午　,\") : x"));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->words, (std::vector<std::wstring>{L"", L"时间", L"上午"}));

    // Two commas in a row keep the empty item between them, which matters because an empty item
    // matches any piece that exists.
    const auto* begins = dynamic_cast<const CNormalizationConditionWordBeginWith*>(parse(L"WordBeginWith(1,\"＋,,－\") : x"));
    ASSERT_NE(begins, nullptr);
    EXPECT_EQ(begins->position, 1);
    EXPECT_EQ(begins->items, (std::vector<std::wstring>{L"＋", L"", L"－"}));

    const auto* ends = dynamic_cast<const CNormalizationConditionWordEndWith*>(parse(L"WordEndWith(0,\"ａｍ\") : x"));
    ASSERT_NE(ends, nullptr);
    EXPECT_EQ(ends->items, (std::vector<std::wstring>{L"ａｍ"}));

    // An empty string gives a list with no items, not a list with one empty item. MatchWord
    // accepts it, while WordBeginWith and WordEndWith need at least something in the quotes or
    // draw a message.
    const auto* empty = dynamic_cast<const CNormalizationConditionMatchWord*>(parse(L"MatchWord(0,0,\"\") : x"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->words.empty());
}

TEST_F(ConditionSyntax, TrueHasThreeSpellings) {
    for (const wchar_t* word : {L"true", L"TRUE", L"True"})
        EXPECT_NE(dynamic_cast<const CNormalizationConditionTrue*>(parse(std::wstring(word) + L" : x")), nullptr) << word;
}

TEST_F(ConditionSyntax, OperatorsNegationAndBrackets) {
    // One level takes only one kind of operator, so the & needs its brackets. The two | give one
    // node with three children, not nested pairs; the brackets around true leave no node of their
    // own.
    const auto* orCond = dynamic_cast<const CNormalizationConditionOr*>(
        parse(L"(WordLen(0,1) & WordLen(0,2)) | !WordLen(0,3) | (true) : x"));
    ASSERT_NE(orCond, nullptr);
    ASSERT_EQ(orCond->children.size(), 3u);
    const auto* andCond = dynamic_cast<const CNormalizationConditionAnd*>(orCond->children[0].get());
    ASSERT_NE(andCond, nullptr);
    EXPECT_EQ(andCond->children.size(), 2u);
    const auto* notCond = dynamic_cast<const CNormalizationConditionNot*>(orCond->children[1].get());
    ASSERT_NE(notCond, nullptr);
    EXPECT_NE(dynamic_cast<const CNormalizationConditionWordLen*>(notCond->child.get()), nullptr);
    EXPECT_NE(dynamic_cast<const CNormalizationConditionTrue*>(orCond->children[2].get()), nullptr);

    EXPECT_NE(dynamic_cast<const CNormalizationConditionNot*>(parse(L"!!true : x")), nullptr);
}

TEST_F(ConditionSyntax, AnOperandWithoutOperatorReplacesThePreviousOne) {
    // The line is accepted and the first condition is dropped; the two are not joined by an
    // implied &.
    const auto* chars = dynamic_cast<const CNormalizationConditionMatchChar*>(
        parse(L"MatchChar(0,0,\"a\") MatchChar(1,1,\"b\") : x"));
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(chars->chars, L"b");
}

TEST_F(ConditionSyntax, EndInsideAConditionEndsTheSection) {
    // "end" as an operand ends the expression without a condition: the section closes there.
    EXPECT_EQ(parse(L"WordLen(0,1) & end : x"), nullptr);
    EXPECT_EQ(messages_, "\"begin\" expected  at col 3, in line 3 \n");
    // After '!' or inside brackets it makes the line fail, without a message of its own.
    EXPECT_EQ(parse(L"!end : x"), nullptr);
    EXPECT_EQ(messages_, "\"begin\" expected  at col 3, in line 3 \n");
    EXPECT_EQ(parse(L"(end) : x"), nullptr);
    EXPECT_EQ(messages_, "\"begin\" expected  at col 3, in line 3 \n");
}

TEST_F(ConditionSyntax, FailedIntegerStillBuildsTheCondition) {
    // The missing integer is reported at the place where it should start, right after the bracket.
    // Reading then goes on, so the later arguments and the rule are still stored.
    const auto* chars = dynamic_cast<const CNormalizationConditionMatchChar*>(parse(L"MatchChar(,0,\"a\") : x"));
    EXPECT_EQ(messages_, "illegal integer at col 10, in line 2 \n");
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(chars->from, INT_MIN);
    EXPECT_EQ(chars->to, 0);
}

TEST_F(ConditionSyntax, LargeIntegersSaturate) {
    // Values outside the int range are clamped to its limits without a message; the second line
    // checks that the exact limits come through unchanged.
    const auto* len = dynamic_cast<const CNormalizationConditionWordLen*>(parse(L"WordLen(-99999999999,99999999999) : x"));
    ASSERT_NE(len, nullptr);
    EXPECT_EQ(messages_, "");
    EXPECT_EQ(len->position, INT_MIN);
    EXPECT_EQ(len->maxLength, INT_MAX);
    len = dynamic_cast<const CNormalizationConditionWordLen*>(parse(L"WordLen(-2147483648,2147483647) : x"));
    ASSERT_NE(len, nullptr);
    EXPECT_EQ(len->position, INT_MIN);
    EXPECT_EQ(len->maxLength, INT_MAX);
}

TEST_F(ConditionSyntax, DeepNestingIsRefusedWithAMessage) {
    // Taken from the parser so that the test follows a changed limit.
    const int depth = CNormalizationRuleParser::kMaxConditionDepth;
    // each bracket is one level, and so is the operand inside the last one
    EXPECT_NE(parse(std::wstring(depth - 1, L'(') + L"true" + std::wstring(depth - 1, L')') + L" : x"), nullptr);
    EXPECT_EQ(messages_, "");
    // Far more levels than the limit, to show that parsing stops at the limit and does not recurse
    // once for each '!'.
    const std::wstring tooDeep = std::wstring(100000, L'!') + L"true : x";
    EXPECT_EQ(parse(tooDeep), nullptr);
    // The second message comes from the end line, since the refused line has closed the section.
    EXPECT_EQ(messages_, "condition nested too deeply at col " + std::to_string(depth + 1) +
                             ", in line 2 \n\"begin\" expected  at col 3, in line 3 \n");
}

}  // namespace
