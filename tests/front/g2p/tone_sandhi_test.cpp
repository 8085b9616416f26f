/*
 * Checks the tone changes that process_sandhi makes in place on hand-built sentences, with no
 * model or dictionary involved. WS gives each word its syllables, tag and boundary code,
 * process_sandhi rewrites the tones, and tones() flattens the result into one list to compare. One
 * table covers 不 and 一, another covers runs of third tones, and a last test feeds sentences whose
 * syllables and characters do not match.
 */
#include <gtest/gtest.h>

#include "front/g2p/g2p.h"
#include "g2p_test_util.h"

namespace {

using g2p::g2p_model;
using g2p_test::S;
using g2p_test::W;

// The syllables are set after W has built the word, so they need not agree with the text; the
// irregular words below rely on this. Without further arguments the word is a noun with no
// boundary after it.
core_type::word WS(const std::string& text, std::vector<core_type::syllable> syls, const std::string& pos = "n",
                   int boundary = 0) {
    core_type::word w = W(text, pos, boundary);
    w.syllables = std::move(syls);
    return w;
}

// Word limits are lost in the flat list, and a word without syllables adds nothing, so an expected
// list can be shorter than the sentence has words.
std::vector<int> tones(const g2p::Sentence& s) {
    std::vector<int> t;
    for (const auto& w : s)
        for (const auto& y : w.syllables) t.push_back(y.tone);
    return t;
}

struct Case {
    const char* what;
    g2p::Sentence sentence;
    std::vector<int> expected;
};

// 不 goes from 4 to 2 before a fourth tone. 一 goes from 1 to 2 before a fourth tone and to 4 before
// tones 1 to 3, but keeps 1 at the end, before a neutral tone, in number chains and in the listed
// fixed words.
TEST(ToneSandhi, BuAndYi) {
    // Boundaries count differently for the two characters: a code of 2 after 不 stops the change
    // and a code of 1 does not, while 一 with a code of 2 after 这 still looks ahead to 片 and
    // becomes 2. Tags matter as well: 看一看 gives 4 5 4 as a verb but 4 2 4 as "nz", and the idiom
    // 一心一意 is left alone.
    const Case cases[] = {
        {"不 before tone 4", {WS("不去", {S("bu", 4), S("qu", 4)}, "v")}, {2, 4}},
        {"不 before tone 1", {WS("不吃", {S("bu", 4), S("chi", 1)}, "v")}, {4, 1}},
        {"不 at the end", {WS("不", {S("bu", 4)}, "d")}, {4}},
        {"不 across a phrase break", {WS("不", {S("bu", 4)}, "d", 2), WS("对", {S("dui", 4)}, "a")}, {4, 4}},
        {"不 across a weak boundary", {WS("不", {S("bu", 4)}, "d", 1), WS("对", {S("dui", 4)}, "a")}, {2, 4}},
        {"一 before tone 4", {WS("一次", {S("yi", 1), S("ci", 4)}, "m")}, {2, 4}},
        {"一 before tone 1", {WS("一天", {S("yi", 1), S("tian", 1)}, "m")}, {4, 1}},
        {"一 before tone 2", {WS("一年", {S("yi", 1), S("nian", 2)}, "m")}, {4, 2}},
        {"一 before tone 3", {WS("一起", {S("yi", 1), S("qi", 3)}, "d")}, {4, 3}},
        {"一 before neutral keeps", {WS("一个", {S("yi", 1), S("ge", 5)}, "m")}, {1, 5}},
        {"一 at the end", {WS("说", {S("shuo", 1)}, "v"), WS("一", {S("yi", 1)}, "m")}, {1, 1}},
        {"第一", {WS("第一", {S("di", 4), S("yi", 1)}, "m")}, {4, 1}},
        {"一是", {WS("一", {S("yi", 1)}, "m"), WS("是", {S("shi", 4)}, "v")}, {1, 4}},
        {"这一: last of a word", {WS("这一", {S("zhe", 4), S("yi", 1)}, "r")}, {4, 1}},
        {"同一 is not", {WS("同一", {S("tong", 2), S("yi", 1)}, "b"), WS("个", {S("ge", 4)}, "q")}, {2, 2, 4}},
        {"看一看", {WS("看一看", {S("kan", 4), S("yi", 1), S("kan", 4)}, "v")}, {4, 5, 4}},
        {"看一看 as nz", {WS("看一看", {S("kan", 4), S("yi", 1), S("kan", 4)}, "nz")}, {4, 2, 4}},
        {"十一: number chain", {WS("十一", {S("shi", 2), S("yi", 1)}, "m"), WS("个", {S("ge", 4)}, "q")}, {2, 1, 4}},
        {"一 after a numeral word", {WS("三十", {S("san", 1), S("shi", 2)}, "m"), WS("一", {S("yi", 1)}, "m"),
                                    WS("个", {S("ge", 4)}, "q")}, {1, 2, 1, 4}},
        {"统一 keeps tone 1", {WS("统一", {S("tong", 3), S("yi", 1)}, "v")}, {3, 1}},
        {"一日 after 有", {WS("有", {S("you", 3)}, "v"), WS("一日", {S("yi", 1), S("ri", 4)}, "m")}, {3, 2, 4}},
        {"一日 after another", {WS("某", {S("mou", 3)}, "r"), WS("一日", {S("yi", 1), S("ri", 4)}, "t")}, {3, 1, 4}},
        {"一月 at the start", {WS("一月", {S("yi", 1), S("yue", 4)}, "t")}, {2, 4}},
        {"一月 after another", {WS("某", {S("mou", 3)}, "r"), WS("一月", {S("yi", 1), S("yue", 4)}, "t")}, {3, 1, 4}},
        {"这 一 with a break still reads on",
         {WS("这", {S("zhe", 4)}, "r"), WS("一", {S("yi", 1)}, "m", 2), WS("片", {S("pian", 4)}, "q")}, {4, 2, 4}},
        {"an idiom keeps its tones", {WS("一心一意", {S("yi", 1), S("xin", 1), S("yi", 1), S("yi", 4)}, "i")}, {1, 1, 1, 4}},
    };
    for (const Case& k : cases) {
        // process_sandhi changes its argument, so it works on a copy and the table stays as
        // written.
        g2p::Sentence s = k.sentence;
        g2p_model::process_sandhi(s);
        EXPECT_EQ(tones(s), k.expected) << k.what;
    }
}

// A third tone followed by another becomes 6, and the last of the run keeps 3, so 3 3 3 gives 6 6
// 3. A boundary of 2 after the two-character 领导 ends the run there (6 3, then 3), whereas the
// one-character 我 joins 有 across the same boundary.
TEST(ToneSandhi, ToneThree) {
    const Case cases[] = {
        {"three in a word", {WS("展览馆", {S("zhan", 3), S("lan", 3), S("guan", 3)})}, {6, 6, 3}},
        {"two words, no boundary", {WS("很", {S("hen", 3)}, "d"), WS("好", {S("hao", 3)}, "a")}, {6, 3}},
        {"across a phrase break after a long word", {WS("领导", {S("ling", 3), S("dao", 3)}, "n", 2),
                                                   WS("好", {S("hao", 3)}, "a")}, {6, 3, 3}},
        {"a short first word joins whatever the boundary", {WS("我", {S("wo", 3)}, "r", 2),
                                                          WS("有", {S("you", 3)}, "v")}, {6, 3}},
        {"an idiom joins too", {WS("美好", {S("mei", 3), S("hao", 3)}, "i")}, {6, 3}},
    };
    for (const Case& k : cases) {
        g2p::Sentence s = k.sentence;
        g2p_model::process_sandhi(s);
        EXPECT_EQ(tones(s), k.expected) << k.what;
    }
}

// Words without syllables and words with more syllables than characters are read safely.
TEST(ToneSandhi, IrregularWordsAreSafe) {
    // The comma has no syllables and separates 好 from 你, so 好 keeps its 3. The one-character word
    // then holds three syllables: its first turns to 6 before the second, which stays 3 before the
    // neutral tone.
    g2p::Sentence s = {WS("好", {S("hao", 3)}), W("，", "wd"), WS("你", {S("ni", 3), S("hao", 3), S("ma", 5)})};
    g2p_model::process_sandhi(s);
    EXPECT_EQ(tones(s), (std::vector<int>{3, 6, 3, 5}));
    // No tones are compared for this word or for the empty sentence; the calls only have to
    // return.
    g2p::Sentence yi = {WS("一", {S("yi", 1), S("yi", 1), S("ge", 4)}, "m")};
    g2p_model::process_sandhi(yi);
    g2p::Sentence empty;
    g2p_model::process_sandhi(empty);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
