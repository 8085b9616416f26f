// FastSpeech records from labels of the four formats.
#include <gtest/gtest.h>

#include "front/prosody/fastspeech_feat.h"

namespace {

using Feats = std::vector<FastSpeechFeat>;

// Builds a Mandarin label in which only the tested fields vary: the phone between "-" and "+", the
// tone before "!", and four position digits behind "|". The rest is fixed filler.
std::string zh(const std::string& phone, const std::string& tone, const std::string& c1, const std::string& c2,
               const std::string& c3, const std::string& c4) {
    return "-" + phone + "+b#a+1$2+1&3+" + tone + "!4+1|" + c1 + "+" + c2 + ";" + c3 + "+" + c4 +
           "=1+2@0+1^1+0_1+2-1#3$2#1&1#0!1#2|";
}
// W is written twice, into /B: and again into /E:, so the two places cannot disagree within a test
// label.
std::string en(const std::string& phone, const std::string& P, const std::string& stress, const std::string& accent,
               const std::string& S, const std::string& W, const std::string& U) {
    return "x^pau-" + phone + "+ah=n@1_" + P + "/A:0_0_0/B:" + stress + "-" + accent + "-2@1-" + S + "&1-" + W +
           "#1-2$1-1!0-1;0-2|ah/C:1+0+2/D:0_0/E:content+2@1+2&1+" + W + "#0+1/F:content_1/G:0_0/H:3=2^1=" + U +
           "|L-L%/I:0=0/J:3+2-1";
}
// M lands in /A:, A in /F: and G in /I:, so a label that is cut short loses A and G before it
// loses M.
std::string ja(const std::string& phone, const std::string& M, const std::string& A, const std::string& G) {
    return "xx^xx-" + phone + "+a=i/A:-2+1+" + M + "/B:xx-xx_xx/C:02_xx+xx/D:xx+xx_xx/E:xx_xx!xx_xx-xx/F:3_1#0_xx@1_" +
           A + "|1_3/G:xx_xx%xx_xx_xx/H:xx_xx/I:1-3@1+" + G + "&1-2|1+3/J:xx_xx/K:1+2-3";
}
std::string ko(const std::string& phone, const std::string& k1, const std::string& k2, const std::string& k3,
               const std::string& k4) {
    return "-" + phone + "+n#sil+1$1+1&1+1!1+1|" + k1 + "+" + k2 + ";" + k3 + "+" + k4 +
           "=1+1@1+1^1+1_1+1-1#1$1#1&1#1!1#1|";
}

// Ids are positions in a table, so a key inserted or dropped shifts those behind it. Neighbours
// such as "vr" 97 and "eng_aa" 98 pin the seam between two key groups. An unknown key and an
// unknown language both give -1.
TEST(FastSpeech, TablesHoldTheirKeysInOrder) {
    struct Case {
        char lang;
        const char* key;
        int id;
    } cases[] = {
        {'c', "_", 0}, {'c', "~", 1}, {'c', "sil", 3}, {'c', "a", 6}, {'c', "vr", 97}, {'c', "eng_aa", 98},
        {'c', "eng_zh", 136}, {'c', "/", 140}, {'e', "h#", 3}, {'e', "zh", 51}, {'e', "/", 55}, {'j', "eng_sil", 4},
        {'j', "z", 47}, {'j', "eng_aa", 48}, {'j', "/", 90}, {'k', "sil", 2}, {'k', "pau", 3}, {'k', "z", 50},
        {'k', "/", 93}, {'k', "nope", -1}, {'x', "a", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(fastspeechPhoneId(c.lang, c.key), c.id) << c.lang << " " << c.key;
    // A tone digit d has id d + 1, because "_" takes 0: "8" gives 9.
    EXPECT_EQ(fastspeechToneId("_"), 0);
    EXPECT_EQ(fastspeechToneId("8"), 9);
}

// Each phone gives a record of id and tone id, followed by a boundary record when its position
// digits ask for one. "a" with tone 3 gives {0, 6, 4} and, with first digit 1, no boundary; "o"
// with 3, 3, 3, 3 gives its own record and then 140, the id of "/".
TEST(FastSpeech, MandarinRecordsAndBoundaries) {
    Feats f;
    gen_fastspeech_feat({zh("sil", "x", "x", "x", "x", "x"), zh("eng_sp", "x", "x", "x", "x", "x"),
                         zh("a", "3", "1", "2", "2", "2"), zh("h", "1", "3", "2", "3", "1"),
                         zh("a", "2", "2", "1", "0", "0"), zh("i", "4", "2", "3", "2", "0"), zh("e", "1", "2", "3", "1", "0"),
                         zh("o", "5", "3", "3", "3", "3"), zh("pau", "x", "2", "2", "2", "2")},
                        f);
    EXPECT_EQ(f, (Feats{{0, 3, 1}, {0, 4, 9}, {0, 6, 4}, {0, 22, 2}, {0, 139, 8}, {0, 6, 3}, {0, 137, 1},
                        {0, 23, 5}, {0, 139, 8}, {0, 15, 2}, {0, 138, 8}, {0, 43, 6}, {0, 140, 8}, {0, 2, 1}, {0, 1, 8}}));
    // The Mandarin builder appends its end record {0, 1, 8} and leaves what the vector already
    // held, even without labels.
    Feats empty{{5, 5, 5}};
    gen_fastspeech_feat({}, empty);
    EXPECT_EQ(empty, (Feats{{5, 5, 5}, {0, 1, 8}}));
}

// The tone id here equals 2 + 2 * stress + accent: "hh" (1, 0) gives 4, "ah" (0, 1) gives 3, "l"
// (1, 1) gives 5. At P = 1 the boundary grows with the counts that have reached 1: S = 2 gives 52,
// W = 2 gives 53, U = 2 gives 54, all at 1 gives 55. The closing "t" has all at 1 too, but the end
// step turns its boundary into {0, 1, 8}.
TEST(FastSpeech, EnglishTonesAndBoundaries) {
    Feats f;
    gen_eng_fastspeech_feat({en("pau", "1", "x", "x", "1", "1", "1"), en("hh", "2", "1", "0", "2", "2", "2"),
                             en("ah", "1", "0", "1", "2", "2", "2"), en("l", "1", "1", "1", "1", "2", "2"),
                             en("ow", "1", "0", "0", "1", "1", "2"), en("t", "1", "0", "0", "1", "1", "1")},
                            f);
    EXPECT_EQ(f, (Feats{{0, 2, 1}, {0, 55, 8}, {0, 26, 4}, {0, 7, 3}, {0, 52, 1}, {0, 32, 5}, {0, 53, 8},
                        {0, 37, 2}, {0, 54, 8}, {0, 43, 2}, {0, 1, 8}}));
}

// Unlike the Mandarin builder, these three write the end over the last record and add one only
// when the vector is empty. The overwritten record keeps its first field, hence the 6 in {6, 1,
// 8}.
TEST(FastSpeech, EndStepOnEmptyAndFilledRecords) {
    using Builder = void (*)(const std::vector<std::string>&, Feats&);
    for (Builder b : {Builder(gen_eng_fastspeech_feat), Builder(gen_japan_fastspeech_feat),
                      Builder(gen_korea_fastspeech_feat)}) {
        Feats none;
        b({}, none);
        EXPECT_EQ(none, (Feats{{0, 1, 8}}));
        Feats some{{4, 20, 3}, {6, 30, 2}};
        b({}, some);
        EXPECT_EQ(some, (Feats{{4, 20, 3}, {6, 1, 8}}));
    }
}

TEST(FastSpeech, JapaneseBoundaryTakenBackWithinAMora) {
    // The last mora of an accent phrase, consonant then vowel: one "*" behind the vowel.
    testing::internal::CaptureStdout();
    Feats f;
    // The closing "sil" matters: its record is the one the end step overwrites. Without it the "/"
    // record {0, 90, 8} behind "o" would be lost.
    gen_japan_fastspeech_feat({ja("sil", "xx", "xx", "xx"), ja("k", "1", "2", "2"), ja("a", "1", "2", "2"),
                               ja("o", "1", "1", "1"), ja("sil", "xx", "xx", "xx")},
                              f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "yes yes ");
    // The one-mora phrase "o" right after takes back the "*" too: no boundary between the phrases.
    EXPECT_EQ(f, (Feats{{0, 3, 1}, {0, 27, 1}, {0, 12, 1}, {0, 33, 1}, {0, 90, 8}, {0, 1, 8}}));
}

TEST(FastSpeech, KoreanSkipsItsSilencesAndReadsPositionClasses) {
    Feats f;
    gen_korea_fastspeech_feat({ko("sil", "x", "x", "x", "x")}, f);
    // The same vector is passed again, so this call's end step overwrites the earlier {0, 1, 8}
    // and the size stays 1. The "a" adds nothing, being the last label of its list.
    gen_korea_fastspeech_feat({ko("sil", "x", "x", "x", "x"), ko("a", "3", "3", "3", "3")}, f);
    EXPECT_EQ(f, (Feats{{0, 1, 8}}));
    Feats g;
    // First digit 0 gives "g" no boundary, while "a" with 2, 3, 2, 0 gets 92. The boundary behind
    // "n" is what becomes the end record.
    gen_korea_fastspeech_feat({ko("sil", "x", "x", "x", "x"), ko("g", "0", "1", "1", "1"),
                               ko("a", "2", "3", "2", "0"), ko("n", "3", "0", "1", "1"), ko("sil", "x", "x", "x", "x")},
                              g);
    EXPECT_EQ(g, (Feats{{0, 25, 1}, {0, 19, 1}, {0, 92, 8}, {0, 30, 1}, {0, 1, 8}}));
}

TEST(FastSpeech, MalformedLabelsAndUnknownKeysAreSkipped) {
    Feats f;
    const std::string longLabel = zh("a", "3", "1", "1", "1", "1") + std::string(3000, 'z');
    gen_fastspeech_feat({"", "-a", "no delimiters at all", zh("qq", "3", "3", "3", "3", "3"),
                         zh("a", "9", "1", "1", "1", "1"), longLabel, "!+-+|;=a"},
                        f);
    // The unknown phone and the unknown tone give no phone record; the unknown phone still closes
    // its sentence; the long label is read whole.
    EXPECT_EQ(f, (Feats{{0, 140, 8}, {0, 6, 4}, {0, 1, 8}}));
    Feats e;
    gen_eng_fastspeech_feat({"x-a+", en("qq", "1", "0", "0", "1", "1", "1")}, e);
    EXPECT_EQ(e, (Feats{{0, 1, 8}}));
    Feats j;
    // Forty characters end inside the /C: part, so the phone and M are present but /F: and /I: are
    // missing, and the label gives no record.
    gen_japan_fastspeech_feat({"-a+B", ja("a", "1", "1", "1").substr(0, 40)}, j);
    EXPECT_EQ(j, (Feats{{0, 1, 8}}));
    Feats k;
    gen_korea_fastspeech_feat({"x", "-a+|1", "y"}, k);
    EXPECT_EQ(k, (Feats{{0, 1, 8}}));
}

}  // namespace
