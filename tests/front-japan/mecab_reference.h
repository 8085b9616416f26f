// Debian's mecab command as the reference our analyser is measured against: whether it is installed,
// a dictionary directory for it with the Japanese built-in configuration, running it as a child over
// an input file, and the first line where its output and ours part.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace mecabref {

inline constexpr const char* kMecab = "/usr/bin/mecab";
inline constexpr const char* kJapaneseDic = "/var/lib/mecab/dic/open-jtalk/naist-jdic";

// The Japanese built-in configuration, as mecab reads it from a dicrc.
inline constexpr const char* kJapaneseDicrc =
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

struct RunResult {
  int status = 0;
  std::string out;
  std::string err;
};

// A fresh directory below the system's temporary one, removed with its contents when this ends;
// path() is empty when it could not be made.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ttsengine-mecabref-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The process's scratch directory for the reference's input and error files.
inline const ScratchDir& scratch() {
  static const ScratchDir dir;
  return dir;
}

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Empty when the reference command is installed; otherwise the reason to skip.
inline std::string reference_missing() {
  if (access(kMecab, X_OK) != 0) return "needs Debian package mecab (/usr/bin/mecab)";
  return "";
}

// Debian's Japanese dictionary directory; empty when the package is not installed.
inline std::string japanese_dictionary() {
  for (const char* f : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
    if (!std::filesystem::exists(std::filesystem::path(kJapaneseDic) / f)) return "";
  return kJapaneseDic;
}

// A directory for the reference command: links to the four Japanese images and a dicrc with the
// Japanese built-in configuration (made once per process, removed at exit); empty when it cannot be
// made. Run mecab on it with "-r /dev/null" so that no user rc file takes part.
inline std::string japanese_reference_directory() {
  static const ScratchDir dir;
  static const bool made = [] {
    if (dir.path().empty() || japanese_dictionary().empty()) return false;
    std::error_code ec;
    for (const char* f : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"}) {
      std::filesystem::create_symlink(std::filesystem::path(kJapaneseDic) / f, std::filesystem::path(dir.path()) / f,
                                      ec);
      if (ec) return false;
    }
    std::ofstream(std::filesystem::path(dir.path()) / "dicrc") << kJapaneseDicrc;
    return true;
  }();
  return made ? dir.path() : "";
}

// The reference command with `args` over `input_path`; status -1 when it cannot be started or did
// not end by itself.
inline RunResult run_reference(const std::vector<std::string>& args, const std::string& input_path) {
  RunResult r;
  const std::string err_path = scratch().path() + "/reference.err";
  std::string command = kMecab;
  for (const std::string& a : args) command += " " + shell_quote(a);
  command += " < " + shell_quote(input_path) + " 2> " + shell_quote(err_path);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    r.status = -1;
    return r;
  }
  std::vector<char> buffer(65536);
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = read_all(err_path);
  return r;
}

// The same over the given lines, each ended by a newline.
inline RunResult run_reference_lines(const std::vector<std::string>& args, const std::vector<std::string>& lines) {
  const std::string in = scratch().path() + "/reference.in";
  {
    std::ofstream f(in, std::ios::binary);
    for (const std::string& l : lines) f << l << '\n';
  }
  return run_reference(args, in);
}

// The first line where the two texts differ, with its number, for a readable failure.
inline std::string first_difference(const std::string& expected, const std::string& actual) {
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

}  // namespace mecabref
