// From morphemes to syllable tokens: numbers read out, Hangul cut, Latin words whole, punctuation and
// word ends attached to the token before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-japan/korea/kr_number.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::string> surfaces, tags, tokens, token_tags;
};

TEST(KrgruTokens, MorphemesBecomeTokens) {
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
    Krfront::convert_korean_numbers(c.surfaces, c.tags, tokens, tags);
    EXPECT_EQ(tokens, c.tokens) << c.name;
    EXPECT_EQ(tags, c.token_tags) << c.name;
  }
}

TEST(KrgruTokens, FourteenDigitsAreReadOneByOne) {
  std::vector<std::string> tokens, tags;
  Krfront::convert_korean_numbers({"12345678901234"}, {"SN"}, tokens, tags);
  const std::vector<std::string> expected = {"일", "이", "삼", "사", "오", "육", "칠",
                                             "팔", "구", "공", "일", "이", "삼", "사"};
  EXPECT_EQ(tokens, expected);
}

TEST(KrgruTokens, SplitKeepsWholeThreeByteGroups) {
  std::vector<std::string> tokens, tags;
  Krfront::split_utf8_syllables("가나X", "T", tokens, tags);  // 7 bytes
  EXPECT_EQ(tokens, (std::vector<std::string>{"가", "나"}));
  EXPECT_EQ(tags, (std::vector<std::string>{"T", "T"}));
  Krfront::split_utf8_syllables("ab", "T", tokens, tags);
  EXPECT_EQ(tokens.size(), 2u);
}

TEST(KrgruTokens, LongNumberMorphemeGrowsItsReading) {
  // Far past what a fixed 1000-byte work buffer would hold: 600 digits read one by one.
  std::vector<std::string> tokens, tags;
  Krfront::convert_korean_numbers({std::string(600, '7')}, {"SN"}, tokens, tags);
  ASSERT_EQ(tokens.size(), 600u);
  EXPECT_EQ(tokens.back(), "칠");
}

}  // namespace
