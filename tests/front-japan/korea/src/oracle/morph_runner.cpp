/*
 * Calls run_morph inside the test process with string streams for its output and error text, and
 * finds the dictionary and corpus under paths fixed at build time. The two public run functions
 * differ only in the input stream they open and share run_ours_stream.
 */
#include "morph_runner.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "morph_command.h"

namespace tts::morph::testing {
namespace {

namespace fs = std::filesystem;

RunResult run_ours_stream(const std::vector<std::string>& args, std::istream& in) {
  std::vector<std::string> words = {"ttsengine-morph"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // argv ends with a null pointer as main's does; the count passed to run_morph leaves it out.
  argv.push_back(nullptr);
  std::ostringstream out, err;
  RunResult r;
  r.status = run_morph(static_cast<int>(words.size()), argv.data(), in, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

}  // namespace

RunResult run_ours(const std::vector<std::string>& args, const std::string& input_path) {
  std::ifstream in(input_path, std::ios::binary);
  return run_ours_stream(args, in);
}

RunResult run_ours_text(const std::vector<std::string>& args, const std::string& text) {
  std::istringstream in(text);
  return run_ours_stream(args, in);
}

std::string korean_dictionary() {
  // One missing file makes the whole dictionary count as not built.
  const fs::path dir = TTS_KOREAN_DIC_DIR;
  for (const char* f : {"char.bin", "matrix.bin", "sys.dic", "unk.dic", "dicrc"})
    if (!fs::exists(dir / f)) return "";
  return dir.string();
}

std::string corpus(const std::string& language) {
  return std::string(TTS_TEST_DATA_DIR) + "/data/sentences/" + language + ".txt";
}

}  // namespace tts::morph::testing
