/*
 * Checks how a line is cut into typed pieces for the normaliser. Texts are folded to full width,
 * cut by segmentText with the built-in rules, and the pieces compared as one string. Put together,
 * the pieces must give back the folded text with no character lost. detectSymbols is also called
 * directly, with small rule sets of its own, to try expressions that are absent or match nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normalize_line.h"
#include "rule_text.h"

namespace {

using vyn::tts::Putonghua::CTextPiece;
using vyn::tts::Putonghua::CTextSegment;
using vyn::tts::Putonghua::NSymbol::CSymbolDetectRules;

std::string u8(const std::wstring& s) { return vyn::str::wcstombs(s, vyn::str::eUTF8); }

// "text|type|format" for each piece.
std::string describe(const std::vector<CTextPiece>& pieces) {
    std::string out;
    for (const CTextPiece& p : pieces) out += "[" + u8(p.text) + "|" + u8(p.type) + "|" + u8(p.format) + "]";
    return out;
}

// The expected pieces are full width because of the folding here: 50% goes in as ５０％.
std::vector<CTextPiece> segment(const std::wstring& text) {
    const auto& b = tn_test::BuiltinRules::get();
    CTextSegment segmenter;
    std::vector<CTextPiece> pieces;
    segmenter.segmentText(tn_test::fold(text), pieces, b.rules, b.symbols);
    return pieces;
}

TEST(SegmentText, CutsPlainRunsAndTypedPieces) {
    struct Case {
        const wchar_t* text;
        const char* pieces;
    };
    const Case cases[] = {
        {L"", ""},
        {L"今天天气很好", "[今天天气很好||]"},
        {L"2011/12/25日", "[２０１１／１２／２５|date|ymd][日||]"},
        {L"会议12:30", "[会议||][１２：３０|time|time]"},
        // A run whose whole is not classified: its longest classified prefix, then the rest again.
        {L"50%%", "[５０％|percentage|percentage][％|symbol|readout]"},
        // Trailing letters and digits are dropped as one block.
        {L"50%ab", "[５０％|percentage|percentage][ａｂ|model|model]"},
        // Nothing classified: one symbol piece per character.
        {L"§", "[§|symbol|readout]"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(segment(c.text)), c.pieces) << u8(c.text);
}

TEST(SegmentText, PiecesConcatenateToTheText) {
    const std::wstring text = tn_test::fold(L"截至2019年,共有1,234人(约50%)参加;电话:010-12345678。§¶");
    // The text is already folded and segment folds it again, so the comparison below also relies
    // on a second folding changing nothing.
    const auto pieces = segment(text);
    std::wstring joined;
    for (const CTextPiece& p : pieces) {
        joined += p.text;
        EXPECT_FALSE(p.text.empty());
        EXPECT_TRUE(p.mode.empty() && p.reading.empty());
    }
    EXPECT_EQ(joined, text);
}

TEST(DetectSymbols, AppendsAndSegmentTextReplaces) {
    const auto& b = tn_test::BuiltinRules::get();
    CTextSegment segmenter;
    // One piece is there beforehand: detectSymbols must keep it and add a second, whereas
    // segmentText must drop both and leave only its own.
    std::vector<CTextPiece> pieces(1);
    pieces[0].text = L"old";
    segmenter.detectSymbols(tn_test::fold(L"a12"), pieces, b.symbols);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text, L"old");
    EXPECT_EQ(pieces[1].type, L"model");
    segmenter.segmentText(L"中文", pieces, b.rules, b.symbols);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].text, L"中文");
}

TEST(DetectSymbols, PatternsThatMatchNothingOrTheEmptyString) {
    struct Case {
        const wchar_t* rules;
        const wchar_t* text;
        const char* pieces;
    };
    const Case cases[] = {
        // No symbol expression: the whole text is one plain piece.
        {L"X \"x\"\n", L"ab1", "[ab1||]"},
        // An expression that also matches the empty string: each step takes one character and
        // the end of the text is never passed.
        {L"REGEXP_ALLSYMBOL \"[０-９]*\"\nD \"^[０-９]+$\"\nREGEXP_STRICT {\nD \"d\" \"\"\n}\n", L"ａ１２",
         "[ａ|symbol|][１２|d|]"},
        {L"REGEXP_ALLSYMBOL \"[０-９]*\"\n", L"ａｂ", "[ａ|symbol|][ｂ|symbol|]"},
    };
    for (const Case& c : cases) {
        CSymbolDetectRules symbols;
        tn_test::parseSymbols(c.rules, symbols);
        CTextSegment segmenter;
        std::vector<CTextPiece> pieces;
        // No folding here, so ab1 stays half width. For ａ１２ the expression matches the empty
        // string before ａ, so that one character goes out as a symbol; then １２ matches and D gives
        // it the type d.
        segmenter.detectSymbols(c.text, pieces, symbols);
        EXPECT_EQ(describe(pieces), c.pieces) << u8(c.text);
    }
}

TEST(CTextSegmentClear, EmptiesTheDocumentState) {
    CTextSegment segmenter;
    segmenter.pieces.resize(2);
    segmenter.current.text = L"x";
    segmenter.tagStack.resize(1);
    segmenter.charInfos.resize(3);
    segmenter.leadingInfo.brk.time = L"1s";
    segmenter.clear();
    EXPECT_TRUE(segmenter.pieces.empty() && segmenter.tagStack.empty() && segmenter.charInfos.empty());
    EXPECT_TRUE(segmenter.current.text.empty());
    // clear keeps the leading info, so a caller who reuses the segmenter still finds the break
    // time of the previous text there.
    EXPECT_EQ(segmenter.leadingInfo.brk.time, L"1s");
}

}  // namespace
