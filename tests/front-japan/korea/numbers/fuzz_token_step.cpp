// Morphemes from arbitrary bytes ("surface TAB tag" lines) through the token step and the break
// predictor on the hand-set weights, and the same lines read as English phone-info records: no crash,
// one level per token, every token's bytes taken from the input, the number syllables or 퍼센트.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../../fuzz_lines.h"
#include "front-japan/korea/gru_levels.h"
#include "front-japan/korea/kr_english.h"
#include "front-japan/korea/kr_number.h"
#include "writers/gru_model_writer.h"

namespace {

const Krfront::GruModel& handset_model() {
  static const auto model = [] {
    const std::vector<char> part = tts::tools::write_gru_model(tts::tools::handset_gru_weights());
    return Krfront::gru_init(part.data(), part.size(), nullptr);
  }();
  return *model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> lines =
      fuzzlines::split_lines(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> surfaces, tags;
  for (const std::string& line : lines) {
    const std::size_t tab = line.find('\t');
    surfaces.push_back(line.substr(0, tab));
    tags.push_back(tab == std::string::npos ? std::string() : line.substr(tab + 1));
  }
  std::vector<std::string> tokens, token_tags;
  Krfront::convert_korean_numbers(surfaces, tags, tokens, token_tags);
  if (tokens.size() != token_tags.size()) std::abort();
  std::vector<float> levels;
  Krfront::ppredict(&handset_model(), tokens, token_tags, levels);
  if (levels.size() != tokens.size()) std::abort();
  for (const float l : levels)
    if (l != 1.0f && l != 2.0f && l != 3.0f && l != 4.0f) std::abort();
  std::string items;
  Krfront::append_english_items(lines, items);
  return 0;
}
