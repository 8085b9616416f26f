#include "morph_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "morph_command.h"

namespace tts::morph::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReference = "/usr/bin/mecab";
constexpr const char* kJapaneseDic = "/var/lib/mecab/dic/open-jtalk/naist-jdic";

// The Japanese built-in configuration, as the reference command reads it from a dicrc.
constexpr const char* kJapaneseDicrc =
    "cost-factor = 800\n"
    "bos-feature = BOS/EOS,*,*,*,*,*,*,*,*\n"
    "eval-size = 8\n"
    "unk-eval-size = 4\n"
    "node-format-yomi = %pS%f[7]\n"
    "unk-format-yomi = %M\n"
    "eos-format-yomi = \\n\n"
    "node-format-simple = %m\\t%F-[0,1,2,3]\\n\n"
    "eos-format-simple = EOS\\n\n"
    "node-format-chasen = %m\\t%f[7]\\t%f[6]\\t%F-[0,1,2,3]\\t%f[4]\\t%f[5]\\n\n"
    "unk-format-chasen = %m\\t%m\\t%m\\t%F-[0,1,2,3]\\t\\t\\n\n"
    "eos-format-chasen = EOS\\n\n"
    "node-format-chasen2 = %M\\t%f[7]\\t%f[6]\\t%F-[0,1,2,3]\\t%f[4]\\t%f[5]\\n\n"
    "unk-format-chasen2 = %M\\t%m\\t%m\\t%F-[0,1,2,3]\\t\\t\\n\n"
    "eos-format-chasen2 = EOS\\n\n";

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

std::string read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

RunResult run_ours_stream(const std::vector<std::string>& args, std::istream& in) {
  std::vector<std::string> words = {"ttsengine-morph"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  RunResult r;
  r.status = run_morph(static_cast<int>(words.size()), argv.data(), in, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "ttsengine-oracle-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

RunResult run_ours(const std::vector<std::string>& args, const std::string& input_path) {
  std::ifstream in(input_path, std::ios::binary);
  return run_ours_stream(args, in);
}

RunResult run_ours_text(const std::vector<std::string>& args, const std::string& text) {
  std::istringstream in(text);
  return run_ours_stream(args, in);
}

RunResult run_reference(const std::vector<std::string>& args, const std::string& input_path) {
  static TempDir scratch;
  RunResult r;
  const std::string err_path = scratch.path() + "/reference.err";
  std::string command = kReference;
  for (const std::string& a : args) command += " " + shell_quote(a);
  command += " < " + shell_quote(input_path) + " 2> " + shell_quote(err_path);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    r.status = -1;
    return r;
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = read_file(err_path);
  return r;
}

std::string reference_missing() {
  if (access(kReference, X_OK) != 0) return "needs Debian package mecab (/usr/bin/mecab)";
  return "";
}

std::string korean_dictionary() {
  const fs::path dir = TTS_KOREAN_DIC_DIR;
  for (const char* f : {"char.bin", "matrix.bin", "sys.dic", "unk.dic", "dicrc"})
    if (!fs::exists(dir / f)) return "";
  return dir.string();
}

std::string japanese_dictionary() {
  for (const char* f : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
    if (!fs::exists(fs::path(kJapaneseDic) / f)) return "";
  return kJapaneseDic;
}

std::string japanese_reference_directory() {
  static TempDir dir;
  static bool made = false;
  if (!made && !dir.path().empty() && !japanese_dictionary().empty()) {
    for (const char* f : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
      fs::create_symlink(fs::path(kJapaneseDic) / f, fs::path(dir.path()) / f);
    std::ofstream(fs::path(dir.path()) / "dicrc") << kJapaneseDicrc;
    made = true;
  }
  return made ? dir.path() : "";
}

std::string corpus(const std::string& language) {
  return std::string(TTS_TEST_DATA_DIR) + "/data/sentences/" + language + ".txt";
}

std::string first_difference(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string le, la;
  for (int line = 1;; ++line) {
    const bool more_e = static_cast<bool>(std::getline(e, le));
    const bool more_a = static_cast<bool>(std::getline(a, la));
    if (!more_e && !more_a) return "no difference";
    if (!more_e || !more_a || le != la) {
      std::ostringstream s;
      s << "line " << line << ":\n  reference: " << (more_e ? le : "<end>")
        << "\n  ours:      " << (more_a ? la : "<end>");
      return s.str();
    }
  }
}

}  // namespace tts::morph::testing
