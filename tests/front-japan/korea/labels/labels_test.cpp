// Korean context records and labels: the worked utterance label for label, and the edge cases of the
// level, position, count and voicing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-japan/korea/kr_label.h"

namespace {

using List = std::vector<std::string>;

std::vector<std::string> labels_of(const List& marked) {
    std::vector<std::string> labels;
    Krfront::append_korean_labels(marked, labels);
    return labels;
}

std::vector<Krfront::Xlab> records_of(const List& marked) {
    std::vector<Krfront::Xlab> x;
    Krfront::getKrXlabs(marked, x);
    Krfront::fillPhoInformation(x);
    Krfront::fillLocationInformation(x);
    Krfront::fillToneInformation(x);
    return x;
}

const char kAllUnset[] = "+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|";

TEST(KoreanLabels, WorkedUtterance) {
    const List marked = {"sil", "h", "a", "NX;syl", "g", "u", "GX;pw", "m", "a;syl",
                         "r", "v;pp", "pau", "a;syl", "n", "i;ip", "sil"};
    const auto labels = labels_of(marked);
    ASSERT_EQ(labels.size(), 16u);
    EXPECT_EQ(labels[1], "-h+sil#a+0$0+x&x+x!x+x|0+0;0+0=0+0@0+0^0+3_5+2-1#4$0#0&0#0!1#2|");
    EXPECT_EQ(labels[10], "-v+r#pau+1$0+x&x+x!x+x|2+2;2+1=0+3@3+1^0+0_2+1-1#4$0#0&0#1!0#2|");
    EXPECT_EQ(labels[11], "-pau+v#a+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|");
    EXPECT_EQ(labels[12], "-a+pau#n+1$1+x&x+x!x+x|3+0;3+2=2+0@4+2^1+1_1+0-0#2$6#3&2#0!0#1|");
    EXPECT_EQ(labels[14], "-i+n#sil+1$0+x&x+x!x+x|2+2;3+2=2+1@5+2^1+0_0+0-0#2$6#3&2#0!0#1|");
    EXPECT_EQ(labels[0], std::string("-sil+sil#h") + kAllUnset);
    EXPECT_EQ(labels[15], std::string("-sil+i#sil") + kAllUnset);

    const auto x = records_of(marked);
    EXPECT_EQ(x[10].level(), 4);  // its ";pp" is followed by "pau"
    EXPECT_EQ(x[14].level(), 5);
    EXPECT_EQ(x[3].phone, "NX");
    // Every phone before the pause: its utterance counts stop at the pause record.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(x[i].count[1][5], 0) << i;
    for (int i = 12; i <= 14; ++i) EXPECT_EQ(x[i].count[2][5], 3) << i;
    // genLabel starts afresh.
    auto again = x[12];
    again.genLabel();
    again.genLabel();
    EXPECT_EQ(again.label, labels[12]);
}

TEST(KoreanLabels, ShortLists) {
    EXPECT_TRUE(labels_of({}).empty());
    EXPECT_EQ(labels_of({"sil"}), List{std::string("-sil+sil#sil") + kAllUnset});
    // What the driver passes when the analyser found nothing: the first sil stands before the closing
    // one, takes level 5 and so the voicing flag.
    const auto two = labels_of({"sil", "sil"});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], "-sil+sil#sil+1$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|");
    EXPECT_EQ(two[1], std::string("-sil+sil#sil") + kAllUnset);
}

TEST(KoreanLabels, Levels) {
    const struct {
        List marked;
        int index, level;
        const char* why;
    } cases[] = {
        {{"sil", "a;syl;ip", "b", "sil"}, 1, 4, "the strongest suffix wins"},
        {{"sil", "a", "sil"}, 1, 5, "no suffix before the closing sil"},
        {{"sil", "a;ip", "sil"}, 1, 5, "level 5 overrides the suffix"},
        {{"sil", "a;pp", "pau", "b;syl", "sil"}, 1, 4, ";pp before a pause"},
        {{"sil", "a;pp", "eng_k;pp", "b;syl", "sil"}, 1, 2, ";pp before a phone"},
        {{"sil", "a;pp", "eng_sp", "b;syl", "sil"}, 1, 4, "English pauses are pauses"},
        {{"sil", "a;pp", "pau", "sil"}, 2, 5, "the pause before the closing sil"},
        {{"sil", "a;pp", "pau", "sil"}, 1, 4, "...and the phone before it"},
        {{"a;pp"}, 0, 3, "a one-record list keeps its 3"},
        {{"sil", "a;pw", "b;syl", "c", "x"}, 3, 0, "level 5 needs a closing sil"},
    };
    for (const auto& c : cases) EXPECT_EQ(records_of(c.marked)[c.index].level(), c.level) << c.why;
}

TEST(KoreanLabels, LastSyllableAtPhraseLevel) {
    // A last syllable at phrase level 3: the pause takes level 5 and voicing, the phone level 4, and
    // its utterance counts print 0 because the walk stops at the pause.
    const auto labels = labels_of({"sil", "g", "a;pp", "pau", "sil"});
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[2], "-a+g#pau+1$0+x&x+x!x+x|2+3;3+3=3+0@0+0^0+0_0+0-0#1$0#0&0#0!0#1|");
    EXPECT_EQ(labels[3], "-pau+a#sil+1$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|");
}

TEST(KoreanLabels, VoicingAndSinglePhoneFlags) {
    const List marked = {"sil", "m", "a;syl", "k", "eng_aa", "eng_ng;syl", "eng_t;pw", "eng_sp",
                         "eng_sil", "a;syl", "eng_sh", "o;pw", "sil"};
    const auto x = records_of(marked);
    const struct {
        int index, voiced, single;
    } cases[] = {
        {0, -1, -1},  // sil inside: untouched
        {1, 1, 0},    // m is a sonorant
        {2, 1, 0},    // a syllable end
        {3, 0, 0},    // k inside a syllable
        {4, 1, 0},    // an English vowel
        {5, 1, 0},    // "eng_ng" holds "eng_n"
        {6, 0, 1},    // an English obstruent, whatever its level; alone after a syllable end
        {7, -1, -1},  // English pauses never voice
        {8, -1, -1},
        {9, 1, 1},    // a syllable end after a pause is a one-phone syllable
        {10, 0, 0},
        {11, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(x[c.index].info[0], c.voiced) << marked[c.index];
        EXPECT_EQ(x[c.index].info[1], c.single) << marked[c.index];
    }
    for (const auto& r : x)
        for (int t = 2; t <= 6; ++t) EXPECT_EQ(r.info[t], -1);
    // English pauses are skipped by the position walks like sil and pau.
    EXPECT_EQ(x[7].forward[1][5], -1);
    EXPECT_EQ(x[9].forward[0][1], 0);
    EXPECT_EQ(x[9].position_class[0][1], 3);
}

TEST(KoreanLabels, ListWithoutClosingPauseStaysInside) {
    // Outside what the driver makes, but the walks stop at the vector's end.
    const auto labels = labels_of({"a", "b;syl", "c"});
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[2].substr(0, 7), "-c+b#si");
}

TEST(KoreanLabels, IntToString) {
    EXPECT_EQ(Krfront::Xlab::int2str(-1), "x");
    EXPECT_EQ(Krfront::Xlab::int2str(0), "0");
    EXPECT_EQ(Krfront::Xlab::int2str(-2), "-2");
    EXPECT_EQ(Krfront::Xlab::int2str(123), "123");
}

}  // namespace
