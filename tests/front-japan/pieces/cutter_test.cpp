// Where Japanese and Korean texts are cut into the pieces their front end analyses one after another.
#include "front-japan/jk_text_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the Japanese ('j') or Korean ('k') cutter over a text and compares the pieces with a
// table. One cutter serves the whole text and is handed what is left after each piece, so the
// pieces come out in text order and nothing between them is dropped. The tables go through one
// check that names the failing case, while the test of invalid bytes looks only at piece sizes and
// their sum.
std::vector<std::string> cut(char language, std::string_view text) {
  auto cutter = frontjk::makeJapaneseKoreanCutter(language);
  std::vector<std::string> pieces;
  while (!text.empty()) {
    const size_t n = cutter->next(text);
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, text.size());
    // The expectations above do not stop the loop: a length of zero would repeat forever, and one
    // past the end would break remove_prefix.
    if (n == 0 || n > text.size()) break;
    pieces.emplace_back(text.substr(0, n));
    text.remove_prefix(n);
  }
  return pieces;
}

std::string repeat(const std::string& s, size_t n) {
  std::string t;
  for (size_t i = 0; i < n; ++i) t += s;
  return t;
}

// The expected pieces joined together have to give the text byte for byte, blanks and line breaks
// included.
struct Case {
  const char* what;
  char language;
  std::string text;
  std::vector<std::string> pieces;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(cut(c.language, c.text), c.pieces) << c.what;
}

// A cut falls after the whole run of marks, closing brackets and blanks, and the language decides
// what counts as a mark. "가. 나" stays whole as Japanese although the full stop and blank end a
// Korean sentence, and a bare line break cuts only Korean.
TEST(JkTextCutting, SentencesEndAtEachEndMarkBetweenWordsOfTheScript) {
  check({
      {"。", 'j', "今日は晴れです。明日は雨です。", {"今日は晴れです。", "明日は雨です。"}},
      {"！", 'j', "すごい！行こう", {"すごい！", "行こう"}},
      {"？", 'j', "元気ですか？はい", {"元気ですか？", "はい"}},
      {"ASCII ! and ?", 'j', "本当?うん!そう", {"本当?", "うん!", "そう"}},
      {"a run of marks", 'j', "えっ！？本当", {"えっ！？", "本当"}},
      {"closing bracket and blank stay before the cut", 'j', "「行く。」 彼は", {"「行く。」 ", "彼は"}},
      {"an opening bracket starts the next piece", 'j', "行く。「来る」", {"行く。", "「来る」"}},
      {"half-width kana on both sides", 'j', "ｶﾞｲﾄﾞ。ｶﾞｲﾄﾞ", {"ｶﾞｲﾄﾞ。", "ｶﾞｲﾄﾞ"}},
      {"Korean full stop and blank", 'k', "안녕하세요. 반갑습니다.", {"안녕하세요. ", "반갑습니다."}},
      {"Korean full stop without a blank", 'k', "입니다.명목", {"입니다.", "명목"}},
      {"Korean ? and !", 'k', "가요? 네! 좋아요", {"가요? ", "네! ", "좋아요"}},
      {"Korean line break", 'k', "첫째\n둘째", {"첫째\n", "둘째"}},
      {"Korean marks and line breaks as one run", 'k', "요.\r\n정. . 말", {"요.\r\n", "정. . ", "말"}},
      {"a Japanese line break after the mark", 'j', "です。\r\n明日\n", {"です。\r\n", "明日\n"}},
      {"a Japanese line break alone cuts nothing", 'j', "今日は\n良い", {"今日は\n良い"}},
      {"Korean full-width marks", 'k', "가요？네。", {"가요？", "네。"}},
      {"a Japanese full stop ends no Korean word", 'j', "가. 나", {"가. 나"}},
      {"nothing after the last mark", 'j', "行く。", {"行く。"}},
      {"only marks", 'j', "。。。", {"。。。"}},
      {"blank text", 'k', " ", {" "}},
  });
}

// What stands on each side of a mark decides. "입니다.명목" is cut in the table above, but the point in
// "3.14입니다" has digits around it, and "です。3時に" stays whole because a digit follows the mark.
TEST(JkTextCutting, NumbersLatinWordsAndSymbolsAreNeverCut) {
  check({
      {"decimal point", 'k', "값은 3.14입니다", {"값은 3.14입니다"}},
      {"grouped digits", 'k', "가격은 1,000원입니다", {"가격은 1,000원입니다"}},
      {"full-width grouped digits", 'j', "１，０００円です", {"１，０００円です"}},
      {"full-width digits before the mark", 'j', "値は３。５です", {"値は３。５です"}},
      {"a digit after the mark", 'j', "です。3時に", {"です。3時に"}},
      {"a Latin word before the mark", 'j', "Yahoo!ジャパン", {"Yahoo!ジャパン"}},
      {"a Latin sentence", 'k', "I like it. 좋아요", {"I like it. 좋아요"}},
      {"an ellipsis inside quotes", 'k', "\"기타 서식...\"을 선택", {"\"기타 서식...\"을 선택"}},
      {"a mark after a symbol", 'k', "느낌표 '!' 를 사용", {"느낌표 '!' 를 사용"}},
      {"a file name", 'k', "파일.txt 열기", {"파일.txt 열기"}},
      {"a Korean full stop in Japanese text", 'j', "3.14です", {"3.14です"}},
  });
}

// A piece over 4 KB: its last clause mark outside a number, else its last boundary outside a number or
// Latin word, else its last character boundary; every piece is at most 4 KB and whole characters.
TEST(JkTextCutting, LongPiecesAreCutAtTheirLastClauseMarkOrCharacterBoundary) {
  const std::string a = "あ";  // three bytes
  // The limit is 4,096 bytes, not characters: 1,365 three-byte characters take 4,095, while 1,024
  // four-byte ones fill it exactly. In the grouped number case 3,000 + 5 + 363 * 3 = 4,094 bytes
  // fit and one more character would not. The Latin word would end at byte 4,086 + 15 = 4,101, so
  // the cut moves back to its start.
  check({
      {"at the last clause mark", 'j', repeat(a, 600) + "、" + repeat(a, 400) + "、" + repeat(a, 600),
       {repeat(a, 600) + "、" + repeat(a, 400) + "、", repeat(a, 600)}},
      {"blanks after the clause mark stay before the cut", 'k', repeat("가", 1000) + ", " + repeat("가", 600),
       {repeat("가", 1000) + ", ", repeat("가", 600)}},
      {"no clause mark: at a character boundary", 'j', repeat(a, 2000),
       {repeat(a, 1365), repeat(a, 635)}},
      {"a run of 30,000", 'j', repeat(a, 30000), [&] {
         // The 21 full pieces take 28,665 characters; the 1,335 left over are 4,005 bytes and fit
         // in one last piece.
         std::vector<std::string> p(21, repeat(a, 1365));
         p.push_back(repeat(a, 30000 - 21 * 1365));
         return p;
       }()},
      {"four-byte characters", 'j', repeat("𠮷", 1500), {repeat("𠮷", 1024), repeat("𠮷", 476)}},
      {"a comma inside a number is no clause mark", 'j', repeat(a, 1000) + "1,000" + repeat(a, 600),
       {repeat(a, 1000) + "1,000" + repeat(a, 363), repeat(a, 237)}},
      {"not inside a Latin word", 'j', repeat(a, 1362) + "abcdefghijklmno" + repeat(a, 100),
       {repeat(a, 1362), "abcdefghijklmno" + repeat(a, 100)}},
      {"digits only: at a character boundary", 'j', repeat("1", 5000), {repeat("1", 4096), repeat("1", 904)}},
      {"a sentence end past 4 KB", 'j', repeat(a, 1400) + "。" + a, {repeat(a, 1365), repeat(a, 35) + "。", a}},
      {"a long run of marks", 'j', repeat("。", 3000), {repeat("。", 1365), repeat("。", 1365), repeat("。", 270)}},
      {"a long run of blanks after a mark", 'k', "가." + repeat(" ", 5000) + "나",
       {"가." + repeat(" ", 4092), repeat(" ", 908) + "나"}},
  });
}

TEST(JkTextCutting, InvalidBytesAreStepped) {
  // A lead byte cut off by the text's end and stray continuation bytes never make a cut past the end.
  const std::string text = repeat("\x80", 5000) + "\xE3\x81";
  // The text has 5,002 bytes, so it needs at least two pieces, and the sum shows that no byte is
  // lost or returned twice.
  size_t total = 0;
  for (const std::string& p : cut('j', text)) {
    EXPECT_LE(p.size(), 4096u);
    total += p.size();
  }
  EXPECT_EQ(total, text.size());
}

}  // namespace
