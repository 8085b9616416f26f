/*
 * Checks how a Connector prices the step from one node to the next: a matrix entry chosen by the
 * ids of both nodes, plus the right node's word cost, plus a penalty if white space precedes that
 * node. The penalties come from a text list of posid and cost pairs, the matrix from an image of
 * 16-bit words bound by open. The parsing and matrix size tests use hand-made input, while the
 * edge price test needs the compiled dictionary and is skipped without a compiler.
 */
#include "front-japan/korea/src/connector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dict_fixture.h"
#include "front-japan/korea/src/param.h"

namespace KrMeCab {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

Pairs pairs_of(const Connector& c) {
  Pairs out;
  for (const Connector::SpacePenalty& p : c.space_penalties()) out.emplace_back(p.posid, p.cost);
  return out;
}

// Fields not set here are zero. White space before a node shows only as full_length being larger
// than length.
Krmecab_node_t node(std::uint16_t posid, std::uint16_t length, std::uint16_t full_length) {
  Krmecab_node_t n{};
  n.posid = posid;
  n.length = length;
  n.full_length = full_length;
  return n;
}

TEST(KrmecabConnector, PenaltyListParsing) {
  std::string many;  // 70 fields: the 64th keeps the rest, its number ends at the first comma
  for (int i = 0; i < 70; ++i) many += std::to_string(i + 1) + ",";
  // The 511-byte cut falls inside the second number: "12345" keeps "1234".
  const std::string long_list = "7," + std::string(505, ' ') + "12345";

  struct Case {
    std::string list;
    Pairs pairs;
  };
  // Numbers follow the C prefixes, so 0x64 is 100 and 0100 is octal 64. Text that is no number
  // counts as 0 and still forms a pair.
  const std::vector<Case> cases = {
      {"100,3000,120", {{100, 3000}}},  // the unpaired last field is ignored
      {"0x64 , 3000", {{100, 3000}}},
      {"0100,5", {{64, 5}}},
      {"\"100\",7", {{100, 7}}},
      {"abc,12", {{0, 12}}},
      {"5,-40", {{5, -40}}},
      {"", {}},
      {",", {}},
  };
  for (const Case& c : cases) {
    Connector conn;
    conn.set_left_space_penalty_factor(c.list.c_str());
    EXPECT_EQ(pairs_of(conn), c.pairs) << c.list;
  }

  Connector fields;
  fields.set_left_space_penalty_factor(many.c_str());
  const Pairs got = pairs_of(fields);
  // 64 fields make 32 pairs, from (1, 2) up to (63, 64).
  ASSERT_EQ(got.size(), 32u);
  EXPECT_EQ(got.back(), std::make_pair(63, 64));

  Connector cut;
  cut.set_left_space_penalty_factor(long_list.c_str());
  EXPECT_EQ(pairs_of(cut), (Pairs{{7, 1234}}));

  Connector nothing;
  nothing.set_left_space_penalty_factor(nullptr);
  nothing.set_left_space_penalty_factor("7,70");
  nothing.set_left_space_penalty_factor("8,80");  // appended, not replaced
  EXPECT_EQ(pairs_of(nothing), (Pairs{{7, 70}, {8, 80}}));
}

TEST(KrmecabConnector, PenaltyAppliesOnlyAfterWhiteSpace) {
  Param p;
  ASSERT_TRUE(p.open(long_options));
  ASSERT_TRUE(load_dictionary_resource(&p));
  Connector conn;
  conn.set_left_space_penalty_factor(p.get<std::string>("left-space-penalty-factor").c_str());
  ASSERT_EQ(conn.space_penalties().size(), 12u);

  struct Case {
    std::uint16_t posid, length, full_length;
    int penalty;
  };
  // The penalty is a fixed sum per posid: for 120, two bytes of white space cost 6000, and none
  // cost nothing. A posid that is not in the list costs nothing either.
  const Case cases[] = {
      {120, 3, 5, 6000}, {120, 3, 3, 0}, {210, 3, 4, 6000}, {100, 6, 7, 3000},
      {230, 3, 4, 3000}, {999, 3, 4, 0}, {0, 1, 2, 0},
  };
  for (const Case& c : cases) {
    const Krmecab_node_t n = node(c.posid, c.length, c.full_length);
    EXPECT_EQ(conn.get_space_penalty_cost(&n), c.penalty) << c.posid << " " << c.full_length;
  }

  Connector twice;
  twice.set_left_space_penalty_factor("120,1,120,2");
  const Krmecab_node_t n = node(120, 3, 4);
  EXPECT_EQ(twice.get_space_penalty_cost(&n), 1);  // the first pair of a posid wins
}

TEST(KrmecabConnector, EdgePriceAddsMatrixWordCostAndPenalty) {
  KRMECAB_SKIP_WITHOUT_COMPILER();
  std::string error;
  const auto set = krmecab_test::build_image_set(&error);
  ASSERT_TRUE(set) << error;
  Param p;
  ASSERT_TRUE(p.open(long_options));
  ASSERT_TRUE(load_dictionary_resource(&p));
  Connector conn;
  ASSERT_TRUE(conn.open(p, set->images())) << conn.what();
  // The sizes bound the two arguments of transition_cost: the first runs from 0 to 3, the second
  // from 0 to 2.
  EXPECT_EQ(conn.left_size(), 4);
  EXPECT_EQ(conn.right_size(), 3);
  // matrix.def: "1 1 10", "2 2 -20", "3 2 7"; every other entry 0.
  EXPECT_EQ(conn.transition_cost(1, 1), 10);
  EXPECT_EQ(conn.transition_cost(2, 2), -20);
  EXPECT_EQ(conn.transition_cost(3, 2), 7);
  EXPECT_EQ(conn.transition_cost(2, 1), 0);

  // The left node gives its right_id and the right node its left_id, so this edge reads entry (3,
  // 2), which is 7. With the white space the total is 7 + 500 + 6000 = 6507.
  Krmecab_node_t left{};
  left.right_id = 3;
  Krmecab_node_t right = node(120, 3, 4);
  right.left_id = 2;
  right.word_cost = 500;
  EXPECT_EQ(conn.cost(&left, &right), 7 + 500 + 6000);
  right.full_length = 3;
  EXPECT_EQ(conn.cost(&left, &right), 7 + 500);
  // The lowest 16-bit word cost: the total, -32761, must come out without wrapping or clamping.
  right.word_cost = -32768;
  EXPECT_EQ(conn.cost(&left, &right), 7 - 32768);
}

TEST(KrmecabConnector, MatrixThatDoesNotFitFailsTheOpen) {
  Connector missing;
  EXPECT_FALSE(missing.open("matrix.bin", nullptr, DictionaryImages{}));
  EXPECT_STREQ(missing.what(), "src/front-japan/korea/src/connector(36) [matrix_] matrix is NULL");

  struct Case {
    std::vector<std::uint16_t> words;
    bool ok;
  };
  // The first two words are the dimensions and the entries follow, so 2 by 1 needs exactly 2 + 2 ×
  // 1 = 4 words. {0, 0} has a consistent length and is refused all the same.
  const std::vector<Case> cases = {
      {{2, 1, 5, 6}, true},
      {{2, 1, 5, 6, 7}, false},  // one word too many
      {{2, 1, 5}, false},
      {{0, 0}, false},           // no entry for the sentence-begin and -end ids
      {{7}, false},
  };
  for (const Case& c : cases) {
    DictionaryImages im;
    im.matrix = c.words.data();
    im.matrix_words = c.words.size();
    Connector conn;
    EXPECT_EQ(conn.open("matrix.bin", "", im), c.ok) << c.words.size();
    if (!c.ok) {
      EXPECT_NE(std::string(conn.what()).find("connector file size is invalid:"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace KrMeCab
