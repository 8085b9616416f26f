// The Japanese input filter and the analyser text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "front-japan/jtalk/text2mecab.h"
#include "front-japan/jtalk/text_filter.h"

namespace {

// A named input and what the conversion under test makes of it.
struct TextCase {
  const char* name;
  std::string in;
  std::string out;
};

std::string filtered(std::string_view in) {
  // Starts with content so that a filter that appends to its output, or returns early on empty
  // input, fails the comparison.
  std::string out = "stale";
  jtalk::filter(in, out);
  return out;
}

TEST(JtalkFilter, KeepsAsciiTheJapaneseRangeAndHalfWidthKana) {
  // Literals such as "\x80" "b" are split because a hex escape takes in the hex digits that
  // follow, b included. Cases with a NUL or a cut sequence pass an explicit length; for the NUL,
  // the conversion from a plain literal would stop at it. U+9FA5 and U+9FA6 differ in the last
  // byte alone (A5, A6) and pin the upper limit from both sides.
  const TextCase cases[] = {
      {"empty", "", ""},
      {"ASCII with tab and line feed", "a1 \t\n~", "a1 \t\n~"},
      {"two-byte characters are dropped", "x\xC3\xA9y\xDF\xBFz", "xyz"},
      {"U+0800 and U+9FA5 are kept", "\xE0\xA0\x80\xE9\xBE\xA5", "\xE0\xA0\x80\xE9\xBE\xA5"},
      {"U+9FA6 is dropped", "\xE9\xBE\xA6", ""},
      {"kana, punctuation and the ideographic space", "あア、。\u3000", "あア、。\u3000"},
      {"Hangul is dropped", "한국어", ""},
      {"half-width kana, sound marks and punctuation pass, U+FF61 to U+FF9F", "｡｢ｶﾞｲﾄﾞﾊﾟﾝﾞﾟ", "｡｢ｶﾞｲﾄﾞﾊﾟﾝﾞﾟ"},
      {"half-width Hangul is dropped", "\uFFA0\uFFA1\uFFDC", ""},
      {"outside the BMP is dropped", "a\xF0\x9F\x98\x80" "b", "ab"},
      {"stray continuation bytes and F8-FF are dropped", "a\x80\xBF\xF8\xFF" "b", "ab"},
      {"a sequence cut by the end is dropped", std::string("a\xE3\x81", 3), "a"},
      {"a full-width form cut by the end is dropped", std::string("a\xEF\xBC", 3), "a"},
      {"a four-byte lead at the end", std::string("b\xF0", 2), "b"},
      {"embedded NUL is ASCII", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(filtered(c.in), c.out) << c.name;
}

// Full-width ASCII becomes ASCII, so that the analyser text is what the same text typed in ASCII gives;
// the full-width and half-width signs take their usual forms.
TEST(JtalkFilter, FoldsFullWidthFormsAndSigns) {
  // The ASCII forms lie 0xFEE0 above their originals: U+FF01 gives 0x21 and U+FF5E gives 0x7E.
  // U+FF00 would give a space by the same sum but is outside the range and dropped. Signs such as
  // ￡ come out as two-byte characters, a length the filter drops when it meets it in the input, so
  // running the filter on its own output can lose them.
  const TextCase cases[] = {
      {"digits", "０１２３４５６７８９", "0123456789"},
      {"letters", "ＡＢＣＺａｂｚ", "ABCZabz"},
      {"the first and the last form", "\uFF01\uFF5E", "!~"},
      {"question and exclamation marks, percent, comma", "？！％，．", "?!%,."},
      {"the signs the analyser text writes another way", "＂＇－＼｀～", "\"'-\\`~"},
      {"within Japanese text", "午後３時に来てください！", "午後3時に来てください!"},
      {"U+FF00, U+FF5F and U+FF60 are no full-width ASCII", "\uFF00\uFF5F\uFF60", ""},
      {"currency and other full-width signs", "￠￡￢￣￤￥￦", "¢£¬¯¦¥₩"},
      {"half-width signs", "￨￩￪￫￬￭￮", "│←↑→↓■○"},
      {"U+FFE7 and U+FFEF are dropped", "\uFFE7\uFFEF", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(filtered(c.in), c.out) << c.name;
  // What the analyser is given is the same as for the ASCII text, the seven exceptions included.
  EXPECT_EQ(jtalk::text2mecab(filtered("ＡＢＣ社 １００％ ＂＼～")), jtalk::text2mecab("ABC社 100% \"\\~"));
}

TEST(JtalkText2Mecab, ConvertsByTheTable) {
  // The seven exceptions do not follow the full-width offset: the backslash becomes U+FFE5 and the
  // tilde U+301C, for instance. A half-width kana and its sound mark are two characters that must
  // be matched together, ｶﾞ to ガ, before the kana alone. Tab and line feed vanish here although
  // the filter lets them through.
  const TextCase cases[] = {
      {"empty", "", ""},
      {"letters and digits to full width", "Ab9", "Ａｂ９"},
      {"the seven exceptions", " \"'-\\`~", "\u3000\u201D\u2019\u2212\uFFE5\u2018\u301C"},
      {"control characters are dropped", "a\tb\nc\x7f", "ａｂｃ"},
      {"half-width kana with sound marks become one kana", "ｶﾞｳﾞﾎﾟﾄﾞ", "ガヴポド"},
      {"a sound mark that follows nothing voicable vanishes", "ｱﾞﾟ", "ア"},
      {"half-width punctuation and kana", "｡｢｣､･ｦｧｰﾝ", "。「」、・ヲァーン"},
      {"other characters pass unchanged", "日本語ですか", "日本語ですか"},
      {"a sequence cut by the end is dropped", std::string("x\xE6\x97", 3), "ｘ"},
  };
  for (const auto& c : cases) EXPECT_EQ(jtalk::text2mecab(c.in), c.out) << c.name;
}

TEST(JtalkText2Mecab, WrongByteIsDroppedWithAWarning) {
  testing::internal::CaptureStderr();
  // Each stray byte costs one warning and nothing else: the letters on both sides are still
  // converted.
  EXPECT_EQ(jtalk::text2mecab("a\x80" "b\xFF"), "ａｂ");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "WARNING: text2mecab() in text2mecab: Wrong character.\n"
                 "WARNING: text2mecab() in text2mecab: Wrong character.\n");
}

TEST(JtalkText2Mecab, BufferFormFitsTheWorstCase) {
  std::string in;
  // The loop ends with c at 0x7F, the largest value of a signed char; a limit of <= 0x7F would
  // overflow it and might never end.
  for (char c = 0x20; c <= 0x7E; ++c) in += c;
  // The buffer form is given no size, so the caller must provide enough room. The 95 printable
  // characters become three bytes each, 285 and a terminator, which fits in 4 * 96 = 384.
  std::vector<char> out(4 * (in.size() + 1));
  jtalk::text2mecab(out.data(), in.c_str());
  EXPECT_EQ(std::string(out.data()), jtalk::text2mecab(in));
}

// The table's kana rows are what Unicode's compatibility normalisation (NFKC) makes of their sources.
TEST(JtalkText2Mecab, KanaRowsAreTheNfkcOfTheirSources) {
  const auto& rows = jtalk::text2mecab_rows();
  ASSERT_EQ(rows.size(), 184u);
  const std::string in = testing::TempDir() + "jtalk_nfkc_in.txt";
  const std::string out = testing::TempDir() + "jtalk_nfkc_out.txt";
  {
    std::ofstream f(in, std::ios::binary);
    // Rows 95 to 181 are the 87 kana and punctuation rows, written one to a line. The stream is
    // closed at the end of the block, so the data is on file before the command reads it.
    for (std::size_t i = 95; i < 182; ++i) f << rows[i].source << '\n';
  }
  // Each line is normalised with its line feed, so line n of the output still belongs to the n-th
  // row written.
  const std::string command = "/usr/bin/python3 -c \"import sys,unicodedata;"
                              "[sys.stdout.write(unicodedata.normalize('NFKC',l)) for l in "
                              "open(sys.argv[1],encoding='utf-8')]\" " + in + " > " + out;
  // A non-zero status skips the rest of the test, including the two checks after the loop that do
  // not need the command.
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "needs /usr/bin/python3";
  std::ifstream f(out, std::ios::binary);
  std::string line;
  for (std::size_t i = 95; i < 182; ++i) {
    ASSERT_TRUE(std::getline(f, line));
    EXPECT_EQ(rows[i].target, line) << "row " << i + 1;
  }
  // The last two rows stay out of the comparison because their target is empty: their source is
  // deleted, not normalised.
  EXPECT_EQ(rows[182].target, "");
  EXPECT_EQ(rows[183].target, "");
}

}  // namespace
