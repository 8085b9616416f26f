// Break levels: defaults, the network's classes and the rules that override them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-japan/korea/gru_levels.h"
#include "gru_fixture.h"

namespace {

using krgru_test::model_of;
namespace tools = tts::tools;

std::vector<float> levels_of(const Krfront::GruModel* model, const std::vector<std::string>& tokens) {
  std::vector<float> levels;
  Krfront::ppredict(model, tokens, std::vector<std::string>(tokens.size(), "NNG"), levels);
  return levels;
}

TEST(KrgruLevels, ClassesAndRulesGiveTheLevels) {
  // 가 inside a word, 나 ending one, a Latin word holding a full stop, tokens with each punctuation
  // mark, and a last token without a blank.
  const std::vector<std::string> tokens = {"가", "나 ", "Hi. ", "다,", "라.", "마?", "바!", "사;", "아"};
  struct Case {
    int forced_class;  // -1: no model
    std::vector<float> expected;
  };
  const Case cases[] = {
      {-1, {1, 2, 2, 4, 4, 4, 4, 4, 2}},
      {0, {4, 4, 2, 4, 4, 4, 4, 4, 4}},
      {1, {3, 3, 2, 4, 4, 4, 4, 4, 3}},
      {2, {1, 2, 2, 4, 4, 4, 4, 4, 2}},
      {3, {1, 2, 2, 4, 4, 4, 4, 4, 2}},
      {4, {1, 2, 2, 4, 4, 4, 4, 4, 2}},
  };
  for (const Case& c : cases) {
    const auto model = c.forced_class >= 0 ? model_of(tools::forced_gru_weights(c.forced_class)) : nullptr;
    EXPECT_EQ(levels_of(model.get(), tokens), c.expected) << "class " << c.forced_class;
  }
}

TEST(KrgruLevels, TieOfTheFirstTwoClassesGivesThePhraseLevel) {
  tools::GruWeights w = tools::zero_gru_weights();
  w.output_bias = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
  const auto model = model_of(w);
  EXPECT_EQ(levels_of(model.get(), {"가", "나"}), (std::vector<float>{3, 3}));
}

TEST(KrgruLevels, HandSetWeightsBreakAtTheEndOnly) {
  // Without punctuation only the last token is class 0 (4.0); the others keep their defaults.
  const auto model = model_of(tools::handset_gru_weights());
  EXPECT_EQ(levels_of(model.get(), {"오", "늘 ", "날", "씨", "가 ", "좋", "다"}),
            (std::vector<float>{1, 2, 1, 1, 2, 1, 4}));
}

TEST(KrgruLevels, LevelsAreAppendedOnePerToken) {
  std::vector<float> levels = {9.0f};
  Krfront::ppredict(nullptr, {}, {}, levels);
  EXPECT_EQ(levels, std::vector<float>{9.0f});
  // Fewer tags than tokens: the missing ones count as empty.
  Krfront::ppredict(nullptr, {"가", "나"}, {}, levels);
  EXPECT_EQ(levels, (std::vector<float>{9, 1, 2}));
}

}  // namespace
