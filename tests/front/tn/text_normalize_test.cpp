/*
 * Checks how text pieces are turned into spoken Chinese, on pieces built by hand so that
 * segmentation plays no part. Some tests run doNormalize with the built-in rules and compare
 * results that must agree: the UTF-8 output, the records appended per piece, and the alignment
 * that ties output characters to input positions. SSML records follow the output characters in the
 * same way. Others call classify on single pieces, with tiny maxent classifiers written to memory
 * and loaded back. The last test joins both: a classifier rewrites the piece, then the rules read
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/tn/gen_feature.h"
#include "front/tn/text_normalize.h"
#include "normalize_line.h"
#include "writers/maxent_blob_writer.h"

namespace {

using vyn::tts::Putonghua::CTextNormalize;
using vyn::tts::Putonghua::CTextPiece;
using vyn::tts::Putonghua::SSMLInfo;
using Alignment = CTextNormalize::Alignment;

std::string u8(const std::wstring& s) { return vyn::str::wcstombs(s, vyn::str::eUTF8); }

// Empty type and format stand for plain text, which is read as it is; the fields not set here keep
// their defaults.
CTextPiece piece(const wchar_t* text, const wchar_t* type = L"", const wchar_t* format = L"") {
    CTextPiece p;
    p.text = text;
    p.type = type;
    p.format = format;
    return p;
}

// (character, position) for every character of the pieces, as the driver prepares it, starting at
// input position `first`.
Alignment alignmentOf(const std::vector<CTextPiece>& pieces, int first = 0) {
    // The size is taken before the entry is added and runs on across pieces, so pieces of one and
    // two characters with first = 10 give 10, then 11 and 12.
    Alignment a;
    for (const CTextPiece& p : pieces)
        for (wchar_t c : p.text) a.emplace_back(c, first + static_cast<int>(a.size()));
    return a;
}

std::wstring charsOf(const Alignment& a) {
    std::wstring s;
    for (const auto& e : a) s += e.first;
    return s;
}

std::vector<int> indicesOf(const Alignment& a) {
    std::vector<int> v;
    for (const auto& e : a) v.push_back(e.second);
    return v;
}

const CTextNormalize::Rules& rules() { return tn_test::BuiltinRules::get().rules; }

// Each piece kind once: plain, grown (２５ read with three characters), shrunk (２０００ read with
// two), without reading (a blank run that "ignore" drops) and unchanged (a format without section).
TEST(PieceNormaliser, OutputRecordsAndAlignmentPerPieceKind) {
    // The lengths 1, 2, 1, 4, 1, 3 and 1 make 13 input characters; the output has 12, as ２５ gains
    // one and ２０００ loses two.
    std::vector<CTextPiece> pieces = {piece(L"共"),
                                      piece(L"２５", L"number", L"algorism"),
                                      piece(L"人"),
                                      piece(L"２０００", L"number", L"algorism"),
                                      piece(L"元"),
                                      piece(L"　　　", L"kong", L"ignore"),
                                      piece(L"Ｘ", L"symbol", L"str")};
    // Starting at 10 keeps positions apart from vector indexes: an alignment rebuilt by counting
    // from 0 would fail the checks below.
    Alignment alignment = alignmentOf(pieces, 10);
    alignment.emplace_back(L'尾', 99);  // beyond the pieces: must stay behind them
    std::vector<core_type::norm_piece> records(1);  // appended to, never cleared
    std::string out = "old";
    CTextNormalize normaliser;
    EXPECT_EQ(normaliser.doNormalize(pieces, records, out, rules(), alignment), 0);

    // The old content of the string is replaced, while the records are appended to. The three
    // blanks stay in the output although the record of that piece has an empty norm_text.
    EXPECT_EQ(out, "共二十五人两千元　　　Ｘ");
    ASSERT_EQ(records.size(), 8u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"共", "共"}, {"２５", "二十五"}, {"人", "人"}, {"２０００", "两千"},
        {"元", "元"}, {"　　　", ""},     {"Ｘ", "Ｘ"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(records[i + 1].text, expected[i].first) << i;
        EXPECT_EQ(records[i + 1].norm_text, expected[i].second) << i;
        EXPECT_EQ(records[i + 1].num_syllables, 0);
    }

    // One entry per output character, then the entry that was behind the pieces.
    EXPECT_EQ(u8(charsOf(alignment)), out + "尾");
    // Slots by output character: 0 is 共, 1 to 3 二十五, 4 人, 5 and 6 两千, 7 元, 8 to 10 the blanks, 11
    // Ｘ and 12 the added tail.
    const std::vector<int> idx = indicesOf(alignment);
    // 共 keeps 10; 二十五 stems from ２５ (11, 12) with one inserted character; 人 keeps 13; 两千
    // stems from ２０００ (14..17); 元 keeps 18; the blanks (19..21) and Ｘ (22) keep theirs.
    EXPECT_EQ(idx[0], 10);
    // An inserted character carries -2 in place of an input position. Three characters from two
    // digits need exactly one, but which of them gets it is left open.
    int inserted = 0;
    for (int j = 1; j <= 3; ++j) {
        if (idx[j] == -2) ++inserted;
        else EXPECT_TRUE(idx[j] == 11 || idx[j] == 12) << j;
    }
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(idx[4], 13);
    for (int j = 5; j <= 6; ++j) EXPECT_TRUE(idx[j] >= 14 && idx[j] <= 17) << j;
    // Either character may stem from several of the four digits, yet the order must hold: 两 comes
    // from an earlier digit than 千.
    EXPECT_LT(idx[5], idx[6]);
    EXPECT_EQ(std::vector<int>(idx.begin() + 7, idx.end()), (std::vector<int>{18, 19, 20, 21, 22, 99}));
}

TEST(PieceNormaliser, PlainTextAndEmptyInputLeaveEverythingAsItWas) {
    std::vector<CTextPiece> pieces = {piece(L"今天天气很好")};
    Alignment alignment = alignmentOf(pieces);
    const Alignment before = alignment;
    std::vector<core_type::norm_piece> records;
    std::string out;
    CTextNormalize normaliser;
    normaliser.doNormalize(pieces, records, out, rules(), alignment);
    EXPECT_EQ(out, "今天天气很好");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].norm_text, records[0].text);
    EXPECT_EQ(alignment, before);

    // With no pieces the output is still cleared, but the record from the first call and the
    // alignment stay.
    std::vector<CTextPiece> none;
    out = "old";
    normaliser.doNormalize(none, records, out, rules(), alignment);
    EXPECT_EQ(out, "");
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(alignment, before);
}

TEST(PieceNormaliser, ShortAlignmentIsCompletedNotOverrun) {
    std::vector<CTextPiece> pieces = {piece(L"共"), piece(L"２５", L"number", L"algorism"), piece(L"人")};
    // Only the first of four input characters has an entry, so walking the alignment by input
    // length would run past its end.
    Alignment alignment = {{L'共', 0}};
    std::vector<core_type::norm_piece> records;
    std::string out;
    CTextNormalize().doNormalize(pieces, records, out, rules(), alignment);
    EXPECT_EQ(out, "共二十五人");
    EXPECT_EQ(u8(charsOf(alignment)), out);
    // 人 is the fourth input character, after 共 at 0 and ２５ at 1 and 2, so the entry made up for it
    // must say 3.
    EXPECT_EQ(alignment.back().second, 3);
}

// The action type serves as a name tag, so that a record can be recognised after it has been
// repeated or moved.
SSMLInfo record(const wchar_t* tag) {
    SSMLInfo r;
    r.actionType = tag;
    return r;
}

TEST(PieceNormaliser, SsmlRecordsFollowTheOutputCharacters) {
    std::vector<CTextPiece> pieces = {piece(L"共"), piece(L"２５", L"number", L"algorism"),
                                      piece(L"２０００", L"number", L"algorism"), piece(L"　　　", L"kong", L"ignore")};
    // One record per input character is required: 1 + 2 + 4 + 3 = 10, tagged a to j.
    const std::vector<SSMLInfo> input = {record(L"a"), record(L"b"), record(L"c"), record(L"d"), record(L"e"),
                                         record(L"f"), record(L"g"), record(L"h"), record(L"i"), record(L"j")};
    Alignment alignment = alignmentOf(pieces);
    std::vector<core_type::norm_piece> records;
    std::string out;
    CTextNormalize normaliser;
    normaliser.doNormalize(pieces, records, out, rules(), input, alignment);
    // Directly after another number ２０００ comes out as 二千, where the first test, with 人 before it,
    // has 两千.
    EXPECT_EQ(out, "共二十五二千　　　");
    // 共: a; 二十五: b, c and b again (the piece's first record); 二千: d, e (f, g dropped); blanks: h, i, j.
    std::wstring tags;
    for (const SSMLInfo& r : normaliser.ssmlInfos) tags += r.actionType;
    EXPECT_EQ(tags, L"abcbdehij");
    EXPECT_EQ(normaliser.ssmlInfos.size(), vyn::str::mbstowcs(out, vyn::str::eUTF8).size());
}

TEST(PieceNormaliser, SsmlRecordCountMismatchGivesEmptyOutputAndNoChange) {
    std::vector<CTextPiece> pieces = {piece(L"共"), piece(L"２５", L"number", L"algorism")};
    Alignment alignment = alignmentOf(pieces);
    const Alignment before = alignment;
    std::vector<core_type::norm_piece> records;
    std::string out = "old";
    CTextNormalize normaliser;
    // Two records for three characters cannot be matched up, so the call must give up before it
    // changes anything but the output.
    normaliser.doNormalize(pieces, records, out, rules(), std::vector<SSMLInfo>(2), alignment);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(normaliser.ssmlInfos.empty());
    EXPECT_EQ(alignment, before);
    EXPECT_TRUE(pieces[1].reading.empty());

    std::vector<CTextPiece> none;
    normaliser.doNormalize(none, records, out, rules(), std::vector<SSMLInfo>(), alignment);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(normaliser.ssmlInfos.empty());
}

// A classifier that answers `answer` whatever it is shown, and another label when the word before
// the piece is `word`.
std::string blob(const std::string& name, const std::string& answer, const std::string& word = "",
                 const std::string& other = "") {
    std::vector<std::string> classes = {answer};
    // The default feature pulls towards the answer with weight 1 on whatever piece is shown, so
    // without a further feature the answer wins.
    std::vector<tts::tools::MaxentWeight> weights = {{"default=default", answer, 1.f}};
    if (!word.empty()) {
        classes.push_back(other);
        // Weight 5 against the default's 1 lets the other label win where the feature is present;
        // elsewhere the default decides.
        weights.push_back({"C-1=" + word, other, 5.f});
    }
    tts::tools::ByteWriter w;
    EXPECT_TRUE(tts::tools::writeMaxentBlob(w, name, feature_str2, classes, weights));
    const std::vector<char> bytes = w.take();
    // Built from iterators, so zero bytes inside the blob do not cut it short.
    return std::string(bytes.begin(), bytes.end());
}

MaxentModel_TN classifier(const std::string& name, const std::string& answer, const std::string& word = "",
                          const std::string& other = "") {
    // The blob dies when the function returns while the model lives on, so this helper relies on
    // load_bin leaving nothing in the model that points into it.
    const std::string b = blob(name, answer, word, other);
    MaxentModel_TN m;
    m.load_bin(b.data(), b.size());
    return m;
}

TEST(PieceNormaliser, ClassifierLabelsChooseTheFormat) {
    struct Case {
        const wchar_t* type;
        const char* classifier;
        const char* label;
        const wchar_t* format;
    };
    // The type picks the classifier, and a label has its meaning only together with the type: P
    // gives none for numberX but proportion for numberY.
    const Case cases[] = {
        {L"timeME", "time", "T", L"time"},
        {L"timeME", "time", "P", L"proportion"},
        {L"timeME", "time", "X", L"duration"},
        {L"fraction", "fraction", "F", L"fraction"},
        {L"fraction", "fraction", "D", L"expression"},
        {L"fraction", "fraction", "P", L"proportion"},
        {L"fraction", "fraction", "Y", L"year"},
        {L"fraction", "fraction", "Q", L"algorismAlgorism"},
        {L"numberX", "number1", "N", L"algorism"},
        {L"numberX", "number1", "C", L"telegramAsYi"},
        {L"numberX", "number1", "T", L"telegram"},
        {L"numberX", "number1", "P", L"none"},
        {L"numberY", "number2", "N", L"algorism"},
        {L"numberY", "number2", "C", L"telegramAsYi"},
        {L"numberY", "number2", "T", L"telegram"},
        {L"numberY", "number2", "P", L"proportion"},
        {L"numberY", "number2", "M", L"expression"},
        {L"numberY", "number2", "Z", L"none"},
    };
    for (const Case& c : cases) {
        // Each row uses the text ３：１, even for types it does not look like, so only type and label
        // can account for the format.
        std::vector<CTextPiece> pieces = {piece(L"比分"), piece(L"３：１", c.type, L"none")};
        CTextNormalize::Classifiers classifiers = {{c.classifier, classifier(c.classifier, c.label)}};
        CTextNormalize::classify(pieces, 1, classifiers);
        EXPECT_EQ(pieces[1].format, c.format) << u8(c.type) << " " << c.label;
        EXPECT_EQ(pieces[1].type, c.type);
    }
}

TEST(PieceNormaliser, ClassifierFeaturesSeeTheContext) {
    // The word is 分 alone, the last character of 比分. For the score, C-1=分 is present and P wins
    // with 5 against 1; after 下午 only the default counts, and T gives time.
    CTextNormalize::Classifiers classifiers = {{"time", classifier("time", "T", "分", "P")}};
    std::vector<CTextPiece> score = {piece(L"比分"), piece(L"３：１", L"timeME", L"none")};
    std::vector<CTextPiece> clock = {piece(L"下午"), piece(L"３：１０", L"timeME", L"none")};
    CTextNormalize::classify(score, 1, classifiers);
    CTextNormalize::classify(clock, 1, classifiers);
    EXPECT_EQ(score[1].format, L"proportion");
    EXPECT_EQ(clock[1].format, L"time");
}

TEST(PieceNormaliser, DatePiecesAreRewrittenOrRetyped) {
    // Classified "Y": a year and month, the separators unified to the slash.
    {
        std::vector<CTextPiece> pieces = {piece(L"２０１１—１２", L"dateyma", L"none")};
        CTextNormalize::Classifiers classifiers = {{"fraction", classifier("fraction", "Y")}};
        CTextNormalize::classify(pieces, 0, classifiers);
        EXPECT_EQ(pieces[0].format, L"ym");
        // The piece itself is changed, which matters to code that needs the old text later, such
        // as the records.
        EXPECT_EQ(pieces[0].text, L"２０１１／１２");
    }
    // Any other answer: the text is restored and the piece retyped; the classifier of the new type
    // decides in the same call (for a fraction the date classifier itself, which answers "N" again).
    struct Case {
        const wchar_t* type;
        const wchar_t* retyped;
        const char* classifier;
        const char* label;
        const wchar_t* format;
    };
    // Take the second row: fraction answers N, so the piece becomes numberY, number2 is asked next
    // and answers P, and the format is proportion.
    const Case cases[] = {
        {L"dateyma", L"fraction", "fraction", "N", L"algorismAlgorism"},
        {L"dateymb", L"numberY", "number2", "P", L"proportion"},
        {L"dateymc", L"numberX", "number1", "T", L"telegram"},
    };
    for (const Case& c : cases) {
        std::vector<CTextPiece> pieces = {piece(L"１．２", c.type, L"none")};
        CTextNormalize::Classifiers classifiers = {{"fraction", classifier("fraction", "N")}};
        // Rows two and three need two classifiers, one to turn the date down and one for the new
        // type. The first row asks fraction twice, so its entry is left alone.
        if (std::string(c.classifier) != "fraction") classifiers[c.classifier] = classifier(c.classifier, c.label);
        CTextNormalize::classify(pieces, 0, classifiers);
        EXPECT_EQ(pieces[0].text, L"１．２") << u8(c.type);
        EXPECT_EQ(pieces[0].type, c.retyped);
        EXPECT_EQ(pieces[0].format, c.format) << u8(c.type);
    }
}

TEST(PieceNormaliser, MissingClassifiersAndDecidedPieces) {
    // A name missing from the map is added empty and answers nothing: the "other label" row.
    CTextNormalize::Classifiers classifiers;
    std::vector<CTextPiece> pieces = {piece(L"３：１", L"timeME", L"none"), piece(L"１２", L"numberX", L"none"),
                                      piece(L"１．２", L"dateymb", L"none")};
    // Three calls ask for four names, because the dateymb piece first asks fraction, gets no Y and
    // goes on to number2.
    for (int i = 0; i < 3; ++i) CTextNormalize::classify(pieces, i, classifiers);
    EXPECT_EQ(pieces[0].format, L"duration");
    EXPECT_EQ(pieces[1].format, L"none");
    EXPECT_EQ(pieces[2].type, L"numberY");
    EXPECT_EQ(pieces[2].format, L"none");
    // The size has to be checked before the next line, as operator[] would itself add a missing
    // name.
    EXPECT_EQ(classifiers.size(), 4u);  // time, number1, fraction, number2
    EXPECT_TRUE(classifiers["time"].outcomes.empty());

    // A piece whose format is decided, or whose type has no classifier, is left alone.
    CTextNormalize::Classifiers one = {{"time", classifier("time", "P")}};
    // The classifier would turn the first piece into proportion, so a kept time shows that a
    // decided format is not asked about again. The second has the type time, which is a name in
    // the map but not a type that asks a classifier.
    std::vector<CTextPiece> decided = {piece(L"３：１", L"timeME", L"time"), piece(L"３：１", L"time", L"none")};
    CTextNormalize::classify(decided, 0, one);
    CTextNormalize::classify(decided, 1, one);
    EXPECT_EQ(decided[0].format, L"time");
    EXPECT_EQ(decided[1].format, L"none");
    EXPECT_EQ(one.size(), 1u);
}

TEST(PieceNormaliser, RecordKeepsTheTextBeforeTheRewrite) {
    std::vector<CTextPiece> pieces = {piece(L"２０１１—１２", L"dateyma", L"none")};
    CTextNormalize::Classifiers classifiers = {{"fraction", classifier("fraction", "Y")}};
    Alignment alignment = alignmentOf(pieces);
    std::vector<core_type::norm_piece> records;
    std::string out;
    // The undecided piece is classified first and becomes ２０１１／１２ with the format ym; the rules
    // then read that text. The record therefore has to take its text before the classifier step.
    CTextNormalize().doNormalize(pieces, records, out, rules(), classifiers, alignment);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "２０１１—１２");
    EXPECT_EQ(records[0].norm_text, "二零一一年十二月");
    EXPECT_EQ(out, records[0].norm_text);
    // Seven input characters have become eight, and the alignment must spell the new ones.
    EXPECT_EQ(u8(charsOf(alignment)), out);
}

}  // namespace
