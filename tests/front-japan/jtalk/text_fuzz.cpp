// Japanese text through the facade on voices/japanese.front (loaded once): every text gives at least
// one label and nothing reads outside its text.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "front-japan/text_analyzer_jk.h"

namespace {

std::unique_ptr<tts::text_analyzer_jk> open_voice() {
  const char* path = TTS_VOICES_DIR "/japanese.front";
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::make_unique<tts::text_analyzer_jk>(bytes.data(), static_cast<long>(bytes.size()), 'j', nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<tts::text_analyzer_jk> voice = open_voice();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> labels;
  tts::text_analyzer_jk::ta(text, labels, 'j');
  if (labels.empty()) __builtin_trap();
  return 0;
}
