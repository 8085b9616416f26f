// ttsengine-dictcontainer and ttsengine-labels --lang j as a user runs them: a container written from
// part files loads; bad input gives one error line, status 1 and no file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "front-japan/jtalk/dictionary_load.h"
#include "jk_fixture.h"
#include "njd/njd_fixture.h"
#include "writers/byte_writer.h"

namespace {

// A status of -1 stands for a run that did not end in a normal exit, so a test that expects 0 or 1
// fails on it.
struct ToolRun {
  int status = -1;
  std::string err;
  std::string out;
};

// The tool's output goes to files of this process's own, since other builds may run this test at the
// same time in the same temporary folder.
ToolRun run(const std::string& command) {
  const std::string own = testing::TempDir() + "jtalk_tool_" + std::to_string(getpid());
  const std::string err = own + "_err.txt";
  const std::string out = own + "_out.txt";
  ToolRun r;
  // The shell parses `command` as it stands, so the caller must quote an argument that holds
  // blanks or shell signs. Only the two redirection paths are quoted here.
  const int raw = std::system((command + " > '" + out + "' 2> '" + err + "'").c_str());
  // std::system returns a wait status, not the exit code, so the code has to be unpacked before a
  // test can compare it with 0 or 1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  jktest::read_file(err, &r.err);
  jktest::read_file(out, &r.out);
  std::remove(err.c_str());
  std::remove(out.c_str());
  return r;
}

// True for a folder as well as a file; whatever makes stat fail counts as absent.
bool exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

// Counts newline characters, so text after the last newline adds nothing: "a\nb" gives 1 and an
// empty string 0.
int lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

class DictContainerTool : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "jtalk_tool";
    // Clearing the folder first drops what an interrupted run left behind; otherwise an old output
    // file could satisfy or break the checks on what the tool wrote.
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
    // Four parts of five bytes each: the expected content size in WritesAContainerThatDecodes is
    // worked out from these lengths, so change both together.
    for (const char* name : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
      ASSERT_TRUE(tts::tools::writeFile(dir_ + "/" + name, std::vector<char>(5, 'x')));
    ASSERT_TRUE(tts::tools::writeFile(dir_ + "/short.model", std::vector<char>(100, '\0')));
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // The paths are joined without quotes and the shell splits them into four arguments, so the
  // temporary folder's path must hold no blanks.
  std::string parts() const {
    return dir_ + "/char.bin " + dir_ + "/matrix.bin " + dir_ + "/sys.dic " + dir_ + "/unk.dic";
  }
  std::string dir_;
};

TEST_F(DictContainerTool, WritesAContainerThatDecodes) {
  const std::string out = dir_ + "/out.front";
  const ToolRun r = run(std::string(TTS_DICTCONTAINER) + " --lang j " + out + " " + parts());
  EXPECT_EQ(r.status, 0) << r.err;
  std::string bytes;
  ASSERT_TRUE(jktest::read_file(out, &bytes));
  // Takes the size recorded in the zstd frame header, without decompressing: 16 bytes beyond the
  // parts plus 4 * 5 bytes of parts, 36 in all. For data that is no zstd frame the function
  // returns a huge error value, which fails the comparison too.
  EXPECT_EQ(ZSTD_getFrameContentSize(bytes.data(), bytes.size()), 16u + 4 * 5);
}

TEST_F(DictContainerTool, BadInputGivesOneLineStatusOneAndNoFile) {
  const std::string out = dir_ + "/bad.front";
  // In order: one part where four are needed, an unknown language, a first part that does not
  // exist, and language k with a 100-byte model as fifth part. All share one output path, so a
  // file left by one case also fails those after it.
  const std::string cases[] = {
      "--lang j " + out + " " + dir_ + "/char.bin",
      "--lang x " + out + " " + parts(),
      "--lang j " + out + " " + dir_ + "/missing.bin " + dir_ + "/matrix.bin " + dir_ + "/sys.dic " + dir_ + "/unk.dic",
      "--lang k " + out + " " + parts() + " " + dir_ + "/short.model",
  };
  for (const std::string& args : cases) {
    const ToolRun r = run(std::string(TTS_DICTCONTAINER) + " " + args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(lines(r.err), 1) << args << ": " << r.err;
    EXPECT_FALSE(exists(out)) << args;
  }
}

TEST(LabelsToolJapanese, MissingOrBadFrontModelIsNamed) {
  const std::string bad = testing::TempDir() + "jtalk_bad.front";
  ASSERT_TRUE(tts::tools::writeFile(bad, std::vector<char>(10, 'x')));
  // The first path does not exist, while the second opens but holds ten bytes of filler. The
  // explicit std::string gives both list elements one type, which the loop needs.
  for (const std::string& front : {std::string("/nonexistent/japanese.front"), bad}) {
    const ToolRun r = run(std::string(TTS_LABELS) + " --lang j --front " + front + " テスト");
    EXPECT_EQ(r.status, 1) << front;
    EXPECT_NE(r.err.find(front), std::string::npos) << r.err;
  }
  std::remove(bad.c_str());
}

TEST(LabelsToolJapanese, StagesThenLabelsOnTheBuiltFront) {
  JK_REQUIRE_NAIST();
  const std::string front = std::string(TTS_VOICES_DIR) + "/japanese.front";
  if (!exists(front)) GTEST_SKIP() << "needs " << front << " (built from open-jtalk-mecab-naist-jdic)";
  // No --front is passed, so the tool finds the model itself; the path checked above only decides
  // whether the test is skipped.
  const ToolRun r = run(std::string(TTS_LABELS) + " --lang j --stages 日本語です");
  ASSERT_EQ(r.status, 0) << r.err;
  // rfind with position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(r.out.rfind("# analysis\n日本語,名詞,一般,", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n# labels\nxx^xx-sil+n=i/A:"), std::string::npos) << r.out;
}

// The section of --stages output that starts after the line `title`, up to the next "# " line.
std::string section(const std::string& out, const std::string& title) {
  const std::size_t start = out.find(title + "\n");
  if (start == std::string::npos) return {};
  const std::size_t from = start + title.size() + 1;
  const std::size_t end = out.find("\n# ", from);
  // `end` is the newline before the next heading, and the + 1 keeps it. With "# words\na\nb\n#
  // labels\n" and title "# words", from is 8 and end is 11, so four characters come back:
  // "a\nb\n".
  return out.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

// Text as people write it: a reading, or the labels of the same text typed in ASCII or full-width kana.
TEST(LabelsToolJapanese, WrittenFormsOnTheBuiltFront) {
  JK_REQUIRE_NAIST();
  const std::string front = std::string(TTS_VOICES_DIR) + "/japanese.front";
  if (!exists(front)) GTEST_SKIP() << "needs " << front << " (built from open-jtalk-mecab-naist-jdic)";
  // The single quotes keep the text one shell argument, so no text may contain a single quote
  // itself. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  const auto stages = [](const std::string& text) {
    const ToolRun r = run(std::string(TTS_LABELS) + " --lang j --stages '" + text + "'");
    EXPECT_EQ(r.status, 0) << text << ": " << r.err;
    return r.out;
  };
  const struct {
    const char* text;
    const char* reading;
  } readings[] = {
      {"午後３時に来てください！", "ゴゴサンジニキテクダサイ、"},
      {"１００％", "ヒャクパーセント"},
      {"ｶﾞｲﾄﾞ", "ガイド"},
      {"1,000円", "センエン"},
      {"12,345,678人", "センニヒャクサンジューヨンマンゴセンロッピャクナナジューハチニン"},
  };
  for (const auto& c : readings) EXPECT_EQ(njd_test::pronunciations(section(stages(c.text), "# words")), c.reading) << c.text;
  const struct {
    const char* text;
    const char* same_as;
  } same[] = {
      {"ＡＢＣ社", "ABC社"},
      {"お手洗いはどちらですか？", "お手洗いはどちらですか?"},
      {"ｶﾞｲﾄﾞ", "ガイド"},
  };
  for (const auto& c : same) {
    const std::string labels = section(stages(c.text), "# labels");
    EXPECT_EQ(labels, section(stages(c.same_as), "# labels")) << c.text;
    // Two empty sections would compare equal above; asking for a silence label proves that there
    // were labels to compare.
    EXPECT_NE(labels.find("-sil+"), std::string::npos) << c.text;
  }
}

}  // namespace
