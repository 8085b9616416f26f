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

}  // namespace
