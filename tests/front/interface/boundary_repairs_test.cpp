/*
 * Checks the rules that rewrite the boundary code stored on each word, where 1 to 3 stand for ever
 * stronger breaks and codes from 10 up are break marks. The two crf_repair functions run alone on
 * a single sentence. The passes take a list of sentences, because the last sentence is treated
 * differently from those before it, and the main table runs three of them in sequence. All of them
 * edit the words in place, and codes() reads the result back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/interface/boundary_repairs.h"

namespace {

using core_type::word;
using front::WordList;

// Words as "text/code"; punctuation (tag "w") as "，" etc. The character count is the text's.
WordList sentence(std::vector<std::pair<std::string, int>> items) {
    static const std::vector<std::string> kPunct = {"。", "？", "！", "；", "～", "，", "…", "、"};
    WordList s;
    for (auto& [text, code] : items) {
        word w;
        w.text = text;
        w.boundary = static_cast<uint8_t>(code);
        w.pos = "n";
        // The whole text must equal a mark to be tagged "w"; a word that merely contains one stays
        // a noun.
        for (const auto& p : kPunct) {
            if (text == p) w.pos = "w";
        }
        int chars = 0;
        // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): 我们 has six bytes and
        // counts as 2. The short-phrase repair measures its phrases in these counts.
        for (unsigned char b : text) chars += (b & 0xC0) != 0x80;
        w.char_count = static_cast<uint8_t>(chars);
        core_type::phoneme ph;
        ph.text = "a";
        // Punctuation stays without phonemes, which is how the fragment end test gets a last word
        // that the rule must leave alone.
        if (w.pos != "w") w.phonemes.push_back(ph);
        s.push_back(w);
    }
    return s;
}

std::vector<int> codes(const WordList& s) {
    std::vector<int> out;
    for (const auto& w : s) out.push_back(w.boundary);
    return out;
}

// A 3 before an ordinary word drops to 1, but survives before punctuation or on the last word. 到
// and 距离 drop to 1 wherever they stand, even before a comma, unless they end the sentence: 2 3 3
// on 到 距离 北京 becomes 1 1 3.
TEST(CrfRepairs, InnerSentenceEnds) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> words;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"end before a word is demoted", {{"我们", 3}, {"走", 0}}, {1, 0}},
        {"end before punctuation stays", {{"我们", 3}, {"。", 0}}, {3, 0}},
        {"last word keeps its end", {{"我们", 0}, {"走", 3}}, {0, 3}},
        {"到 and 距离 carry no boundary", {{"到", 2}, {"距离", 3}, {"北京", 3}}, {1, 1, 3}},
        {"到 before punctuation too", {{"到", 3}, {"，", 0}}, {1, 0}},
        {"到 at the end keeps it", {{"走", 0}, {"到", 2}}, {0, 2}},
    };
    for (const auto& c : cases) {
        WordList s = sentence(c.words);
        front::crf_repair_inner_ends(s);
        EXPECT_EQ(codes(s), c.expected) << c.name;
    }
}

// A phrase boundary needs at least six characters on each side, otherwise it drops to 1. 今天 has
// two before its boundary, so its 2 becomes 1; in the third case six characters precede the
// boundary but only three lie between it and the comma, so it drops too. A boundary directly
// before punctuation is kept.
TEST(CrfRepairs, ShortPhrases) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> words;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"boundary after fewer than six characters", {{"今天", 2}, {"天气很好", 0}, {"真的", 0}}, {1, 0, 0}},
        {"six characters on both sides stay", {{"一二三四五六", 2}, {"一二三四五六", 0}}, {2, 0}},
        {"fewer than six after it", {{"一二三四五六", 2}, {"一二三", 0}, {"，", 0}, {"一二三四五六", 0}},
         {1, 0, 0, 0}},
        {"a kept boundary before a long run to the punctuation stays",
         {{"一二三四五六", 2}, {"一二三四五六", 0}, {"七八", 2}, {"，", 0}}, {2, 0, 2, 0}},
        {"before punctuation after a long phrase nothing changes",
         {{"一二三四五六", 2}, {"一二三四五六", 2}, {"，", 0}}, {2, 2, 0}},
        {"a short phrase ending in punctuation keeps its own code", {{"一二", 2}, {"。", 0}}, {2, 0}},
        {"break marks are not phrase boundaries", {{"一", 11}, {"二", 12}, {"三", 0}}, {11, 12, 0}},
        {"the last word is never examined", {{"一", 3}}, {3}},
    };
    for (const auto& c : cases) {
        WordList s = sentence(c.words);
        front::crf_repair_short_phrases(s);
        EXPECT_EQ(codes(s), c.expected) << c.name;
    }
}

TEST(CrfRepairs, ScanResumesThreeWordsAfterPunctuation) {
    // After "二，" the scan skips the comma and the next word: "三" keeps its short boundary.
    WordList s = sentence({{"一二三四五六", 0}, {"二", 2}, {"，", 0}, {"三", 2}, {"四", 2}, {"五", 0}});
    front::crf_repair_short_phrases(s);
    // 二 stands at index 1 and keeps its 2 because a comma follows. The scan goes on at index 4, so
    // 三 is passed over with its 2, while 四, a single character, drops to 1.
    EXPECT_EQ(codes(s), (std::vector<int>{0, 2, 0, 2, 1, 0}));
}

TEST(BoundaryPasses, PunctuationAndSentenceEnds) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<std::string, int>>> sentences;
        std::vector<std::vector<int>> expected;
    };
    // The expected codes are those after all three passes. A comma leaves 13 on the word before
    // it, and folding does not touch that, while 10, 11 and 12 fold to 0, 1 and 2. In the third
    // case the 3 on 你好 comes from the sentence end pass, not from the comma in front of it.
    const std::vector<Case> cases = {
        {"comma marks the word before it", {{{"你好", 0}, {"，", 0}, {"世界", 0}, {"。", 0}}}, {{13, 0, 3, 0}}},
        {"a mark on the word before punctuation is replaced", {{{"你好", 12}, {"！", 0}}}, {{3, 0}}},
        {"punctuation first changes nothing", {{{"，", 0}, {"你好", 0}}}, {{0, 3}}},
        {"punctuation after punctuation reaches back", {{{"你好", 0}, {"，", 0}, {"…", 0}}}, {{3, 0, 0}}},
        {"inner sentence ends with at least 2", {{{"一", 0}, {"二", 1}}, {{"三", 0}}}, {{0, 2}, {3}}},
        {"a code of 2 or more stays", {{{"一", 2}}, {{"三", 2}}}, {{2}, {2}}},
        {"marks fold", {{{"一", 10}, {"二", 11}, {"三", 12}, {"四", 3}}}, {{0, 1, 2, 3}}},
    };
    for (const auto& c : cases) {
        std::vector<WordList> s;
        for (const auto& x : c.sentences) s.push_back(sentence(x));
        front::punctuation_pass(s);
        front::sentence_end_pass(s);
        // Folding comes last, so that marks still present after the other two passes are reduced
        // to plain codes.
        front::fold_break_marks(s);
        std::vector<std::vector<int>> got;
        for (const auto& x : s) got.push_back(codes(x));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(BoundaryPasses, FragmentEndAndBlanks) {
    struct Case {
        bool last;
        bool english_next;
        int expected;
    };
    // The last word starts with 2 and is overwritten: 3 at the end of the text, otherwise 1 before
    // English and 2 before anything else. With both flags set, the end of the text wins.
    for (const Case& c : {Case{true, false, 3}, Case{false, true, 1}, Case{false, false, 2}, Case{true, true, 3}}) {
        std::vector<WordList> s = {sentence({{"一", 0}, {"二", 2}})};
        front::fragment_end_rule(s, c.last, c.english_next);
        EXPECT_EQ(s[0][1].boundary, c.expected) << c.last << c.english_next;
    }
    std::vector<WordList> punct_last = {sentence({{"一", 0}, {"。", 5}})};
    front::fragment_end_rule(punct_last, true, false);
    EXPECT_EQ(punct_last[0][1].boundary, 5) << "a last word without phonemes is left alone";
    std::vector<WordList> empty;
    front::fragment_end_rule(empty, true, false);
    // With an empty last sentence the rule does not fall back to the one before it, so 一 keeps its
    // 0.
    std::vector<WordList> empty_last = {sentence({{"一", 0}}), {}};
    front::fragment_end_rule(empty_last, true, false);
    EXPECT_EQ(empty_last[0][0].boundary, 0);

    // A blank puts a 2 on the word before it and keeps its own 0. The leading blank has no word to
    // mark, and the full-width space counts as a blank too.
    std::vector<WordList> blanks = {sentence({{" ", 0}, {"一", 0}, {" ", 0}, {"二", 0}, {"　", 0}})};
    front::blank_word_pass(blanks);
    EXPECT_EQ(codes(blanks[0]), (std::vector<int>{0, 2, 0, 2, 0}));
}

// On its own, the sentence end pass would raise the final 0 to 3, as the cases above show; with
// English following, the combined passes must leave 1.
TEST(BoundaryPasses, MandarinBeforeEnglishEndsWithoutAPhraseBreak) {
    std::vector<WordList> s = {sentence({{"我", 0}, {"用", 0}})};
    front::boundary_passes(s, false, true);
    EXPECT_EQ(codes(s[0]), (std::vector<int>{0, 1}));
}

}  // namespace
