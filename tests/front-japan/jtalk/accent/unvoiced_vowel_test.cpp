/*
 * Checks the pass that marks devoiced vowels by putting ’ after a mora of the pronunciation, and
 * that the long vowel pass leaves a sample list unchanged. Lists of made-up words go through
 * pronsAfter, which loads them, runs the devoicing pass and returns the pronunciations in list
 * order. Whether a mora is marked depends on the mora after it, on its place in the accent phrase
 * and on the part of speech, so many rows put several words together.
 */
#include "front-japan/jtalk/accent/njd_set_long_vowel.h"
#include "front-japan/jtalk/accent/njd_set_unvoiced_vowel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../njd/njd_fixture.h"

namespace {

std::vector<std::string> pronsAfter(const std::string& printForm) {
    NJD njd;
    NJD_load(&njd, printForm);
    njd_set_unvoiced_vowel(&njd);
    std::vector<std::string> prons;
    for (const NJDNode* n = njd.head; n; n = n->next) prons.emplace_back(NJDNode_get_pron(n));
    return prons;
}

// A word with pronunciation `pron`, part of speech `pos`, accent `acc` and chain flag `flag`.
std::string word(const char* pron, const char* pos = "名詞", int acc = 0, int flag = 0) {
    // The mora count is fixed at 1 even for longer pronunciations, so the nucleus rows hold only
    // if the pass counts the morae in the pronunciation itself.
    return std::string("語,") + pos + ",*,*,*,*,*,語," + pron + "," + pron + "," + std::to_string(acc) + "/1,*," +
           std::to_string(flag) + "\n";
}

struct Case {
    const char* name;
    std::string list;
    std::vector<std::string> expected;
};

// In クシタ the ク is marked, so シ is left voiced although タ follows. For ア with accent 2 and a
// chained キタ, キ is mora 2 of the phrase and so the nucleus; a count that restarted with the word
// would make it mora 1 and mark it.
TEST(JtalkUnvoicedVowel, DevoicingCases) {
    const Case cases[] = {
        {"group 3 before シャ", word("キシャ"), {"キ’シャ"}},
        {"no two in a row", word("クシタ"), {"ク’シタ"}},
        {"group 1 before a voiced mora stays", word("スナ"), {"スナ"}},
        {"group 2 before ハ stays", word("フハ"), {"フハ"}},
        {"group 1 before ハ", word("スハ"), {"ス’ハ"}},
        {"last mora has no next", word("アキ"), {"アキ"}},
        {"accent nucleus kept", word("キシャ", "名詞", 1), {"キシャ"}},
        {"nucleus counted in the phrase", word("アキタ", "名詞", 2), {"アキタ"}},
        {"across words", word("アキ") + word("タ", "名詞", 0, 1), {"アキ’", "タ"}},
        {"phrase index runs across chained words",
         word("ア", "名詞", 2) + word("キタ", "名詞", 0, 1), {"ア", "キタ"}},
        {"filler never devoiced", word("キシャ", "フィラー"), {"キシャ"}},
        {"mark from the dictionary kept", word("キ’シャ"), {"キ’シャ"}},
        {"です before a pause", word("デス", "助動詞", 1, 1) + word("、", "記号"), {"デス’", "、"}},
        {"ます before a word", word("マス", "助動詞", 1, 1) + word("ネ", "助詞", 0, 1), {"マス’", "ネ"}},
        {"です before a question", word("デス", "助動詞", 1, 1) + word("？", "記号"), {"デス", "？"}},
        {"です before a long vowel word", word("デス", "助動詞", 1, 1) + word("ー", "記号"), {"デス", "ー"}},
        {"です at the end", word("デス", "助動詞", 1, 1), {"デス"}},
        {"です of a noun", word("デス", "名詞", 1, 0) + word("、", "記号"), {"デス", "、"}},
        {"シ word looked ahead", word("ワタ") + word("シ", "助詞", 0, 1) + word("タ", "名詞", 0, 0),
         {"ワタ", "シ’", "タ"}},
        {"シ word as nucleus", word("ア", "名詞", 2) + word("シ", "動詞", 0, 1) + word("タ"), {"ア", "シ", "タ"}},
        {"long vowel is a mora", word("キーク"), {"キーク"}},
    };
    for (const Case& c : cases) EXPECT_EQ(pronsAfter(c.list), c.expected) << c.name;
}

TEST(JtalkUnvoicedVowel, WrongPronStopsThePass) {
    testing::internal::CaptureStderr();
    // The word before キABC has been marked by the time the pass stops and keeps its mark, while
    // the good word after it is not reached.
    const std::vector<std::string> prons = pronsAfter(word("キシャ") + word("キABC") + word("キシャ"));
    EXPECT_EQ(prons, (std::vector<std::string>{"キ’シャ", "キABC", "キシャ"}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "WARNING: set_unvoiced_vowel() in njd_set_unvoiced_vowel: Wrong pron."),
              std::string::npos);
}

TEST(JtalkUnvoicedVowel, LongPronunciationGrows) {
    std::string pron;
    // キシャ is 9 bytes in UTF-8 and a mark adds 3, so the result has 12,000 bytes and must not be
    // cut to the size of the input.
    for (int i = 0; i < 1000; ++i) pron += "キシャ";  // 9000 bytes before marking
    const std::vector<std::string> prons = pronsAfter(word(pron.c_str()));
    ASSERT_EQ(prons.size(), 1u);
    std::string expected;
    for (int i = 0; i < 1000; ++i) expected += "キ’シャ";
    EXPECT_EQ(prons[0], expected);
}

TEST(JtalkLongVowel, LeavesTheListAsItWas) {
    const std::string list = word("キー") + word("ー", "記号");
    // Both sides go through the same helper, one with the pass and one without, so a difference
    // comes from the pass and not from loading or printing.
    EXPECT_EQ(njd_test::run(list, njd_set_long_vowel), njd_test::run(list));
}

}  // namespace
