/*
 * Checks how rules written as text turn typed pieces into spoken readings. Rule text is parsed
 * into a Rules object, pieces are built around the text of interest, and transform works on one
 * index, leaving its format and reading in that piece for the expectations. Where a test presets
 * the format, its rules need no interpret section. The last tests call the digit and number
 * helpers directly, without a piece list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fold.h"
#include "front/tn/do_normalization.h"
#include "rule_text.h"

namespace {

using vyn::tts::Putonghua::CDoNormalization;
using vyn::tts::Putonghua::CTextPiece;
using vyn::tts::Putonghua::NNormalization::CNormalizationRules;

// Rules for one test, parsed without a message.
struct Rules {
    CNormalizationRules rules;
    // EXPECT_EQ does not stop the test: after a parse error the message is reported and the test
    // goes on with whatever rules holds.
    explicit Rules(const std::wstring& text) { EXPECT_EQ(tn_test::parseNormalization(text, rules), ""); }
};

CTextPiece piece(const std::wstring& text, const std::wstring& type = L"", const std::wstring& format = L"") {
    CTextPiece p;
    p.text = text;
    p.type = type;
    p.format = format;
    return p;
}

// The format is preset, so transform does not have to choose one, and the piece stands alone, so
// conditions on neighbours have nothing to look at.
std::wstring readAs(const CNormalizationRules& rules, const std::wstring& format, const std::wstring& text) {
    std::vector<CTextPiece> pieces{piece(text, L"t", format)};
    CDoNormalization::transform(rules, pieces, 0, false);
    return pieces[0].reading;
}

TEST(Transform, ChoosesTheFormatOrKeepsTheText) {
    Rules r(L"begin interpret t\n"
            L"WordBeginWith(1,\"x\") : f / g\n"
            L"true : f\n"
            L"end\n"
            L"begin interpret s\ntrue : str\nend\n"
            L"begin format f \".*\"\ntrue : F\nend\n"
            L"begin format g \".*\"\ntrue : G\nend\n");
    // Piece 1 is never transformed; it is the neighbour that makes WordBeginWith(1,"x") true for
    // piece 0. Piece 2 is followed by "c", so the same line takes its alternative, g.
    std::vector<CTextPiece> pieces{piece(L"a", L"t"), piece(L"x"), piece(L"b", L"t"), piece(L"c", L"s"),
                                   piece(L"d", L"u")};
    for (int i : {0, 2, 3, 4}) CDoNormalization::transform(r.rules, pieces, i, false);
    EXPECT_EQ(pieces[0].format, L"f");
    EXPECT_EQ(pieces[0].reading, L"F");
    // A false condition with an alternative decides too, before the later true rule.
    EXPECT_EQ(pieces[2].format, L"g");
    EXPECT_EQ(pieces[2].reading, L"G");
    // A format without sections, and a type without rules, read as the text.
    EXPECT_EQ(pieces[3].reading, L"c");
    EXPECT_EQ(pieces[4].format, L"");
    EXPECT_EQ(pieces[4].reading, L"d");
    // Out-of-range indexes change nothing.
    CDoNormalization::transform(r.rules, pieces, 9, false);
    // Valid indexes here are 0 to 4. No expectation follows these two calls, so the test relies on
    // their returning normally.
    CDoNormalization::transform(r.rules, pieces, -1, false);
}

TEST(Transform, UsesOnlyTheFirstMatchingSection) {
    Rules r(L"begin format f \"[－—]\"\ntrue : 到\nend\nbegin format f \".*\"\nend\n");
    EXPECT_EQ(readAs(r.rules, L"f", L"－"), L"到");
    // "ab" fails the dash class and falls to the second section, which has no lines, so the
    // reading is empty and not the text. "－" would match both sections, and the first one decides.
    EXPECT_EQ(readAs(r.rules, L"f", L"ab"), L"");
}

TEST(Transform, NumbersOnlyKeptGroups) {
    Rules r(L"N \"([０-９]+)．([０-９]+)\"\n"
            L"begin format nested \"({N})\"\ntrue : <{1,readOneByOne,0}|{2,readOneByOne,0}>\nend\n"
            L"begin format optional \"([０-９]+)([ａ-ｚ]*)\"\ntrue : <{1,readOneByOne,0}|{2,readOneByOne,0}>\nend\n"
            L"begin format empty \"([０-９]*)ｘ([０-９]+)\"\ntrue : <{1,readOneByOne,0}|{2,readOneByOne,0}>\nend\n"
            L"begin format far \"(.)(.)\"\ntrue : a{1,readOneByOne,0}b{5,readOneByOne,0}c\nend\n"
            L"begin format huge \"(.)\"\ntrue : a{99999999999,readOneByOne,0}b\nend\n"
            L"begin format readOne \".\"\nMatchChar(0,0,\"１\") : 一\nMatchChar(0,0,\"２\") : 二\nend\n");
    // The outer group holds the inner ones: group 2 does not exist and ends the expansion.
    EXPECT_EQ(readAs(r.rules, L"nested", L"１．２"), L"<一二|");
    // An empty group right after a kept group takes no number.
    EXPECT_EQ(readAs(r.rules, L"optional", L"１２"), L"<一二|");
    // ａ has no line in readOne and reads as nothing, but its group is numbered, so the expansion
    // runs on to the closing ">".
    EXPECT_EQ(readAs(r.rules, L"optional", L"１ａ"), L"<一|>");
    // An empty group at the start is not kept either; a kept empty group reads as nothing.
    EXPECT_EQ(readAs(r.rules, L"empty", L"ｘ２"), L"<二|");
    // A missing group cuts the output at that point: "b" before {5} stays, "c" after it is lost.
    EXPECT_EQ(readAs(r.rules, L"far", L"１２"), L"a一b");
    // A group number too large for an int must end the expansion in the same way, not wrap round
    // to an existing group.
    EXPECT_EQ(readAs(r.rules, L"huge", L"１"), L"a");
}

TEST(Transform, FormatReferencesSeeTheGroupAsTheCurrentPiece) {
    Rules r(L"begin format outer \"(.)(.)\"\ntrue : {1,inner,0}{2,inner,0}\nend\n"
            L"begin format inner \".\"\nWordBeginWith(1,\"２\") : A\nWordBeginWith(-1,\"１\") : B\ntrue : C\nend\n"
            L"begin format whole \".*\"\ntrue : [{0,wholeinner,0}]\nend\n"
            L"begin format wholeinner \".*\"\nWordBeginWith(1,\"next\") : N\ntrue : X\nend\n"
            L"begin format keepone \"(.).*\"\ntrue : {1,readOne,0}\nend\n"
            L"begin format readOne \".\"\nMatchChar(0,0,\"１\") : 一\nend\n");
    std::vector<CTextPiece> pieces{piece(L"prev"), piece(L"１２", L"t", L"outer"), piece(L"next")};
    CDoNormalization::transform(r.rules, pieces, 1, false);
    // Group 1 is followed by group 2; group 2 follows group 1.
    EXPECT_EQ(pieces[1].reading, L"AB");
    // The same piece is transformed again, so the reading must be replaced: "[N]", not "AB[N]".
    // Group 0 is the whole text, and its next neighbour is the real piece "next".
    pieces[1].format = L"whole";
    CDoNormalization::transform(r.rules, pieces, 1, false);
    EXPECT_EQ(pieces[1].reading, L"[N]");
    pieces[1].format = L"keepone";
    pieces[1].text = L"１２３";
    CDoNormalization::transform(r.rules, pieces, 1, false);
    EXPECT_EQ(pieces[1].reading, L"一");
}

TEST(Transform, CircularFormatsEndAtTheDepthLimit) {
    Rules r(L"begin format loop \".*\"\ntrue : x{0,loop,0}\nend\n"
            L"begin format ping \"(.*)\"\ntrue : {1,pong,0}\nend\n"
            L"begin format pong \"(.*)\"\ntrue : {1,ping,0}\nend\n");
    const std::wstring loop = readAs(r.rules, L"loop", L"a");
    // Each level adds one x before it refers to itself, so the length of the result counts the
    // levels that ran.
    EXPECT_EQ(loop, std::wstring(CDoNormalization::kMaxFormatDepth, L'x'));
    // The two formats call each other by turns, so the limit has to count nesting across formats,
    // not repeats of one name.
    EXPECT_EQ(readAs(r.rules, L"ping", L"a"), L"");
}

TEST(Transform, TextAndOutputMayBeOneString) {
    Rules r(L"begin format f \"(.)(.)\"\ntrue : {2,readAlgorism,0}{1,readAlgorism,0}\nend\n");
    std::vector<CTextPiece> pieces{piece(L"１２", L"t", L"f")};
    std::wstring& s = pieces[0].reading;
    s = pieces[0].text;
    // s is input, output and the piece's own reading at once. Clearing the output before the
    // groups are taken from the text would lose them; the swapped order 二一 shows both were still
    // there.
    EXPECT_TRUE(CDoNormalization::transformFormat(r.rules, pieces, 0, L"f", s, s));
    EXPECT_EQ(s, L"二一");
    std::wstring unchanged = L"keep";
    // An unknown format name returns false and leaves the output as it was, so a caller can keep
    // its earlier value.
    EXPECT_FALSE(CDoNormalization::transformFormat(r.rules, pieces, 0, L"none", L"x", unchanged));
    EXPECT_EQ(unchanged, L"keep");
}

TEST(ReadOneByOne, WithoutPerCharacterRules) {
    CNormalizationRules none;
    EXPECT_EQ(CDoNormalization::readOneByOne(none, tn_test::fold(L"123"), 0), L"");
    // With 8 as the last argument the digits are read as a quantity, which needs no rules, while 0
    // depends on the readOne lines.
    EXPECT_EQ(CDoNormalization::readOneByOne(none, tn_test::fold(L"200"), 8), L"两百");
    Rules r(L"begin format readOne \"(.)\"\nMatchChar(0,0,\"１\") : 一\nend\n");  // not the section "."
    EXPECT_EQ(CDoNormalization::readOneByOne(r.rules, tn_test::fold(L"1"), 0), L"");
}

TEST(Helpers, Wstr2intAndFullWidth) {
    EXPECT_EQ(CDoNormalization::wstr2int(L"12"), 12);
    EXPECT_EQ(CDoNormalization::wstr2int(L"-12"), -12);
    // Characters that are not digits are skipped, not treated as the end of the number, and a
    // minus counts only at the front.
    EXPECT_EQ(CDoNormalization::wstr2int(L"1a2"), 12);
    EXPECT_EQ(CDoNormalization::wstr2int(L"1-2"), 12);
    EXPECT_EQ(CDoNormalization::wstr2int(L"-"), 0);
    EXPECT_EQ(CDoNormalization::wstr2int(L""), 0);
    // Overflow keeps the low 32 bits, here 1215752191.
    EXPECT_EQ(CDoNormalization::wstr2int(L"99999999999"), static_cast<int>(99999999999LL & 0xFFFFFFFF));
    // Unlike tn_test::fold, this conversion leaves "!" and "~" in ASCII.
    EXPECT_EQ(CDoNormalization::transformToFullWidth(L"a1} !~"), L"ａ１｝ !~");
}

}  // namespace
