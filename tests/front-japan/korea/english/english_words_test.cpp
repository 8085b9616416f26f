// English words in Korean text: phone-info records to phone items with one boundary mark each, first
// from stubbed records, then through the English front end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front-japan/korea/kr_english.h"

namespace {

// Each record gives its phone name and at most one mark: "." for syl, "$" for pw, "@" for pp. The
// stronger one replaces the weaker, so a record with syl, pw and pp gives "@" alone. Records whose
// name is not closed by " ;" give nothing.
TEST(KrgruEnglish, RecordsBecomeItemsWithTheStrongestMark) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    const char* items;
  };
  const Case cases[] = {
      {"pause", {"eng_sp ;--;   ;  ;  ;  ;   ;"}, "eng_sp "},
      {"inside a syllable", {"eng_k ;--;   ;  ;  ;  ;   ;"}, "eng_k "},
      {"syllable end", {"eng_ae ;--;syl;  ;  ;  ;   ;"}, "eng_ae . "},
      {"word end", {"eng_t ;--;syl;pw;  ;  ;   ;"}, "eng_t $ "},
      {"phrase end", {"eng_t ;--;syl;pw;pp;ip;sen;"}, "eng_t @ "},
      {"phrase end alone", {"eng_t ;--;   ;  ;pp;  ;   ;"}, "eng_t @ "},
      {"no name end", {"eng_t syl;pw;", "garbage"}, ""},
      {"long phone name kept whole", {"eng_abcdefghij ;--;syl;  ;  ;  ;   ;"}, "eng_abcdefghij . "},
      {"in order",
       {"eng_hh ;--;   ;  ;  ;  ;   ;", "eng_ax ;--;syl;  ;  ;  ;   ;", "eng_l ;--;   ;  ;  ;  ;   ;",
        "eng_ow ;--;syl;pw;  ;  ;   ;", "eng_sp ;--;"},
       "eng_hh eng_ax . eng_l eng_ow $ eng_sp "},
  };
  for (const Case& c : cases) {
    // Starting from text already in `out` shows that items are appended and earlier ones kept.
    std::string out = "sil ";
    Krfront::append_english_items(c.records, out);
    EXPECT_EQ(out, std::string("sil ") + c.items) << c.name;
  }
}

// The stub records what it is asked: both words must arrive in a single call, with the closing
// blank intact.
TEST(KrgruEnglish, TheWholeTextGoesToOneAnalysis) {
  std::vector<std::string> seen;
  const Krfront::EnglishAnalyser stub = [&seen](const std::string& text) {
    seen.push_back(text);
    return std::vector<std::string>{"eng_b ;--;   ;  ;  ;  ;   ;", "eng_iy ;--;syl;pw;pp;  ;   ;"};
  };
  std::string out = "g a . ";
  Krfront::eng_parse_kr("Big Data ", out, stub);
  EXPECT_EQ(seen, std::vector<std::string>{"Big Data "});
  EXPECT_EQ(out, "g a . eng_b eng_iy @ ");
  // Calling an empty std::function would throw, so this also shows that the analyser is tested
  // before use.
  Krfront::eng_parse_kr("x ", out, Krfront::EnglishAnalyser{});  // no analyser: nothing
  EXPECT_EQ(out, "g a . eng_b eng_iy @ ");
}

class KrgruEnglishFrontEnd : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(InitEng(), nullptr); }
  void TearDown() override { FreeEng(); }
};

// Splits at blanks, each item being closed by one: "a b " gives "a" and "b".
std::vector<std::string> items_of(const std::string& text) {
  std::vector<std::string> items;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t blank = text.find(' ', at);
    EXPECT_NE(blank, std::string::npos) << "every item is followed by a blank: " << text;
    // Without this break, npos + 1 would wrap to 0 and the loop would start over without end.
    if (blank == std::string::npos) break;
    items.push_back(text.substr(at, blank - at));
    at = blank + 1;
  }
  return items;
}

TEST_F(KrgruEnglishFrontEnd, TwoWordsGivePhonesWithTheirBoundaries) {
  std::string out;
  // With no analyser passed, the call goes through the English front end that SetUp started.
  Krfront::eng_parse_kr("the cat ", out);
  // dh ax | k ae t: the first word ends after ax, the second after t; the blank after the text gives
  // the closing pause.
  const std::vector<std::string> items = items_of(out);
  ASSERT_FALSE(items.empty()) << out;
  std::vector<std::string> phones;
  int word_ends = 0;
  for (const std::string& item : items) {
    // Either mark closes a word, since "@" takes the place of "$" where a phrase ends too.
    // Syllable marks are passed over, so their number is not tested.
    if (item == "$" || item == "@")
      ++word_ends;
    else if (item != ".")
      phones.push_back(item);
  }
  // Must stop the test on a mismatch, because the lines below index into `phones` and step two
  // past its beginning.
  ASSERT_EQ(phones.size(), 6u) << out;
  EXPECT_EQ(phones[0], "eng_dh");
  EXPECT_EQ(phones[1].rfind("eng_a", 0), 0u) << out;  // the article's reduced vowel
  EXPECT_EQ((std::vector<std::string>(phones.begin() + 2, phones.end())),
            (std::vector<std::string>{"eng_k", "eng_ae", "eng_t", "eng_sp"}));
  EXPECT_EQ(word_ends, 2) << out;
  // One-character items are the marks. Each must directly follow a phone, so two marks in a row
  // fail.
  for (std::size_t i = 1; i < items.size(); ++i)
    if (items[i].size() == 1) {
      EXPECT_EQ(items[i - 1].rfind("eng_", 0), 0u) << "a mark follows a phone: " << out;
    }
}

TEST_F(KrgruEnglishFrontEnd, NothingForAnEmptyTextOrAStoppedFrontEnd) {
  std::string out = "sil ";
  Krfront::eng_parse_kr("", out);
  EXPECT_EQ(out, "sil ");
  FreeEng();
  Krfront::eng_parse_kr("hello ", out);
  EXPECT_EQ(out, "sil ");
  // Starts the front end again so that the FreeEng in TearDown has a matching InitEng.
  ASSERT_NE(InitEng(), nullptr);
}

}  // namespace
