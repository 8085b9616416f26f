/*
 * Checks how the accent type pass works out the accent of a phrase. Word lines built by word or
 * numeral are joined into a list, which accentsAfter loads, runs through the pass and reads back
 * as accents in list order. A word with chain flag 1 changes the accent of the top word, the first
 * of its phrase, by its chain rule and the morae counted so far, while its own accent stays as
 * loaded; flag 0 begins a new phrase. Numerals before units such as 百 or 万 have a table of their
 * own.
 */
#include "front-japan/jtalk/accent/njd_set_accent_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../njd/njd_fixture.h"

namespace {

std::vector<int> accentsAfter(const std::string& printForm) {
    NJD njd;
    NJD_load(&njd, printForm);
    njd_set_accent_type(&njd);
    std::vector<int> accents;
    for (const NJDNode* n = njd.head; n; n = n->next) accents.push_back(n->acc);
    return accents;
}

// A word of `morae` morae with accent `acc`, chain rule `rule`, chain flag `flag` and part of speech `pos`.
std::string word(const char* surface, const char* pos, int acc, int morae, const char* rule, int flag) {
    // The reading and pronunciation are a fixed ア whatever `morae` says, so the expected results
    // hold only if the pass takes the mora count from the acc/morae field.
    return std::string(surface) + "," + pos + ",一般,*,*,*,*," + surface + ",ア,ア," + std::to_string(acc) + "/" +
           std::to_string(morae) + "," + rule + "," + std::to_string(flag) + "\n";
}

struct RuleCase {
    const char* rule;
    int topAcc;   // top word of 3 morae
    int wordAcc;  // the chained word, 2 morae
    int expected; // the top word's accent afterwards
};

// F2@1 on a flat top word gives 3 + 1 = 4, and C1 adds the word's own accent, 3 + 2 = 5. F2 and F3
// depend on whether the top word is flat: F2 moves 0 to 3 but keeps 2, F3 keeps 0 but moves 2 to
// 3. X9, like *, leaves the accent alone. With 名詞 on top, 動詞%F2@1/F1 passes over its first
// alternative, and F1 keeps the 0.
TEST(JtalkAccentType, ChainRulesMoveTheTopWordsAccent) {
    // M, the morae before the chained word, is 3.
    const RuleCase cases[] = {
        {"F1", 2, 1, 2},   {"F2", 0, 1, 3},   {"F2", 2, 1, 2},  {"F2@1", 0, 0, 4}, {"F3", 0, 1, 0},
        {"F3", 2, 1, 3},   {"F3@-1", 2, 1, 2}, {"F4@2", 1, 0, 5}, {"F5", 2, 1, 0},  {"C1", 1, 2, 5},
        {"C2", 0, 0, 4},   {"C3", 1, 0, 3},   {"C4", 2, 2, 0},   {"C5", 2, 1, 2},  {"P1", 2, 0, 0},
        {"P1", 0, 2, 5},   {"P2", 0, 0, 4},   {"P2", 0, 1, 4},   {"P6", 2, 1, 0},  {"P14", 1, 0, 1},
        {"P14", 1, 2, 5},  {"*", 2, 1, 2},    {"X9", 2, 1, 2},
        // Alternatives: a POS% one only after a word whose part of speech contains it.
        {"名詞%F2@1/F1", 0, 1, 4}, {"動詞%F2@1/F1", 0, 1, 0}, {"動詞%F5/C3", 2, 1, 3},
        {"詞%C2", 0, 0, 4}, {"動詞%C1", 2, 1, 2},
    };
    for (const RuleCase& c : cases) {
        const std::string list =
            word("山川", "名詞", c.topAcc, 3, "*", 0) + word("橋", "名詞", c.wordAcc, 2, c.rule, 1);
        EXPECT_EQ(accentsAfter(list)[0], c.expected) << c.rule << " top " << c.topAcc << " word " << c.wordAcc;
    }
}

TEST(JtalkAccentType, MoraeCountFromTheTopWordAndPhrasesRestart) {
    // 3 + 2 morae before the third word: C3 puts the nucleus after mora 5.
    const std::string list = word("山川", "名詞", 1, 3, "*", 0) + word("橋", "名詞", 0, 2, "F1", 1) +
                             word("道", "名詞", 0, 2, "C3", 1) + word("駅", "名詞", 1, 2, "C3", 0) +
                             word("前", "名詞", 0, 2, "C2", 1);
    // 駅 has flag 0, so its C3 is not applied and the count restarts at its 2 morae; C2 on 前 then
    // gives 2 + 1 = 3. The outer parentheses keep the commas in the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(accentsAfter(list), (std::vector<int>{5, 0, 0, 3, 0}));
}

TEST(JtalkAccentType, NegativeResultIsStoredAsZero) {
    // 2 morae with F4@-5 come to -3, which is stored as 0 with a warning, so stderr has to be
    // captured before the pass runs.
    testing::internal::CaptureStderr();
    const std::vector<int> accents =
        accentsAfter(word("山", "名詞", 1, 2, "*", 0) + word("橋", "名詞", 0, 2, "F4@-5", 1));
    EXPECT_EQ(accents[0], 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "WARNING: NJDNode_set_acc() in njd_node: Accent must be positive value."),
              std::string::npos);
}

TEST(JtalkAccentType, HugeDictionaryAccentsAreHeldAtTheLargestInt) {
    // C1 would add 3 morae to the largest int; the sum has to stop there, as overflowing a signed
    // int is undefined.
    const std::vector<int> accents =
        accentsAfter(word("山川", "名詞", 1, 3, "*", 0) + word("橋", "名詞", 2147483647, 2, "C1", 1));
    EXPECT_EQ(accents[0], 2147483647);
}

// The field 数 marks the word as a numeral, and the chain rule * moves no accent, so the changes
// seen in the table come from the numeral rules.
std::string numeral(const char* surface, int acc, int morae, int flag) {
    return std::string(surface) + ",名詞,数,*,*,*,*," + surface + ",ア,ア," + std::to_string(acc) + "/" +
           std::to_string(morae) + ",*," + std::to_string(flag) + "\n";
}

// The expected accents cover the whole list, so a row also shows that the unit's own accent is
// kept.
struct NumeralCase {
    const char* name;
    std::string list;
    std::vector<int> expected;
};

// 六 before 百 gets 2 + 3 = 5, the morae of both words, while 三 before 千 gets 2 + 1 = 3. 五 十 goes
// flat when another numeral follows, even one with flag 0, but keeps 1 before 人.
TEST(JtalkAccentType, NumeralsBeforeUnits) {
    const NumeralCase cases[] = {
        {"三 百", numeral("三", 0, 2, 0) + numeral("百", 2, 3, 1), {1, 2}},
        {"六 百", numeral("六", 2, 2, 0) + numeral("百", 2, 3, 1), {5, 2}},
        {"七 百", numeral("七", 1, 2, 0) + numeral("百", 2, 3, 1), {2, 2}},
        {"二 十", numeral("二", 1, 1, 0) + numeral("十", 1, 2, 1), {1, 1}},
        {"五 十 三", numeral("五", 1, 2, 0) + numeral("十", 1, 2, 1) + numeral("三", 0, 2, 0), {0, 1, 0}},
        {"五 十 人", numeral("五", 1, 2, 0) + numeral("十", 1, 2, 1) + word("人", "名詞", 0, 2, "*", 1), {1, 1, 0}},
        {"三 千", numeral("三", 0, 2, 0) + numeral("千", 1, 2, 1), {3, 1}},
        {"一 万", numeral("一", 2, 2, 0) + numeral("万", 1, 2, 1), {3, 1}},
        {"一 億", numeral("一", 2, 2, 0) + numeral("億", 1, 2, 1), {2, 1}},
        {"三 億", numeral("三", 0, 2, 0) + numeral("億", 1, 2, 1), {1, 1}},
        {"六 兆", numeral("六", 2, 2, 0) + numeral("兆", 1, 2, 1), {2, 1}},
        {"一 兆", numeral("一", 2, 2, 0) + numeral("兆", 1, 2, 1), {1, 1}},
        // Not chained: no numeral rule.
        {"三 百 apart", numeral("三", 0, 2, 0) + numeral("百", 2, 3, 0), {0, 2}},
        // 十 that starts a phrase before another numeral is flat.
        {"十 五", numeral("十", 1, 2, 0) + numeral("五", 1, 2, 0), {0, 1}},
        {"十 alone", numeral("十", 1, 2, 0), {1}},
    };
    for (const NumeralCase& c : cases) EXPECT_EQ(accentsAfter(c.list), c.expected) << c.name;
}

TEST(JtalkAccentType, EmptyListIsLeftAlone) {
    njd_set_accent_type(nullptr);
    NJD empty;
    njd_set_accent_type(&empty);
    EXPECT_EQ(empty.head, nullptr);
}

}  // namespace
