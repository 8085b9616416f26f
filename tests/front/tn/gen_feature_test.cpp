/*
 * Checks the features that describe a piece and its surroundings for the classifier. init_word_lst
 * turns the pieces into tokens and marks the current one, init_feat_dict then fills the named
 * features from those tokens, and get_contexts writes them out as name=value strings. The derived
 * builders add features of the text's own shape, such as part lengths, leading zeros and cue words
 * to the left. Those tests go through the shape helper, which separates the added features from
 * the window ones.
 */
#include "front/tn/gen_feature.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vyn::tts::Putonghua::CTextPiece;
using vyn::tts::Putonghua::GenFeature;

CTextPiece piece(std::wstring text, std::wstring type = L"") {
    CTextPiece p;
    p.text = std::move(text);
    p.type = std::move(type);
    return p;
}

TEST(GenFeature, TemplateTableHasItsSixtyOneNames) {
    // The order matters as well as the count: entries 0 to 26 are the window features and the
    // shape features start at 27, a split the shape helper below depends on.
    ASSERT_EQ(feature_str2.size(), 61u);
    EXPECT_EQ(feature_str2[0], "default");
    EXPECT_EQ(feature_str2[26], "C+1,C+2,C+3,C+4");
    EXPECT_EQ(feature_str2[27], "MID_LEN");
    EXPECT_EQ(feature_str2[42], "BEGIN_ADD");
    EXPECT_EQ(feature_str2[60], "LEFT_RIGHT_DOT");
    EXPECT_EQ(GenFeature::trans_martrix.size(), 20u);
}

TEST(GenFeature, TokensAndWindow) {
    std::vector<CTextPiece> pieces = {piece(L"今天"), piece(L"１２：３０", L"timeME"), piece(L"，", L"puncoriginal")};
    GenFeature g;
    g.init_word_lst(pieces, 1);
    // Untyped text gives one token per character, the current piece becomes a single blank
    // whatever its text, and the punctuation piece gives its own text.
    EXPECT_EQ(g.word_lst, (std::vector<std::string>{"今", "天", " ", "，"}));
    // This is a position in word_lst, not in pieces: 今 and 天 take 0 and 1, so piece 1 sits at 2.
    EXPECT_EQ(g.word_idx, 2);
    // cur_piece points into the caller's vector, so pieces must outlive g and must not be
    // reallocated while g is in use.
    EXPECT_EQ(g.cur_piece, &pieces[1]);
    g.init_feat_dict();
    EXPECT_EQ(g.feat_dict.size(), 27u);
    EXPECT_EQ(g.feat_dict["C-1"], "天");
    EXPECT_EQ(g.feat_dict["C-2"], "今");
    // Only two tokens lie to the left, so the third position back is filled with "_" and the
    // feature is still present.
    EXPECT_EQ(g.feat_dict["C-3"], "_");
    EXPECT_EQ(g.feat_dict["C+1"], "，");
    EXPECT_EQ(g.feat_dict["C+2"], "_");
    EXPECT_EQ(g.feat_dict["C-1,C+1"], "天,，");
    EXPECT_EQ(g.feat_dict["C-3,C-2,C-1"], "_,今,天");
    EXPECT_EQ(g.feat_dict["C-2,C-1,C+1,C+2"], "今,天,，,_");
    EXPECT_EQ(g.get_left_str(), "今天");
    EXPECT_EQ(g.get_right_str(), "，");
    const std::vector<std::string> ctx = g.get_contexts();
    ASSERT_EQ(ctx.size(), 27u);
    const auto plus = std::find(ctx.begin(), ctx.end(), "C+1=，");
    const auto minus = std::find(ctx.begin(), ctx.end(), "C-1=天");
    // The expected order is the byte order of the names: "+" (0x2B) comes before "-" (0x2D), and
    // "default" comes last because "d" sorts after "C".
    EXPECT_LT(plus, minus);
    EXPECT_EQ(ctx.back(), "default=default");
}

TEST(GenFeature, TypeTokensAndEdges) {
    // Typed pieces are represented by a token for their type, so the text "x" does not matter.
    // Several types share a token: numberX and dateymc both give number1, dateyma and fraction
    // both give fraction. Piece 0 is empty but still gets its blank, because it is the current
    // one.
    std::vector<CTextPiece> pieces = {piece(L"", L""), piece(L"3", L"numberX"), piece(L"x", L"numberY"),
                                      piece(L"x", L"dateyma"), piece(L"x", L"dateymb"), piece(L"x", L"dateymc"),
                                      piece(L"x", L"measure"), piece(L"5", L"fraction")};
    GenFeature g;
    g.init_word_lst(pieces, 0);
    EXPECT_EQ(g.word_lst, (std::vector<std::string>{" ", "number1", "number2", "fraction", "number2", "number1",
                                                    "measure", "fraction"}));
    g.init_feat_dict();
    EXPECT_EQ(g.feat_dict["C-4,C-3"], "_,_");
    EXPECT_EQ(g.feat_dict["C-4,C-3,C-2,C-1"], "_,_,_,_");
    EXPECT_EQ(g.get_left_str(), "");

    std::vector<CTextPiece> one = {piece(L"1", L"number")};
    GenFeature h;
    h.init_word_lst(one, 0);
    h.init_feat_dict();
    // Even with no neighbours the blank is there and all 27 features are produced, with "_" on
    // both sides.
    EXPECT_EQ(h.word_lst, (std::vector<std::string>{" "}));
    EXPECT_EQ(h.get_contexts().size(), 27u);
    EXPECT_EQ(h.feat_dict["C+1"], "_");
}

TEST(GenFeature, FullToHalf) {
    struct Case {
        std::wstring in, out;
    };
    // Digits and separators become ASCII, while full-width letters and the middle dot stay. The
    // four dash and tilde forms all become "-", and the ratio sign ∶ becomes ":" just like the
    // full-width colon.
    const Case cases[] = {{L"１２：３０", L"12:30"}, {L"３／４", L"3/4"}, {L"ａｂ·", L"ａｂ·"},
                          {L"～—–－", L"----"}, {L"∶．，＋", L":.,+"}};
    for (const Case& k : cases) {
        std::wstring t = k.in;
        GenFeature::full2half(t);
        EXPECT_EQ(t, k.out);
    }
}

template <class Builder>
std::map<std::string, std::string> shape(const std::wstring& text, std::vector<CTextPiece> around = {}) {
    // The tested piece goes last, so everything in around is left context and there is nothing to
    // its right.
    std::vector<CTextPiece> pieces = around;
    pieces.push_back(piece(text, L"x"));
    Builder b;
    b.init_word_lst(pieces, static_cast<int>(pieces.size()) - 1);
    // The qualified calls run the base step and the builder's own step separately, so the window
    // size can be taken between them.
    b.GenFeature::init_feat_dict();
    const size_t window = b.feat_dict.size();
    b.Builder::init_feat_dict();
    std::map<std::string, std::string> added;
    for (const auto& kv : b.feat_dict)
        if (std::find(feature_str2.begin() + 27, feature_str2.end(), kv.first) != feature_str2.end()) added.insert(kv);
    EXPECT_EQ(window, 27u);
    return added;
}

using Features = std::map<std::string, std::string>;

TEST(ShapeFeatures, Time) {
    Features f = shape<vyn::tts::Putonghua::TimeTN>(L"１２：３０", {piece(L"比分是")});
    EXPECT_EQ(f["LEFT_LEN"], "2");
    EXPECT_EQ(f["RIGHT_LEN"], "2");
    EXPECT_EQ(f["LEFT_B_0"], "F");
    EXPECT_EQ(f["LEFT_HAS_WORD3"], "T");
    EXPECT_EQ(f["LEFT_HAS_WORD1"], "F");
    // count is used for absent features because [] on the map would insert an empty entry and
    // change later size checks.
    EXPECT_EQ(f.count("MID_LEN"), 0u);
    f = shape<vyn::tts::Putonghua::TimeTN>(L"08:05:09");
    EXPECT_EQ(f["LEFT_B_0"], "T");
    EXPECT_EQ(f["MID_B_0"], "T");
    EXPECT_EQ(f["RIGHT_B_0"], "T");
    EXPECT_EQ(f["MID_LEN"], "2");
    // Four parts give fewer features than the two-part time above, which has at least five.
    EXPECT_EQ(shape<vyn::tts::Putonghua::TimeTN>(L"1:2:3:4").size(), 4u);
}

TEST(ShapeFeatures, Fraction) {
    Features f = shape<vyn::tts::Putonghua::FractionTN>(L"３／４");
    // The LEFT_RIGHT features join the two values as text: lengths 1 and 1 give "11", not 2, and
    // 2019/5 below gives "41".
    EXPECT_EQ(f, (Features{{"LEFT_LEN", "1"}, {"RIGHT_LEN", "1"}, {"LEFT_RIGHT_LEN", "11"}, {"LEFT_B_0", "F"},
                           {"RIGHT_B_0", "F"}, {"LEFT_RIGHT_B_0", "FF"}, {"LEFT_DOT", "F"}, {"RIGHT_DOT", "F"},
                           {"LEFT_RIGHT_DOT", "FF"}, {"LEFT_RANGE1", "F"}, {"LEFT_RANGE2", "F"}, {"RIGHT_RANGE", "T"}}));
    f = shape<vyn::tts::Putonghua::FractionTN>(L"２０１９／５");
    EXPECT_EQ(f["LEFT_RANGE1"], "T");
    EXPECT_EQ(f["RIGHT_RANGE"], "T");
    EXPECT_EQ(f["LEFT_RIGHT_LEN"], "41");
    EXPECT_EQ(shape<vyn::tts::Putonghua::FractionTN>(L"2999/1")["LEFT_RANGE1"], "F");
    f = shape<vyn::tts::Putonghua::FractionTN>(L"19/05");
    EXPECT_EQ(f["LEFT_RANGE2"], "T");
    EXPECT_EQ(f["RIGHT_B_0"], "T");
    f = shape<vyn::tts::Putonghua::FractionTN>(L"0.5/2");
    EXPECT_EQ(f["LEFT_DOT"], "T");
    EXPECT_EQ(f["LEFT_B_0"], "T");
    EXPECT_EQ(f["LEFT_RANGE1"], "F");
    f = shape<vyn::tts::Putonghua::FractionTN>(L"ab/3");
    // That is the twelve features of ３／４ less three; RIGHT_RANGE goes too, although the right side
    // is a number.
    EXPECT_EQ(f.size(), 9u) << "no digit: the range features are left out";
    f = shape<vyn::tts::Putonghua::FractionTN>(L"12");
    EXPECT_EQ(f["RIGHT_LEN"], "0") << "a missing second part reads as empty";
    EXPECT_EQ(f.count("RIGHT_RANGE"), 0u);
}

TEST(ShapeFeatures, Number1) {
    Features f = shape<vyn::tts::Putonghua::Number1TN>(L"－１，２３４．５", {piece(L"请拨打电话")});
    EXPECT_EQ(f.size(), 13u);
    EXPECT_EQ(f["BEGIN_NOT_DIGITAL"], "T");
    // The sign is not counted, but the comma and the dot are: "1,234.5" has 7 characters.
    EXPECT_EQ(f["NUM_LEN"], "7");
    EXPECT_EQ(f["HAS_DOT"], "T");
    EXPECT_EQ(f["IS_DECIMAL"], "T");
    EXPECT_EQ(f["BEGIN_0"], "F");
    EXPECT_EQ(f["LEFT_HAS_WORD1"], "T");
    EXPECT_EQ(f["LEFT_HAS_WORD4"], "T");
    EXPECT_EQ(f["LEFT_HAS_WORD2"], "F");
    f = shape<vyn::tts::Putonghua::Number1TN>(L"007");
    EXPECT_EQ(f["BEGIN_0"], "T");
    EXPECT_EQ(f["NUM_LEN"], "3");
    EXPECT_EQ(shape<vyn::tts::Putonghua::Number1TN>(L"-")["NUM_LEN"], "0");
    EXPECT_EQ(shape<vyn::tts::Putonghua::Number1TN>(L"1·2")["HAS_MID_DOT"], "T");
    EXPECT_EQ(shape<vyn::tts::Putonghua::Number1TN>(L"5000", {piece(L"底薪")})["ALL_HAS_WORD2"], "T");
}

TEST(ShapeFeatures, Number2) {
    Features f = shape<vyn::tts::Putonghua::Number2TN>(L"３－５");
    EXPECT_EQ(f["LEFT_LESS_RIGHT"], "T");
    EXPECT_EQ(f["LEFT_IS_DECIMAL"], "T");
    EXPECT_EQ(f["RIGHT_IS_DECIMAL"], "T");
    EXPECT_EQ(f["LEFT_EQ_RIGHT"], "F");
    f = shape<vyn::tts::Putonghua::Number2TN>(L"2.5-0");
    // In these expectations the value is T for plain digits such as 3 and F for 2.5, so it marks a
    // part without a decimal point.
    EXPECT_EQ(f["LEFT_IS_DECIMAL"], "F");
    EXPECT_EQ(f["RIGHT_EQ_ZERO"], "T");
    EXPECT_EQ(f["LEFT_LESS_RIGHT"], "F");
    f = shape<vyn::tts::Putonghua::Number2TN>(L"5--5");
    // The second part is the empty text between the two dashes, not the last 5, so the equality is
    // F and the less-than feature is left out.
    EXPECT_EQ(f["RIGHT_LEN"], "0");
    EXPECT_EQ(f["LEFT_EQ_RIGHT"], "F");
    EXPECT_EQ(f.count("LEFT_LESS_RIGHT"), 0u);
    f = shape<vyn::tts::Putonghua::Number2TN>(L"7～7");
    EXPECT_EQ(f["LEFT_EQ_RIGHT"], "T");
    f = shape<vyn::tts::Putonghua::Number2TN>(L"42");
    EXPECT_EQ(f["RIGHT_LEN"], "0");
}

}  // namespace
