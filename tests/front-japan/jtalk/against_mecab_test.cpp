// The analyser on the in-memory Japanese images against Debian's mecab command on the same dictionary
// files (links to them and a dicrc of the built-in configuration, no user rc file): every corpus
// sentence, after the input filter and the analyser text and raw, gives the same morphemes byte for
// byte (mecab's TAB between surface and features is our comma).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "front-japan/jtalk/dictionary_load.h"
#include "front-japan/jtalk/mecab_wrapper.h"
#include "front-japan/jtalk/text2mecab.h"
#include "front-japan/jtalk/text_filter.h"
#include "jk_fixture.h"
#include "../mecab_reference.h"

namespace {

// mecab reads lines of at most 8,192 bytes.
constexpr std::size_t kMecabLineLimit = 8192;

class AgainstMecab : public testing::Test {
 protected:
  void SetUp() override {
    JK_REQUIRE_NAIST();
    const std::string missing = mecabref::reference_missing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    const std::vector<char>& naist = jktest::naist_container();
    ASSERT_TRUE(loadmem_jp(naist.data(), static_cast<long>(naist.size())));
    Mecab_initialize(&mecab_);
    ASSERT_EQ(Mecab_load(&mecab_, "./none"), 1);
    dir_ = mecabref::japanese_reference_directory();
    ASSERT_FALSE(dir_.empty()) << "cannot make the reference's dictionary directory";
  }
  void TearDown() override {
    Mecab_clear(&mecab_);
    freedict_jp();
  }

  // mecab's output for the lines, one sentence per line.
  std::string reference(const std::vector<std::string>& lines) {
    const mecabref::RunResult r = mecabref::run_reference_lines({"-r", "/dev/null", "-d", dir_}, lines);
    if (r.status != 0) return "mecab failed";
    // Surface TAB features -> surface,features.
    std::istringstream s(r.out);
    std::string line, joined;
    while (std::getline(s, line)) {
      const std::size_t tab = line.find('\t');
      if (tab != std::string::npos) line[tab] = ',';
      joined += line + '\n';
    }
    return joined;
  }

  std::string ours(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
      if (Mecab_analysis(&mecab_, l.c_str()) != 1) {
        out += "analysis failed: " + mecab_.error + '\n';
        continue;
      }
      for (const std::string& f : Mecab_get_feature(&mecab_)) out += f + '\n';
      out += "EOS\n";
    }
    return out;
  }

  void expect_same(const std::vector<std::string>& lines, const char* what) {
    const std::string expected = reference(lines);
    const std::string actual = ours(lines);
    if (expected == actual) return;
    ADD_FAILURE() << what << ": first difference at output " << mecabref::first_difference(expected, actual);
  }

  Mecab mecab_;
  std::string dir_;
};

std::vector<std::string> corpus() {
  std::ifstream f(std::string(TTS_TEST_DATA_DIR) + "/data/sentences/ja.txt");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(f, line))
    if (line.size() < kMecabLineLimit) lines.push_back(line);
  return lines;
}

TEST_F(AgainstMecab, CorpusAfterTheFilterAndTheAnalyserText) {
  std::vector<std::string> lines;
  for (const std::string& raw : corpus()) {
    std::string filtered;
    jtalk::filter(raw, filtered);
    const std::string converted = jtalk::text2mecab(filtered);
    if (converted.size() < kMecabLineLimit) lines.push_back(converted);
  }
  ASSERT_GT(lines.size(), 1000u);
  expect_same(lines, "prepared corpus");
}

TEST_F(AgainstMecab, CorpusRaw) {
  const std::vector<std::string> lines = corpus();
  ASSERT_GT(lines.size(), 1000u);
  expect_same(lines, "raw corpus");
}

TEST_F(AgainstMecab, UnknownRunsDigitsLatinSymbolsAndIdeographicSpace) {
  std::string long_katakana, long_latin;
  for (int i = 0; i < 30; ++i) long_katakana += "ヴ";
  for (int i = 0; i < 40; ++i) long_latin += "ｘ";
  expect_same({long_katakana + "です", long_latin, "１２３４５６７８９０円", "2024年3月5日", "ABC def",
               "！＃＄％＆（）＊＋", "東京\u3000大阪\u3000\u3000名古屋", "\u3000", "", "ｱｲｳ"},
              "edge inputs");
}

}  // namespace
