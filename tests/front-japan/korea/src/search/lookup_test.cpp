// Lattice construction: the candidates that begin at one position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-japan/korea/src/lattice.h"
#include "search_fixture.h"

namespace {

struct Candidate {
  std::string surface;
  int length;
  int full_length;
  int status;
  std::string feature;
  bool operator==(const Candidate& o) const {
    return surface == o.surface && length == o.length && full_length == o.full_length &&
           status == o.status && feature == o.feature;
  }
};

std::ostream& operator<<(std::ostream& os, const Candidate& c) {
  return os << "{" << c.surface << " " << c.length << "/" << c.full_length << " s" << c.status << " "
            << c.feature << "}";
}

// The chain that lookup returns at byte `pos` of `text`, head first.
std::vector<Candidate> lookup(const KrMeCab::ModelImpl& model, const std::string& text,
                              std::size_t pos) {
  std::unique_ptr<KrMeCab::Lattice> lattice(model.createLattice());
  lattice->set_sentence(text.c_str(), text.size());
  std::vector<Candidate> out;
  for (const Krmecab_node_t* n =
           model.lookup(text.c_str() + pos, text.c_str() + text.size(), lattice.get());
       n; n = n->begin_next)
    out.push_back({std::string(n->surface, n->length), n->length, n->full_length, n->status,
                   n->feature});
  return out;
}

TEST(KrsearchLookup, CandidatesByPosition) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  std::string aaa25(25, 'a'), aaa30(30, 'a');
  const struct {
    const char* name;
    std::string text;
    std::size_t pos;
    std::vector<Candidate> expected;
  } cases[] = {
      // Dictionary words, shortest first, so the longest heads the chain; Hangul does not invoke
      // unknown words where a dictionary word starts.
      {"known", "학교에", 0, {{"학교", 6, 6, 0, "NNG,*,T"}, {"학", 3, 3, 0, "NNG,*,F"}}},
      // White space before the word counts in full_length only.
      {"after blank", "학교 에", 6, {{"에", 3, 4, 0, "JKB,*,F"}}},
      {"after two blanks", "학교 \t에", 6, {{"에", 3, 5, 0, "JKB,*,F"}}},
      // Unknown Hangul: one group over the run, then spans of 1 and 2 characters (unk_length 2).
      {"unknown hangul", "핳핳핳", 0,
       {{"핳핳", 6, 6, 1, "UNKNOWN,*,*"}, {"핳", 3, 3, 1, "UNKNOWN,*,*"},
        {"핳핳핳", 9, 9, 1, "UNKNOWN,*,*"}}},
      // A span of 2 equal to the group is made once, by the group.
      {"group equals span", "핳핳", 0, {{"핳", 3, 3, 1, "UNKNOWN,*,*"}, {"핳핳", 6, 6, 1, "UNKNOWN,*,*"}}},
      {"letters group", "abc12", 0, {{"abc", 3, 3, 1, "SL,*,*"}}},
      {"digits after letters", "abc12", 3, {{"12", 2, 2, 1, "SN,*,*"}}},
      // 25 characters make one group; 30 are too many (24 more than the first), leaving the
      // single-character candidate.
      {"group of 25", aaa25, 0, {{aaa25, 25, 25, 1, "SL,*,*"}}},
      {"run of 30", aaa30, 0, {{"a", 1, 1, 1, "SL,*,*"}}},
      {"other symbol", "#", 0, {{"#", 1, 1, 1, "SY,*,*"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(lookup(*model, c.text, c.pos), c.expected) << c.name;
}

// White space running to the end: the last blank's candidate starts at the end and reaches past it.
// The search never links it (no path can use it).
TEST(KrsearchLookup, BlanksToTheEnd) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  const std::string text = "학교  ";
  std::unique_ptr<KrMeCab::Lattice> lattice(model->createLattice());
  lattice->set_sentence(text.c_str(), text.size());
  const Krmecab_node_t* n =
      model->lookup(text.c_str() + 6, text.c_str() + text.size(), lattice.get());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->surface, text.c_str() + text.size());
  EXPECT_EQ(n->length, 1);
  EXPECT_EQ(n->full_length, 3);
  EXPECT_EQ(n->status, KrMeCab::MECAB_UNK_NODE);
  EXPECT_EQ(n->begin_next, nullptr);

  lattice->set_request_type(KrMeCab::MECAB_ALL_MORPHS);
  lattice->set_sentence(text.c_str(), text.size());
  ASSERT_TRUE(model->analyze(lattice.get()));
  for (const Krmecab_node_t* m = lattice->bos_node(); m; m = m->next)
    EXPECT_LE(m->surface + m->length, text.c_str() + text.size());
  EXPECT_EQ(krsearch_test::path_lines(lattice->bos_node()),
            (std::vector<std::string>{"학교\tNNG,*,T", "학\tNNG,*,F", "교\tNNG,*,F"}));
}

// Letters invoke unknown words even where a dictionary word starts; an "unk-feature" replaces the
// feature of every unknown candidate and of no dictionary word.
TEST(KrsearchLookup, InvokeAndUnknownFeature) {
  KRMECAB_SKIP_WITHOUT_COMPILER();
  auto source = krmecab_test::DictionarySource::tiny();
  source.rows.push_back("ab,2,3,100,SL,*,WORD");
  auto set = krsearch_test::set_for("letters word", source);
  ASSERT_TRUE(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  EXPECT_EQ(lookup(*model, "abc", 0),
            (std::vector<Candidate>{{"abc", 3, 3, 1, "SL,*,*"}, {"ab", 2, 2, 0, "SL,*,WORD"}}));
  auto unk = krsearch_test::open_model(set, {"-x", "UNK,FEATURE"});
  ASSERT_TRUE(unk);
  EXPECT_EQ(lookup(*unk, "abc", 0),
            (std::vector<Candidate>{{"abc", 3, 3, 1, "UNK,FEATURE"}, {"ab", 2, 2, 0, "SL,*,WORD"}}));
}

// The sentence-begin and sentence-end nodes: numbered from 0 per sentence, the configured feature.
TEST(KrsearchLookup, SentenceEnds) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  std::unique_ptr<KrMeCab::Lattice> lattice(model->createLattice());
  for (int round = 0; round < 2; ++round) {
    lattice->set_sentence("학교");
    ASSERT_TRUE(model->analyze(lattice.get()));
    const Krmecab_node_t* bos = lattice->bos_node();
    const Krmecab_node_t* eos = lattice->eos_node();
    EXPECT_EQ(bos->id, 0u);
    EXPECT_EQ(bos->status, KrMeCab::MECAB_BOS_NODE);
    EXPECT_EQ(eos->status, KrMeCab::MECAB_EOS_NODE);
    EXPECT_STREQ(bos->feature, "BOS/EOS,*,*,*,*,*,*,*");
    EXPECT_EQ(bos->surface, lattice->sentence());
    EXPECT_EQ(eos->surface, lattice->sentence() + lattice->size());
    EXPECT_EQ(bos->is_best, 1);
  }
}

}  // namespace
