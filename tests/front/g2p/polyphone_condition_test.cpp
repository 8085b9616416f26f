/*
 * Evaluates single polyphone conditions against small hand-made sentences. Each condition is
 * written as rule text and goes through the real rule parser, so the syntax is exercised along
 * with the evaluation; the result is then asked for at a given word and character. A separate test
 * at the end compares two conversions from UTF-8 to wide text.
 */
#include "front/g2p/polyphone_condition.h"

#include <gtest/gtest.h>

#include "front/g2p/polyphone_rules.h"
#include "front/g2p/utf32_text.h"
#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/str.h"
#include "g2p_test_util.h"

namespace {

using namespace vyn::tts::Putonghua::NPolyphone;
using g2p_test::W;

std::vector<std::string> inventory() { return {rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end()}; }

// The condition of the only rule of a one-rule char section.
ConditionPtr cond(const std::string& text) {
    // The head "x" and the reading a1 only complete the rule; the condition is all that is used.
    const std::wstring rules = vyn::str::mbstowcs("begin char \"x\"\n" + text + " : a1\nend\n", vyn::str::eUTF8);
    vyn::cmn::inputcharstream<wchar_t> in(rules);
    CPolyphoneRules table;
    table.initialize(in, inventory());
    auto it = table.charRules().find(L"x");
    // A refused rule leaves its section empty, so a condition that does not parse comes back as
    // null.
    if (it == table.charRules().end() || it->second.size() != 1) return nullptr;
    // The table dies with this function, so the condition is moved out of it; charRules() gives
    // only const access, hence the cast.
    return std::move(const_cast<TPolyphoneRule&>(it->second[0]).condition);
}

struct Case {
    // Both positions count from zero; chr is the character's place inside the word.
    const char* condition;
    Sentence sentence;
    int word, chr;
    bool expected;
};

TEST(PolyphoneCondition, Evaluation) {
    const Sentence three = {W("我", "r"), W("看", "v", 2), W("书", "n")};
    const Sentence biJiaoCha = {W("比较", "d"), W("差", "a")};
    const Sentence six = {W("一二三"), W("四五六")};
    const Sentence withPunc = {W("他", "r"), W("说", "v"), W("，", "wd"), W("好", "a"), W("。", "wj")};
    // Offsets are relative to the current word, or for MatchChar to the current character,
    // counting across word borders. In the second sentence of six characters, word 1 and chr 2 is
    // position 5, so -5 reaches the first character and -4 does not. A comma separates entries for
    // MatchWord but is itself a character for MatchChar, which is why "看," matches.
    // WordLenGreaterThan and WordLenLessThan both include their limit, as the two-character word
    // shows. The last case uses the limits of int, where adding the word's index must not
    // overflow.
    const Case cases[] = {
        {"MatchWord(-1,-1,\"我\")", three, 0, 0, false},
        {"MatchWord(-1,-1,\"我\")", three, 1, 0, true},
        {"MatchWord(-5,5,\"书法,书\")", three, 0, 0, true},
        {"MatchChar(-1,-1,\"较\")", biJiaoCha, 1, 0, true},
        {"MatchChar(-5,5,\"六\")", six, 0, 0, true},
        {"MatchChar(-5,5,\"一\")", six, 1, 2, true},
        {"MatchChar(-4,-1,\"一\")", six, 1, 2, false},
        {"MatchChar(1,1,\"衣,正\")", {W("看,")}, 0, 0, true},
        {"MatchChar(3,9,\"一\")", biJiaoCha, 1, 0, false},
        {"MatchBOS(-1,-1)", three, 0, 0, true},
        {"MatchBOS(-1,-1)", three, 1, 0, true},
        {"MatchBOS(-1,-1)", three, 2, 0, true},  // break(1) is 2
        {"MatchBOS(-1,-1)", {W("a"), W("b"), W("c")}, 2, 0, false},
        {"MatchEOS(1,1)", three, 2, 0, false},
        {"MatchEOS(0,1)", three, 2, 0, true},
        {"MatchEOS(0,0)", three, 1, 0, true},
        {"WordLenGreaterThan(0,2)", biJiaoCha, 0, 0, true},
        {"WordLenLessThan(0,2)", biJiaoCha, 0, 0, true},
        {"WordLen(1,2)", biJiaoCha, 0, 0, false},
        {"WordBeginWith(0,\"比\")", biJiaoCha, 0, 0, true},
        {"WordEndWith(-1,\"较\")", biJiaoCha, 1, 0, true},
        {"WordEndWith(0,\"比较差\")", biJiaoCha, 0, 0, false},
        {"POS(1,\"a\")", biJiaoCha, 0, 0, true},
        {"POSEnd(\"r\")", withPunc, 0, 0, true},  // at word 0 only the word itself counts
        {"POSEnd(\"v\")", withPunc, 1, 0, true},
        {"WordEnd(\"好\")", withPunc, 3, 0, true},
        {"RealEnd(0)", withPunc, 4, 0, true},
        {"RealEnd(0)", withPunc, 3, 0, true},
        {"RealEnd(0)", withPunc, 1, 0, true},  // before "wd"
        {"RealEnd(0)", withPunc, 0, 0, false},
        {"LastPunc(\"，\")", withPunc, 0, 0, false},
        {"LastPunc(\"，\")", withPunc, 3, 0, true},
        {"NextPunc(\"。\")", withPunc, 4, 0, false},
        {"NextPunc(\"，\")", withPunc, 0, 0, true},
        {"PrecedeNoun(0)", {W("红", "a"), W("的", "u"), W("书", "n")}, 1, 0, false},
        {"PrecedeNoun(0)", {W("x"), W("红", "a"), W("的", "u"), W("书", "n")}, 2, 0, true},
        {"PrecedeNoun(0)", {W("我", "r"), W("书", "n")}, 0, 0, true},
        {"PrecedeVerb(0)", {W("慢慢", "d"), W("走", "v")}, 0, 0, true},
        {"PrecedeVerb(0)", {W("在", "p"), W("家", "n"), W("吃", "v")}, 1, 0, true},
        {"SucceedNoun(0)", {W("北京", "ns"), W("大学", "n")}, 0, 0, false},
        {"SucceedNoun(0)", {W("北京", "ns"), W("大学", "n")}, 1, 0, true},
        {"SucceedNoun(0)", {W("北京", "ns", 2), W("大学", "n")}, 1, 0, false},
        {"SucceedVerb(0)", {W("看", "v"), W("书", "n")}, 1, 0, true},
        {"!POS(0,\"n\") & (MatchWord(1,1,\"书\") | MatchWord(-1,-1,\"书\"))", three, 1, 0, true},
        {"MatchWord(-2147483648,2147483647,\"书\")", three, 1, 0, true},
    };
    for (const Case& k : cases) {
        const ConditionPtr c = cond(k.condition);
        // A null condition has to stop the test here, since the next line dereferences it.
        ASSERT_TRUE(c) << k.condition;
        EXPECT_EQ(c->evaluate(k.sentence, k.word, k.chr), k.expected) << k.condition << " at " << k.word;
    }
}

}  // namespace

namespace {

TEST(Utf32Text, MatchesTheConverter) {
    // The samples cover empty text and sequences of one, three and four bytes.
    for (const std::string s : {"", "abc", "比较差", "\xF0\x9F\x98\x80x", "\xE3\x80\x80,\xEF\xBC\x8C"})
        EXPECT_EQ(g2p::widen_utf8(s), vyn::str::mbstowcs(s, vyn::str::eUTF8)) << s;
}

}  // namespace
