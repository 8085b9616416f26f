// The pronunciation pass and its kana table.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "front-japan/jtalk/njd/njd_set_pronunciation.h"
#include "front-japan/jtalk/njd/njd_set_pronunciation_table.h"
#include "njd_fixture.h"

namespace {

using njd::kKanaTable;
using njd_test::lines;

// Code points of a UTF-8 text (the table holds well-formed text only).
std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte alone gives the sequence length. A continuation byte (80 to BF) met here would
    // be taken for a two-byte lead, so the text must be well formed and start on a character
    // boundary.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift strips the length bits from the lead: three bytes give 0xFF >> 4 = 0x0F. For あ (E3
    // 81 82) that leaves 3, and the two continuation bytes then add six bits each: 0x3, 0xC1,
    // 0x3042.
    char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}

TEST(NjdKanaTable, RowsFollowTheirLayout) {
  ASSERT_EQ(kKanaTable.size(), 369u);
  constexpr std::size_t kana = njd::kKatakanaRowCount;
  for (std::size_t i = 0; i < kana; ++i) {
    const njd::KanaRow& katakana = kKanaTable[i];
    EXPECT_EQ(katakana.pron, katakana.key) << i;
    EXPECT_EQ(katakana.mora_size, 1) << i;
    const njd::KanaRow& hiragana = kKanaTable[kana + i];
    std::u32string expected = code_points(katakana.key);
    // The hiragana block lies 0x60 below the katakana block, so ア U+30A2 becomes あ U+3042 and ヴ
    // U+30F4 becomes ゔ U+3094. Row i of both halves must therefore stay the same kana; a row
    // inserted in one half alone shifts the pairs after it.
    for (char32_t& c : expected) c -= 0x60;
    EXPECT_EQ(code_points(hiragana.key), expected) << i;
    EXPECT_EQ(hiragana.pron, katakana.key) << i;
    EXPECT_EQ(hiragana.mora_size, 1) << i;
  }
  // Letter rows run backwards from ｚ to ａ, 26 small ones and then 26 capitals. The n-th letter of
  // the alphabet is therefore at offset 26 - n, which is how the fixed checks below find ａ (25), ｈ
  // (26 - 8) and ｗ (26 - 23).
  for (std::size_t i = 0; i < 26; ++i) {
    const njd::KanaRow& small = kKanaTable[2 * kana + i];
    const njd::KanaRow& capital = kKanaTable[2 * kana + 26 + i];
    EXPECT_EQ(code_points(small.key), std::u32string(1, U'ｚ' - i)) << i;
    EXPECT_EQ(code_points(capital.key), std::u32string(1, U'Ｚ' - i)) << i;
    EXPECT_EQ(capital.pron, small.pron) << i;
    EXPECT_EQ(capital.mora_size, small.mora_size) << i;
  }
  EXPECT_EQ(kKanaTable[2 * kana + 25].pron, "エー");
  EXPECT_EQ(kKanaTable[2 * kana + 26 - 8].pron, "エイチ");
  EXPECT_EQ(kKanaTable[2 * kana + 26 - 8].mora_size, 3);
  EXPECT_EQ(kKanaTable[2 * kana + 26 - 23].pron, "ダブリュー");
  EXPECT_EQ(kKanaTable.back().key, "ー");
  EXPECT_EQ(kKanaTable.back().pron, "ー");
}

// A first match in table order must also be the longest: no key may begin a later key, and every
// two-character key stands before its first character alone.
TEST(NjdKanaTable, FirstMatchIsTheLongestMatch) {
  for (std::size_t i = 0; i < kKanaTable.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      // substr clips at the end of the later key, so a longer earlier key can't equal it and
      // passes: きょ before き is fine, き before きょ fails. A repeated key fails too.
      EXPECT_FALSE(kKanaTable[i].key.substr(0, kKanaTable[j].key.size()) == kKanaTable[j].key)
          << kKanaTable[j].key << " hides " << kKanaTable[i].key;
    }
    const std::u32string cps = code_points(kKanaTable[i].key);
    if (cps.size() != 2) continue;
    const std::string_view key = kKanaTable[i].key;
    // Halving the bytes gives the first character only while both characters have the same UTF-8
    // length, as two kana do: きょ is six bytes and its first half is き.
    const std::string_view first = key.substr(0, key.size() / 2);
    bool later = false;
    // The scan starts after row i, so a single-character row standing earlier does not count.
    for (std::size_t j = i + 1; j < kKanaTable.size(); ++j) later = later || kKanaTable[j].key == first;
    EXPECT_TRUE(later) << key;
  }
}

struct PassCase {
  const char* name;
  std::string in;
  std::string out;
};

class PronunciationPass : public testing::TestWithParam<PassCase> {};

TEST_P(PronunciationPass, RewritesTheList) {
  // The whole printed list is compared, so a field the pass should leave alone is checked along
  // with the pronunciation.
  EXPECT_EQ(njd_test::run(GetParam().in, njd_set_pronunciation), GetParam().out);
}

// The pronunciation ends in ’, unlike the reading. Before ？ the pass takes that mark off, while
// before a full stop the word stays exactly as written here.
const char kDesu[] = "です,助動詞,*,*,*,特殊・デス,基本形,です,デス,デス’,1/2,名詞%F2@1/動詞%F1/形容詞%F2@0,-1";
const char kMasu[] = "ます,助動詞,*,*,*,特殊・マス,基本形,ます,マス,マス’,1/2,動詞%F4@1,-1";
const char kQuestion[] = "？,記号,一般,*,*,*,*,？,？,？,0/0,*,-1";
const char kQuestionFiller[] = "？,フィラー,*,*,*,*,*,？,？,？,0/0,*,-1";
const char kVerb[] = "行こ,動詞,自立,*,*,五段・カ行促音便,未然ウ接続,行く,イコ,イコ,0/2,*,-1";
const char kNoun[] = "猫,名詞,一般,*,*,*,*,猫,ネコ,ネコ,1/2,C1,-1";
const char kU[] = "う,助動詞,*,*,*,不変化型,基本形,う,ウ,ウ,0/1,動詞%F1/特殊助動詞%F2@0,-1";

// Morae add up over the matched rows: ＡＢＣ is 2 + 2 + 2 = 6, and ｗｈ is 4 + 3 = 7. A character
// without a row adds nothing, so Ａ型 keeps the 2 of エー. A word that gets a reading becomes フィラー
// with its other grammar fields starred, and one that gets none becomes a 記号 pronounced 、. Words
// that come in with morae are not looked up: they stay if they have a pronunciation and are
// removed if it is a star.
INSTANTIATE_TEST_SUITE_P(
    Cases, PronunciationPass,
    testing::Values(
        PassCase{"full_width_letters", lines({"ＡＢＣ,名詞,固有名詞,組織,*,*,*,*,*,*,0/0,*,-1"}),
                 lines({"ＡＢＣ,フィラー,*,*,*,*,*,*,エービーシー,エービーシー,0/6,*,-1"})},
        PassCase{"small_letters", lines({"ｗｈ,名詞,*,*,*,*,*,*,*,*,0/0,*,-1"}),
                 lines({"ｗｈ,フィラー,*,*,*,*,*,*,ダブリューエイチ,ダブリューエイチ,0/7,*,-1"})},
        // きょ is one row of one mora: キョ + ウ are two morae, not き + ょ + う.
        PassCase{"hiragana_longest_first", lines({"きょう,名詞,一般,*,*,*,*,*,*,*,0/0,*,-1"}),
                 lines({"きょう,フィラー,*,*,*,*,*,*,キョウ,キョウ,0/2,*,-1"})},
        PassCase{"hiragana_vu_and_long_mark", lines({"ゔぁー,名詞,一般,*,*,*,*,*,*,*,0/0,*,-1"}),
                 lines({"ゔぁー,フィラー,*,*,*,*,*,*,ヴァー,ヴァー,0/2,*,-1"})},
        PassCase{"letter_and_kanji", lines({"Ａ型,名詞,一般,*,*,*,*,*,*,*,0/0,*,-1"}),
                 lines({"Ａ型,フィラー,*,*,*,*,*,*,エー,エー,0/2,*,-1"})},
        PassCase{"kanji_becomes_pause", lines({"漢,名詞,一般,*,*,*,*,*,*,*,0/0,*,-1"}),
                 lines({"漢,記号,*,*,*,*,*,*,、,、,0/0,*,-1"})},
        PassCase{"punctuation_becomes_pause", lines({"。,記号,句点,*,*,*,*,。,。,。,0/0,*,-1"}),
                 lines({"。,記号,*,*,*,*,*,。,、,、,0/0,*,-1"})},
        PassCase{"question_mark_kept", lines({kQuestion}), lines({kQuestionFiller})},
        PassCase{"word_with_morae_untouched", lines({kNoun}), lines({kNoun})},
        PassCase{"word_with_morae_but_no_pron_removed", lines({kNoun, "x,名詞,*,*,*,*,*,x,*,*,1/2,*,-1", kNoun}),
                 lines({kNoun, kNoun})},
        PassCase{"u_after_verb_lengthens", lines({kVerb, kU}),
                 lines({kVerb, "う,助動詞,*,*,*,不変化型,基本形,う,ウ,ー,0/1,動詞%F1/特殊助動詞%F2@0,-1"})},
        PassCase{"u_after_noun_stays", lines({kNoun, kU}), lines({kNoun, kU})},
        PassCase{"desu_before_question", lines({kDesu, kQuestion}),
                 lines({"です,助動詞,*,*,*,特殊・デス,基本形,です,デス,デス,1/2,名詞%F2@1/動詞%F1/形容詞%F2@0,-1",
                        kQuestionFiller})},
        PassCase{"masu_before_question", lines({kMasu, kQuestion}),
                 lines({"ます,助動詞,*,*,*,特殊・マス,基本形,ます,マス,マス,1/2,動詞%F4@1,-1", kQuestionFiller})},
        PassCase{"desu_before_full_stop", lines({kDesu, "。,記号,句点,*,*,*,*,。,。,。,0/0,*,-1"}),
                 lines({kDesu, "。,記号,*,*,*,*,*,。,、,、,0/0,*,-1"})}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

}  // namespace
