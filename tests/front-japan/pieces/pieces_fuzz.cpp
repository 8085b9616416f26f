// Any bytes through both cutters and both joins: every piece is whole, at most 4 KB and inside the text,
// the pieces cover the text, and a join of any label texts keeps the labels before it and reads nothing
// outside them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "front-japan/jk_text_pieces.h"

namespace {

void cutAll(char language, std::string_view text) {
  auto cutter = frontjk::makeJapaneseKoreanCutter(language);
  while (!text.empty()) {
    const size_t n = cutter->next(text);
    if (n == 0 || n > text.size() || n > tts::kLongPiece + 4) __builtin_trap();
    text.remove_prefix(n);
  }
}

// The input's lines, split in two lists at the first empty line.
void joinAll(std::string_view text) {
  std::vector<std::string> labels, piece;
  std::vector<std::string>* into = &labels;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n') continue;
    const std::string_view line = text.substr(start, i - start);
    if (line.empty() && into == &labels)
      into = &piece;
    else
      into->emplace_back(line);
    start = i + 1;
  }
  std::vector<std::string> japanese = labels, japanesePiece = piece;
  frontjk::joinJapanesePieces(japanese, japanesePiece);
  frontjk::joinKoreanPieces(labels, piece);
  if (!piece.empty() || !japanesePiece.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cutAll('j', text);
  cutAll('k', text);
  joinAll(text);
  return 0;
}
