/*
 * Checks how a pinyin and its tone are split into an initial and a final, the two phones used for
 * a syllable. A table of chosen spellings covers the irregular cases, and a second test runs the
 * split over the whole syllable table, collects the results in sets and compares them with the
 * complete phone lists. A change to the split or to the table therefore shows up as a missing or
 * an extra phone.
 */
#include <gtest/gtest.h>

#include <set>

#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"

namespace {

using g2p::g2p_model;

TEST(PinyinSplit, Cases) {
    struct Case {
        const char* pinyin;
        int tone;
        const char* initial;
        const char* final;
    };
    // A syllable without a consonant gets the initial "0". The final is not always the spelling: u
    // after j, q or x is v, short forms are written out ("gui" gives uei), and i is ii after z but
    // iii after sh and r. The tone matters for "er", which gives ar in tone 4 and er in tone 2. A
    // trailing r selects an r-coloured final, so "dianr" gives iar.
    const Case cases[] = {
        {"zi", 1, "z", "ii"},      {"shi", 4, "sh", "iii"},  {"ri", 4, "r", "iii"},    {"ji", 1, "j", "i"},
        {"lv", 4, "l", "v"},       {"nve", 4, "n", "ve"},    {"ju", 1, "j", "v"},      {"xuan", 1, "x", "van"},
        {"que", 4, "q", "ve"},     {"gui", 4, "g", "uei"},   {"niu", 2, "n", "iou"},   {"lun", 2, "l", "uen"},
        {"jun", 1, "j", "vn"},     {"a", 1, "0", "a"},       {"e", 4, "0", "e"},       {"ai", 4, "0", "ai"},
        {"ang", 2, "0", "ang"},    {"ou", 3, "0", "ou"},     {"o", 1, "0", "ou"},      {"yo", 1, "0", "io"},
        {"lo", 5, "l", "o"},       {"er", 4, "0", "ar"},     {"er", 2, "0", "er"},     {"yi", 1, "0", "i"},
        {"ya", 1, "0", "ia"},      {"yin", 1, "0", "in"},    {"ying", 1, "0", "ing"},  {"yu", 2, "0", "v"},
        {"yue", 4, "0", "ve"},     {"yuan", 2, "0", "van"},  {"yun", 2, "0", "vn"},    {"you", 3, "0", "iou"},
        {"yong", 3, "0", "iong"},  {"wu", 3, "0", "u"},      {"wa", 1, "0", "ua"},     {"wei", 4, "0", "uei"},
        {"wen", 2, "0", "uen"},    {"weng", 1, "0", "ueng"}, {"zhir", 1, "zh", "eir"}, {"menr", 2, "m", "eir"},
        {"huar", 1, "h", "uar"},   {"dianr", 3, "d", "iar"}, {"dunr", 1, "d", "ueir"}, {"junr", 1, "j", "vr"},
        {"quanr", 1, "q", "vanr"}, {"wanr", 2, "0", "uar"},  {"yanr", 1, "0", "iar"},  {"yir", 1, "0", "ir"},
        {"zir", 3, "z", "eir"},    {"yuanr", 2, "0", "vanr"}, {"guir", 4, "g", "ueir"},
    };
    for (const Case& k : cases) {
        // The placeholders make an output that was never written show up in the comparison.
        std::string initial = "?", final = "?";
        EXPECT_TRUE(g2p_model::separatePinyin(k.pinyin, k.tone, initial, final)) << k.pinyin;
        EXPECT_EQ(initial + "+" + final, std::string(k.initial) + "+" + k.final) << k.pinyin;
    }
    std::string initial = "keep", final = "keep";
    // A refused pinyin must leave both outputs as they were.
    EXPECT_FALSE(g2p_model::separatePinyin("m", 1, initial, final));
    EXPECT_EQ(initial + final, "keepkeep");
}

// Over the whole inventory the split yields exactly the phone set the label writer knows.
TEST(PinyinSplit, InventoryGivesThePhoneSet) {
    std::set<std::string> initials, finals, erhua;
    for (size_t i = 0; i < rnn_cws::kSyllables.size(); ++i) {
        const std::string p = rnn_cws::kSyllables[i];
        // This entry is a marker in the table and not a syllable to split, so only its spelling is
        // checked.
        if (i == g2p::kErhuaPinyin) {
            EXPECT_EQ(p, "er_");
            continue;
        }
        // Tone 4 is left out because "er" would then add ar, which is not among the plain finals
        // below.
        for (int tone : {1, 2, 3, 5}) {
            std::string a, b;
            ASSERT_TRUE(g2p_model::separatePinyin(p, tone, a, b)) << p;
            initials.insert(a);
            finals.insert(b);
        }
        // "er" already ends in r, and "err" is not a syllable.
        if (p != "er") {
            std::string a, b;
            ASSERT_TRUE(g2p_model::separatePinyin(p + "r", 1, a, b)) << p;
            erhua.insert(b);
        }
    }
    // Syllable ids are positions in this table, so inserting or moving an entry shifts the ids
    // after it; the size and two fixed positions guard against that.
    EXPECT_EQ(rnn_cws::kSyllables.size(), 411u);
    EXPECT_EQ(std::string(rnn_cws::kSyllables[0]), "a");
    EXPECT_EQ(std::string(rnn_cws::kSyllables[82]), "er");
    EXPECT_EQ(initials, (std::set<std::string>{"0", "b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h", "j", "q",
                                               "x", "zh", "ch", "sh", "r", "z", "c", "s"}));
    EXPECT_EQ(finals, (std::set<std::string>{"a",  "ai", "an",  "ang", "ao",   "e",   "ei",  "en",   "eng", "er",
                                             "i",  "ia", "ian", "iang", "iao", "ie",  "ii",  "iii",  "in",  "ing",
                                             "io", "iong", "iou", "o",  "ong", "ou",  "u",   "ua",   "uai", "uan",
                                             "uang", "uei", "uen", "ueng", "uo", "v",  "van", "ve",   "vn"}));
    // There are fewer of these than plain finals because several share one form: "huar" and "wanr"
    // both end in uar.
    EXPECT_EQ(erhua, (std::set<std::string>{"angr", "aor", "ar", "eir", "engr", "er", "iangr", "iaor", "iar",
                                            "ier", "ingr", "iongr", "ior", "iour", "ir", "ongr", "or", "our",
                                            "uangr", "uar", "ueir", "uengr", "uor", "ur", "vanr", "ver", "vr"}));
}

}  // namespace
