// The word list and its first passes on the installed Japanese dictionary through the analysis driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../jk_fixture.h"
#include "front-japan/jtalk/dictionary_load.h"
#include "front-japan/jtalk/njd/mecab2njd.h"
#include "front-japan/jtalk/njd/njd_set_digit.h"
#include "front-japan/jtalk/njd/njd_set_pronunciation.h"
#include "front-japan/jtalk/open_jtalk.h"

namespace {

class NjdDictionary : public testing::Test {
 protected:
  void SetUp() override {
    JK_REQUIRE_NAIST();
    const std::vector<char>& bytes = jktest::naist_container();
    ASSERT_TRUE(loadmem_jp(bytes.data(), static_cast<long>(bytes.size())));
    loaded_ = true;
    Open_JTalk_initialize(&record_);
    ASSERT_EQ(Open_JTalk_load(&record_), 1);
  }
  void TearDown() override {
    if (!loaded_) return;
    Open_JTalk_clear(&record_);
    freedict_jp();
  }

  // The surfaces and pronunciations of `text` after the pronunciation and number passes.
  std::string read(const char* text) {
    NJD njd;
    mecab2njd(&njd, Open_JTalk_morphemes(&record_, text));
    njd_set_pronunciation(&njd);
    njd_set_digit(&njd);
    std::string out;
    for (const NJDNode* node = njd.head; node != nullptr; node = node->next) {
      out += std::string(NJDNode_get_string(node)) + ":" + std::string(NJDNode_get_pron(node)) + " ";
    }
    return out;
  }

  _Open_JTalk record_;
  bool loaded_ = false;
};

// Number reading counts on the analyser giving every numeral character as a word of its own.
TEST_F(NjdDictionary, NumeralsComeOneWordEach) {
  NJD njd;
  mecab2njd(&njd, Open_JTalk_morphemes(&record_, "電話は0120-1234で、2024年4月1日に3.14円を1000000払った。"));
  int numerals = 0;
  for (const NJDNode* node = njd.head; node != nullptr; node = node->next) {
    const std::string_view surface = NJDNode_get_string(node);
    const bool digit = surface.size() == 3 && surface >= "０" && surface <= "９";
    if (!digit) continue;
    ++numerals;
    EXPECT_EQ(NJDNode_get_pos_group1(node), "数") << surface;
  }
  // Every digit but the one of 4月, which the dictionary holds as a word (シガツ).
  EXPECT_EQ(numerals, 4 + 4 + 4 + 1 + 3 + 7);
  for (const NJDNode* node = njd.head; node != nullptr; node = node->next) {
    if (NJDNode_get_pos_group1(node) == "数") {
      EXPECT_EQ(NJDNode_get_string(node).size(), 3u) << NJDNode_get_string(node);
    }
  }
}

TEST_F(NjdDictionary, NumbersAreReadInContext) {
  EXPECT_EQ(read("1234円"), "千:セン 二:ニ 百:ヒャク 三:サン 十:ジュー 四:ヨ 円:エン ");
  EXPECT_EQ(read("三本"), "三:サン 本:ボン ");
  EXPECT_EQ(read("電話0120"), "電話:デンワ 百:ヒャク 二:ニ 十:ジュー ");
  EXPECT_EQ(read("番号0120"), "番号:バンゴー ０:ゼロ 一:イチ 二:ニー ０:ゼロ ");
  EXPECT_EQ(read("4月1日"), "４月:シガツ 一日:ツイタチ ");
}

}  // namespace
