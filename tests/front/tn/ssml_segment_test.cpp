/*
 * Parses short SSML strings, runs the segmenter over them and checks its two parallel results: the
 * typed pieces of text, and one record per character with the settings of the elements around it.
 * Segmented does the parse and the segmentation in its constructor, so a test body only reads what
 * came out. Records are numbered through the whole text and do not start again at each piece, so a
 * record's index is its character's place in the joined text. The call with rules also splits
 * symbols out of plain text, while the call with the document alone leaves its result in the
 * segmenter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normalize_line.h"

namespace {

using vyn::tts::Putonghua::CTextPiece;
using vyn::tts::Putonghua::CTextSegment;
using vyn::tts::Putonghua::SSMLInfo;

std::string u8(const std::wstring& s) { return vyn::str::wcstombs(s, vyn::str::eUTF8); }

// One document segmented: the traversal result, the pieces handed out and the records.
struct Segmented {
    int result = 0;
    std::vector<CTextPiece> pieces;
    // Kept as a member so that tests can also look at what the traversal leaves behind:
    // leadingInfo, current and the segmenter's own pieces.
    CTextSegment segmenter;

    // The markup is copied into text, which is declared before document and so destroyed after it:
    // the buffer given to parse outlives the document.
    explicit Segmented(const std::wstring& markup) : text(markup) {
        // ASSERT_TRUE returns from the function it stands in and cannot be used in a constructor,
        // so after a failed parse the segmentation still runs.
        EXPECT_TRUE(document.parse(text.c_str())) << u8(markup);
        const auto& b = tn_test::BuiltinRules::get();
        segmenter.clear();
        result = segmenter.process(&document, pieces, b.rules, b.symbols);
    }
    const std::vector<SSMLInfo>& records() const { return segmenter.charInfos; }
    std::wstring joined() const {
        std::wstring out;
        for (const CTextPiece& p : pieces) out += p.text;
        return out;
    }

private:
    std::wstring text;
    vyn::xml::CSSMLDocument document;
};

TEST(SsmlSegment, BreaksMarkTheCharacterBeforeThem) {
    // Records 0 to 3 are 今, 天, 天 and 气, so the break lands in record 1. It does not split the
    // text: one piece remains.
    Segmented a(L"<speak>今天<break time=\"500ms\"/>天气</speak>");
    ASSERT_EQ(a.records().size(), 4u);
    EXPECT_EQ(a.records()[1].brk.time, L"500ms");
    EXPECT_EQ(a.records()[1].brk.strength, L"");
    EXPECT_EQ(a.records()[0].brk.time, L"");
    ASSERT_EQ(a.pieces.size(), 1u);
    EXPECT_EQ(a.pieces[0].text, L"今天天气");

    struct Case {
        const wchar_t* markup;
        const wchar_t* time;
        const wchar_t* strength;
    };
    // With neither attribute, both values become medium; with strength alone, time is medium too.
    // Breaks in a row merge by attribute: in the last case the second break sets time to 1s and
    // leaves the weak of the first.
    const Case cases[] = {
        {L"<speak>甲<break/>乙</speak>", L"medium", L"medium"},
        {L"<speak>甲<break strength=\"strong\"/>乙</speak>", L"medium", L"strong"},
        {L"<speak>甲<break strength=\"weak\"/><break time=\"1s\"/>乙</speak>", L"1s", L"weak"},
    };
    for (const Case& c : cases) {
        Segmented s(c.markup);
        ASSERT_EQ(s.records().size(), 2u);
        EXPECT_EQ(s.records()[0].brk.time, c.time) << u8(c.markup);
        EXPECT_EQ(s.records()[0].brk.strength, c.strength) << u8(c.markup);
        EXPECT_EQ(s.records()[1].brk.time, L"");
    }
    // No character stands before these breaks, so no record can take them. They go to leadingInfo,
    // where the later 3s replaces 2s.
    Segmented leading(L"<speak><break time=\"2s\"/><break time=\"3s\"/>甲</speak>");
    EXPECT_EQ(leading.segmenter.leadingInfo.brk.time, L"3s");
    EXPECT_EQ(leading.records()[0].brk.time, L"");
}

TEST(SsmlSegment, SayAsMakesOneTypedPiece) {
    Segmented s(L"<speak>日期<say-as interpret-as=\"date\" format=\"ymd\">2019-01-01</say-as>到了</speak>");
    ASSERT_EQ(s.pieces.size(), 3u);
    EXPECT_EQ(s.pieces[1].text, L"2019-01-01");
    // The piece's type joins prefix, interpret-as and format, while its own format stays bare. The
    // records below keep the two apart, each with the prefix.
    EXPECT_EQ(s.pieces[1].type, L"sayasdateymd");
    EXPECT_EQ(s.pieces[1].format, L"ymd");
    ASSERT_EQ(s.records().size(), 14u);
    // 日期 takes records 0 and 1, the ten characters of the date 2 to 11, and 到了 the last two, which
    // gives 14.
    for (size_t i = 2; i < 12; ++i) {
        EXPECT_EQ(s.records()[i].sayas.interpret, L"sayasdate");
        EXPECT_EQ(s.records()[i].sayas.format, L"sayasymd");
        // Only the first character of the element carries begin, and active stays 0 for say-as,
        // unlike prosody, w, s, action and phoneme in the tests below.
        EXPECT_EQ(s.records()[i].sayas.begin, i == 2 ? 1 : 0);
        EXPECT_EQ(s.records()[i].sayas.active, 0);
    }
    EXPECT_EQ(s.records()[12].sayas.interpret, L"");
    // Read through the rules, the date is spoken once folded to full width.
    std::vector<CTextPiece> pieces = s.pieces;
    pieces[1].text = tn_test::fold(pieces[1].text);
    vyn::tts::Putonghua::CDoNormalization::transform(tn_test::BuiltinRules::get().rules, pieces, 1, false);
    EXPECT_EQ(u8(pieces[1].reading), "二零一九年一月一日");

    // A format alone types nothing: its text is plain text of the next plain piece.
    Segmented f(L"<speak>甲<say-as format=\"ymd\">乙</say-as>丙</speak>");
    ASSERT_EQ(f.pieces.size(), 2u);
    EXPECT_EQ(f.pieces[0].text, L"甲");
    EXPECT_EQ(f.pieces[1].text, L"乙丙");
    EXPECT_EQ(f.records()[1].sayas.format, L"sayasymd");
}

TEST(SsmlSegment, SayAsWithoutTextTypesNothingAfterIt) {
    // The telephone type must not wait for the next text: 2 comes out as an ordinary symbol found
    // in plain text, not as a telephone piece.
    Segmented s(L"<speak>共<say-as interpret-as=\"telephone\"/>2个</speak>");
    std::string described;
    for (const CTextPiece& p : s.pieces) described += "[" + u8(p.text) + "|" + u8(p.type) + "]";
    EXPECT_EQ(described, "[共|][2|symbol][个|]");
    EXPECT_EQ(s.segmenter.current.type, L"");
}

TEST(SsmlSegment, ElementSettingsReachExactlyTheTextInside) {
    // Nested prosody: inner non-empty attributes override, empty ones leave the outer ones.
    Segmented n(L"<speak><prosody rate=\"slow\" pitch=\"high\">甲<prosody rate=\"fast\">乙</prosody>丙</prosody>丁</speak>");
    ASSERT_EQ(n.records().size(), 4u);
    EXPECT_EQ(n.records()[0].prosody.rate, L"slow");
    EXPECT_EQ(n.records()[0].prosody.begin, 1);
    // 乙 gets the inner rate but keeps the outer pitch, as the inner element names none.
    EXPECT_EQ(n.records()[1].prosody.rate, L"fast");
    EXPECT_EQ(n.records()[1].prosody.pitch, L"high");
    EXPECT_EQ(n.records()[1].prosody.begin, 1);
    EXPECT_EQ(n.records()[2].prosody.rate, L"slow");
    EXPECT_EQ(n.records()[2].prosody.active, 1);
    EXPECT_EQ(n.records()[2].prosody.begin, 0);  // the marker of 甲 lies above the outer record
    EXPECT_EQ(n.records()[3].prosody.rate, L"");
    EXPECT_EQ(n.records()[3].prosody.active, 0);

    // Text after a nested element begins the outer element's text again.
    Segmented w(L"<speak><prosody volume=\"loud\"><w>乙</w>丙</prosody></speak>");
    ASSERT_EQ(w.records().size(), 2u);
    EXPECT_EQ(w.records()[0].wBegin, 1);
    EXPECT_EQ(w.records()[0].wActive, 1);
    // Both characters begin prosody: 乙 through w, and 丙 as the first text directly inside prosody.
    // In the nested case above, 甲 had already taken that place.
    EXPECT_EQ(w.records()[0].prosody.begin, 1);
    EXPECT_EQ(w.records()[1].prosody.begin, 1);
    EXPECT_EQ(w.records()[1].wActive, 0);

    // An empty element gives its settings to nothing.
    Segmented e(L"<speak>甲<prosody rate=\"fast\"/>乙<s/>丙</speak>");
    ASSERT_EQ(e.records().size(), 3u);
    for (const SSMLInfo& r : e.records()) {
        EXPECT_EQ(r.prosody.rate, L"");
        EXPECT_EQ(r.sActive, 0);
    }
    // An element that records nothing does not end the one around it.
    Segmented p(L"<speak><prosody rate=\"slow\"><p>甲</p>乙</prosody><s>丙</s><action type=\"a\">丁</action></speak>");
    ASSERT_EQ(p.records().size(), 4u);
    EXPECT_EQ(p.records()[0].prosody.rate, L"slow");
    EXPECT_EQ(p.records()[1].prosody.rate, L"slow");
    EXPECT_EQ(p.records()[2].prosody.rate, L"");
    EXPECT_EQ(p.records()[2].sBegin, 1);
    EXPECT_EQ(p.records()[2].sActive, 1);
    EXPECT_EQ(p.records()[3].actionType, L"a");
    EXPECT_EQ(p.records()[3].actionBegin, 1);
    EXPECT_EQ(p.records()[3].actionActive, 1);
    // The s element closed before 丁, so its flag must be gone again.
    EXPECT_EQ(p.records()[3].sActive, 0);
}

TEST(SsmlSegment, PhonemeHoldsOneChineseCharacter) {
    Segmented ok(L"<speak><phoneme py=\"xing2\">行</phoneme>人</speak>");
    EXPECT_EQ(ok.result, 0);
    ASSERT_EQ(ok.records().size(), 2u);
    EXPECT_EQ(ok.records()[0].phoneme.py, L"xing2");
    EXPECT_EQ(ok.records()[0].phoneme.active, 1);
    EXPECT_EQ(ok.records()[0].phoneme.begin, 1);
    EXPECT_EQ(ok.records()[1].phoneme.active, 0);
    // One text has two characters in the phoneme, the other a single one that is not Chinese.
    for (const wchar_t* bad : {L"<speak>甲<phoneme py=\"xing2\">行人</phoneme></speak>",
                               L"<speak>甲<phoneme py=\"a\">a</phoneme></speak>"}) {
        Segmented s(bad);
        EXPECT_EQ(s.result, -1) << u8(bad);
        // On failure the caller's vector stays empty, and what was gathered before the bad element
        // is found only in the segmenter.
        EXPECT_TRUE(s.pieces.empty());
        ASSERT_EQ(s.segmenter.pieces.size(), 1u);  // the open piece is still closed
        EXPECT_EQ(s.segmenter.pieces[0].text, L"甲");
    }
}

TEST(SsmlSegment, RecordsFollowTheTextExactly) {
    Segmented empty(L"<speak><break/></speak>");
    EXPECT_EQ(empty.result, 0);
    EXPECT_TRUE(empty.pieces.empty());
    EXPECT_TRUE(empty.records().empty());

    Segmented s(L"<speak>价格<say-as interpret-as=\"currency\">$5</say-as>，共 <w>12</w>件 &amp; 2011/12/25</speak>");
    EXPECT_EQ(s.result, 0);
    // Every character needs its record, spaces included, and the entity &amp; counts as the one
    // character it stands for.
    EXPECT_EQ(s.records().size(), s.joined().size());
    EXPECT_EQ(u8(s.joined()), "价格$5，共 12件 & 2011/12/25");
    ASSERT_GE(s.pieces.size(), 2u);
    EXPECT_EQ(s.pieces[1].type, L"sayascurrency");
    // No format attribute was given; currency brings the format money by itself, and the type does
    // not include it.
    EXPECT_EQ(s.pieces[1].format, L"money");

    // The traversal alone keeps its pieces and records in the object.
    std::wstring markup = L"<speak>甲<say-as interpret-as=\"number\">12</say-as></speak>";
    vyn::xml::CSSMLDocument document;
    ASSERT_TRUE(document.parse(markup.c_str()));
    CTextSegment segmenter;
    EXPECT_EQ(segmenter.process(&document), 0);
    ASSERT_EQ(segmenter.pieces.size(), 2u);
    EXPECT_EQ(segmenter.pieces[1].type, L"sayasnumber");
    EXPECT_EQ(segmenter.charInfos.size(), 3u);
    // A null document returns 0 just as a successful run does, so the result alone does not tell
    // the two apart.
    EXPECT_EQ(segmenter.process(nullptr), 0);
}

}  // namespace
