// Whole rule texts: definitions, sections, rule lines and the messages they draw.
#include <gtest/gtest.h>

#include <climits>

#include "common/log.h"
#include "front/tn/normalization_rule_parser.h"
#include "rule_text.h"

namespace {

using namespace vyn::tts::Putonghua::NNormalization;
using tn_test::parseNormalization;


// The message is compared in full, so an additional message fails the case just as a missing one
// does.
struct MessageCase {
    const wchar_t* text;
    const char* message;  // everything written on standard error
};

class RuleMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(RuleMessages, PrintsTheMessageWithColumnAndLine) {
    CNormalizationRules rules;
    // The rule set is discarded; what remains stored after an error is checked by the
    // NormalizationRules tests further down.
    EXPECT_EQ(parseNormalization(GetParam().text, rules), GetParam().message) << GetParam().text;
}

// Columns count from 0. A missing character is reported at the first nonblank found in its place:
// in "WordLen(0 2)" the 2 stands at 10. A bad integer is reported where it starts, so x, -x and +1
// all give 8. A misplaced operator is reported one past itself: the | at 28 gives 29. The first
// operator fixes the kind for its level, so a later one of the other kind is refused in either
// order. The range check comes directly after the second integer, before the string is read.
INSTANTIATE_TEST_SUITE_P(
    // A failed line ends its section, so the texts have no end line.
    RuleLines, RuleMessages,
    testing::Values(
        MessageCase{L"begin interpret t\nWordLen(0 2) : x", ", expected at col 10, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen 0,2) : x", "( expected at col 8, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen(x,2) : x", "illegal integer at col 8, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen(-x,2) : x", "illegal integer at col 8, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen(+1,2) : x", "illegal integer at col 8, in line 2 \n"},
        MessageCase{L"begin interpret t\nMatchWord(3,1,\"a\") : x",
                    "end pos shoule be larger than start pos at col 13, in line 2 \n"},
        MessageCase{L"begin interpret t\nMatchChar(3,1,\"a\") : x",
                    "end pos shoule be larger than start pos at col 13, in line 2 \n"},
        MessageCase{L"begin interpret t\nMatchRegexp(3,1,\"a\") : x",
                    "end pos should be larger than start pos at col 15, in line 2 \n"},
        MessageCase{L"begin interpret t\nMatchChar(0,0,\"\") : x", "illegal string at col 16, in line 2 \n"},
        MessageCase{L"begin interpret t\nMatchRegexp(0,0,\"\") : x", "illegal string at col 18, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordEndWith(0,\"\") : x", "illegal string at col 16, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordBeginWith(0,abc", "illegal string at col 19, in line 2 \n"},
        MessageCase{L"begin interpret t\nMatchWord(0,0,\"abc", "illegal string at col 18, in line 2 \n"},
        MessageCase{L"begin interpret t\nMatchWord(0,0,\"a\" : x", ") expected at col 18, in line 2 \n"},
        MessageCase{L"begin interpret t\nFoo(1) : x", "unknown verb \"Foo\" at col 3, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen(0,2) & WordLen(0,3) | WordLen(0,4) : x",
                    "illegal | at col 29, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen(0,2) | WordLen(0,3) & WordLen(0,4) : x",
                    "illegal & at col 29, in line 2 \n"},
        MessageCase{L"begin interpret t\n& WordLen(0,2) : x", "illegal & at col 1, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen(0,2) | | true : x", "illegal | at col 16, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen(0,2) & : x",
                    "Condition statement not complete at col 15, in line 2 \n"},
        MessageCase{L"begin interpret t\n: x", "Condition statement not complete at col 0, in line 2 \n"},
        MessageCase{L"begin interpret t\n() : x", "Condition statement not complete at col 1, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen(0,2)", "illegal char at col 12, in line 2 \n"},
        MessageCase{L"begin interpret t\n1 : x", "illegal char at col 0, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen(0,2)) : x", ": expected at col 12, in line 2 \n"},
        MessageCase{L"begin interpret t\n(WordLen(0,2) : x", ") expected at col 14, in line 2 \n"},
        MessageCase{L"begin interpret t\nWordLen(0,2) :", "illegal format at col 14, in line 2 \n"},
        MessageCase{L"begin interpret t\ntrue : \"\"", "illegal format at col 9, in line 2 \n"},
        // only the first problem of a line is shown
        MessageCase{L"begin interpret t\nMatchChar(x,0,\"a\" : b", "illegal integer at col 10, in line 2 \n"}));

// Lines count from 1. A refused section is skipped through its end line, so its body draws no
// further messages. Interpret sections are duplicates when the name repeats, format sections only
// when name and expanded pattern both repeat: with S as "ab", "{S}c" becomes "abc" and clashes
// with the later "abc". The first line that is neither a definition nor a header ends the
// definitions, and reading goes on with the section after it.
INSTANTIATE_TEST_SUITE_P(
    Headers, RuleMessages,
    testing::Values(
        MessageCase{L"begin interpret a\nend\nfoo\n", "\"begin\" expected  at col 3, in line 3 \n"},
        MessageCase{L"begin blah x\n", "\"interpret\" or \"format\" expected  at col 10, in line 1 \n"},
        MessageCase{L"begin interpret a\ntrue : x\nend\nbegin interpret a\ntrue : y\nend\n",
                    "duplicate interpret rule for a at col 17, in line 4 \n"},
        MessageCase{L"begin format f\ntrue : x\nend\n", "illegal string in format rule f at col 14, in line 1 \n"},
        MessageCase{L"begin format f \"abc\ntrue : x\nend\n",
                    "illegal string in format rule f at col 19, in line 1 \n"},
        MessageCase{L"begin format f abc\ntrue : x\nend\n", "illegal string in format rule f at col 18, in line 1 \n"},
        MessageCase{L"S \"ab\"\nbegin format f \"{S}c\"\ntrue : x\nend\nbegin format f \"abc\"\ntrue : y\nend\n",
                    "duplicate format rule for f : abc at col 20, in line 5 \n"},
        // wide arguments come out as UTF-8
        MessageCase{L"begin format f \"年\"\ntrue : x\nend\nbegin format f \"年\"\ntrue : y\nend\n",
                    "duplicate format rule for f : 年 at col 18, in line 4 \n"},
        // the line that ends the definitions draws one message, not a second one as a header
        MessageCase{L"A \"x\"\nfoo bar\nbegin interpret a\ntrue : x\nend\n",
                    "illegal string in regular expression rule foo bar at col 0, in line 2 \n"},
        MessageCase{L"\"x\"\nbegin interpret a\nend\n",
                    "illegal string in regular expression rule \"x\" at col 0, in line 1 \n"}));

TEST(NormalizationRules, TextsWithoutSectionsGiveNoRules) {
    // Definitions serve only to be inserted into format patterns, so a text made of them alone
    // stores nothing, and leaving them unused is no error.
    for (const wchar_t* text : {L"", L"\n\n// only a comment\n", L"A \"x\"\n\"y\"\nB \"{A}\"\n"}) {
        CNormalizationRules rules;
        EXPECT_EQ(parseNormalization(text, rules), "");
        EXPECT_TRUE(rules.interpretRules.empty());
        EXPECT_TRUE(rules.formatRules.empty());
    }
}

TEST(NormalizationRules, ReadsSectionsAndRules) {
    CNormalizationRules rules;
    // A quoted line without a name adds another pattern to the definition above it. {DIGIT} takes
    // the first, {DIGIT[1]} the second, and NUM refers to DIGIT in turn, so "({NUM})" becomes
    // "([０-９]+)".
    const std::string messages = parseNormalization(
        L"\n// banner\nDIGIT \"[０-９]\"\n\"[0-9]\"\nNUM \"{DIGIT}+\"\n\n"
        L"begin interpret number\n"
        L"WordLen(0,2) : year / algorism\n"
        L"true : \"two words\"\n"
        L"end\n"
        L"begin interpret empty\nend\n"
        L"begin format year \"({NUM})\"\n"
        L"true : {1,readOneByOne,0}\n"
        L"end\n"
        L"begin format year \"{DIGIT[1]}+\"\n"
        L"true : x/y\n"
        L"end\n",
        rules);
    EXPECT_EQ(messages, "");
    ASSERT_EQ(rules.interpretRules.size(), 2u);
    const auto& number = rules.interpretRules.at(L"number");
    ASSERT_EQ(number.size(), 2u);
    // The rule from an interpret section carries 3, the one from a format section below carries 4.
    EXPECT_EQ(number[0].kind, 3);
    // In an interpret section the slash splits the result from its alternative, and the blanks
    // around it are dropped.
    EXPECT_EQ(number[0].result, L"year");
    EXPECT_EQ(number[0].alternative, L"algorism");
    EXPECT_EQ(number[1].result, L"two words");
    EXPECT_EQ(number[1].alternative, L"");
    // A section without rules is still stored under its name, so at() finds it.
    EXPECT_TRUE(rules.interpretRules.at(L"empty").empty());

    const auto& year = rules.formatRules.at(L"year");
    // Format sections of the same name are collected in one list in text order, each with its own
    // pattern and rules.
    ASSERT_EQ(year.size(), 2u);
    EXPECT_EQ(year[0].pattern, L"([０-９]+)");
    EXPECT_EQ(year[1].pattern, L"[0-9]+");
    ASSERT_EQ(year[0].rules.size(), 1u);
    EXPECT_EQ(year[0].rules[0].kind, 4);
    // Braces in a result are kept as written; only patterns have references replaced.
    EXPECT_EQ(year[0].rules[0].result, L"{1,readOneByOne,0}");
    EXPECT_EQ(year[1].rules[0].result, L"x/y");  // an unquoted result keeps its slash

    // The whole-text pattern of a section is compiled once, with the anchors.
    ASSERT_TRUE(year[0].wholeMatch && year[0].wholeMatch->compiled());
    EXPECT_TRUE(year[0].wholeMatch->match(L"１２"));
    // The text contains a match, but the trailing letter keeps it from covering the whole.
    EXPECT_FALSE(year[0].wholeMatch->match(L"１２a"));
}

TEST(NormalizationRules, FirstDefinitionOfANameStands) {
    CNormalizationRules rules;
    // The later "z" is ignored without disturbing the list built first, so {A} is still "x" and
    // {A[1]} still "y".
    parseNormalization(L"A \"x\"\n\"y\"\nA \"z\"\nbegin format f \"{A}{A[1]}\"\ntrue : r\nend\n", rules);
    EXPECT_EQ(rules.formatRules.at(L"f")[0].pattern, L"xy");
}

TEST(NormalizationRules, DefinitionCannotReferToItself) {
    CNormalizationRules rules;
    // A reference to the name being defined becomes empty text: "x{A}" gives "x" and "{A}y" gives
    // "y". The second line also belongs to A, so it does not pick up the "x" already read;
    // otherwise the result would be "xxy".
    parseNormalization(L"A \"x{A}\"\n\"{A}y\"\nbegin format f \"{A}{A[1]}\"\ntrue : r\nend\n", rules);
    EXPECT_EQ(rules.formatRules.at(L"f")[0].pattern, L"xy");
}

TEST(NormalizationRules, EscapesApplyToPatternsButNotToConditions) {
    CNormalizationRules rules;
    // The doubled backslash in the source puts a backslash and a t into the rule text. The
    // definition turns them into a tab, while the condition keeps both characters, as the last
    // check shows.
    parseNormalization(L"T \"a\\tb\"\nbegin format f \"{T}\"\nMatchRegexp(0,0,\"a\\tb\") : r\nend\n", rules);
    const auto& section = rules.formatRules.at(L"f")[0];
    EXPECT_EQ(section.pattern, L"a\tb");
    const auto* cond = dynamic_cast<const CNormalizationConditionMatchRegexp*>(section.rules[0].condition.get());
    ASSERT_NE(cond, nullptr);
    EXPECT_EQ(cond->pattern, L"a\\tb");
}

TEST(NormalizationRules, MisspeltEndLineStillEndsTheSection) {
    CNormalizationRules rules;
    // "End" is not recognized as the closing word and is read as an unknown verb. The failed line
    // closes the section, and as it stands where the end line belongs, the next line is a header
    // again and no rule is lost.
    EXPECT_EQ(parseNormalization(L"begin interpret a\ntrue : x\nEnd\nbegin interpret b\ntrue : y\nend\n", rules),
              "unknown verb \"End\" at col 3, in line 3 \n");
    ASSERT_EQ(rules.interpretRules.at(L"a").size(), 1u);
    EXPECT_EQ(rules.interpretRules.at(L"b").size(), 1u);
}

TEST(NormalizationRules, MissingEndLineLosesTheNextSection) {
    CNormalizationRules rules;
    // The header of b is read as a rule line of a, fails and closes a. With that header used up,
    // the two remaining lines of b are each taken for headers and draw a message. Reading recovers
    // at the header of c.
    const std::string messages = parseNormalization(
        L"begin interpret a\ntrue : x\n"
        L"begin interpret b\ntrue : y\nend\n"
        L"begin interpret c\ntrue : z\nend\n",
        rules);
    EXPECT_EQ(messages,
              "unknown verb \"begin\" at col 5, in line 3 \n"
              "\"begin\" expected  at col 4, in line 4 \n"
              "\"begin\" expected  at col 3, in line 5 \n");
    // The rule read before the failure is kept in a; b never came into being.
    ASSERT_EQ(rules.interpretRules.size(), 2u);
    EXPECT_EQ(rules.interpretRules.at(L"a")[0].result, L"x");
    EXPECT_EQ(rules.interpretRules.at(L"c")[0].result, L"z");
}

TEST(NormalizationRules, FailedRuleLineEndsItsSectionWithTheRulesBeforeIt) {
    CNormalizationRules rules;
    const std::string messages = parseNormalization(
        L"begin format f \"a\"\ntrue : 1\nFoo : 2\ntrue : 3\nend\nbegin format g \"b\"\ntrue : 4\nend\n", rules);
    EXPECT_EQ(messages,
              "unknown verb \"Foo\" at col 3, in line 3 \n"
              "\"begin\" expected  at col 4, in line 4 \n"
              "\"begin\" expected  at col 3, in line 5 \n");
    ASSERT_EQ(rules.formatRules.at(L"f")[0].rules.size(), 1u);
    EXPECT_EQ(rules.formatRules.at(L"g")[0].rules[0].result, L"4");
}

TEST(NormalizationRules, SkippedSectionsStoreNothingAndLaterSectionsRead) {
    CNormalizationRules rules;
    const std::string messages = parseNormalization(
        L"begin interpret a\ntrue : x\nend\n"
        L"begin interpret a\nWordLen(0,1) : y\ntrue : z\nend\n"
        L"begin format f\ntrue : q\nend\n"
        L"begin interpret b\ntrue : w\nend\n",
        rules);
    EXPECT_EQ(messages,
              "duplicate interpret rule for a at col 17, in line 4 \n"
              "illegal string in format rule f at col 14, in line 8 \n");
    // The first section stands; the rules of the duplicate are neither merged in nor put in its
    // place.
    ASSERT_EQ(rules.interpretRules.at(L"a").size(), 1u);
    EXPECT_EQ(rules.interpretRules.at(L"a")[0].result, L"x");
    EXPECT_EQ(rules.interpretRules.at(L"b")[0].result, L"w");
    // Counted and not looked up, since at() would throw on the missing name.
    EXPECT_EQ(rules.formatRules.count(L"f"), 0u);
}

TEST(NormalizationRules, EmptyQuotedPatternIsTheEmptyPattern) {
    CNormalizationRules rules;
    // The quotes must be there but may be empty; a header without them is refused. Text directly
    // after the closing quote is ignored.
    EXPECT_EQ(parseNormalization(L"begin format f \"\"abc\ntrue : x\nend\n", rules), "");
    ASSERT_EQ(rules.formatRules.at(L"f").size(), 1u);
    EXPECT_EQ(rules.formatRules.at(L"f")[0].pattern, L"");
}

TEST(NormalizationRules, SectionOpenAtTheEndIsDropped) {
    CNormalizationRules rules;
    // A section is stored when it is closed, so reaching the end of the text inside b drops its
    // rule, without a message.
    EXPECT_EQ(parseNormalization(L"begin interpret a\ntrue : x\nend\nbegin interpret b\ntrue : y\n", rules), "");
    EXPECT_EQ(rules.interpretRules.size(), 1u);
    EXPECT_EQ(rules.interpretRules.count(L"b"), 0u);
}

TEST(NormalizationRules, CrLfIndentationAndCommentsReadAlike) {
    CNormalizationRules plain, dressed;
    const std::wstring body = L"A \"x\"\nbegin interpret a\nWordLen(0,2) : y\nend\nbegin format f \"{A}\"\ntrue : z\nend\n";
    // Covers carriage returns, indentation by blanks, a tab and an ideographic space, a blank
    // before the line end, and a commented-out header that must not open a section. The last line
    // has no line break and still has to close its section, or f would be dropped.
    const std::wstring crlf =
        L"\r\n  A \"x\"\r\n\t// note\r\n begin interpret a\r\n\x3000  WordLen(0,2) : y \r\n  end\r\n"
        L"// begin interpret ignored\r\nbegin format f \"{A}\"\r\ntrue : z\r\nend";
    EXPECT_EQ(parseNormalization(body, plain), "");
    EXPECT_EQ(parseNormalization(crlf, dressed), "");
    // Also shows that neither the trailing blank nor the carriage return ends up in the result.
    EXPECT_EQ(dressed.interpretRules.at(L"a")[0].result, L"y");
    EXPECT_EQ(dressed.formatRules.at(L"f")[0].pattern, L"x");
    EXPECT_EQ(dressed.formatRules.at(L"f")[0].rules[0].result, L"z");
}

TEST(NormalizationRules, TextAfterTheResultAndTheEndLineIsIgnored) {
    CNormalizationRules rules;
    // A quoted string ends at its closing quote, so the words behind the alternative are dropped.
    // An end line is known by its first word; if it were not, this section would be left open and
    // not stored.
    EXPECT_EQ(parseNormalization(L"begin interpret a\ntrue : \"x y\" / \"u v\" trailing words\nend of it\n", rules), "");
    const auto& rule = rules.interpretRules.at(L"a").at(0);
    EXPECT_EQ(rule.result, L"x y");
    EXPECT_EQ(rule.alternative, L"u v");
}

TEST(NormalizationRules, InitializeReplacesAndClearEmpties) {
    CNormalizationRules rules;
    // The same rule set is filled twice on purpose: the second text must remove what the first one
    // stored, not add to it.
    parseNormalization(L"begin interpret a\ntrue : x\nend\n", rules);
    parseNormalization(L"begin interpret b\ntrue : y\nend\n", rules);
    EXPECT_EQ(rules.interpretRules.count(L"a"), 0u);
    EXPECT_EQ(rules.interpretRules.count(L"b"), 1u);
    EXPECT_TRUE(rules.clear());
    EXPECT_TRUE(rules.interpretRules.empty());
}

TEST(NormalizationRules, RuleCopiesShareTheirConditionBeyondTheRuleSet) {
    // Declared outside the block so that it outlives the rule set it is copied from.
    TNormalizationRule copy;
    {
        CNormalizationRules rules;
        parseNormalization(L"begin interpret a\nWordLen(0,1) : x\nend\n", rules);
        copy = rules.interpretRules.at(L"a")[0];
        // The same address shows that copying a rule shares the condition and does not clone it.
        EXPECT_EQ(copy.condition.get(), rules.interpretRules.at(L"a")[0].condition.get());
    }
    const std::vector<vyn::tts::Putonghua::CTextPiece> pieces = {{L"a", L"", L"", L"", L""}};
    // The rule set is destroyed by now, so this works only because the copy keeps the condition
    // alive. "a" has length 1, which WordLen(0,1) accepts.
    EXPECT_TRUE(copy.condition->evaluate(pieces, 0, 0));
}

TEST(NormalizationRules, InitializeFromFile) {
    CNormalizationRules rules;
    // A file that cannot be opened is reported through the return value.
    EXPECT_FALSE(rules.initialize(L"/nonexistent/rules.txt"));
    const std::string path = testing::TempDir() + "tn_rules_file.txt";
    // Binary mode writes the bytes unchanged on every platform.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The literal is split after the byte order mark because a hex escape takes in all hex digits
    // that follow, and the b and e of "begin" would count as such. The mark has to be skipped on
    // reading, or the first line would not be recognized as a header.
    const char text[] = "\xEF\xBB\xBF" "begin format 年 \"\xE5\xB9\xB4\"\ntrue : x\nend\nbegin interpret a\ntrue : y\nend\n";
    // The terminating null of the literal is left out of the file.
    std::fwrite(text, 1, sizeof text - 1, f);
    std::fclose(f);
    // Widens byte by byte, which is right only while the temporary path is plain ASCII.
    const std::wstring wpath(path.begin(), path.end());
    // Progress lines share standard error with warnings: silence them to see that no warning comes.
    const int level = sg_log_level;
    // The level is global and is put back below. Between here and there use EXPECT only: a failing
    // ASSERT would return early and leave later tests with the changed level.
    sg_log_level = -1;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(rules.initialize(wpath.c_str()));
    // the name of a section is letters only, so the header names the format "" and its pattern is 年
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    sg_log_level = level;
    EXPECT_EQ(rules.formatRules.at(L"").at(0).pattern, L"年");
    EXPECT_EQ(rules.interpretRules.at(L"a").at(0).result, L"y");
    std::remove(path.c_str());
}

}  // namespace
