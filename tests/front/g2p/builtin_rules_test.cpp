/*
 * Checks the built-in polyphone rule text in two steps. The fixture first parses it on its own, so
 * that the resulting tables and anything printed to stderr can be examined. A model built from an
 * almost empty block then applies the same rules to hand-written sentences whose syllables are
 * already filled in, and the spelled result shows which reading won.
 */
#include <gtest/gtest.h>

#include "front/g2p/g2p.h"
#include "front/tn/engine/cmn/str.h"
#include "g2p_test_util.h"

namespace {

using namespace vyn::tts::Putonghua::NPolyphone;
using g2p_test::S;
using g2p_test::W;

struct Builtin : testing::Test {
    CPolyphoneRules rules;
    std::string errors;
    void SetUp() override {
        const std::vector<std::string> inventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
        // The capture encloses only the parse, so errors holds nothing but what the parser
        // printed.
        testing::internal::CaptureStderr();
        rules.initialize(std::string_view(g2p::builtin_polyphone_rules()), inventory);
        errors = testing::internal::GetCapturedStderr();
    }
};

TEST_F(Builtin, ParsesSilentlyIntoEverySection) {
    EXPECT_EQ(errors, "");
    // Each table is keyed by head, so its size counts heads, not rules: 28 + 84 = 112 heads stand
    // against 186 rules, since one head can hold several, as 和 does with six.
    EXPECT_EQ(rules.charRules().size(), 28u);
    EXPECT_EQ(rules.wordRules().size(), 84u);
    EXPECT_EQ(rules.ruleCount(), 186u);
    for (const wchar_t* head : {L"觉", L"咯", L"数", L"长", L"蒙"}) {
        EXPECT_EQ(rules.charRules().count(head), 1u);
        EXPECT_EQ(rules.wordRules().count(head), 1u);
    }
    for (const auto* table : {&rules.charRules(), &rules.wordRules()}) {
        for (const auto& [head, list] : *table) {
            for (const TPolyphoneRule& r : list) {
                // A reading needs one syllable per wide character of its head, so a two-character
                // head such as 倾倒 needs two. An alternative is optional but must have the same
                // length.
                EXPECT_EQ(r.pinyin.size(), head.size()) << vyn::str::wcstombs(head, vyn::str::eUTF8);
                if (!r.alternative.empty()) {
                    EXPECT_EQ(r.alternative.size(), head.size());
                }
                // Tone 5 is the neutral tone; tone 6, which sandhi produces, may not appear in a
                // rule.
                for (const auto& s : r.pinyin) EXPECT_TRUE(s.tone >= 1 && s.tone <= 5);
            }
        }
    }
    EXPECT_EQ(rules.wordRules().at(L"和").size(), 6u);
    EXPECT_EQ(rules.wordRules().at(L"倒").size(), 8u);
    for (const wchar_t* nine : {L"倾倒", L"得", L"为"}) EXPECT_EQ(rules.wordRules().at(nine).size(), 9u);
}

// Rules applied through a model that carries the built-in text.
TEST_F(Builtin, DecideReadings) {
    // Five zero words: the leading field, then an empty character dictionary with its empty run of
    // codes, then the same for words. With a version other than v3.0.0 the block ends there and
    // the model takes the built-in rules.
    const std::string empty = std::string(4, '\0') + std::string(4, '\0') + std::string(4, '\0') +
                              std::string(4, '\0') + std::string(4, '\0');
    tts::Cursor c(empty);
    g2p::g2p_model model(c, "none");
    ASSERT_TRUE(model.ok());
    struct Case {
        const char* what;
        g2p::Sentence sentence;
        size_t word;
        const char* expected;
    };
    // The dictionaries are empty, so each case must supply the reading that the rules start from.
    auto with = [](core_type::word w, std::vector<core_type::syllable> s) {
        w.syllables = std::move(s);
        return w;
    };
    const Case cases[] = {
        {"咯 before 痰", {with(W("咯痰", "v"), {S("ge", 1), S("tan", 2)})}, 0, "ka3 tan2"},
        {"咯 otherwise: the alternative", {with(W("好咯", "y"), {S("hao", 3), S("ge", 1)})}, 0, "hao3 lo5"},
        {"咯咯: before and after 咯", {with(W("咯咯", "o"), {S("lo", 5), S("lo", 5)})}, 0, "ge1 ge1"},
        {"砖地 always", {with(W("砖地"), {S("zhuan", 1), S("di", 4)})}, 0, "zhuan1 de5"},
        {"a person's name is left alone", {with(W("长", "nr"), {S("chang", 2)}), W("大", "a")}, 0, "chang2"},
        {"word section that fails keeps its reading",
         {with(W("长", "a"), {S("chang", 2)}), with(W("江", "n"), {S("jiang", 1)})}, 0, "chang2"},
        {"char rule inside a longer word", {with(W("校长室"), {S("xiao", 4), S("chang", 2), S("shi", 4)})}, 0,
         "xiao4 zhang3 shi4"},
        {"美的 before 空调", {with(W("美的", "nz"), {S("mei", 3), S("de", 5)}), W("空调")}, 0, "mei3 di4"},
        {"美的 otherwise", {with(W("美的", "a"), {S("mei", 3), S("de", 5)}), W("东西")}, 0, "mei3 de5"},
        {"还 before 我", {W("请"), with(W("还", "v"), {S("hai", 2)}), W("我", "r")}, 1, "huan2"},
    };
    for (const Case& k : cases) {
        // The rules rewrite syllables in place, so they run on a copy of the const case.
        g2p::Sentence s = k.sentence;
        model.process_polyphone(s);
        EXPECT_EQ(g2p_test::spell(s[k.word]), k.expected) << k.what;
    }
    // Words already fixed are not changed.
    g2p::Sentence fixed = {with(W("咯痰", "v"), {S("ge", 1), S("tan", 2)})};
    // Without this flag the same input becomes ka3 tan2, as in the first case.
    fixed[0].pron_fixed = 1;
    model.process_polyphone(fixed);
    EXPECT_EQ(g2p_test::spell(fixed[0]), "ge1 tan2");
}

}  // namespace
