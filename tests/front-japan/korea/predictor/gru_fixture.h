// Models for the predictor tests, made with the model part writer and read back through gru_init.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "front-japan/korea/gru_model.h"
#include "writers/gru_model_writer.h"

namespace krgru_test {

inline std::shared_ptr<const Krfront::GruModel> model_of(const tts::tools::GruWeights& weights) {
  const std::vector<char> part = tts::tools::write_gru_model(weights);
  std::string error;
  auto model = Krfront::gru_init(part.data(), part.size(), &error);
  EXPECT_TRUE(model) << error;
  return model;
}

}  // namespace krgru_test
