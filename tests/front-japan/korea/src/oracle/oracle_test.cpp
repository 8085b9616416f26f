// Our analyser against the reference analyser command on the same compiled dictionaries, over the
// sentence corpus: Korean on the project's dictionary (with our left-space penalty list emptied, which
// the reference does not have), Japanese on Debian's dictionary with the Japanese built-in
// configuration on both sides.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "morph_runner.h"

namespace tts::morph::testing {
namespace {

// Every integer directive of a node format.
constexpr const char* kIntegerFormat =
    "%m\\t%h\\t%c\\t%t\\t%s\\t%pi\\t%ps\\t%pe\\t%pC\\t%pw\\t%pc\\t%pn\\t%pb\\t%pl\\t%pL\\t%phl\\t%phr\\t%L\\n";
// The same with the left edges (ids and costs), which exist once paths are kept.
constexpr const char* kPathFormat = "%m\\t%pi\\t%pc\\t%ppi,\\t%ppc,\\n";

struct Language {
  const char* code;
  std::vector<std::string> ours;       // dictionary and configuration options of our command
  std::vector<std::string> reference;  // those of the reference command
};

// Empty `skip` when both sides can run.
Language language(const std::string& code, std::string* skip) {
  *skip = reference_missing();
  if (code == "ko") {
    const std::string dic = korean_dictionary();
    if (dic.empty()) *skip = "needs the compiled Korean dictionary (Debian package mecab-utils builds it)";
    return {"ko", {"-d", dic, "--left-space-penalty-factor="}, {"-r", "/dev/null", "-d", dic}};
  }
  const std::string dic = japanese_dictionary();
  if (dic.empty()) *skip = "needs Debian package open-jtalk-mecab-naist-jdic";
  return {"ja", {"-L", "ja", "-d", dic}, {"-r", "/dev/null", "-d", japanese_reference_directory()}};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The sentence (0-based corpus line) that the first differing output line belongs to, counted by the
// end-of-sentence lines before it.
std::string sentence_of_difference(const std::string& reference, const std::string& ours,
                                   const std::string& corpus_path, const std::string& eos) {
  std::istringstream r(reference), o(ours);
  std::string lr, lo;
  int sentence = 0;
  while (std::getline(r, lr) && std::getline(o, lo) && lr == lo)
    if (lr == eos || eos.empty()) ++sentence;
  std::ifstream corpus(corpus_path);
  std::string line;
  for (int i = 0; std::getline(corpus, line); ++i)
    if (i == sentence) return "sentence " + std::to_string(sentence) + ": " + line;
  return "after the last sentence";
}

struct OracleCase {
  const char* name;
  std::vector<std::string> args;
  const char* eos;  // the line that ends a sentence's output ("" when every line is one sentence)
};

class OracleTest : public ::testing::TestWithParam<std::tuple<std::string, OracleCase>> {};

// Default output, N-best, wakati, the node dump, all morphemes with every integer directive, and the
// left edges: byte-identical to the reference.
TEST_P(OracleTest, SameOutputAsReference) {
  const auto& [code, c] = GetParam();
  std::string skip;
  const Language lang = language(code, &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const std::string input = corpus(code);
  const RunResult ref = run_reference(lang.reference + c.args, input);
  ASSERT_EQ(ref.status, 0) << ref.err;
  ASSERT_GT(ref.out.size(), 100000u) << "the reference analysed too little";
  const RunResult ours = run_ours(lang.ours + c.args, input);
  ASSERT_EQ(ours.status, 0) << ours.err;
  EXPECT_TRUE(ref.out == ours.out) << first_difference(ref.out, ours.out) << "\n  in "
                                   << sentence_of_difference(ref.out, ours.out, input, c.eos);
}

const OracleCase kCases[] = {
    {"default", {}, "EOS"},
    {"nbest10", {"-N", "10"}, "EOS"},
    {"wakati", {"-O", "wakati"}, ""},
    {"dump", {"-O", "dump"}, ""},
    {"all_morphs_integers", {"-a", "-F", kIntegerFormat}, "EOS"},
    {"left_edges", {"-l", "1", "-F", kPathFormat}, "EOS"},
};

// The output types of the Japanese built-in configuration.
const OracleCase kJapaneseCases[] = {
    {"chasen", {"-O", "chasen"}, "EOS"},
    {"chasen2", {"-O", "chasen2"}, "EOS"},
    {"yomi", {"-O", "yomi"}, ""},
    {"simple", {"-O", "simple"}, "EOS"},
};

std::string case_name(const ::testing::TestParamInfo<OracleTest::ParamType>& info) {
  return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, OracleTest,
                         ::testing::Combine(::testing::Values("ko", "ja"), ::testing::ValuesIn(kCases)),
                         case_name);
INSTANTIATE_TEST_SUITE_P(JapaneseFormats, OracleTest,
                         ::testing::Combine(::testing::Values("ja"), ::testing::ValuesIn(kJapaneseCases)),
                         case_name);

// Partial input: each sentence ends at an "EOS" line; its first word (up to the first blank) is a
// constrained token of any feature, the rest plain text on a line of its own (sentences without a
// blank are split in the middle into two plain lines).
class PartialTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PartialTest, SameOutputAsReference) {
  std::string skip;
  const Language lang = language(GetParam(), &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const std::filesystem::path input = std::filesystem::temp_directory_path() /
      ("ttsengine-oracle-partial-" + std::to_string(getpid()) + "-" + GetParam() + ".txt");
  {
    std::ifstream corpus_file(corpus(GetParam()));
    std::ofstream out(input);
    std::string s;
    for (int i = 0; i < 400 && std::getline(corpus_file, s); ++i) {
      const std::size_t blank = s.find(' ');
      if (blank != std::string::npos) {
        out << s.substr(0, blank) << "\t*\n" << s.substr(blank + 1) << "\nEOS\n";
      } else {
        std::size_t half = s.size() / 2;
        while (half > 0 && (static_cast<unsigned char>(s[half]) & 0xC0) == 0x80) --half;
        out << s.substr(0, half) << "\n" << s.substr(half) << "\nEOS\n";
      }
    }
  }
  const RunResult ref = run_reference(lang.reference + std::vector<std::string>{"-p"}, input.string());
  const RunResult ours = run_ours(lang.ours + std::vector<std::string>{"-p"}, input.string());
  std::filesystem::remove(input);
  ASSERT_EQ(ref.status, 0) << ref.err;
  ASSERT_EQ(ours.status, 0) << ours.err;
  ASSERT_GT(ref.out.size(), 10000u);
  EXPECT_TRUE(ref.out == ours.out) << first_difference(ref.out, ours.out);
}

INSTANTIATE_TEST_SUITE_P(Corpus, PartialTest, ::testing::Values("ko", "ja"));

// Arbitrary bytes (broken UTF-8, control bytes, NUL) in lines shorter than the reference's input
// buffer: the same analyses.
class RandomBytesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RandomBytesTest, SameOutputAsReference) {
  std::string skip;
  const Language lang = language(GetParam(), &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const std::filesystem::path input = std::filesystem::temp_directory_path() /
      ("ttsengine-oracle-random-" + std::to_string(getpid()) + "-" + GetParam() + ".txt");
  {
    std::ofstream out(input, std::ios::binary);
    std::uint32_t state = 12345;
    for (int line = 0; line < 300; ++line) {
      state = state * 1664525u + 1013904223u;
      const int length = static_cast<int>(state >> 24);
      for (int i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        const char c = static_cast<char>(state >> 24);
        out.put(c == '\n' ? ' ' : c);
      }
      out.put('\n');
    }
  }
  const RunResult ref = run_reference(lang.reference, input.string());
  const RunResult ours = run_ours(lang.ours, input.string());
  std::filesystem::remove(input);
  ASSERT_EQ(ref.status, 0) << ref.err;
  ASSERT_EQ(ours.status, 0) << ours.err;
  EXPECT_TRUE(ref.out == ours.out) << first_difference(ref.out, ours.out);
}

INSTANTIATE_TEST_SUITE_P(Bytes, RandomBytesTest, ::testing::Values("ko", "ja"));

// Marginal probabilities and the forward and backward scores agree within float rounding; the
// surfaces and every other text are identical.
class MarginalTest : public ::testing::TestWithParam<std::string> {};

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Equal within the rounding of single-precision sums printed with six decimals.
bool close_enough(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* end_a = nullptr;
  char* end_b = nullptr;
  const double x = std::strtod(a.c_str(), &end_a);
  const double y = std::strtod(b.c_str(), &end_b);
  if (*end_a || *end_b) return false;
  return std::fabs(x - y) <= 2e-6 + 1e-5 * std::max(std::fabs(x), std::fabs(y));
}

TEST_P(MarginalTest, MarginalsWithinRounding) {
  std::string skip;
  const Language lang = language(GetParam(), &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const std::vector<std::string> args = {"-m", "-F", "%m\\t%pP\\t%pA\\t%pB\\n", "-E", "EOS\\t%pA\\n"};
  const std::string input = corpus(GetParam());
  const RunResult ref = run_reference(lang.reference + args, input);
  ASSERT_EQ(ref.status, 0) << ref.err;
  const RunResult ours = run_ours(lang.ours + args, input);
  ASSERT_EQ(ours.status, 0) << ours.err;
  const std::vector<std::string> r = split_lines(ref.out), o = split_lines(ours.out);
  ASSERT_EQ(r.size(), o.size()) << first_difference(ref.out, ours.out);
  int differing = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const std::vector<std::string> fr = split_tabs(r[i]), fo = split_tabs(o[i]);
    bool same = fr.size() == fo.size() && fr[0] == fo[0];
    for (std::size_t k = 1; same && k < fr.size(); ++k) same = close_enough(fr[k], fo[k]);
    if (!same && ++differing <= 5)
      ADD_FAILURE() << "line " << i + 1 << ":\n  reference: " << r[i] << "\n  ours:      " << o[i];
  }
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, MarginalTest, ::testing::Values("ko", "ja"));

}  // namespace
}  // namespace tts::morph::testing
