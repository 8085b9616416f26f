// The whole road, text to labels, on the installed dictionary: sentences worked out by hand from the
// rules of the passes and the label format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../njd/njd_fixture.h"
#include "front-english/eng_entry.h"
#include "label_fixture.h"
#include "road_fixture.h"

namespace {

using jpcommon_test::field;
using jpcommon_test::phones;
using Phones = std::vector<std::string>;

TEST(JtalkRoad, NumeralsComeOneWordEach) {
    ROAD_REQUIRE_DICTIONARY();
    const std::vector<std::string> morphemes = road_test::morphemes("2024");
    ASSERT_EQ(morphemes.size(), 4u);
    for (const std::string& m : morphemes) EXPECT_EQ(m.substr(3, 12), ",名詞,数,") << m;
}

TEST(JtalkRoad, NumberWithCounter) {
    ROAD_REQUIRE_DICTIONARY();
    // ３ is read as 三, 本 voiced after it and joined to it; 買い before まし takes the accent 2 + 1
    // (F4@1), and シ of まし is devoiced before タ.
    EXPECT_EQ(road_test::wordList("りんごを3本買いました。"),
              njd_test::lines({
                  "りんご,名詞,一般,*,*,*,*,りんご,リンゴ,リンゴ,0/3,C2,-1",
                  "を,助詞,格助詞,一般,*,*,*,を,ヲ,ヲ,0/1,動詞%F5/名詞%F1,1",
                  "三,名詞,数,*,*,*,*,三,サン,サン,2/2,C3,0",
                  "本,名詞,接尾,助数詞,*,*,*,本,ホン,ボン,1/2,C3,1",
                  "買い,動詞,自立,*,*,五段・ワ行促音便,連用形,買う,カイ,カイ,3/2,*,0",
                  "まし,助動詞,*,*,*,特殊・マス,連用形,ます,マシ,マシ’,1/2,動詞%F4@1/助詞%F2@1,1",
                  "た,助動詞,*,*,*,特殊・タ,基本形,た,タ,タ,0/1,動詞%F2@1/形容詞%F4@-2,1",
                  "。,記号,*,*,*,*,*,。,、,、,0/0,*,0",
              }));
    const std::vector<std::string> labels = road_test::labels("りんごを3本買いました。");
    EXPECT_EQ(phones(labels), (Phones{"sil", "r", "i", "N", "g", "o", "o", "s", "a", "N", "b", "o", "N", "k", "a", "i",
                                      "m", "a", "sh", "I", "t", "a", "sil"}));
    // Three phrases in one breath group: りんごを (4 morae, flat), 三本 (4, accent 2), 買いました (5, accent 3).
    EXPECT_EQ(field(labels[1], "/F:"), "4_4#0_xx@1_3|1_13");
    EXPECT_EQ(field(labels[7], "/F:"), "4_2#0_xx@2_2|5_9");
    EXPECT_EQ(field(labels[7], "/A:"), "-1+1+4");
    EXPECT_EQ(field(labels[7], "/C:"), "05_xx+xx");
    EXPECT_EQ(field(labels[13], "/F:"), "5_3#0_xx@3_1|9_5");
    EXPECT_EQ(field(labels[13], "/C:"), "20_1+1");
    EXPECT_EQ(field(labels[19], "/A:"), "1+4+2");
    EXPECT_EQ(field(labels[19], "/C:"), "10_7+1");
    for (const std::string& l : labels) EXPECT_EQ(field(l, "/K:"), "1+3-13");
}

TEST(JtalkRoad, DevoicedMorae) {
    ROAD_REQUIRE_DICTIONARY();
    // 機械 学習 です: one phrase, accent 3 + 1 (C2 of 学習); キ before カ and ク before シュ are devoiced,
    // and ス of です before the final pause.
    const std::vector<std::string> labels = road_test::labels("機械学習です。");
    EXPECT_EQ(phones(labels), (Phones{"sil", "k", "I", "k", "a", "i", "g", "a", "k", "U", "sh", "u", "u", "d", "e",
                                      "s", "U", "sil"}));
    EXPECT_EQ(field(labels[1], "/F:"), "9_4#0_xx@1_1|1_9");
    EXPECT_EQ(field(labels[2], "/A:"), "-3+1+9");
    EXPECT_EQ(field(labels[11], "/A:"), "2+6+4");
}

TEST(JtalkRoad, Question) {
    ROAD_REQUIRE_DICTIONARY();
    // これは | 何ですか, the second phrase marked as a question; the final ？ adds no pause.
    const std::vector<std::string> labels = road_test::labels("これは何ですか?");
    EXPECT_EQ(phones(labels), (Phones{"sil", "k", "o", "r", "e", "w", "a", "n", "a", "n", "i", "d", "e", "s", "U", "k",
                                      "a", "sil"}));
    EXPECT_EQ(field(labels[1], "/G:"), "5_1%1_xx_1");
    EXPECT_EQ(field(labels[1], "/F:"), "3_3#0_xx@1_2|1_8");
    EXPECT_EQ(field(labels[7], "/E:"), "3_3!0_xx-1");
    EXPECT_EQ(field(labels[7], "/F:"), "5_1#1_xx@2_1|4_5");
    EXPECT_EQ(field(labels.back(), "/E:"), "5_1!1_xx-xx");
}

TEST(JtalkRoad, EnglishWord) {
    ROAD_REQUIRE_DICTIONARY();
    ROAD_REQUIRE_ENGLISH();
    // ありがとう then Hello: its phones join ありがとう's phrase; the pause of 。 is never spoken.
    const std::vector<std::string> labels = road_test::labels("ありがとう。Hello");
    const Phones got = phones(labels);
    ASSERT_GT(got.size(), 10u);
    EXPECT_EQ(Phones(got.begin(), got.begin() + 8), (Phones{"sil", "a", "r", "i", "g", "a", "t", "o"}));
    EXPECT_EQ(got[8], "o");
    EXPECT_EQ(got.back(), "sil");
    // アリガトー is 5 morae, and every English phone is a mora of its own.
    const int morae = 5 + static_cast<int>(got.size()) - 10;
    for (std::size_t i = 9; i + 1 < got.size(); ++i) {
        EXPECT_EQ(got[i].rfind("eng_", 0), 0u) << got[i];
        EXPECT_EQ(field(labels[i], "/C:"), "09_xx+xx");
    }
    EXPECT_EQ(field(labels[1], "/K:"), "1+1-" + std::to_string(morae));
    EXPECT_EQ(field(labels[1], "/A:"), "-1+1+" + std::to_string(morae));  // ありがとう's accent 2
}

TEST(JtalkRoad, EmptyTextGivesTheDefaultLabel) {
    ROAD_REQUIRE_DICTIONARY();
    EXPECT_EQ(road_test::labels(""), std::vector<std::string>{kJapaneseDefaultLabel});
    EXPECT_EQ(road_test::labels("、。"), std::vector<std::string>{kJapaneseDefaultLabel});
}

}  // namespace
