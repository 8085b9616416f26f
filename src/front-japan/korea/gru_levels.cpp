/*
 * Gives each token a break level from its text and, when a model is present, from the network's
 * class. Feature rows are fed to the stepper in token order, and fixed text rules take precedence
 * over the class it returns.
 */
#include "front-japan/korea/gru_levels.h"

#include <array>
#include <optional>

#include "front-japan/korea/gru_features.h"
#include "front-japan/korea/gru_predict.h"

namespace Krfront {

namespace {

bool starts_latin(const std::string& token) {
  if (token.empty()) return false;
  const char c = token[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool holds_punctuation(const std::string& token) { return token.find_first_of(",.?!;") != std::string::npos; }

}  // namespace

void ppredict(const GruModel* model, const std::vector<std::string>& tokens, const std::vector<std::string>& tags,
              std::vector<float>& levels) {
  const std::size_t n = tokens.size();
  if (n == 0) return;
  levels.reserve(levels.size() + n);
  const FeatureRows rows(tokens, tags);
  // The network runs forward one row at a time, so each token's class is known when its row is fed.
  std::optional<GruStepper> stepper;
  if (model) stepper.emplace(*model);
  std::array<float, GruModel::kClasses> outputs{};
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& token = tokens[i];
    // The same word-end rule as in the feature rows.
    const bool word_end = i + 1 == n || (!token.empty() && token.back() == ' ');
    float level = word_end ? 2.0f : 1.0f;
    int cls = -1;
    // The row is fed even when the text alone decides the level, because the recurrent state
    // carries it on to later tokens. Without a model or after a failed step the class stays -1,
    // which matches no rule.
    if (stepper && stepper->step(rows.row(i), outputs)) cls = gru_class(outputs);
    if (starts_latin(token))
      level = 2.0f;
    else if (holds_punctuation(token))
      level = 4.0f;
    else if (cls == 0)
      level = 4.0f;
    else if (cls == 1)
      level = 3.0f;
    levels.push_back(level);
  }
}

}  // namespace Krfront
