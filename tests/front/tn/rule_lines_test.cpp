// The rule parsers tell their line shapes apart by hand: every line over a small alphabet, up to six
// characters, is taken exactly when the regular expression of its shape matches it, with the same
// groups.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/regexp.h"
#include "front/tn/rule_lines.h"

namespace {

using namespace vyn::tts::Putonghua;

// Needs the result of a successful match on this same line, since it cuts the group out by the
// offsets stored there.
std::wstring group(const std::wstring& line, const vyn::RegExp::match_result& m, int i) {
    return line.substr(static_cast<size_t>(m.substart(i)), static_cast<size_t>(m.sublength(i)));
}

TEST(RuleLines, ShapesAgreeWithTheirExpressions) {
    const vyn::RegExp::regexp definition(L"^([^ \t]+)[ \t]+\"(.+)\"$");
    const vyn::RegExp::regexp continuation(L"^\"(.+)\"$");
    const vyn::RegExp::regexp blockStart(L"^([^ \t]+)[ \t]*{$");
    const vyn::RegExp::regexp entry(L"^([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)$");
    // The ideographic space looks blank but belongs to names, as the expressions separate on space
    // and tab only. The expressions see the line through c_str() and stop at a zero character, so
    // the hand-written matchers must treat it as the end too.
    const std::wstring alphabet = std::wstring(L" \t\"{a") + static_cast<wchar_t>(0x3000) + L'\0';
    const size_t k = alphabet.size();
    size_t taken[4] = {0, 0, 0, 0};
    // The shortest definition, such as a "a", and the shortest entry, a a a, need five characters,
    // so six leave room for one extra anywhere. With seven characters in the alphabet this makes
    // 137257 lines.
    for (size_t length = 0; length <= 6; ++length) {
        size_t count = 1;
        for (size_t i = 0; i < length; ++i) count *= k;
        for (size_t code = 0; code < count; ++code) {
            std::wstring line;
            // The code is read as a number in base k with the lowest digit first: for length 2,
            // code 9 gives 9 % 7 = 2, a double quote, then 1, a tab.
            for (size_t c = code, i = 0; i < length; ++i, c /= k) line += alphabet[c % k];
            vyn::RegExp::match_result m;

            size_t nameEnd = 0, textStart = 0;
            const bool isDefinition = matchDefinitionLine(line, nameEnd, textStart);
            ASSERT_EQ(isDefinition, definition.match(line.c_str(), &m)) << code << " " << length;
            if (isDefinition) {
                ++taken[0];
                ASSERT_EQ(line.substr(0, nameEnd), group(line, m, 1));
                // textStart points just behind the opening quote, where group 2 begins.
                ASSERT_EQ(textStart, static_cast<size_t>(m.substart(2)));
            }
            ASSERT_EQ(matchContinuationLine(line), continuation.match(line.c_str())) << code << " " << length;
            taken[1] += matchContinuationLine(line);

            const bool isBlock = matchBlockStartLine(line, nameEnd);
            ASSERT_EQ(isBlock, blockStart.match(line.c_str(), &m)) << code << " " << length;
            if (isBlock) {
                ++taken[2];
                ASSERT_EQ(line.substr(0, nameEnd), group(line, m, 1));
            }
            std::wstring a, b, c;
            const bool isEntry = matchEntryLine(line, a, b, c);
            ASSERT_EQ(isEntry, entry.match(line.c_str(), &m)) << code << " " << length;
            if (isEntry) {
                ++taken[3];
                ASSERT_EQ(a, group(line, m, 1));
                ASSERT_EQ(b, group(line, m, 2));
                ASSERT_EQ(c, group(line, m, 3));
            }
        }
    }
    // Without this, matchers and expressions that both refused everything would also agree.
    for (size_t t : taken) EXPECT_GT(t, 10u);  // every shape was met
}

// Lines read in place from a stream over characters in memory come out as std::getline gives them,
// with the same stream state after each read; other streams are read by std::getline itself.
TEST(RuleLines, LinesReadInPlaceAsGetlineReadsThem) {
    // The explicit length 6 keeps the embedded zeros, at which a plain literal would end. Carriage
    // returns must stay in the lines, because only the newline separates them.
    const std::vector<std::wstring> texts = {L"", L"a", L"a\n", L"\n", L"\n\n", L"ab\ncd", L"ab\ncd\n\n",
                                             std::wstring(L"a\0b\n\0\n", 6), L"x\r\ny\r\n", L" \t\n  "};
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::Message() << "text of " << text.size() << " characters");
        std::wistringstream expected(text);
        vyn::cmn::inputcharstream<wchar_t> inPlace(text);
        std::wistringstream other(text);
        // The old content shows whether a read cleared its string: getline on the empty text
        // fails, yet leaves the string empty.
        std::wstring want = L"stale", got = L"stale", viaOther = L"stale";
        // No text has more than three lines, so the later reads also check repeated failure at the
        // end.
        for (int i = 0; i < 6; ++i) {
            const bool more = static_cast<bool>(std::getline(expected, want, L'\n'));
            EXPECT_EQ(readRuleLine(inPlace, got), more) << "read " << i;
            EXPECT_EQ(readRuleLine(other, viaOther), more) << "read " << i;
            EXPECT_EQ(got, want) << "read " << i;
            EXPECT_EQ(viaOther, want) << "read " << i;
            // A last line without a newline is read successfully but already sets eofbit; after
            // "a\n" that bit comes only with the next, failing read.
            EXPECT_EQ(inPlace.rdstate(), expected.rdstate()) << "read " << i;
        }
    }
}

}  // namespace
