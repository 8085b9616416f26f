// The engine with the Japanese profile against Debian's mecab command on the installed Japanese
// dictionary (open-jtalk-mecab-naist-jdic), over the Japanese sentence corpus: whole outputs of the
// plain, N-best, marginal, wakati and dump forms must be equal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dict_fixture.h"
#include "front-japan/korea/src/image_files.h"
#include "front-japan/korea/src/profile.h"
#include "front-japan/korea/src/tagger.h"

namespace {

constexpr const char* kDictionary = "/var/lib/mecab/dic/open-jtalk/naist-jdic";
constexpr const char* kMecab = "/usr/bin/mecab";
// An upper limit: a corpus with fewer lines is used whole.
constexpr std::size_t kSentences = 200;

// Runs the command through the shell and gathers its standard output as raw bytes. A pipe that
// cannot be opened gives an empty string, which the caller then sees as a difference from our
// output.
std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(KrsearchJapaneseOracle, SameOutputsAsTheMecabCommand) {
  const std::string corpus = std::string(TTS_TEST_DATA_DIR) + "/data/sentences/ja.txt";
  // Both the command and the compiled dictionary are needed; a machine without either skips the
  // test instead of failing it.
  if (access(kMecab, X_OK) != 0 || access((std::string(kDictionary) + "/sys.dic").c_str(), R_OK) != 0)
    GTEST_SKIP() << "needs Debian's mecab and open-jtalk-mecab-naist-jdic";
  std::ifstream in(corpus);
  if (!in) GTEST_SKIP() << "needs the sentence corpus " << corpus;
  std::vector<std::string> lines;
  // The size is tested before getline, so reading stops after the 200th line.
  for (std::string line; lines.size() < kSentences && std::getline(in, line);) lines.push_back(line);

  // The command reads its configuration from the dictionary directory: give it the parts and the
  // values that the Japanese profile builds in.
  krmecab_test::TempDir dir;
  // Only the binary parts are linked. The installed dicrc is left out, so the one written next is
  // what the command reads.
  for (const char* part : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
    ASSERT_EQ(symlink((std::string(kDictionary) + "/" + part).c_str(), dir.file(part).c_str()), 0);
  // These values have to agree with the profile's. The dump form, for example, prints the BOS and
  // EOS nodes, so another bos-feature would make the outputs differ.
  ASSERT_TRUE(krmecab_test::write_file(dir.file("dicrc"),
                                       "cost-factor = 800\nbos-feature = BOS/EOS,*,*,*,*,*,*,*,*\n"
                                       "eval-size = 8\nunk-eval-size = 4\nconfig-charset = UTF-8\n"));
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  ASSERT_TRUE(krmecab_test::write_file(dir.file("input.txt"), text));

  std::string error;
  // Our side loads the installed directory itself, which holds the same binary files that the
  // links point to.
  auto set = KrMeCab::load_image_directory(kDictionary, &error);
  ASSERT_TRUE(set) << error;

  // The doubled backslashes leave "\t" and "\n" as two characters in the option, so each program
  // expands the escapes itself.
  const std::vector<std::vector<std::string>> option_sets = {
      {},
      {"-N3"},
      {"-m", "-F", "%m\\t%pP\\t%pA\\t%pB\\n", "-E", "EOS\\t%pP\\n"},
      {"-O", "wakati"},
      {"-O", "dump"},
      {"-F", "%M|%pS|%f[0]|%F-[4,5,6]|%pC|%pn|%phl|%phr|%h|%c\\n"},
  };
  for (const auto& options : option_sets) {
    std::vector<std::string> words = {"mecab", "-d", dir.path()};
    std::string command = std::string(kMecab) + " -d '" + dir.path() + "'";
    int nbest = 1;
    // Each option goes to both sides. The single quotes keep the shell from interpreting
    // characters such as "|", "[" and the backslash in the formats.
    for (const std::string& o : options) {
      words.push_back(o);
      command += " '" + o + "'";
      // "-N3" gives 3, which selects parseNBest below; without such an option nbest stays 1 and
      // parse is used.
      if (o.rfind("-N", 0) == 0) nbest = std::stoi(o.substr(2));
    }
    command += " < '" + dir.file("input.txt") + "'";
    // The pointers refer to the strings in words, so words must not grow or go away while argv is
    // in use.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    std::unique_ptr<KrMeCab::Tagger> tagger(KrMeCab::createTagger(
        KrMeCab::japanese_profile(), static_cast<int>(argv.size()), argv.data(), set));
    ASSERT_TRUE(tagger) << KrMeCab::getLastError();
    std::string ours;
    for (const std::string& line : lines) {
      const char* result = nbest > 1 ? tagger->parseNBest(nbest, line.c_str()) : tagger->parse(line.c_str());
      ASSERT_NE(result, nullptr) << line << ": " << tagger->what();
      ours += result;
    }
    const std::string theirs = run_command(command);
    EXPECT_EQ(ours, theirs) << command;
  }
}

}  // namespace
