/*
 * Checks how words become context records and how records become label text. getChsXlabs and
 * getEngXlabs append records to a list; the phone, location and tone passes then fill in fields
 * from the neighbours, and genLabel writes the fields out. Because those passes look across the
 * list, it has to be complete before they run. Some tests go through run() for the whole path,
 * while others build records by hand and call only the passes they need.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/interface/xlab.h"

namespace {

using core_type::phoneme;
using core_type::word;

// Sets only the text and the tone. An initial is given tone 0: its record starts at tone -1, and
// the tone pass then gives it the tone of its syllable, so the "n" of ni3 ends up with 3.
phoneme ph(const char* name, uint8_t tone) {
    phoneme p;
    p.text = name;
    p.tone = tone;
    return p;
}

// A word from "initial final" pairs: tone 0 for an initial.
word w(std::vector<phoneme> phonemes, uint8_t boundary) {
    word x;
    x.phonemes = std::move(phonemes);
    x.boundary = boundary;
    return x;
}

// Takes sentences through the whole Mandarin path, starting from the "sil" that opens the list.
std::vector<front::Xlab> run(std::vector<std::vector<word>> sentences) {
    std::vector<front::Xlab> records(1, front::Xlab("sil"));
    front::getChsXlabs(sentences, records);
    // A last word with code 3 has already added its "sil"; only a list that ends in something else
    // gets one here.
    if (records.back().phone != "sil") records.emplace_back("sil");
    front::fillPhoInformation(records);
    front::fillLocationInformation(records);
    front::fillToneInformation(records);
    // Labels come last, since genLabel writes the fields as they are at the time of the call.
    for (auto& r : records) r.genLabel();
    return records;
}

std::vector<std::string> labels(const std::vector<front::Xlab>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.label);
    return out;
}

TEST(MandarinLabel, TwoWordSentenceGivesTheKnownLabels) {
    const auto records = run({{w({ph("n", 0), ph("i", 3)}, 0), w({ph("h", 0), ph("ao", 3)}, 3)}});
    // The start of a label reads phone, previous phone, next phone, then voiced and zero_initial.
    // The five tones follow: two before, own, two after. In the line for "h", "x&3+3!x+x" means
    // that only ni3 comes before and nothing after.
    const std::vector<std::string> expected = {
        "-sil+sil#n+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|",
        "-n+sil#i+1$0+x&x+3!3+x|0+0;3+3=3+0@0+0^0+1_1+0-0#2$2#1&1#0!0#1|",
        "-i+n#h+1$0+x&x+3!3+x|2+0;3+3=3+0@0+0^0+1_1+0-0#2$2#1&1#0!0#1|",
        "-h+i#ao+0$0+x&3+3!x+x|0+2;3+3=3+1@1+0^0+0_0+0-0#2$2#1&1#0!0#1|",
        "-ao+h#sil+1$0+x&3+3!x+x|2+2;3+3=3+1@1+0^0+0_0+0-0#2$2#1&1#0!0#1|",
        "-sil+ao#sil+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|",
    };
    EXPECT_EQ(labels(records), expected);
    // "sil" stays at -1 and the initials have 0. The final of the first word gets 1 from code 0,
    // and that of the last gets 5 from code 3.
    const std::vector<int> levels = {-1, 0, 1, 0, 5, -1};
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].break_level, levels[i]) << i;
}

TEST(MandarinLabel, IntegerFieldsAndTheXForm) {
    front::Xlab r("a");
    r.prev_phone = "sil";
    r.next_phone = "sil";
    r.genLabel();
    EXPECT_EQ(r.label, "-a+sil#sil+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|");
    // A changed field reaches the label only through another genLabel. The tone is written between
    // "+" and "!", and unit_count[2][4] is the last value in the label.
    r.tone = 5;
    r.unit_count[2][4] = 12;
    r.genLabel();
    EXPECT_NE(r.label.find("+5!"), std::string::npos);
    EXPECT_EQ(r.label.substr(r.label.size() - 4), "#12|");
    // Only -1, the value of an unset field, is written as "x"; other negative numbers keep their
    // digits.
    EXPECT_EQ(front::Xlab::int2str(-1), "x");
    EXPECT_EQ(front::Xlab::int2str(0), "0");
    EXPECT_EQ(front::Xlab::int2str(-7), "-7");
}

// Boundary code of a one-syllable word followed by another word: break level of its final and the
// pause appended after it.
TEST(MandarinRecords, BoundaryCodeTable) {
    struct Case {
        uint8_t code;
        int level;  // before settlement
        const char* pause;
    };
    // Codes 3 and 13 give the same level but different pauses. Codes 7 and 10 leave the final at
    // -1 and add no pause.
    const Case cases[] = {{0, 1, nullptr}, {1, 2, nullptr}, {2, 3, "pau"}, {3, 5, "sil"},
                          {13, 5, "pau"},  {7, -1, nullptr}, {10, -1, nullptr}};
    for (const Case& c : cases) {
        word first = w({ph("m", 0), ph("a", 1)}, c.code);
        // The break strength and time sit on the final, but they belong to the pause after it. A
        // "pau" takes them over; a "sil" stays empty.
        first.phonemes[1].extra4 = "strong";
        first.phonemes[1].extra5 = "300ms";
        std::vector<std::vector<word>> s = {{first, w({ph("a", 2)}, 3)}};
        std::vector<front::Xlab> records;
        front::getChsXlabs(s, records);
        EXPECT_EQ(records[1].break_level, c.level) << int(c.code);
        EXPECT_EQ(records[1].tone, 1);
        EXPECT_EQ(records[0].tone, -1) << "an initial leaves its tone to the tone pass";
        // The list starts without "sil", so "m" is 0 and "a" is 1. Record 2 is the pause if the
        // code adds one, and otherwise the "a" of the next word.
        if (c.pause == nullptr) {
            EXPECT_EQ(records[2].phone, "a") << int(c.code);
            continue;
        }
        ASSERT_EQ(records[2].phone, c.pause) << int(c.code);
        const bool carries = std::string(c.pause) == "pau";
        EXPECT_EQ(records[2].ssml_break_strength, carries ? "strong" : "");
        EXPECT_EQ(records[2].ssml_break_time, carries ? "300ms" : "");
        EXPECT_EQ(records[2].break_level, -1);
    }
}

TEST(MandarinRecords, PhoneticFieldsComeFromThePhonemes) {
    word x = w({ph("b", 0), ph("a", 4)}, 3);
    auto& f = x.phonemes[1];
    // Each value is different, so two fields swapped on the way to the record would show up.
    f.extra1 = "high";
    f.extra2 = "fast";
    f.extra3 = "loud";
    f.extra4 = "weak";
    f.extra5 = "1s";
    f.extra6 = "act";
    std::vector<std::vector<word>> s = {{word{}, x}, {}};  // a word without phonemes adds nothing
    std::vector<front::Xlab> records;
    front::getChsXlabs(s, records);
    // The three records are "b", "a" and the "sil" from code 3. The empty word and the empty
    // second sentence add none.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].ssml_pitch, "high");
    EXPECT_EQ(records[1].ssml_rate, "fast");
    EXPECT_EQ(records[1].ssml_volume, "loud");
    EXPECT_EQ(records[1].ssml_break_strength, "weak");
    EXPECT_EQ(records[1].ssml_break_time, "1s");
    EXPECT_EQ(records[1].ssml_action_type, "act");
}

TEST(MandarinRecords, PhraseBeforePauseEndsAnIntonationalPhrase) {
    // ma1 (code 2) pau ma1 (code 3): the first final settles at 4; the pause cuts the sentence counts.
    const auto records = run({{w({ph("m", 0), ph("a", 1)}, 2), w({ph("m", 0), ph("a", 1)}, 3)}});
    // The records are sil, m, a, pau, m, a, sil, so 1 and 2 lie before the pause and 4 and 5 after
    // it.
    ASSERT_EQ(records[3].phone, "pau");
    EXPECT_EQ(records[2].break_level, 4);
    for (int i : {1, 2}) {
        EXPECT_EQ(records[i].unit_count[1][5], 0) << "before the sentence's last pause";
        EXPECT_EQ(records[i].unit_count[1][4], 1);
    }
    // In unit_count and fwd_index the first index is the unit counted and the second the unit
    // around it. After the pause the sentence count takes in both syllables, giving 2, and the
    // second syllable has position 1, counted from 0.
    for (int i : {4, 5}) EXPECT_EQ(records[i].unit_count[1][5], 2);
    EXPECT_EQ(records[4].fwd_index[1][5], 1);
    EXPECT_EQ(records[4].fwd_index[4][5], 1);
    EXPECT_EQ(records[4].prev_tone, 1) << "tones run across the pause";
    EXPECT_EQ(records[2].next_tone, 1);
    EXPECT_EQ(records[3].label, "-pau+a#m+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|");
}

TEST(MandarinRecords, PhraseWithoutPauseSettlesToProsodicWord) {
    // An English-style phrase mark without a following pause becomes a prosodic word end.
    std::vector<front::Xlab> records = {front::Xlab("sil"), front::Xlab("a"), front::Xlab("o"), front::Xlab("sil")};
    // The levels are set by hand. Record 1 has level 3 but is followed by "o" and not by a pause,
    // so the location pass lowers it to 2.
    records[1].break_level = 3;
    records[2].break_level = 5;
    front::fillLocationInformation(records);
    EXPECT_EQ(records[1].break_level, 2);
    records = {front::Xlab("a")};
    records[0].break_level = 3;
    front::fillLocationInformation(records);
    EXPECT_EQ(records[0].break_level, 3) << "a single record is not settled";
}

TEST(MandarinRecords, UndeterminedBoundaryRunsOnIntoTheNextWord) {
    const auto records = run({{w({ph("m", 0), ph("a", 1)}, 7), w({ph("m", 0), ph("a", 2)}, 3)}});
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[2].break_level, -1);
    // The final with code 7 closes no unit, so the "m" after it must have the same position as
    // that final in each of the 15 pairs where unit a is smaller than c.
    for (int a = 0; a < 5; ++a) {
        for (int c = a + 1; c < 6; ++c) EXPECT_EQ(records[3].fwd_index[a][c], records[2].fwd_index[a][c]) << a << c;
    }
    EXPECT_EQ(records[2].voiced, 0) << "a final with break level -1 is not voiced";
}

TEST(MandarinRecords, PhoneClasses) {
    struct Case {
        const char* phone;
        int level;
        int voiced;
    };
    // The level matters to the result: a final at -1 would count as unvoiced, so finals get 1 or 2
    // here. "eng" and "ueng" are expected to be 0 although "ong" is 1, so one rule for all finals
    // would not fit this table.
    const Case cases[] = {{"m", 0, 1},      {"n", 0, 1},      {"l", 0, 1},      {"r", 0, 1},
                          {"h", 0, 0},      {"z", 0, 0},      {"sh", 0, 0},     {"a", 1, 1},
                          {"ong", 1, 1},    {"er", 2, 1},     {"eng", 1, 0},    {"ueng", 1, 0},
                          {"eng_ng", 1, 1}, {"eng_er", 0, 1}, {"eng_dh", 1, 0}, {"eng_y", 0, 1}};
    for (const Case& c : cases) {
        std::vector<front::Xlab> records = {front::Xlab("sil"), front::Xlab(c.phone), front::Xlab("sil")};
        records[1].break_level = c.level;
        front::fillLocationInformation(records);
        front::fillToneInformation(records);
        EXPECT_EQ(records[1].voiced, c.voiced) << c.phone;
        EXPECT_EQ(records[0].voiced, -1);
    }
}

TEST(MandarinRecords, ZeroInitial) {
    // sil a | n i: "a" opens its syllable, "i" follows its initial.
    const auto records = run({{w({ph("a", 1)}, 0), w({ph("n", 0), ph("i", 3)}, 3)}});
    EXPECT_EQ(records[1].zero_initial, 1);
    EXPECT_EQ(records[2].zero_initial, 0);
    EXPECT_EQ(records[3].zero_initial, 0);
    // Without a "sil" in front, the first record still opens a syllable. The second does too,
    // because the record before it has a level above 0 and so is a final, not an initial.
    std::vector<front::Xlab> list = {front::Xlab("a"), front::Xlab("o")};
    list[0].break_level = 1;
    list[1].break_level = 5;
    front::fillLocationInformation(list);
    front::fillToneInformation(list);
    EXPECT_EQ(list[0].zero_initial, 1) << "first of the list";
    EXPECT_EQ(list[1].zero_initial, 1) << "after a final";
}

TEST(MandarinRecords, NeighbourPhonesAtTheListEnds) {
    std::vector<front::Xlab> records = {front::Xlab("a"), front::Xlab("b")};
    front::fillPhoInformation(records);
    // Both ends of the list take "sil" as the missing neighbour, though no such record exists.
    EXPECT_EQ(records[0].prev_phone, "sil");
    EXPECT_EQ(records[0].next_phone, "b");
    EXPECT_EQ(records[1].prev_phone, "a");
    EXPECT_EQ(records[1].next_phone, "sil");
    // The three passes must accept an empty list and leave it empty.
    std::vector<front::Xlab> empty;
    front::fillPhoInformation(empty);
    front::fillLocationInformation(empty);
    front::fillToneInformation(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(MandarinRecords, TonesStayInsideTheirSentence) {
    const auto records =
        run({{w({ph("a", 1)}, 0), w({ph("o", 2)}, 0), w({ph("e", 3)}, 3)}, {w({ph("i", 4)}, 0), w({ph("u", 5)}, 3)}});
    // sil a o e sil i u sil
    EXPECT_EQ(records[1].next_tone, 2);
    // Tones stop at the "sil" between the sentences: "e" at 3 sees no next tone and "i" at 5 no
    // previous one. A "pau" inside a sentence does not stop them.
    EXPECT_EQ(records[1].next2_tone, 3);
    EXPECT_EQ(records[3].prev_tone, 2);
    EXPECT_EQ(records[3].prev2_tone, 1);
    EXPECT_EQ(records[3].next_tone, -1);
    EXPECT_EQ(records[5].prev_tone, -1);
    EXPECT_EQ(records[6].prev_tone, 4);
    EXPECT_EQ(records[6].prev2_tone, -1);
}

// English phones between Mandarin ones: break level from the marks, SSML values from the keys.
TEST(EnglishRecords, MarksAndSsmlParts) {
    struct Case {
        const char* entry;
        int level;
    };
    // The largest unit marked sets the level: syl gives 1, pw 2, pp 3 and sen 5. With the marks
    // left blank it is 0.
    const Case cases[] = {
        {"eng_ay ;--;syl;pw;pp;ip;sen;", 5}, {"eng_ay ;--;syl;pw;pp;  ;   ;", 3}, {"eng_ay ;--;syl;pw;  ;  ;   ;", 2},
        {"eng_ay ;--;syl;  ;  ;  ;   ;", 1},  {"eng_ay ;--;   ;  ;  ;  ;   ;", 0},  {"eng_sp ;--;   ;  ;  ;  ;   ;", 0},
    };
    for (const Case& c : cases) {
        std::vector<char*> entries = {const_cast<char*>(c.entry)};
        word x;
        x.phonemes = {ph("eng_ay", 0)};
        std::vector<front::Xlab> records(1, front::Xlab("sil"));
        front::getEngXlabs({x}, records, entries.data(), entries.size());
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].phone, "sil") << "records already there stay";
        EXPECT_EQ(records[1].break_level, c.level) << c.entry;
        EXPECT_EQ(records[1].tone, -1);
        EXPECT_TRUE(records[1].ssml_rate.empty());
    }
    // SSML values follow the marks as key:value parts split by semicolons. The last part has no
    // closing semicolon and must still be read whole; keys that are absent leave their fields
    // empty.
    std::string entry = "eng_k ;--;syl;  ;  ;  ;   ;ssml_rate:1.2;ssml_pitch:high;ssml_break_time:200ms";
    std::vector<char*> entries = {entry.data()};
    word x;
    x.phonemes = {ph("eng_k", 0)};
    std::vector<front::Xlab> records;
    front::getEngXlabs({x}, records, entries.data(), 1);
    EXPECT_EQ(records[0].ssml_rate, "1.2");
    EXPECT_EQ(records[0].ssml_pitch, "high");
    EXPECT_EQ(records[0].ssml_break_time, "200ms");
    EXPECT_TRUE(records[0].ssml_volume.empty());
    EXPECT_TRUE(records[0].ssml_break_strength.empty());
}

// Entries are matched to phonemes by a running position across the words, and a word without
// phonemes uses up none. So "eng_e", the fifth phoneme, must get the fifth entry, the only one
// with a syl mark, and level 1.
TEST(EnglishRecords, EntriesFollowThePhonemesAndNeverRunPast) {
    std::vector<std::string> texts = {"eng_a ;--;", "eng_b ;--;", "eng_c ;--;", "eng_d ;--;", "eng_e ;--;syl;"};
    std::vector<char*> entries;
    for (auto& t : texts) entries.push_back(t.data());
    word two, none, three;
    two.phonemes = {ph("eng_a", 0), ph("eng_b", 0)};
    three.phonemes = {ph("eng_c", 0), ph("eng_d", 0), ph("eng_e", 0)};
    std::vector<front::Xlab> records;
    front::getEngXlabs({two, none, three}, records, entries.data(), entries.size());
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[4].phone, "eng_e");
    EXPECT_EQ(records[4].break_level, 1);
    records.clear();
    // Five phonemes but a count of 3: the list must end at the third record and not read on
    // through the pointers.
    front::getEngXlabs({two, three}, records, entries.data(), 3);
    EXPECT_EQ(records.size(), 3u) << "phonemes beyond the entries are not read";
}

TEST(MixedLabel, EnglishPhonesInsideMandarin) {
    // ni3 (code 1, fragment followed by English) eng_ow eng_k(eng_sp) then hao3 (code 3).
    std::vector<front::Xlab> records(1, front::Xlab("sil"));
    std::vector<std::vector<word>> zh1 = {{w({ph("n", 0), ph("i", 3)}, 1)}};
    // Code 1 adds no pause, so the English records come straight after the "i".
    front::getChsXlabs(zh1, records);
    std::string e0 = "eng_ow ;--;syl;  ;  ;  ;   ;", e1 = "eng_k ;--;syl;pw;  ;  ;   ;", e2 = "eng_sp ;--;";
    std::vector<char*> entries = {e0.data(), e1.data(), e2.data()};
    word ok, sp;
    ok.phonemes = {ph("eng_ow", 0), ph("eng_k", 0)};
    sp.phonemes = {ph("eng_sp", 0)};
    front::getEngXlabs({ok, sp}, records, entries.data(), entries.size());
    std::vector<std::vector<word>> zh2 = {{w({ph("h", 0), ph("ao", 3)}, 3)}};
    front::getChsXlabs(zh2, records);
    // The passes run once, after the three appends, so that neighbours, tones and positions are
    // worked out across the change of language.
    front::fillPhoInformation(records);
    front::fillLocationInformation(records);
    front::fillToneInformation(records);
    for (auto& r : records) r.genLabel();
    // sil n i eng_ow eng_k eng_sp h ao sil
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(records[3].label.substr(0, 18), "-eng_ow+i#eng_k+1$");
    EXPECT_EQ(records[3].tone, -1);
    EXPECT_EQ(records[3].prev_tone, 3) << "an English phone takes the last Mandarin tone before it";
    EXPECT_EQ(records[2].next_tone, -1) << "the next syllable is English";
    EXPECT_NE(records[4].label.find("+x!"), std::string::npos) << records[4].label;
    EXPECT_EQ(records[5].label, "-eng_sp+eng_k#h+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|");
    // "eng_sp" acts as the pause here, so the sentence counts before it are 0. After it, "ao" has
    // three syllables ahead of it (ni, eng_ow and eng_k, both marked syl), which gives position 3
    // in a sentence of 4.
    EXPECT_EQ(records[1].fwd_index[1][5], 0);
    EXPECT_EQ(records[7].fwd_index[1][5], 3) << "English syllables count in the sentence";
    EXPECT_EQ(records[7].unit_count[1][5], 4);
    EXPECT_EQ(records[1].unit_count[1][5], 0) << "before the sentence's pause";
}

}  // namespace
