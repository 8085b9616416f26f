// ttsengine-dictcontainer and ttsengine-labels --lang j as a user runs them: a container written from
// part files loads; bad input gives one error line, status 1 and no file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "front-japan/jtalk/dictionary_load.h"
#include "jk_fixture.h"
#include "writers/byte_writer.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string err;
  std::string out;
};

ToolRun run(const std::string& command) {
  const std::string err = testing::TempDir() + "jtalk_tool_err.txt";
  const std::string out = testing::TempDir() + "jtalk_tool_out.txt";
  ToolRun r;
  const int raw = std::system((command + " > '" + out + "' 2> '" + err + "'").c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  jktest::read_file(err, &r.err);
  jktest::read_file(out, &r.out);
  return r;
}

bool exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

int lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

class DictContainerTool : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "jtalk_tool";
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
    for (const char* name : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
      ASSERT_TRUE(tts::tools::writeFile(dir_ + "/" + name, std::vector<char>(5, 'x')));
    ASSERT_TRUE(tts::tools::writeFile(dir_ + "/short.model", std::vector<char>(100, '\0')));
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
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
  EXPECT_EQ(ZSTD_getFrameContentSize(bytes.data(), bytes.size()), 16u + 4 * 5);
}

TEST_F(DictContainerTool, BadInputGivesOneLineStatusOneAndNoFile) {
  const std::string out = dir_ + "/bad.front";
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
  const ToolRun r = run(std::string(TTS_LABELS) + " --lang j --stages 日本語です");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("# analysis\n日本語,名詞,一般,", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n# labels\nxx^xx-sil+n=i/A:"), std::string::npos) << r.out;
}

}  // namespace
