/*
 * Checks how the accent phrase pass sets chain flags: 1 joins a word to the phrase before it, 0
 * starts a new phrase, and -1 is still undecided. A table gives pairs of words as print-form
 * lines; flagsAfter loads a pair into a word list, runs the pass over it and reads the flags back,
 * and the second flag is compared with the expected one. The last test covers a null list, an
 * empty one and a single word. The lists are built afresh for each run, so no case depends on
 * another.
 */
#include "front-japan/jtalk/accent/njd_set_accent_phrase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../njd/njd_fixture.h"

namespace {

// Chain flags of every word after the pass.
std::vector<int> flagsAfter(const std::string& printForm) {
    NJD njd;
    NJD_load(&njd, printForm);
    njd_set_accent_phrase(&njd);
    std::vector<int> flags;
    // The walk follows the list order, so index 0 is the head and index 1 the word judged.
    for (const NJDNode* n = njd.head; n; n = n->next) flags.push_back(n->chain_flag);
    return flags;
}

// One pair and the flag the pass should leave on its second word. The last field of a line is the
// flag going in: -1 leaves the decision to the rules, while 0 or 1 must come out as given.
struct PairCase {
    const char* name;
    const char* previous;  // print-form line of the word before
    const char* word;      // print-form line of the word judged (undecided unless the case says)
    int expected;
};

TEST(JtalkAccentPhrase, RulesOnWordPairs) {
    // The last two rows show a preset flag winning over the rules: a noun after a noun gives 1
    // when undecided, yet 棚 comes in with 0 and stays 0; 花 after an adjective gives 0 when
    // undecided, yet stays 1 when it comes in as 1.
    const PairCase cases[] = {
        {"noun noun", "東京,名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー,0/4,C1,-1",
         "駅,名詞,接尾,地域,*,*,*,駅,エキ,エキ,1/2,C1,-1", 1},
        {"noun noun plain", "電車,名詞,一般,*,*,*,*,電車,デンシャ,デンシャ,0/3,C1,-1",
         "代,名詞,一般,*,*,*,*,代,ダイ,ダイ,1/2,C1,-1", 1},
        {"adjective noun", "赤い,形容詞,自立,*,*,形容詞・アウオ段,基本形,赤い,アカイ,アカイ,0/3,*,-1",
         "花,名詞,一般,*,*,*,*,花,ハナ,ハナ,2/2,C1,-1", 0},
        {"adjectival stem noun", "静か,名詞,形容動詞語幹,*,*,*,*,静か,シズカ,シズカ,1/3,C1,-1",
         "夜,名詞,一般,*,*,*,*,夜,ヨル,ヨル,1/2,C1,-1", 0},
        {"verb noun", "走る,動詞,自立,*,*,五段・ラ行,基本形,走る,ハシル,ハシル,2/3,*,-1",
         "人,名詞,一般,*,*,*,*,人,ヒト,ヒト,0/2,C1,-1", 0},
        {"adverb verb", "よく,副詞,一般,*,*,*,*,よく,ヨク,ヨク,1/2,*,-1",
         "見る,動詞,自立,*,*,一段,基本形,見る,ミル,ミル,1/2,*,-1", 0},
        {"particle after noun", "本,名詞,一般,*,*,*,*,本,ホン,ホン,1/2,C1,-1",
         "を,助詞,格助詞,一般,*,*,*,を,ヲ,オ,0/1,動詞%F5/名詞%F1,-1", 1},
        {"auxiliary after verb", "行き,動詞,自立,*,*,五段・カ行促音便,連用形,行く,イキ,イキ,0/2,*,-1",
         "ます,助動詞,*,*,*,特殊・マス,基本形,ます,マス,マス,1/2,動詞%F4@1,-1", 1},
        {"particle after symbol", "「,記号,括弧開,*,*,*,*,「,「,「,0/0,*,-1",
         "は,助詞,係助詞,*,*,*,*,は,ハ,ワ,0/1,名詞%F1,-1", 0},
        {"noun after particle", "が,助詞,格助詞,一般,*,*,*,が,ガ,ガ,0/1,*,-1",
         "山,名詞,一般,*,*,*,*,山,ヤマ,ヤマ,2/2,C1,-1", 0},
        {"dependent adjective after renyou verb", "食べ,動詞,自立,*,*,一段,連用形,食べる,タベ,タベ,2/2,*,-1",
         "やすい,形容詞,非自立,*,*,形容詞・アウオ段,基本形,やすい,ヤスイ,ヤスイ,2/3,*,-1", 1},
        {"dependent adjective after te", "て,助詞,接続助詞,*,*,*,*,て,テ,テ,0/1,*,-1",
         "ほしい,形容詞,非自立,*,*,形容詞・イ段,基本形,ほしい,ホシイ,ホシイ,2/3,*,-1", 1},
        {"dependent adjective after noun", "本,名詞,一般,*,*,*,*,本,ホン,ホン,1/2,C1,-1",
         "やすい,形容詞,非自立,*,*,形容詞・アウオ段,基本形,やすい,ヤスイ,ヤスイ,2/3,*,-1", 0},
        {"dependent verb after renyou verb", "書い,動詞,自立,*,*,五段・カ行イ音便,連用タ接続,書く,カイ,カイ,1/2,*,-1",
         "いる,動詞,非自立,*,*,一段,基本形,いる,イル,イル,0/2,*,-1", 1},
        // The dependent-verb rule joins it, the noun-then-verb rule after it splits it again.
        {"dependent verb after sahen noun", "勉強,名詞,サ変接続,*,*,*,*,勉強,ベンキョウ,ベンキョー,0/4,C2,-1",
         "する,動詞,非自立,*,*,サ変・スル,基本形,する,スル,スル,0/2,*,-1", 0},
        {"verb after noun", "本,名詞,一般,*,*,*,*,本,ホン,ホン,1/2,C1,-1",
         "読む,動詞,自立,*,*,五段・マ行,基本形,読む,ヨム,ヨム,1/2,*,-1", 0},
        {"prefix", "本,名詞,一般,*,*,*,*,本,ホン,ホン,1/2,C1,-1",
         "お,接頭詞,名詞接続,*,*,*,*,お,オ,オ,0/1,P2,-1", 0},
        {"family name then noun", "山田,名詞,固有名詞,人名,姓,*,*,山田,ヤマダ,ヤマダ,0/3,C2,-1",
         "先生,名詞,一般,*,*,*,*,先生,センセイ,センセー,3/4,C1,-1", 0},
        {"noun then given name", "山田,名詞,一般,*,*,*,*,山田,ヤマダ,ヤマダ,0/3,C2,-1",
         "太郎,名詞,固有名詞,人名,名,*,*,太郎,タロウ,タロー,1/3,C2,-1", 0},
        {"suffix after particle", "の,助詞,連体化,*,*,*,*,の,ノ,ノ,0/1,*,-1",
         "さん,名詞,接尾,人名,*,*,*,さん,サン,サン,0/2,P1,-1", 1},
        {"adverbial noun after noun", "本,名詞,一般,*,*,*,*,本,ホン,ホン,1/2,C1,-1",
         "今日,名詞,副詞可能,*,*,*,*,今日,キョウ,キョー,1/2,C1,-1", 0},
        {"decided flag kept", "本,名詞,一般,*,*,*,*,本,ホン,ホン,1/2,C1,-1",
         "棚,名詞,一般,*,*,*,*,棚,タナ,タナ,0/2,C1,0", 0},
        {"decided flag 1 kept", "赤い,形容詞,自立,*,*,形容詞・アウオ段,基本形,赤い,アカイ,アカイ,0/3,*,-1",
         "花,名詞,一般,*,*,*,*,花,ハナ,ハナ,2/2,C1,1", 1},
    };
    for (const PairCase& c : cases) {
        const std::vector<int> flags = flagsAfter(njd_test::lines({c.previous, c.word}));
        // Stops the test before the indexing below if the list does not hold exactly two words.
        ASSERT_EQ(flags.size(), 2u) << c.name;
        EXPECT_EQ(flags[0], -1) << c.name << ": the head is never judged";
        EXPECT_EQ(flags[1], c.expected) << c.name;
    }
}

TEST(JtalkAccentPhrase, EmptyAndSingleListsAreLeftAlone) {
    // A null list must be accepted, and an empty one must stay without a head.
    njd_set_accent_phrase(nullptr);
    NJD empty;
    njd_set_accent_phrase(&empty);
    EXPECT_EQ(empty.head, nullptr);
    // With one word there is no pair to judge, so the undecided -1 stays.
    EXPECT_EQ(flagsAfter(njd_test::lines({"本,名詞,一般,*,*,*,*,本,ホン,ホン,1/2,C1,-1"})), std::vector<int>{-1});
}

}  // namespace
