#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/krmecab_entry.h"
#include "search_fixture.h"

namespace {

using KrMeCab::Language;

// Installs a set as the current Korean set for one test and puts the previous one back.
class CurrentKorean {
 public:
  explicit CurrentKorean(std::shared_ptr<const KrMeCab::ImageSet> set)
      : previous_(KrMeCab::current_images(Language::Korean)) {
    KrMeCab::install_images(Language::Korean, std::move(set));
  }
  ~CurrentKorean() { KrMeCab::install_images(Language::Korean, previous_); }

 private:
  std::shared_ptr<const KrMeCab::ImageSet> previous_;
};

std::string run(const std::string& input) {
  std::vector<char> in(input.begin(), input.end());
  in.push_back('\0');
  std::vector<char> out(kKrmecabOutputSize + 16, '\x7f');
  std::fill(out.begin(), out.begin() + kKrmecabOutputSize, '\0');
  EXPECT_EQ(Krmecab_do_kr(in.data(), out.data()), 0);
  for (std::size_t i = kKrmecabOutputSize; i < out.size(); ++i)
    EXPECT_EQ(out[i], '\x7f') << "written past the buffer at " << i;
  return std::string(out.data(), ::strnlen(out.data(), kKrmecabOutputSize));
}

TEST(KrsearchEntry, AnalysesOnTheCurrentKoreanSet) {
  KRSEARCH_TINY_SET(set);
  CurrentKorean current(set);
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"", "EOS\n"},
      {"학교에", "학교\tNNG,*,T\n에\tJKB,*,F\nEOS\n"},
      // Blanks between words are not part of the surfaces.
      {"학교 에", "학교\tNNG,*,T\n에\tJKB,*,F\nEOS\n"},
      // Unknown Hangul, letters and digits by category.
      {"abc12", "abc\tSL,*,*\n12\tSN,*,*\nEOS\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.input), c.output) << c.input;
}

// A text whose analysis is longer than the caller's buffer: whole lines that fit, then "EOS".
TEST(KrsearchEntry, LongResultIsCutAfterTheLastWholeLine) {
  KRSEARCH_TINY_SET(set);
  CurrentKorean current(set);
  std::string input;
  for (int i = 0; i < 800; ++i) input += "학교 ";
  std::string full;
  ASSERT_EQ(Krmecab_do_kr_string(input.c_str(), full), 0);
  ASSERT_GT(full.size(), kKrmecabOutputSize);

  const std::string cut = run(input);
  ASSERT_LT(cut.size(), kKrmecabOutputSize);
  ASSERT_GE(cut.size(), 4u);
  EXPECT_EQ(cut.substr(cut.size() - 4), "EOS\n");
  const std::string body = cut.substr(0, cut.size() - 4);
  EXPECT_EQ(full.compare(0, body.size(), body), 0) << "the cut keeps a prefix of whole lines";
  EXPECT_TRUE(body.empty() || body.back() == '\n');
  EXPECT_GT(body.size() + 4 + 1 + 15, kKrmecabOutputSize) << "as many lines as fit";
}

TEST(KrsearchEntry, FitOutputTable) {
  const struct {
    std::string result;
    std::size_t capacity;
    std::string fitted;
  } cases[] = {
      {"a\tX\nEOS\n", 20, "a\tX\nEOS\n"},
      {"a\tX\nEOS\n", 9, "a\tX\nEOS\n"},       // 8 bytes and the NUL fit exactly
      {"a\tX\nEOS\n", 8, "EOS\n"},            // one byte short: no line fits beside "EOS"
      {"a\tX\nb\tY\nEOS\n", 12, "a\tX\nEOS\n"},
      {"a\tX\nb\tY\nEOS\n", 4, ""},           // not even "EOS" fits
  };
  for (const auto& c : cases) {
    const std::string fitted = Krmecab_fit_output(c.result, c.capacity);
    EXPECT_EQ(fitted, c.fitted) << c.capacity;
    EXPECT_LT(fitted.size(), std::max<std::size_t>(c.capacity, 1));
  }
}

TEST(KrsearchEntry, WithoutImagesFailsAndLeavesTheBufferUntouched) {
  CurrentKorean current(nullptr);
  char input[] = "학교";
  char output[kKrmecabOutputSize];
  std::memset(output, 'z', sizeof output);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Krmecab_do_kr(input, output), 1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "no Korean dictionary images are installed\n");
  EXPECT_EQ(output[0], 'z');
  EXPECT_STREQ(KrMeCab::getLastError(), "no Korean dictionary images are installed");
  EXPECT_EQ(Krmecab_do_kr(nullptr, output), 1);
  EXPECT_EQ(Krmecab_do_kr(input, nullptr), 1);

  // The next call with images starts afresh; the old error text stays readable.
  KRSEARCH_TINY_SET(set);
  std::string result;
  EXPECT_EQ(Krmecab_do_kr_string("학교", result, set), 0);
  EXPECT_EQ(result, "학교\tNNG,*,T\nEOS\n");
  EXPECT_STREQ(KrMeCab::getLastError(), "no Korean dictionary images are installed");
}

// N comes from the option table; outside 1 to 512 the call fails with "invalid N value".
TEST(KrsearchEntry, NBestLimits) {
  KRSEARCH_TINY_SET(set);
  const struct {
    const char* n;
    int status;
    bool printed;
  } cases[] = {{"0", 1, true}, {"513", 1, true}, {"x", 1, true}, {"1", 0, false},
               {"2", 0, false}, {"512", 0, false}};
  for (const auto& c : cases) {
    std::string n = std::string("-N") + c.n;
    std::string prog = "krmecab";
    char* argv[] = {&prog[0], &n[0]};
    std::string out = "untouched";
    testing::internal::CaptureStdout();
    EXPECT_EQ(Krmecab_do_kr_args(2, argv, "학교", out, set), c.status) << c.n;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, c.printed ? "invalid N value\n" : "") << c.n;
    if (c.status) EXPECT_EQ(out, "untouched");
    else EXPECT_EQ(out.substr(0, 10), "학교\tNNG") << c.n;
  }
}

// Large and malformed inputs end with a result (or a clean failure), never outside the buffers.
TEST(KrsearchEntry, LargeAndMalformedInputs) {
  KRSEARCH_TINY_SET(set);
  CurrentKorean current(set);
  std::string megabyte;
  while (megabyte.size() < (1u << 20)) megabyte += "학교에 abc 12 가다";
  std::string letters(1u << 20, 'a');  // one long run of one grouping category
  std::string garbage;
  unsigned state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245u + 12345u;
    garbage += static_cast<char>((state >> 16) & 0xff ? (state >> 16) & 0xff : 1);
  }
  std::string long_blanks = std::string(70000, ' ') + "학교";  // longer than one scan
  std::string cut_sequences = "\xea\xb0 \xf0\x9f\x98 \xc3 \xff\xfe \xed\xa0\x80 \xea";
  for (const std::string* input : {&megabyte, &letters, &garbage, &cut_sequences, &long_blanks}) {
    const std::string out = run(*input);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out.substr(out.size() - 4), "EOS\n");
  }
  // Every candidate, with the directives that reach into the white space before a word.
  std::string prog = "krmecab", a = "-a", f = "-F", format = "%pS|%M|%m|%pL\\n";
  char* argv[] = {&prog[0], &a[0], &f[0], &format[0]};
  for (const std::string* input : {&long_blanks, &cut_sequences}) {
    std::string out;
    EXPECT_EQ(Krmecab_do_kr_args(4, argv, input->c_str(), out, set), 0);
    EXPECT_EQ(out.substr(out.size() - 4), "EOS\n");
  }
}

}  // namespace
