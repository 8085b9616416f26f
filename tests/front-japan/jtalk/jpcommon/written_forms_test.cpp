// Japanese as people write it, through the whole road on the installed dictionary: full-width forms
// read as the same text typed in ASCII, half-width kana as full-width kana, signs in their usual
// forms, and numbers whose digits are grouped by commas as one number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../njd/njd_fixture.h"
#include "label_fixture.h"
#include "road_fixture.h"

namespace {

using jpcommon_test::field;
using jpcommon_test::phones;

// The pronunciations of the word list after every pass, one after the other.
std::string pronunciation(const std::string& text) { return njd_test::pronunciations(road_test::wordList(text)); }

std::size_t pauses(const std::vector<std::string>& labels) {
  std::size_t n = 0;
  for (const std::string& p : phones(labels)) n += p == "pau";
  return n;
}

struct SameCase {
  const char* written;
  const char* typed;
};

// Each written form gives exactly the labels of the other text.
TEST(JtalkWrittenForms, ReadAsTheTextTypedInAscii) {
  ROAD_REQUIRE_DICTIONARY();
  ROAD_REQUIRE_ENGLISH();
  const SameCase cases[] = {
      {"午後３時に来てください！", "午後3時に来てください!"},
      {"ＡＢＣ社", "ABC社"},
      {"ａｂｃ社", "abc社"},
      {"１００％", "100%"},
      {"お手洗いはどちらですか？", "お手洗いはどちらですか?"},
      {"本当！？それは良かった。", "本当!?それは良かった。"},
      {"８：３０に（Ａ）へ", "8:30に(A)へ"},
      {"ｶﾞｲﾄﾞ", "ガイド"},
      {"ﾊﾟｿｺﾝでﾍﾞｰｽを読む｡", "パソコンでベースを読む。"},
      {"１，０００円", "1,000円"},
      // Digits grouped by commas: the number without them, wherever it stands.
      {"1,000円", "1000円"},
      {"1,000", "1000"},
      {"価格は1,000円です。", "価格は1000円です。"},
      {"合計は1,000,000", "合計は1000000"},
      {"１２，３４５，６７８人", "12345678人"},
      {"1,000、2,000と3,000を比べる", "1000、2000と3000を比べる"},
      {"1,234.5キロ", "1234.5キロ"},
  };
  for (const SameCase& c : cases) {
    const std::vector<std::string> written = road_test::labels(c.written);
    EXPECT_EQ(written, road_test::labels(c.typed)) << c.written;
    EXPECT_GT(written.size(), 1u) << c.written;
  }
}

TEST(JtalkWrittenForms, Readings) {
  ROAD_REQUIRE_DICTIONARY();
  const SameCase cases[] = {
      {"午後３時に来てください！", "ゴゴサンジニキテクダサイ、"},
      {"１００％", "ヒャクパーセント"},
      {"ｶﾞｲﾄﾞ", "ガイド"},
      {"ﾎﾟｽﾄ", "ポスト"},
      {"1,000円", "センエン"},
      {"12,345,678人", "センニヒャクサンジューヨンマンゴセンロッピャクナナジューハチニン"},
      {"１，０００，０００", "ヒャクマン"},
      {"￥", "エン"},
      {"￡", "ポンド"},
  };
  for (const SameCase& c : cases) EXPECT_EQ(pronunciation(c.written), c.typed) << c.written;
}

// Commas that group no digits keep their pause, in either width.
TEST(JtalkWrittenForms, ListsOfNumbersStayLists) {
  ROAD_REQUIRE_DICTIONARY();
  const struct {
    const char* text;
    std::size_t pauses;
  } cases[] = {
      {"1,2,3", 2},       {"１，２，３", 2},      {"1,50", 1},         {"1,5000", 1},
      {"1234,567", 1},   {"1,500,20", 2},        {"1,2,345", 2},      {"1,000と2,000", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pauses(road_test::labels(c.text)), c.pauses) << c.text;
}

// The question mark sets the question flag of the last phrase, and the exclamation mark pauses before
// what follows, in either width.
TEST(JtalkWrittenForms, QuestionAndExclamationMarks) {
  ROAD_REQUIRE_DICTIONARY();
  for (const char* text : {"どちらですか?", "どちらですか？"}) {
    const std::vector<std::string> labels = road_test::labels(text);
    ASSERT_GT(labels.size(), 2u) << text;
    EXPECT_NE(field(labels[labels.size() - 2], "/F:").find("#1_"), std::string::npos) << text;
  }
  for (const char* text : {"来て!ありがとう", "来て！ありがとう"}) EXPECT_EQ(pauses(road_test::labels(text)), 1u) << text;
}

}  // namespace
