// The analyser command itself: refused options and dictionaries, input files, output file, the
// informational options.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "morph_runner.h"

namespace tts::morph::testing {
namespace {

namespace fs = std::filesystem;

// Fixture with a scratch directory for each test and the path of the compiled Korean dictionary.
// Without that dictionary each test of the class is skipped, even one that would not read it.
class MorphCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dic_ = korean_dictionary();
    if (dic_.empty()) GTEST_SKIP() << "needs the compiled Korean dictionary (Debian package mecab-utils builds it)";
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("ttsengine-morph-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // TearDown runs after a skip too; dir_ is then still empty and there is nothing to remove.
    // With an error code, remove_all reports a failure without throwing.
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    // The stream is a temporary, so the file is flushed and closed before its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::vector<std::string> with_dic(std::vector<std::string> args) const {
    args.insert(args.begin(), {"-d", dic_});
    return args;
  }

  std::string dic_;
  fs::path dir_;
};

struct BadInvocation {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // a part of the one error line
};

// Every refusal is one line on the error stream, nothing on the output and status 1.
TEST_F(MorphCommandTest, RefusesBadOptionsAndDictionariesWithOneLine) {
  // The first eight rows name no dictionary, and the message must still blame the option. An N of
  // 513 is one past the limit that LargestNBestIsAccepted uses.
  const BadInvocation cases[] = {
      {"unknown long option", {"--bogus"}, "unrecognized option `--bogus`"},
      {"unknown letter", {"-j"}, "unrecognized option `-j`"},
      {"missing argument", {"-N"}, "`-N` requires an argument"},
      {"argument to a flag", {"--partial=1"}, "`--partial=1` doesn't allow an argument"},
      {"N of 0", {"-N", "0"}, "invalid N value"},
      {"N of 513", {"-N", "513"}, "invalid N value"},
      {"N not a number", {"-N", "two"}, "invalid N value"},
      {"unknown language", {"-L", "fr"}, "unknown language"},
      {"missing directory", {"-d", "/nonexistent/dic"}, "/nonexistent/dic"},
      {"unknown output type", {"-d", dic_, "-O", "nonsense"}, "nonsense"},
      {"missing input file", {"-d", dic_, "/nonexistent/input.txt"}, "/nonexistent/input.txt"},
      {"unwritable output file", {"-d", dic_, "-o", "/nonexistent/out.txt"}, "/nonexistent/out.txt"},
  };
  for (const BadInvocation& c : cases) {
    SCOPED_TRACE(c.name);
    // The input holds a real sentence, so a command that carried on after the error would print an
    // analysis and break the check for empty output.
    const RunResult r = run_ours_text(c.args, "문서\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(MorphCommandTest, DamagedDictionaryIsRefused) {
  fs::create_directories(dir_ / "dic");
  for (const char* f : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
    fs::copy_file(fs::path(dic_) / f, dir_ / "dic" / f);
  fs::resize_file(dir_ / "dic" / "matrix.bin", fs::file_size(dir_ / "dic" / "matrix.bin") - 2);
  const RunResult r = run_ours_text({"-d", (dir_ / "dic").string()}, "문서\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.out, "");
}

// Files are read in order, each line one sentence (an empty line gives an empty analysis), the same
// as the concatenation on standard input; -o sends the result to a file.
TEST_F(MorphCommandTest, ReadsFilesInOrderAndWritesTheOutputFile) {
  const std::string a = write("a.txt", "문서를\n\n");
  const std::string b = write("b.txt", "저장");  // no line feed at the end
  const RunResult piped = run_ours_text(with_dic({}), "문서를\n\n저장\n");
  ASSERT_EQ(piped.status, 0) << piped.err;
  // Each morpheme line holds one tab and each EOS line none, so line feeds exceed tabs by the
  // number of sentences: two with text and the empty one.
  EXPECT_EQ(std::count(piped.out.begin(), piped.out.end(), '\n'),
            std::count(piped.out.begin(), piped.out.end(), '\t') + 3);
  EXPECT_NE(piped.out.find("\nEOS\nEOS\n"), std::string::npos) << piped.out;

  // Standard input must have no effect once files are named.
  const RunResult files = run_ours_text(with_dic({a, b}), "ignored\n");
  ASSERT_EQ(files.status, 0) << files.err;
  EXPECT_EQ(files.out, piped.out);

  const std::string out = (dir_ / "out.txt").string();
  const RunResult to_file = run_ours_text(with_dic({"-o", out, a, b}), "");
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  std::ifstream f(out, std::ios::binary);
  std::ostringstream written;
  written << f.rdbuf();
  EXPECT_EQ(written.str(), piped.out);
}

// A line far longer than any fixed input buffer is analysed whole.
TEST_F(MorphCommandTest, LongLineIsAnalysedWhole) {
  std::string line;
  while (line.size() < 20000) line += "문서를 저장합니다. ";
  // wakati output only puts blanks between the words, so with blanks removed on both sides it must
  // give the input back. Text lost at a buffer boundary would show as a difference.
  const RunResult r = run_ours_text(with_dic({"-O", "wakati"}), line + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string joined = r.out;
  joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
  std::string expected = line;
  expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
  EXPECT_EQ(joined, expected + "\n");
}

// A NUL byte ends its line's sentence; the lines after it are still analysed, each with its end line.
TEST_F(MorphCommandTest, NulByteEndsTheSentence) {
  // The NUL is added as a char because a literal turned into std::string would end at it. The
  // syllable after it is cut off, so the output equals that of the shorter line.
  const RunResult cut = run_ours_text(with_dic({}), std::string("문서") + '\0' + "를\n저장\n");
  const RunResult plain = run_ours_text(with_dic({}), "문서\n저장\n");
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(cut.out, plain.out);
}

TEST_F(MorphCommandTest, InformationalOptions) {
  // No dictionary is given here, and help must still succeed.
  const RunResult help = run_ours_text({"-h"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: ttsengine-morph [options] files"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--left-space-penalty-factor=LIST"), std::string::npos) << help.out;

  // The list from the command line must win over the built-in one, while bos-feature shows that
  // the built-in settings were loaded as well.
  const RunResult config = run_ours_text(with_dic({"-P", "--left-space-penalty-factor=120,5"}), "");
  EXPECT_EQ(config.status, 0) << config.err;
  EXPECT_NE(config.out.find("left-space-penalty-factor: 120,5\n"), std::string::npos) << config.out;
  EXPECT_NE(config.out.find("bos-feature: BOS/EOS,*,*,*,*,*,*,*\n"), std::string::npos) << config.out;

  const RunResult info = run_ours_text(with_dic({"-D"}), "");
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("version:\t102\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("charset:\tUTF-8\n"), std::string::npos) << info.out;
}

TEST_F(MorphCommandTest, LargestNBestIsAccepted) {
  const RunResult r = run_ours_text(with_dic({"-N", "512"}), "문서\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The last line of the output must be an EOS line, however many analyses came before it.
  EXPECT_EQ(r.out.rfind("EOS\n"), r.out.size() - 4);
}

}  // namespace
}  // namespace tts::morph::testing
