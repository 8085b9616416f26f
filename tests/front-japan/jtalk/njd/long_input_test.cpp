// Very long words and lists through the word list and its passes: whole results, no cut, no crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-japan/jtalk/njd/mecab2njd.h"
#include "front-japan/jtalk/njd/njd.h"
#include "front-japan/jtalk/njd/njd_set_digit.h"
#include "front-japan/jtalk/njd/njd_set_pronunciation.h"
#include "njd_fixture.h"

namespace {

constexpr int kLength = 100000;

using njd_test::repeat;

struct LongWord {
  const char* name;
  std::string character;
  std::string pron;  // per character, or of the whole word when it becomes a pause
  int morae;         // per character
  const char* pos;
};

class LongUnknownWord : public testing::TestWithParam<LongWord> {};

TEST_P(LongUnknownWord, IsReadWhole) {
  const LongWord& c = GetParam();
  NJD njd;
  mecab2njd(&njd, {repeat(c.character, kLength) + ",名詞,一般,*,*,*,*"});
  njd_set_pronunciation(&njd);
  njd_set_digit(&njd);
  ASSERT_EQ(NJD_get_size(&njd), 1);
  EXPECT_EQ(NJDNode_get_pron(njd.head), c.morae == 0 ? c.pron : repeat(c.pron, kLength));
  EXPECT_EQ(NJDNode_get_mora_size(njd.head), c.morae * kLength);
  EXPECT_EQ(NJDNode_get_pos(njd.head), c.pos);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongUnknownWord,
                         testing::Values(LongWord{"kana", "あ", "ア", 1, "フィラー"},
                                         LongWord{"kanji", "漢", "、", 0, "記号"},
                                         LongWord{"latin", "ａ", "エー", 2, "フィラー"}),
                         [](const testing::TestParamInfo<LongWord>& info) { return std::string(info.param.name); });

// A run of numerals far longer than the largest unit is kept as it is.
TEST(NjdLongInput, DigitsRunIsLeftWhole) {
  NJD njd;
  mecab2njd(&njd, std::vector<std::string>(kLength, "７,名詞,数,*,*,*,*,７,ナナ,ナナ,1/2,C3"));
  njd_set_pronunciation(&njd);
  njd_set_digit(&njd);
  EXPECT_EQ(NJD_get_size(&njd), kLength);
  EXPECT_EQ(NJDNode_get_string(njd.tail), "七");
}

// Many short numbers with counters: each is read on its own (the pass stays linear in the list).
TEST(NjdLongInput, ManyNumbersWithCounters) {
  std::vector<std::string> features;
  for (int i = 0; i < kLength / 4; ++i) {
    features.push_back("３,名詞,数,*,*,*,*,３,サン,サン,0/2,C3");
    features.push_back("１,名詞,数,*,*,*,*,１,イチ,イチ,2/2,C3");
    features.push_back("本,名詞,接尾,助数詞,*,*,*,本,ホン,ホン,1/2,C3");
    features.push_back("、,記号,読点,*,*,*,*,、,、,、,*/*,*");
  }
  NJD njd;
  mecab2njd(&njd, features);
  njd_set_pronunciation(&njd);
  njd_set_digit(&njd);
  // 三 十 一 本 、 for each number.
  EXPECT_EQ(NJD_get_size(&njd), kLength / 4 * 5);
  std::string last;
  for (const NJDNode* node = njd.tail->prev->prev->prev->prev; node != nullptr; node = node->next)
    last += std::string(NJDNode_get_string(node)) + ":" + std::string(NJDNode_get_pron(node)) + " ";
  EXPECT_EQ(last, "三:サン 十:ジュー 一:イッ 本:ポン 、:、 ");
}

// A compound entry with a great many parts becomes that many words.
TEST(NjdLongInput, CompoundWithManyParts) {
  std::string orig = "a", read = "ア", accent = "0/1";
  for (int i = 1; i < kLength; ++i) {
    orig += ":a";
    read += ":ア";
    accent += ":0/1";
  }
  NJD njd;
  mecab2njd(&njd, {repeat("a", kLength) + ",名詞,*,*,*,*,*," + orig + "," + read + "," + read + "," + accent + ",*"});
  EXPECT_EQ(NJD_get_size(&njd), kLength);
  EXPECT_EQ(NJDNode_get_string(njd.tail), "a");
}

}  // namespace
