// The search and the N-best enumeration: best path and costs, the left-space penalty, partial input,
// marginals, and N-best answers in cost order against a brute-force enumeration of the lattice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "front-japan/korea/src/lattice.h"
#include "search_fixture.h"

namespace {

using namespace KrMeCab;

struct Analysis {
  std::vector<std::string> lines;
  std::vector<std::int64_t> costs;  // accumulated cost of each path node, EOS last
};

Analysis analyse(const ModelImpl& model, const char* text, int request_type = MECAB_ONE_BEST) {
  std::unique_ptr<Lattice> lattice(model.createLattice());
  lattice->set_request_type(request_type);
  lattice->set_sentence(text);
  Analysis a;
  if (!model.analyze(lattice.get())) return a;
  a.lines = krsearch_test::path_lines(lattice->bos_node());
  for (const Krmecab_node_t* n = lattice->bos_node()->next; n; n = n->next) a.costs.push_back(n->cost);
  return a;
}

TEST(KrsearchViterbi, BestPathAndCosts) {
  KRSEARCH_TINY_SET(set);
  auto korean = krsearch_test::open_model(set);
  ASSERT_TRUE(korean);
  std::unique_ptr<Model> japanese(createModel(japanese_profile(), 0, nullptr, set));
  ASSERT_TRUE(japanese) << getLastError();
  const auto& ja = static_cast<const ModelImpl&>(*japanese);

  // 학교 (0 + 100), 에 (-20 + 50), EOS (0).
  const Analysis plain = analyse(*korean, "학교에");
  EXPECT_EQ(plain.lines, (std::vector<std::string>{"학교\tNNG,*,T", "에\tJKB,*,F"}));
  EXPECT_EQ(plain.costs, (std::vector<std::int64_t>{100, 130, 130}));
  // After a blank, the particle (posid 183) costs 3000 more in the Korean profile only.
  EXPECT_EQ(analyse(*korean, "학교 에").costs, (std::vector<std::int64_t>{100, 3130, 3130}));
  EXPECT_EQ(analyse(ja, "학교 에").costs, (std::vector<std::int64_t>{100, 130, 130}));
  // Keeping every connection changes neither the path nor its costs.
  for (int type : {MECAB_NBEST, MECAB_MARGINAL_PROB, MECAB_NBEST | MECAB_MARGINAL_PROB}) {
    const Analysis all = analyse(*korean, "학교에가다", type);
    const Analysis one = analyse(*korean, "학교에가다");
    EXPECT_EQ(all.lines, one.lines) << type;
    EXPECT_EQ(all.costs, one.costs) << type;
  }
  // An empty sentence: the sentence end follows the sentence begin.
  std::unique_ptr<Lattice> lattice(korean->createLattice());
  lattice->set_sentence("");
  ASSERT_TRUE(korean->analyze(lattice.get()));
  EXPECT_EQ(lattice->bos_node()->next, lattice->eos_node());
  EXPECT_EQ(lattice->eos_node()->prev, lattice->bos_node());
  // No sentence: false without text.
  std::unique_ptr<Lattice> none(korean->createLattice());
  EXPECT_FALSE(korean->analyze(none.get()));
  EXPECT_FALSE(korean->analyze(nullptr));
}

TEST(KrsearchViterbi, PartialInput) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  std::unique_ptr<Lattice> lattice(model->createLattice());
  lattice->set_request_type(MECAB_ONE_BEST | MECAB_PARTIAL);
  lattice->set_sentence("a\tX\nbc\nEOS\nzz\n");
  ASSERT_TRUE(model->analyze(lattice.get()));
  EXPECT_EQ(std::string(lattice->sentence(), lattice->size()), "abc");
  const int boundaries[] = {MECAB_TOKEN_BOUNDARY, MECAB_TOKEN_BOUNDARY, 0, MECAB_TOKEN_BOUNDARY};
  for (std::size_t pos = 0; pos < 4; ++pos) EXPECT_EQ(lattice->boundary_constraint(pos), boundaries[pos]) << pos;
  EXPECT_STREQ(lattice->feature_constraint(0), "X");
  // No letter candidate matches "X": the constrained token takes the pattern as its feature.
  EXPECT_EQ(krsearch_test::path_lines(lattice->bos_node()),
            (std::vector<std::string>{"a\tX", "bc\tSL,*,*"}));

  // A pattern that the candidates match keeps theirs; a token boundary splits a word.
  lattice->set_sentence("학\tNNG\n교에\n");
  ASSERT_TRUE(model->analyze(lattice.get()));
  EXPECT_EQ(krsearch_test::path_lines(lattice->bos_node()),
            (std::vector<std::string>{"학\tNNG,*,F", "교\tNNG,*,F", "에\tJKB,*,F"}));
}

TEST(KrsearchViterbi, MarginalsSumToOne) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  std::unique_ptr<Lattice> lattice(model->createLattice());
  lattice->set_request_type(MECAB_MARGINAL_PROB);
  lattice->set_sentence("학교");
  ASSERT_TRUE(model->analyze(lattice.get()));
  // 학교 or 학 + 교 cover the first byte: their marginals add up to 1.
  float first = 0;
  for (const Krmecab_node_t* n = lattice->begin_nodes(0); n; n = n->begin_next) first += n->prob;
  EXPECT_NEAR(first, 1.0, 1e-4);
  EXPECT_NEAR(lattice->eos_node()->prob, 1.0, 1e-4);
  EXPECT_DOUBLE_EQ(lattice->Z(), lattice->eos_node()->alpha);
  // Without the request the fields keep their zero values.
  lattice->set_request_type(MECAB_ONE_BEST);
  lattice->set_sentence("학교");
  ASSERT_TRUE(model->analyze(lattice.get()));
  EXPECT_EQ(lattice->eos_node()->alpha, 0.0f);
  EXPECT_EQ(lattice->bos_node()->next->prob, 0.0f);
}

// Total of the linked path, edge by edge.
std::int64_t linked_total(const Lattice& lattice) {
  std::int64_t total = 0;
  for (const Krmecab_node_t* r = lattice.bos_node()->next; r; r = r->next) {
    const Krmecab_path_t* edge = r->lpath;
    while (edge && edge->lnode != r->prev) edge = edge->lnext;
    EXPECT_NE(edge, nullptr);
    if (!edge) return -1;
    total += edge->cost;
  }
  return total;
}

TEST(KrsearchNBest, AnswersInCostOrderAgainstBruteForce) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  for (const char* text : {"학교에가다", "학교 에 가", "핳학교abc"}) {
    std::unique_ptr<Lattice> lattice(model->createLattice());
    lattice->set_request_type(MECAB_NBEST);
    lattice->set_sentence(text);
    ASSERT_TRUE(model->analyze(lattice.get()));
    const std::int64_t best = lattice->eos_node()->cost;

    // Every path from the sentence end back to the sentence begin.
    std::vector<std::int64_t> all;
    std::function<void(const Krmecab_node_t*, std::int64_t)> walk =
        [&](const Krmecab_node_t* node, std::int64_t sum) {
          if (node->status == MECAB_BOS_NODE) {
            all.push_back(sum);
            return;
          }
          for (const Krmecab_path_t* e = node->lpath; e; e = e->lnext) walk(e->lnode, sum + e->cost);
        };
    walk(lattice->eos_node(), 0);
    std::sort(all.begin(), all.end());

    std::vector<std::int64_t> got;
    std::set<std::string> seen;
    while (lattice->next()) {
      got.push_back(linked_total(*lattice));
      std::string key;
      for (const Krmecab_node_t* n = lattice->bos_node(); n; n = n->next) key += std::to_string(n->id) + ",";
      EXPECT_TRUE(seen.insert(key).second) << "answer repeated: " << key;
    }
    EXPECT_EQ(got, all) << text;
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), best);
    EXPECT_FALSE(lattice->next());
  }
}

TEST(KrsearchNBest, TaggerAnswers) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  std::unique_ptr<Tagger> tagger(model->createTagger());
  // Two segmentations; more answers asked for than exist.
  const char* two = tagger->parseNBest(5, "학교");
  ASSERT_NE(two, nullptr);
  EXPECT_STREQ(two, "학교\tNNG,*,T\nEOS\n학\tNNG,*,F\n교\tNNG,*,F\nEOS\n");
  EXPECT_EQ(tagger->parseNBest(0, "학교"), nullptr);
  EXPECT_STREQ(tagger->what(), "nbest size must be 1 <= nbest <= 512");

  ASSERT_TRUE(tagger->parseNBestInit("에"));
  EXPECT_STREQ(tagger->next(), "에\tJKB,*,F\nEOS\n");
  EXPECT_EQ(tagger->next(), nullptr);
  EXPECT_EQ(tagger->nextNode(), nullptr);
  // The tagger's own text is unchanged; "no more results" is on its lattice.
  EXPECT_STREQ(tagger->what(), "nbest size must be 1 <= nbest <= 512");

  ASSERT_TRUE(tagger->parseNBestInit("학교"));
  const Krmecab_node_t* first = tagger->nextNode();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->next->surface, first->next->length), "학교");
  char out[64];
  EXPECT_STREQ(tagger->next(out, sizeof out), "학\tNNG,*,F\n교\tNNG,*,F\nEOS\n");
}

}  // namespace
