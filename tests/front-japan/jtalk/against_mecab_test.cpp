// The analyser on the in-memory Japanese images against Debian's mecab command on the same dictionary
// files (links to them and a dicrc of the built-in configuration, no user rc file): every corpus
// sentence, after the input filter and the analyser text and raw, gives the same morphemes byte for
// byte (mecab's TAB between surface and features is our comma).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "front-japan/jtalk/dictionary_load.h"
#include "front-japan/jtalk/mecab_wrapper.h"
#include "front-japan/jtalk/text2mecab.h"
#include "front-japan/jtalk/text_filter.h"
#include "jk_fixture.h"

namespace {

constexpr const char* kMecab = "/usr/bin/mecab";

constexpr const char* kDicrc =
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

// mecab reads lines of at most 8,192 bytes.
constexpr std::size_t kMecabLineLimit = 8192;

class AgainstMecab : public testing::Test {
 protected:
  void SetUp() override {
    JK_REQUIRE_NAIST();
    if (access(kMecab, X_OK) != 0) GTEST_SKIP() << "needs the package mecab (" << kMecab << ")";
    const std::vector<char>& naist = jktest::naist_container();
    ASSERT_TRUE(loadmem_jp(naist.data(), static_cast<long>(naist.size())));
    Mecab_initialize(&mecab_);
    ASSERT_EQ(Mecab_load(&mecab_, "./none"), 1);
    dir_ = testing::TempDir() + "jtalk_against_mecab";
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
    for (const char* f : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
      ASSERT_EQ(symlink((std::string(jktest::kNaistDir) + "/" + f).c_str(), (dir_ + "/" + f).c_str()), 0);
    std::ofstream(dir_ + "/dicrc") << kDicrc;
    std::ofstream(dir_ + "/mecabrc");
  }
  void TearDown() override {
    Mecab_clear(&mecab_);
    freedict_jp();
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // mecab's output for the lines, one sentence per line.
  std::string reference(const std::vector<std::string>& lines) {
    const std::string in = dir_ + "/in.txt", out = dir_ + "/out.txt";
    {
      std::ofstream f(in, std::ios::binary);
      for (const std::string& l : lines) f << l << '\n';
    }
    const std::string command = std::string(kMecab) + " -r '" + dir_ + "/mecabrc' -d '" + dir_ + "' '" + in +
                                "' > '" + out + "'";
    if (std::system(command.c_str()) != 0) return "mecab failed";
    std::string text;
    jktest::read_file(out, &text);
    // Surface TAB features -> surface,features.
    std::istringstream s(text);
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
    std::istringstream e(expected), a(actual);
    std::string le, la;
    int n = 1;
    while (std::getline(e, le) && std::getline(a, la) && le == la) ++n;
    ADD_FAILURE() << what << ": first difference at output line " << n << "\n mecab: " << le << "\n ours:  " << la;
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
