// Number readings: the table of cases, a round trip through an independent numeral reader, and the
// colloquial wording of the npm package num-to-korean.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <string>

#include "front-japan/korea/kr_number.h"
#include "sino_reader.h"

namespace {

using Krfront::KORNUM;
using krgru_test::read_sino;

std::string i2p(std::string_view digits) {
  std::string out;
  Krfront::i2p(digits, out);
  return out;
}

TEST(KrgruNumbers, SyllableTableHoldsFifteenDistinctSyllables) {
  ASSERT_EQ(KORNUM.size(), 15u);
  EXPECT_EQ(std::set<std::string_view>(KORNUM.begin(), KORNUM.end()).size(), 15u);
  for (const std::string_view s : KORNUM) EXPECT_EQ(s.size(), 3u);
  EXPECT_EQ(KORNUM[0], "공");
  EXPECT_EQ(KORNUM[9], "구");
  EXPECT_EQ(KORNUM[14], "억");
  EXPECT_EQ(Krfront::KORNUM_POINT, "점");
}

TEST(KrgruNumbers, PlaceReadings) {
  struct Case {
    const char* digits;
    const char* reading;
  };
  const Case cases[] = {
      {"0", "공"}, {"7", "칠"}, {"10", "십"}, {"11", "십일"}, {"21", "이십일"}, {"100", "백"},
      {"101", "백일"}, {"105", "백오"}, {"110", "백십"}, {"1000", "천"},
      {"10000", "만"}, {"12345", "만이천삼백사십오"}, {"100000", "십만"}, {"150000", "십오만"},
      {"1000500", "백만오백"}, {"100000000", "억"}, {"100010000", "억만"},
      {"123456789", "억이천삼백사십오만육천칠백팔십구"}, {"1000000000", "십억"},
      {"1234567890123", "만이천삼백사십오억육천칠백팔십구만백이십삼"},
      {"9999999999999", "구만구천구백구십구억구천구백구십구만구천구백구십구"},
      {"1000000000000", "만억"},  // no 조: 10^12 reads 만억
      // A 1 before 만 or 억 is read when a higher digit of its group is not 0.
      {"110000", "십일만"}, {"1010000", "백일만"}, {"21000000", "이천백만"}, {"11000000", "천백만"},
      {"1100000000", "십일억"}, {"10100000000", "백일억"}, {"10001", "만일"}, {"1100000001", "십일억일"},
      // Digit by digit: a leading 0 and 14 digits or more.
      {"0123", "공일이삼"}, {"00", "공공"},
      {"10000000000000", "일공공공공공공공공공공공공공"},
      // Nothing for a non-digit anywhere, or an empty text.
      {"12a", ""}, {"", ""}, {"1 2", ""}, {"-5", ""}, {"3.14", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(i2p(c.digits), c.reading) << c.digits;
  std::string dst = "앞";
  Krfront::i2p("12", dst);
  EXPECT_EQ(dst, "앞십이");  // appended
}

TEST(KrgruNumbers, DigitAndDecimalReadings) {
  std::string out;
  Krfront::p2p("40x7", out);
  EXPECT_EQ(out, "사공칠");
  out.clear();
  Krfront::f2p("3", "14", out);
  EXPECT_EQ(out, "삼점일사");
  out.clear();
  Krfront::f2p("0", "05", out);
  EXPECT_EQ(out, "공점공오");
  struct Case {
    const char* surface;
    const char* reading;
  };
  const Case surfaces[] = {
      {"2024", "이천이십사"}, {"3.14", "삼점일사"}, {"1,000", "천"}, {"12,345,678", "천이백삼십사만오천육백칠십팔"},
      {"1,000.25", "천점이오"}, {"0.5", "공점오"},
      // Not a number of those forms: digit by digit.
      {"1,00", "일공공"}, {",100", "일공공"}, {"1.2.3", "일이삼"}, {"12a", "일이"}, {"3.", "삼"}, {".5", "오"},
      {"1234,567", "일이삼사오육칠"}, {"-", ""},
  };
  for (const Case& c : surfaces) {
    out.clear();
    Krfront::read_number(c.surface, out);
    EXPECT_EQ(out, c.reading) << c.surface;
  }
}

TEST(KrgruNumbers, EveryReadingReadsBackAsItsNumber) {
  for (std::int64_t n = 0; n < 1000000; ++n) {
    const std::string digits = std::to_string(n);
    ASSERT_EQ(read_sino(i2p(digits)), n) << digits << " reads " << i2p(digits);
  }
  std::mt19937_64 rng(27);
  for (int i = 0; i < 100000; ++i) {
    // Spread over the magnitudes, with runs of zeros that exercise the group rules.
    const int length = 1 + static_cast<int>(rng() % 13);
    std::string digits(static_cast<std::size_t>(length), '0');
    for (char& c : digits)
      if (rng() % 3) c = static_cast<char>('0' + rng() % 10);
    digits[0] = static_cast<char>('1' + rng() % 9);
    ASSERT_EQ(read_sino(i2p(digits)), std::stoll(digits)) << digits << " reads " << i2p(digits);
  }
}

TEST(KrgruNumbers, WordingMatchesTheColloquialPackage) {
  const std::string path = std::string(TTS_TEST_DATA_DIR) + "/front-japan/korea/numbers/num_to_korean_cases.txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::string line;
  int compared = 0, valued = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string digits = line.substr(0, tab);
    const std::string theirs = line.substr(tab + 1);
    const std::int64_t n = std::stoll(digits);
    if (n < 100000000) {
      EXPECT_EQ(i2p(digits), theirs) << digits;
      ++compared;
    } else {
      // Above 10^8 the package writes 일억 and 조; only the values must agree.
      EXPECT_EQ(read_sino(theirs), n) << digits << " package " << theirs;
      EXPECT_EQ(read_sino(i2p(digits)), n) << digits << " reads " << i2p(digits);
      ++valued;
    }
  }
  EXPECT_GT(compared, 4000);
  EXPECT_GT(valued, 1000);
}

}  // namespace
