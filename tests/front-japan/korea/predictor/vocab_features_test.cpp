// The predictor's vocabularies and feature rows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "front-japan/korea/gru_features.h"
#include "front-japan/korea/gru_vocab.h"

namespace {

using Krfront::FeatureRows;
using Krfront::KORCHAR;
using Krfront::KORPOS;
using Krfront::SparseRow;

TEST(KrgruVocab, SyllableTableHasItsSizeAnchorsAndNoRepeat) {
  ASSERT_EQ(KORCHAR.size(), 823u);
  const std::set<std::string_view> distinct(KORCHAR.begin(), KORCHAR.end());
  EXPECT_EQ(distinct.size(), 823u);
  for (const std::string_view s : KORCHAR) EXPECT_EQ(s.size(), 3u) << s;
  // Every 50th entry and the last, as the table lists them.
  const char* anchors[] = {"이", "업", "교", "까", "테", "악", "술", "푸", "럽", "좋",
                           "률", "옛", "탕", "뿌", "톱", "쌓", "뿔"};
  for (std::size_t k = 0; k < 17; ++k) EXPECT_EQ(KORCHAR[50 * k], anchors[k]) << "entry " << 50 * k;
  EXPECT_EQ(KORCHAR[822], "벼");
}

TEST(KrgruVocab, TagTableKeepsTheRepeatedNnp) {
  ASSERT_EQ(KORPOS.size(), 41u);
  EXPECT_EQ(KORPOS[0], "SN");
  EXPECT_EQ(KORPOS[7], "NNP");
  EXPECT_EQ(KORPOS[14], "NNP");
  EXPECT_EQ(KORPOS[12], "NNBC");
  EXPECT_EQ(KORPOS[40], "SY");
  EXPECT_EQ(std::set<std::string_view>(KORPOS.begin(), KORPOS.end()).size(), 40u);
}

TEST(KrgruVocab, LookupsAreSubstringTestsInTableOrder) {
  struct Case {
    std::string text;
    std::size_t expected;
  };
  const Case syllables[] = {
      {"이", 0}, {"다,", 1}, {"벼 ", 822}, {"다이", 0},  // 이 (0) comes before 다 (1) in the table
      {"hello", 823}, {"", 823}, {"\xEC\x9D", 823},     // a cut syllable matches nothing
      {"뷁", 823},                                       // a syllable outside the table
  };
  for (const Case& c : syllables) EXPECT_EQ(Krfront::korchar_index(c.text), c.expected) << c.text;
  const Case tags[] = {
      {"SN", 0},  {"XSN", 0},  // "SN" occurs in XSN and comes first
      {"NNBC", 11},            // "NNB" before "NNBC"
      {"NNP", 7}, {"NNG", 13}, {"SL", 41}, {"", 41}, {"VV", 20}, {"SY", 40},
  };
  for (const Case& c : tags) EXPECT_EQ(Krfront::korpos_index(c.text), c.expected) << c.text;
  // Entries 12 (NNBC) and 14 (the second NNP) are never the answer for any tag of the table.
  for (const std::string_view tag : KORPOS) {
    EXPECT_NE(Krfront::korpos_index(tag), 12u) << tag;
    EXPECT_NE(Krfront::korpos_index(tag), 14u) << tag;
  }
}

std::vector<float> dense(const std::vector<std::string>& tokens, const std::vector<std::string>& tags, std::size_t i) {
  return Krfront::dense_row(FeatureRows(tokens, tags).row(i));
}

TEST(KrgruFeatures, OneTokenUtteranceHasAllPositionFeaturesAtOne) {
  const auto row = dense({"가"}, {"NNG"}, 0);
  EXPECT_EQ(row[5], 1.0f);
  EXPECT_EQ(row[824 + 13], 1.0f);
  for (int c = 866; c <= 871; ++c) EXPECT_EQ(row[static_cast<std::size_t>(c)], 1.0f) << c;
  float sum = 0;
  for (float v : row) sum += v;
  EXPECT_EQ(sum, 8.0f);  // nothing else is set
}

TEST(KrgruFeatures, WordPositionsFollowTheBlanks) {
  // Four tokens where only B ends a written word: words {A, B} and {C, D}.
  const std::vector<std::string> tokens = {"가", "나 ", "다", "라"};
  const std::vector<std::string> tags = {"NNG", "JX", "VV", "EF"};
  struct Case {
    std::size_t token;
    float L, fwd, back, wfwd, wback, comma_or_last;
  };
  const Case cases[] = {
      {0, 2, 0, 1, 0, 1, 0},
      {1, 2, 1, 0, 0, 1, 0},
      {2, 2, 0, 1, 1, 0, 0},
      {3, 2, 1, 0, 1, 0, 1},  // the last token ends the last word without a blank
  };
  for (const Case& c : cases) {
    const auto row = dense(tokens, tags, c.token);
    EXPECT_EQ(row[866], c.L) << c.token;
    EXPECT_EQ(row[867], c.fwd) << c.token;
    EXPECT_EQ(row[868], c.back) << c.token;
    EXPECT_EQ(row[869], c.wfwd) << c.token;
    EXPECT_EQ(row[870], c.wback) << c.token;
    EXPECT_EQ(row[871], c.comma_or_last) << c.token;
  }
}

TEST(KrgruFeatures, RatiosAreDividedInDoubleAndStoredAsFloat) {
  // One word of four tokens, then three one-token words: W = 4.
  const std::vector<std::string> tokens = {"가", "나", "다", "라 ", "마 ", "바, ", "사"};
  const std::vector<std::string> tags(tokens.size(), "NNG");
  const auto second = dense(tokens, tags, 1);
  EXPECT_EQ(second[866], 4.0f);
  EXPECT_EQ(second[867], static_cast<float>(1.0 / 3.0));
  EXPECT_EQ(second[868], static_cast<float>(2.0 / 3.0));
  const auto comma = dense(tokens, tags, 5);
  EXPECT_EQ(comma[866], 1.0f);
  EXPECT_EQ(comma[867], 1.0f);
  EXPECT_EQ(comma[868], 1.0f);
  EXPECT_EQ(comma[869], static_cast<float>(2.0 / 3.0));
  EXPECT_EQ(comma[870], static_cast<float>(1.0 / 3.0));
  EXPECT_EQ(comma[871], 1.0f);
}

TEST(KrgruFeatures, LatinTokensAndUnknownTagsTakeTheNoneColumns) {
  const auto row = dense({"Seoul ", "가"}, {"SL", "NNG"}, 0);
  EXPECT_EQ(row[823], 1.0f);
  EXPECT_EQ(row[865], 1.0f);
  const auto no_tag = dense({"가"}, {}, 0);  // a missing tag counts as empty
  EXPECT_EQ(no_tag[865], 1.0f);
}

TEST(KrgruFeatures, SparseRowsAreAscendingWithoutZeros) {
  const std::vector<std::string> tokens = {"가", "나 ", "다,", "Hi ", "라"};
  const std::vector<std::string> tags = {"NNG", "JX", "VV", "SL", "EF"};
  const FeatureRows rows(tokens, tags);
  ASSERT_EQ(rows.size(), tokens.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SparseRow r = rows.row(i);
    ASSERT_EQ(r.columns.size(), r.values.size());
    for (std::size_t k = 0; k < r.columns.size(); ++k) {
      EXPECT_NE(r.values[k], 0.0f);
      if (k) {
        EXPECT_LT(r.columns[k - 1], r.columns[k]);
      }
    }
  }
  EXPECT_TRUE(rows.row(99).columns.empty());
}

}  // namespace
