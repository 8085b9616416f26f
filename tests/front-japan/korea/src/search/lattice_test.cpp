// The lattice object: constraints, the constraint test, N-best ranges, rebuilding from text, clear.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "front-japan/korea/src/lattice.h"
#include "search_fixture.h"

namespace {

using namespace KrMeCab;

// createLattice returns a raw pointer; wrapping it here makes each test the owner of its lattice.
std::unique_ptr<Lattice> free_lattice() { return std::unique_ptr<Lattice>(createLattice()); }

TEST(KrsearchLattice, ConstraintsStayInsideTheSentence) {
  auto lattice = free_lattice();
  lattice->set_sentence("abcde");
  EXPECT_FALSE(lattice->has_constraint());
  EXPECT_EQ(lattice->boundary_constraint(2), 0);
  EXPECT_EQ(lattice->feature_constraint(2), nullptr);

  lattice->set_feature_constraint(3, 3, "X");       // empty span
  lattice->set_feature_constraint(2, 5, nullptr);   // no feature
  // Both calls above are ignored as a whole: neither leaves a feature or a boundary mark behind.
  EXPECT_FALSE(lattice->has_constraint());

  const char* f = "NNG,*";
  lattice->set_feature_constraint(1, 99, f);        // end clamped to the size
  EXPECT_TRUE(lattice->has_constraint());
  // This compares addresses, not text: the lattice keeps the caller's pointer, so the feature
  // string must live as long as the constraint is used.
  EXPECT_EQ(lattice->feature_constraint(1), f);
  // With the end clamped from 99 to 5, the token covers bytes 1 to 4: boundaries at 1 and 5,
  // inside marks at 2, 3 and 4. Position 0 stays free, and positions 6 to 8, past the text, read
  // as 0.
  const int expected[] = {0, MECAB_TOKEN_BOUNDARY, MECAB_INSIDE_TOKEN, MECAB_INSIDE_TOKEN,
                          MECAB_INSIDE_TOKEN, MECAB_TOKEN_BOUNDARY, 0, 0, 0};
  for (std::size_t pos = 0; pos < sizeof expected / sizeof *expected; ++pos)
    EXPECT_EQ(lattice->boundary_constraint(pos), expected[pos]) << pos;

  // Far positions are neither read nor written.
  lattice->set_boundary_constraint(1u << 30, MECAB_TOKEN_BOUNDARY);
  EXPECT_EQ(lattice->boundary_constraint(1u << 30), 0);
  // The largest position is the one where adding 1 would wrap to 0, so a range check written that
  // way would let it through.
  EXPECT_EQ(lattice->feature_constraint(static_cast<std::size_t>(-1)), nullptr);
  EXPECT_EQ(lattice->begin_nodes(1u << 30), nullptr);
  EXPECT_EQ(lattice->end_nodes(1u << 30), nullptr);
}

TEST(KrsearchLattice, ConstraintTestForCandidates) {
  auto lattice = free_lattice();
  const char* text = "abcdef";
  // Without MECAB_ALLOCATE_SENTENCE the lattice keeps this very pointer, so nodes whose surface
  // points into text have valid offsets in the sentence.
  lattice->set_sentence(text);
  lattice->set_feature_constraint(0, 2, "NNG,*");  // tokens "ab" (tag NNG), then free text
  lattice->set_boundary_constraint(4, MECAB_INSIDE_TOKEN);
  // Builds a candidate that starts at begin, blanks included: surface points past the blanks,
  // length leaves them out and full_length counts them.
  auto node = [&](std::size_t begin, std::size_t length, std::size_t blanks, const char* feature) {
    Krmecab_node_t n{};
    n.surface = text + begin + blanks;
    n.length = static_cast<std::uint16_t>(length);
    n.full_length = static_cast<std::uint16_t>(length + blanks);
    n.feature = feature;
    return n;
  };
  const struct {
    const char* name;
    Krmecab_node_t node;
    bool valid;
  } cases[] = {
      {"same tag, any rest", node(0, 2, 0, "NNG,x,y"), true},
      {"other tag", node(0, 2, 0, "VV,x"), false},
      {"ends inside the constrained token", node(0, 1, 0, "NNG"), false},
      {"ends inside a marked position", node(2, 2, 0, "ANY"), false},
      {"no feature constraint at its start", node(2, 1, 0, "ANY"), true},
      {"white space counts toward the start", node(0, 1, 1, "NNG,z"), true},
  };
  // A candidate's end must not fall on an inside mark: begin 0 with length 1 ends at 1, and begin
  // 2 with length 2 ends at 4, so both fail. With one blank, the surface is at 1 but the start is
  // 1 - (2 - 1) = 0, where the NNG constraint applies, and the end is 2, a boundary.
  for (const auto& c : cases) EXPECT_EQ(is_valid_node(*lattice, c.node), c.valid) << c.name;

  lattice->set_sentence(text);
  // A lone "*" accepts a feature of any content, even one without commas.
  lattice->set_feature_constraint(0, 2, "*");
  EXPECT_TRUE(is_valid_node(*lattice, node(0, 2, 0, "whatever")));
}

TEST(KrsearchLattice, NBestRangeAndRequestType) {
  auto lattice = free_lattice();
  lattice->set_sentence("");
  for (std::size_t n : {std::size_t{0}, std::size_t{513}}) {
    // Emptying the message first proves that each refused size sets it anew.
    lattice->set_what("");
    EXPECT_EQ(lattice->enumNBestAsString(n), nullptr) << n;
    EXPECT_STREQ(lattice->what(), "nbest size must be 1 <= nbest <= 512");
  }
  // Without MECAB_NBEST: an empty text, not a failure.
  for (std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{512}}) {
    const char* text = lattice->enumNBestAsString(n);
    // The message is set here too, so a caller has to tell failure by the null pointer and not by
    // what().
    ASSERT_NE(text, nullptr) << n;
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(lattice->what(), "MECAB_NBEST request type is not set");
  }
  EXPECT_FALSE(lattice->next());

  lattice->set_request_type(MECAB_NBEST | MECAB_ALL_MORPHS);
  lattice->set_theta(0.5f);
  // clear() drops the sentence and puts theta back to 0.75, but the request type survives it.
  lattice->clear();
  EXPECT_EQ(lattice->request_type(), MECAB_NBEST | MECAB_ALL_MORPHS);
  EXPECT_FLOAT_EQ(lattice->theta(), 0.75f);
  EXPECT_EQ(lattice->sentence(), nullptr);
  EXPECT_FALSE(lattice->is_available());
  lattice->add_request_type(MECAB_PARTIAL);
  lattice->remove_request_type(MECAB_NBEST);
  EXPECT_TRUE(lattice->has_request_type(MECAB_PARTIAL));
  EXPECT_FALSE(lattice->has_request_type(MECAB_NBEST));
}

TEST(KrsearchLattice, NodeText) {
  auto lattice = free_lattice();
  lattice->set_sentence("ab");
  // The cast selects the overload that takes a node.
  EXPECT_EQ(lattice->toString(static_cast<const Krmecab_node_t*>(nullptr)), nullptr);
  EXPECT_STREQ(lattice->what(), "node is NULL");
  Krmecab_node_t n{};
  n.surface = lattice->sentence();
  // The length decides where the surface ends, since a node's surface is a pointer into the
  // sentence.
  n.length = 2;
  n.feature = "F,G";
  EXPECT_STREQ(lattice->toString(&n), "ab\tF,G");
  char small[4];
  // "ab", the tab and "F,G" take 6 bytes, 7 with the NUL: too many for 4, while 16 is enough.
  // Overflow returns null instead of a shortened text.
  EXPECT_EQ(lattice->toString(&n, small, sizeof small), nullptr);
  EXPECT_STREQ(lattice->what(), "output buffer overflow");
  char enough[16];
  EXPECT_STREQ(lattice->toString(&n, enough, sizeof enough), "ab\tF,G");
}

TEST(KrsearchLattice, RebuildFromText) {
  auto lattice = free_lattice();
  // A feature ends at the second tab, so "ignored" is dropped, and reading stops at EOS, so "c"
  // never enters the lattice.
  lattice->set_result("a\tX\nb\tY\tignored\nEOS\nc\tZ\n");
  EXPECT_EQ(std::string(lattice->sentence(), lattice->size()), "ab");
  const Krmecab_node_t* bos = lattice->bos_node();
  ASSERT_NE(bos, nullptr);
  EXPECT_EQ(krsearch_test::path_lines(bos), (std::vector<std::string>{"a\tX", "b\tY"}));
  // The sentence is the surfaces joined without blanks, and nodes are indexed by byte offset: "a"
  // begins at 0, "b" begins at 1 and ends at 2.
  EXPECT_EQ(lattice->begin_nodes(0), bos->next);
  EXPECT_EQ(lattice->begin_nodes(1), bos->next->next);
  EXPECT_EQ(lattice->end_nodes(2), bos->next->next);
  EXPECT_EQ(bos->next->is_best, 1);
  EXPECT_STREQ(lattice->toString(), "a\tX\nb\tY\nEOS\n");

  // Lines after one without a tab are ignored.
  lattice->set_result("a\tX\nnotab\nb\tY\n");
  EXPECT_EQ(std::string(lattice->sentence(), lattice->size()), "a");
  // An empty result still leaves a lattice that can be printed, with no words before EOS.
  lattice->set_result("");
  EXPECT_STREQ(lattice->toString(), "EOS\n");
}

TEST(KrsearchLattice, SentenceIsCopiedOnlyWhenAsked) {
  auto lattice = free_lattice();
  const char* text = "abc";
  lattice->set_sentence(text);
  // The same address, not a copy: the caller must keep the text alive while the lattice uses it.
  EXPECT_EQ(lattice->sentence(), text);
  lattice->set_request_type(MECAB_ALLOCATE_SENTENCE);
  lattice->set_sentence(text, 2);
  EXPECT_NE(lattice->sentence(), text);
  // The copy gets its own NUL after the 2 bytes asked for; in the caller's text, "c" follows
  // there.
  EXPECT_STREQ(lattice->sentence(), "ab");
}

}  // namespace
