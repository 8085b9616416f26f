// From morphemes to syllable tokens: numbers read out, Hangul cut, Latin words whole, punctuation and
// word ends attached to the token before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-japan/korea/kr_number.h"

namespace {

// Checks how morphemes, given as parallel lists of surfaces and tags, become tokens with one tag
// each. The first table compares tokens and tags one by one, using this record; the second joins
// the tokens, so that longer number phrases stay readable, and checks only that there are as many
// tags as tokens. The remaining tests look at the tags of a percent sign read out, at digit
// strings too long for place values, and at the splitting function on its own. A blank at the end
// of a surface marks the end of a word.
struct Case {
  const char* name;
  std::vector<std::string> surfaces, tags, tokens, token_tags;
};

TEST(KrgruTokens, MorphemesBecomeTokens) {
  // The word-end blank moves to the last token of its morpheme: "21 " gives 이, 십 and "일 ". A
  // one-syllable word at the very start loses it, as "나 " shows. A punctuation mark joins the
  // token before it and gets no tag of its own, so with no token before it, it is dropped. The
  // mark can change on the way: "~" becomes "?", and the "." inside the EF morpheme "요." becomes
  // ",", while a "." tagged SF stays.
  const Case cases[] = {
      {"number and counter", {"3", "개"}, {"SN", "NNBC"}, {"삼", "개"}, {"SN", "NNBC"}},
      {"number ending a word", {"21 ", "개"}, {"SN", "NNBC"}, {"이", "십", "일 ", "개"}, {"SN", "SN", "SN", "NNBC"}},
      {"separator", {"좋", "다", ","}, {"VA", "EF", "SC"}, {"좋", "다,"}, {"VA", "EF"}},
      {"sentence end", {"좋", "다", "."}, {"VA", "EF", "SF"}, {"좋", "다."}, {"VA", "EF"}},
      {"symbol", {"좋", "다", "~"}, {"VA", "EF", "SY"}, {"좋", "다?"}, {"VA", "EF"}},
      {"apostrophe symbol", {"좋", "다", "'"}, {"VA", "EF", "SY"}, {"좋", "다"}, {"VA", "EF"}},
      {"word end", {"학교 ", "가"}, {"NNG", "JKS"}, {"학", "교 ", "가"}, {"NNG", "NNG", "JKS"}},
      {"one-syllable first word", {"나 ", "는"}, {"NP", "JX"}, {"나", "는"}, {"NP", "JX"}},
      {"punctuation ending a morpheme", {"가", "요."}, {"NNG", "EF"}, {"가", "요,"}, {"NNG", "EF"}},
      {"Latin word", {"Seoul ", "에"}, {"SL", "JKB"}, {"Seoul ", "에"}, {"SL", "JKB"}},
      {"bracket", {"(", "가", ")"}, {"SSO", "NNG", "SSC"}, {"가"}, {"NNG"}},
      {"punctuation first", {",", "가"}, {"SC", "NNG"}, {"가"}, {"NNG"}},
      {"Hangul kept from a mixed morpheme", {"A가B나"}, {"NNG"}, {"가", "나"}, {"NNG", "NNG"}},
      {"zero", {"0"}, {"SN"}, {"공"}, {"SN"}},
      {"leading zero", {"0123"}, {"SN"}, {"공", "일", "이", "삼"}, {"SN", "SN", "SN", "SN"}},
      {"decimal", {"3.14"}, {"SN"}, {"삼", "점", "일", "사"}, {"SN", "SN", "SN", "SN"}},
      {"group commas", {"값", "1,000 ", "원"}, {"NNG", "SN", "NNB"}, {"값", "천 ", "원"}, {"NNG", "SN", "NNB"}},
      {"digits and a letter", {"12a"}, {"SN"}, {"일", "이"}, {"SN", "SN"}},
      {"number without digits", {"가", "-"}, {"NNG", "SN"}, {"가"}, {"NNG"}},
      {"missing tag", {"가"}, {}, {"가"}, {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tokens, tags;
    // A morpheme's tag is repeated for each of its tokens, so the SN of "0123" comes out four
    // times. When the tag list is too short, the token still appears, with an empty tag.
    Krfront::convert_korean_numbers(c.surfaces, c.tags, tokens, tags);
    EXPECT_EQ(tokens, c.tokens) << c.name;
    EXPECT_EQ(tags, c.token_tags) << c.name;
  }
}

// The analyser cuts "12,345", "3.14" and "15%" into several morphemes; surfaces carry the word-end
// blanks the driver marks. Tokens are shown joined.
TEST(KrgruTokens, WrittenNumbersAndPercent) {
  // Commas group a number only if the whole run fits: a first part of one to three digits without
  // a leading zero, then parts of exactly three, with no blank between. So 12,345 is one number,
  // but 8,10,15,200 stays a list although 15,200 alone would fit. A point makes a decimal only
  // when it stands alone between two numbers: 1.2.4 keeps its points, and so does "3. 14" with its
  // blank.
  const struct {
    const char* name;
    std::vector<std::string> surfaces, tags;
    const char* tokens;
  } cases[] = {
      {"grouped thousands", {"12", ",", "345", "원"}, {"SN", "SC", "SN", "NNG"}, "만이천삼백사십오원"},
      {"two group commas", {"1", ",", "000", ",", "000", "원"}, {"SN", "SC", "SN", "SC", "SN", "NNG"}, "백만원"},
      {"grouped number ending a word", {"값", "1", ",", "000 ", "원"}, {"NNG", "SN", "SC", "SN", "NNG"}, "값천 원"},
      {"grouped number before a comma", {"1", ",", "000", ",", "와"}, {"SN", "SC", "SN", "SC", "JKB"}, "천,와"},
      {"list with blanks", {"1", ", ", "2", ", ", "3"}, {"SN", "SC", "SN", "SC", "SN"}, "일,이,삼"},
      {"list without blanks", {"8", ",", "10", ",", "15", ",", "200"}, {"SN", "SC", "SN", "SC", "SN", "SC", "SN"},
       "팔,십,십오,이백"},
      {"list ending in a group of three", {"1", ",", "23", ",", "456"}, {"SN", "SC", "SN", "SC", "SN"}, "일,이십삼,사백오십육"},
      {"group of two", {"153", ",", "75"}, {"SN", "SC", "SN"}, "백오십삼,칠십오"},
      {"group of four", {"1", ",", "2345"}, {"SN", "SC", "SN"}, "일,이천삼백사십오"},
      {"first group of four", {"1234", ",", "567"}, {"SN", "SC", "SN"}, "천이백삼십사,오백육십칠"},
      {"first group with a leading zero", {"0", ",", "500"}, {"SN", "SC", "SN"}, "공,오백"},
      {"word end before the comma", {"값", "1 ", ",", "000"}, {"NNG", "SN", "SC", "SN"}, "값일 ,공공공"},
      {"decimal", {"3", ".", "14"}, {"SN", "SF", "SN"}, "삼점일사"},
      {"decimal below one", {"0", ".", "5"}, {"SN", "SF", "SN"}, "공점오"},
      {"decimal of a grouped number", {"35", ",", "019", ".", "37"}, {"SN", "SC", "SN", "SF", "SN"}, "삼만오천십구점삼칠"},
      {"decimal ending a sentence", {"3", ".", "14", "."}, {"SN", "SF", "SN", "SF"}, "삼점일사."},
      {"sentence end before a number", {"3", ". ", "14"}, {"SN", "SF", "SN"}, "삼.십사"},
      {"chain of points", {"1", ".", "2", ".", "4"}, {"SN", "SF", "SN", "SF", "SN"}, "일.이.사"},
      {"point after a word", {"다", ".", "3"}, {"EF", "SF", "SN"}, "다.삼"},
      {"percent", {"15", "%", "입니다"}, {"SN", "SY", "VCP"}, "십오퍼센트입니다"},
      {"percent ending a word", {"15", "% ", "할인"}, {"SN", "SY", "NNG"}, "십오퍼센트 할인"},
      {"percent after a blank", {"값", "15 ", "%"}, {"NNG", "SN", "SY"}, "값십오 퍼센트"},
      {"percent after a decimal", {"3", ".", "5", "%"}, {"SN", "SF", "SN", "SY"}, "삼점오퍼센트"},
      {"percent of a grouped number", {"1", ",", "000", "%"}, {"SN", "SC", "SN", "SY"}, "천퍼센트"},
      {"percent before a comma", {"4", "%", ",", "2"}, {"SN", "SY", "SC", "SN"}, "사퍼센트,이"},
      {"percent and comma in one morpheme", {"15", "%,", "20", "%"}, {"SN", "SY", "SN", "SY"}, "십오퍼센트,이십퍼센트"},
      {"percent, comma and word end in one morpheme", {"15", "%, ", "20", "%"}, {"SN", "SY", "SN", "SY"},
       "십오퍼센트,이십퍼센트"},
      {"percent and question mark in one morpheme", {"15", "%?"}, {"SN", "SY"}, "십오퍼센트,"},
      {"percent and bracket in one morpheme", {"(", "15", "%)"}, {"SSO", "SN", "SY"}, "십오퍼센트"},
      {"percent, bracket and word end in one morpheme", {"(", "15", "%) ", "가"}, {"SSO", "SN", "SY", "NNG"},
       "십오퍼센트 가"},
      {"percent after a letter", {"N", "%"}, {"SL", "SY"}, "N?"},
      {"percent after a word", {"가", "%"}, {"NNG", "SY"}, "가?"},
      {"percent after a number without digits", {"가", "-", "%"}, {"NNG", "SN", "SY"}, "가?"},
      {"second percent", {"5", "%", "%"}, {"SN", "SY", "SY"}, "오퍼센트?"},
      {"percent first", {"%", "가"}, {"SY", "NNG"}, "가"},
      {"other symbol after a number", {"15", "~"}, {"SN", "SY"}, "십오?"},
  };
  // A percent sign is read 퍼센트 only right after a number that gave syllables, with or without a
  // blank between. After a letter, a word, a bare "-" or another percent sign it becomes "?" like
  // other symbols, and at the start it vanishes.
  for (const auto& c : cases) {
    std::vector<std::string> tokens, tags;
    Krfront::convert_korean_numbers(c.surfaces, c.tags, tokens, tags);
    std::string joined;
    // Joining hides where one token ends and the next begins, so a wrong cut with the right text
    // passes here.
    for (const std::string& t : tokens) joined += t;
    EXPECT_EQ(joined, c.tokens) << c.name;
    EXPECT_EQ(tags.size(), tokens.size()) << c.name;
  }
}

TEST(KrgruTokens, PercentReadsAsANounAfterTheNumber) {
  std::vector<std::string> tokens, tags;
  // The blank after the percent sign must end up on 트, the last syllable of the reading, and not
  // on the number before it.
  Krfront::convert_korean_numbers({"3", ".", "5", "% ", "이"}, {"SN", "SF", "SN", "SY", "JKS"}, tokens, tags);
  EXPECT_EQ(tokens, (std::vector<std::string>{"삼", "점", "오", "퍼", "센", "트 ", "이"}));
  // The point read as 점 counts as part of the number and is tagged SN, while the three syllables
  // of 퍼센트 get the noun tag NNG instead of the sign's own SY.
  EXPECT_EQ(tags, (std::vector<std::string>{"SN", "SN", "SN", "NNG", "NNG", "NNG", "JKS"}));
}

TEST(KrgruTokens, FourteenDigitsAreReadOneByOne) {
  std::vector<std::string> tokens, tags;
  // With 14 digits no place units such as 만 or 억 appear, and the 0 in tenth place is spoken as 공.
  Krfront::convert_korean_numbers({"12345678901234"}, {"SN"}, tokens, tags);
  const std::vector<std::string> expected = {"일", "이", "삼", "사", "오", "육", "칠",
                                             "팔", "구", "공", "일", "이", "삼", "사"};
  EXPECT_EQ(tokens, expected);
}

TEST(KrgruTokens, SplitKeepsWholeThreeByteGroups) {
  std::vector<std::string> tokens, tags;
  // Two groups of three bytes are cut off and the seventh byte, the X, is dropped, since it does
  // not fill a group.
  Krfront::split_utf8_syllables("가나X", "T", tokens, tags);  // 7 bytes
  EXPECT_EQ(tokens, (std::vector<std::string>{"가", "나"}));
  EXPECT_EQ(tags, (std::vector<std::string>{"T", "T"}));
  // The lists are not cleared in between: two bytes make no group, so the size stays at the 2
  // tokens from the call above.
  Krfront::split_utf8_syllables("ab", "T", tokens, tags);
  EXPECT_EQ(tokens.size(), 2u);
}

TEST(KrgruTokens, LongNumberMorphemeGrowsItsReading) {
  // Far past what a fixed 1000-byte work buffer would hold: 600 digits read one by one.
  std::vector<std::string> tokens, tags;
  // At three bytes a syllable the reading takes 1800 bytes.
  Krfront::convert_korean_numbers({std::string(600, '7')}, {"SN"}, tokens, tags);
  // Must stop the test on a mismatch, because back() on an empty vector is undefined.
  ASSERT_EQ(tokens.size(), 600u);
  EXPECT_EQ(tokens.back(), "칠");
}

}  // namespace
