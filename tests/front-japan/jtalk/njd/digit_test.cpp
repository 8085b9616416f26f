// Number reading: runs read with units or digit by digit, decimal points, counters, units and day
// names; and the consistency of its tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "front-japan/jtalk/njd/njd_set_digit.h"
#include "front-japan/jtalk/njd/njd_set_digit_table.h"
#include "njd_fixture.h"

namespace {

using njd_test::lines;
using njd_test::words;

// `in` and `out` are whole lists in print form, one word a line. `name` becomes part of the test's
// name, so it has to be unique and made of letters, digits and underscores.
struct DigitCase {
  const char* name;
  std::string in;
  std::string out;
};

class DigitPass : public testing::TestWithParam<DigitCase> {};

// Compares the full printed text, so accent, chain rule and chain flag count as much as the
// reading.
TEST_P(DigitPass, RewritesTheList) { EXPECT_EQ(njd_test::run(GetParam().in, njd_set_digit), GetParam().out); }

// What a lone １ turns into: surface and base form become 一, while the reading, the accent and the
// undecided chain flag (-1) stay.
const char kIchi[] = "一,名詞,数,*,*,*,*,一,イチ,イチ,2/2,C3,-1";

// The last column of each row is the chain flag: 1 joins the word to the one before, 0 starts a
// new group, -1 is undecided. Thus 1234 gives 千, 二百, 三十, 四, with no 一 before 千, whereas 10000
// keeps it as 一万. Digit by digit, numerals are paired by flags 0 and 1, and the short readings ニ
// and ゴ are lengthened to ニー and ゴー, though the last digit after a decimal point may stay short.
// Counters can change both sides, as 六本 to ロッポン, and days can merge into one word: 14日 becomes
// 十四日, but 24日 becomes 二十 and 四日.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigitPass,
    testing::Values(
        DigitCase{"thousands", words("１ ２ ３ ４"),
                  lines({"千,名詞,数,*,*,*,*,千,セン,セン,1/2,*,-1", "二,名詞,数,*,*,*,*,二,ニ,ニ,1/1,C3,0",
                         "百,名詞,数,*,*,*,*,百,ヒャク,ヒャク,2/2,*,1", "三,名詞,数,*,*,*,*,三,サン,サン,0/2,C3,0",
                         "十,名詞,数,*,*,*,*,十,ジュウ,ジュー,1/2,*,1", "四,名詞,数,*,*,*,*,四,ヨン,ヨン,1/2,C1,0"})},
        DigitCase{"ten_thousand", words("１ ０ ０ ０ ０"),
                  lines({"一,名詞,数,*,*,*,*,一,イチ,イチ,2/2,C3,0", "万,名詞,数,*,*,*,*,万,マン,マン,1/2,*,1"})},
        DigitCase{"eleven_thousand", words("１ １ ０ ０ ０"),
                  lines({"一,名詞,数,*,*,*,*,一,イチ,イチ,2/2,C3,0", "万,名詞,数,*,*,*,*,万,マン,マン,1/2,*,1",
                         "千,名詞,数,*,*,*,*,千,セン,セン,1/2,*,-1"})},
        DigitCase{"hundred_million", words("１ ０ ０ ０ ０ ０ ０ ０ ０"),
                  lines({"一,名詞,数,*,*,*,*,一,イチ,イチ,2/2,C3,0", "億,名詞,数,*,*,*,*,億,オク,オク,1/2,*,1"})},
        DigitCase{"twenty", words("２ ０"),
                  lines({"二,名詞,数,*,*,*,*,二,ニ,ニ,1/1,C3,0", "十,名詞,数,*,*,*,*,十,ジュウ,ジュー,1/2,*,1"})},
        DigitCase{"after_number_word_digit_by_digit", words("番号 ０ １ ２ ０"),
                  lines({"番号,名詞,一般,*,*,*,*,番号,バンゴウ,バンゴー,3/4,C1,-1", "０,名詞,数,*,*,*,*,０,ゼロ,ゼロ,3/2,*,0",
                         "一,名詞,数,*,*,*,*,一,イチ,イチ,2/2,*,1", "二,名詞,数,*,*,*,*,二,ニ,ニー,3/2,*,0",
                         "０,名詞,数,*,*,*,*,０,ゼロ,ゼロ,1/2,*,1"})},
        DigitCase{"before_dash_digit_by_digit", words("５ ５ －"),
                  lines({"五,名詞,数,*,*,*,*,五,ゴ,ゴー,3/2,*,0", "五,名詞,数,*,*,*,*,五,ゴ,ゴー,1/2,*,1",
                         "－,記号,*,*,*,*,*,*,、,、,0/0,*,-1"})},
        DigitCase{"decimal_point", words("３ ． １ ４"),
                  lines({"三,名詞,数,*,*,*,*,三,サン,サン,0/2,C3,0", "．,名詞,接尾,助数詞,*,*,*,．,テン,テン,0/2,*,1",
                         "一,名詞,数,*,*,*,*,一,イチ,イチ,3/2,*,0", "四,名詞,数,*,*,*,*,四,ヨン,ヨン,1/2,*,1"})},
        DigitCase{"decimal_point_after_zero", words("０ ． ５"),
                  lines({"０,名詞,数,*,*,*,*,０,ゼロ,レー,1/2,C3,0", "．,名詞,接尾,助数詞,*,*,*,．,テン,テン,0/2,*,1",
                         "五,名詞,数,*,*,*,*,五,ゴ,ゴ,1/1,C3,-1"})},
        DigitCase{"single_numeral_only_normalised", words("１"), lines({kIchi})},
        DigitCase{"three_hon_voiced", words("三 本"),
                  lines({"三,名詞,数,*,*,*,*,三,サン,サン,0/2,C3,0", "本,名詞,接尾,助数詞,*,*,*,本,ホン,ボン,1/2,C3,1"})},
        DigitCase{"six_hon_geminate_and_semi_voiced", words("六 本"),
                  lines({"六,名詞,数,*,*,*,*,六,ロク,ロッ,1/2,C3,0", "本,名詞,接尾,助数詞,*,*,*,本,ホン,ポン,1/2,C3,1"})},
        DigitCase{"eight_hundred", words("八 百"),
                  lines({"八,名詞,数,*,*,*,*,八,ハチ,ハッ,0/2,C3,0", "百,名詞,数,*,*,*,*,百,ヒャク,ピャク,2/2,C3,1"})},
        DigitCase{"three_thousand", words("三 千"),
                  lines({"三,名詞,数,*,*,*,*,三,サン,サン,0/2,C3,0", "千,名詞,数,*,*,*,*,千,セン,ゼン,1/2,C3,1"})},
        DigitCase{"first_day_without_month", words("一 日"),
                  lines({"一日,名詞,副詞可能,*,*,*,*,一日,イチニチ,イチニチ,4/4,*,0"})},
        DigitCase{"first_day_of_april", words("四月 一 日"),
                  lines({"四月,名詞,副詞可能,*,*,*,*,四月,シガツ,シガツ,3/3,C2,-1",
                         "一日,名詞,副詞可能,*,*,*,*,一日,ツイタチ,ツイタチ,4/4,*,0"})},
        DigitCase{"one_person", words("１ 人"), lines({"一人,名詞,副詞可能,*,*,*,*,一人,ヒトリ,ヒトリ,2/3,*,0"})},
        DigitCase{"fourteenth", words("１ ４ 日"),
                  lines({"十四日,名詞,副詞可能,*,*,*,*,十四日,ジュウヨッカ,ジューヨッカ,1/5,*,-1"})},
        DigitCase{"twenty_fourth", words("２ ４ 日"),
                  lines({"二十,名詞,副詞可能,*,*,*,*,二十,ニジュウ,ニジュー,1/3,*,0",
                         "四日,名詞,副詞可能,*,*,*,*,四日,ヨッカ,ヨッカ,0/3,*,0"})},
        DigitCase{"no_numeral_untouched", words("番号 が") + "x,名詞,*,*,*,*,*,x,*,*,1/2,*,-1\n",
                  words("番号 が") + "x,名詞,*,*,*,*,*,x,*,*,1/2,*,-1\n"}),
    [](const testing::TestParamInfo<DigitCase>& info) { return std::string(info.param.name); });

// Commas that group a number's digits in threes go, and the digits are read as the number without
// them; every other comma between numerals stays, with its pause.
TEST(NjdDigit, CommasGroupingDigitsInThreesJoinTheNumber) {
  // Both surface strings go through words(), so each surface needs a blank between it and the next
  // and a row in the lexicon.
  struct GroupCase {
    const char* name;
    const char* surfaces;
    const char* without_commas;  // null: every comma stays
  };
  // In the joined cases one or two digits stand before the first comma and exactly three after
  // each comma. A single bad group keeps the commas of the whole chain: in 1,000,00 the first
  // comma would be fine alone, but the final 00 makes both stay. The same happens in 1,2,345,
  // where only the last group has three digits.
  const GroupCase cases[] = {
      {"one thousand", "１ ， ０ ０ ０", "１ ０ ０ ０"},
      {"two separators", "１ ２ ， ３ ４ ５ ， ６ ７ ８", "１ ２ ３ ４ ５ ６ ７ ８"},
      {"before a counter", "１ ， ０ ０ ０ 人", "１ ０ ０ ０ 人"},
      {"before a decimal point", "３ ， ０ ０ ０ ． ５", "３ ０ ０ ０ ． ５"},
      {"after a word, twice", "が １ ， ０ ０ ０ が ２ ， ０ ０ ０", "が １ ０ ０ ０ が ２ ０ ０ ０"},
      {"kanji numerals", "一 ， 二 三 四", "一 二 三 四"},
      {"a list", "１ ， ２ ， ３", nullptr},
      {"a two-digit group", "１ ， ５ ０", nullptr},
      {"a four-digit group", "１ ， ０ ０ ０ ０", nullptr},
      {"a first group of four digits", "１ ２ ３ ４ ， ５ ６ ７", nullptr},
      {"a later group too short keeps the whole chain", "１ ， ０ ０ ０ ， ０ ０", nullptr},
      {"a list with a three-digit last item", "１ ， ２ ， ３ ４ ５", nullptr},
      {"two commas in a row", "１ ， ， ０ ０ ０", nullptr},
      {"a comma at the end", "１ ２ ，", nullptr},
      {"a comma at the start", "， ０ ０ ０", nullptr},
      {"a comma after a word", "が ， ０ ０ ０", nullptr},
      {"a point is no comma", "１ ． ０ ０ ０", nullptr},
  };
  for (const GroupCase& c : cases) {
    const std::string read = njd_test::run(words(c.surfaces), njd_set_digit);
    if (c.without_commas != nullptr) {
      // The expected list is the pass's own result for the text without commas, so this shows that
      // the two agree; the readings themselves are pinned by the literal strings elsewhere in
      // these tests.
      EXPECT_EQ(read, njd_test::run(words(c.without_commas), njd_set_digit)) << c.name;
    } else {
      const auto commas = [](const std::string& text) {
        std::size_t n = 0;
        // A comma's row holds "，," twice, as surface and as base form, so each comma counts as
        // two. Both sides are counted alike, so the comparison still holds.
        for (std::size_t at = text.find("，,"); at != std::string::npos; at = text.find("，,", at + 1)) ++n;
        return n;
      };
      // Only the commas are compared, because the numerals around them are normalised even when no
      // comma goes.
      EXPECT_EQ(commas(read), commas(words(c.surfaces))) << c.name << "\n" << read;
    }
  }
  // 12,345,678 is one number of eight digits with its units.
  std::string pron;
  NJD njd;
  NJD_load(&njd, words("１ ２ ， ３ ４ ５ ， ６ ７ ８ 人"));
  njd_set_digit(&njd);
  for (const NJDNode* node = njd.head; node != nullptr; node = node->next) pron += NJDNode_get_pron(node);
  // The eight digits split into 1234 with 万 and 5678. 六 and 百 change together to ロッピャク, and 人
  // keeps its plain ニン after 八.
  EXPECT_EQ(pron, "センニヒャクサンジューヨンマンゴセンロッピャクナナジューハチニン");
}

// `line` comes without its newline, as the lexicon rows and kIchi do.
std::string repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

// 72 digits are the most that the large units can name; one more leaves the run as it is.
TEST(NjdDigit, RunsBeyondTheLargestUnitAreNotRegrouped) {
  const std::string one = njd_test::lexicon().at("１");
  // Not regrouped does not mean untouched: each １ is still normalised to 一, and no unit word is
  // put in.
  EXPECT_EQ(njd_test::run(repeated(one, 73), njd_set_digit), repeated(kIchi, 73));
  // Digits are grouped in fours, so 72 of them make 18 groups. The lowest has no large unit, and
  // the other 17 take one each, from 万 up to 無量大数.
  const std::string read = njd_test::run(repeated(one, 72), njd_set_digit);
  // With position 0, rfind can match only at the very start, so this says that the list does not
  // open with the unit; digits must come before it.
  EXPECT_EQ(read.rfind("無量大数,", 0), std::string::npos);
  EXPECT_NE(read.find("\n無量大数,名詞,数,*,*,*,*,無量大数,ムリョウタイスウ,ムリョータイスー,6/7,*,1\n"), std::string::npos);
  EXPECT_NE(read.find("\n万,"), std::string::npos);
}

TEST(NjdDigitTables, RowCountsAndCrossReferences) {
  EXPECT_EQ(njd::kNumeralTable.size(), 38u);
  const size_t a_sizes[] = {10, 4, 4, 2, 1, 140, 133, 35, 5, 32};
  // The loop runs to the table's size, not the array's, so a list added to the table needs its
  // count added to a_sizes, and likewise to b_sizes below. The message counts from one: index 0 is
  // A1.
  for (size_t i = 0; i < njd::kCounterNumeralLists.size(); ++i)
    EXPECT_EQ(njd::kCounterNumeralLists[i].counters.size, a_sizes[i]) << "A" << i + 1;
  const size_t b_sizes[] = {22, 10, 8, 1};
  for (size_t i = 0; i < njd::kCounterVoicingLists.size(); ++i)
    EXPECT_EQ(njd::kCounterVoicingLists[i].counters.size, b_sizes[i]) << "B" << i + 1;
  EXPECT_EQ(njd::kNativeCounters.size(), 61u);

  const auto is = [](const auto& rows, std::string_view key) {
    return std::find(rows.begin(), rows.end(), key) != rows.end();
  };
  for (const njd::NumeralRow& row : njd::kNumeralTable) {
    EXPECT_TRUE(row.normal == "〇" || row.normal == "０" || is(njd::kDigitWords, row.normal)) << row.key;
    // Holds both ways: a zero digit needs one of the two zero signs as its normal form, and no
    // other digit may have one.
    EXPECT_EQ(row.digit == 0, row.normal == "〇" || row.normal == "０") << row.key;
  }
  // Every unit word loads, as a numeral with the surface the unit words name, in order.
  std::vector<std::string_view> units(njd::kSmallUnits.begin(), njd::kSmallUnits.end());
  // Small units come first, then large ones, because kUnitWords is compared with this joined list
  // index by index.
  units.insert(units.end(), njd::kLargeUnits.begin(), njd::kLargeUnits.end());
  ASSERT_EQ(units.size(), njd::kUnitWords.size());
  for (size_t i = 0; i < units.size(); ++i) {
    NJDNode node;
    NJDNode_load(&node, units[i]);
    EXPECT_EQ(NJDNode_get_string(&node), njd::kUnitWords[i]);
    EXPECT_EQ(NJDNode_get_pos_group1(&node), "数");
    EXPECT_GT(NJDNode_get_mora_size(&node), 0) << units[i];
  }
  // Voicing changes one kana into one kana.
  for (const njd::KanaPair& pair : njd::kVoicedKana) EXPECT_EQ(pair.from.size(), pair.to.size());
  // Sizes are in bytes: ホ, ボ and ポ take three each, so swapping one for another leaves the length
  // of a reading unchanged.
  for (const njd::KanaPair& pair : njd::kSemiVoicedKana) EXPECT_EQ(pair.from.size(), pair.to.size());
  // The keys are in normalised form, 一 and not １, matching what the pass makes of numerals; 十 is
  // accepted by name beside the digit words.
  for (const njd::DayReading& row : njd::kDaysReadings) EXPECT_TRUE(is(njd::kDigitWords, row.numeral) || row.numeral == "十");
}

}  // namespace
