/*
 * Feeds rule text to the polyphone parser and checks the tables it builds and the exact messages
 * it prints. The tests go through one helper that parses the text twice, once as UTF-8 and once as
 * a wide stream, and requires the same tables and messages from both. The cases move from single
 * rule lines to sections, then to readings and condition trees, and finally to malformed UTF-8 and
 * nested operators. Messages go to standard error, so the helper captures them there.
 */
#include "front/g2p/polyphone_rule_parser.h"

#include "front/g2p/g2p.h"

#include <gtest/gtest.h>

#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/str.h"
#include "g2p_test_util.h"

namespace {

using namespace vyn::tts::Putonghua::NPolyphone;
using g2p_test::pid;

struct Parsed {
    CPolyphoneRules rules;
    std::string errors;
};

// Flattens a table to text so that two can be compared as strings: heads, rule order, pinyin ids
// and tones, with the alternative after the slash. Conditions are not part of it.
std::string shape(const RuleMap& table) {
    std::string s;
    for (const auto& [head, rules] : table) {
        s += vyn::str::wcstombs(head, vyn::str::eUTF8) + ":";
        for (const TPolyphoneRule& r : rules) {
            for (const auto& y : r.pinyin) s += std::to_string(y.pinyin) + "." + std::to_string(y.tone) + " ";
            s += "/";
            for (const auto& y : r.alternative) s += std::to_string(y.pinyin) + "." + std::to_string(y.tone) + " ";
            s += ";";
        }
        s += "\n";
    }
    return s;
}

// Parses UTF-8 text as a model's rule text is parsed, and checks that the stream form over the
// converted text reads the same tables with the same messages.
void parse(const std::string& text, Parsed& out) {
    const std::vector<std::string> inventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
    // Only one capture of standard error can be active, so each one is fetched before the next
    // starts.
    testing::internal::CaptureStderr();
    out.rules.initialize(std::string_view(text), inventory);
    out.errors = testing::internal::GetCapturedStderr();

    // The stream form takes wide characters, so the text is converted first; where the converter
    // stops, this form stops too, and the UTF-8 form has to match that.
    const std::wstring wide = vyn::str::mbstowcs(text, vyn::str::eUTF8);
    vyn::cmn::inputcharstream<wchar_t> in(wide);
    CPolyphoneRules streamed;
    testing::internal::CaptureStderr();
    streamed.initialize(in, inventory);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), out.errors);
    EXPECT_EQ(shape(streamed.charRules()), shape(out.rules.charRules()));
    EXPECT_EQ(shape(streamed.wordRules()), shape(out.rules.wordRules()));
}

std::string spell(const std::vector<core_type::syllable>& syls) {
    std::string s;
    // The ids can index the table directly because the parser was given this same table as its
    // inventory. A blank follows each syllable, also the last, and the expected strings include
    // it.
    for (const auto& y : syls) s += std::string(rnn_cws::kSyllables[y.pinyin]) + std::to_string(y.tone) + " ";
    return s;
}

// One rule line inside a char section (line 2): the exact message, or "" when the rule is kept.
TEST(PolyphoneParser, RuleLineErrors) {
    struct Case {
        const char* rule;
        const char* message;
    };
    // The column is the number of characters read from the line when the error is noticed. In
    // MatchChar(1,1,"") the closing quote is character 16, hence col 16, and col 0 means that
    // nothing was consumed yet. MatchChar refuses an empty string, while MatchWord and POS take
    // one. Operators & and | cannot be mixed at one level, so the second kind is reported at its
    // own position, col 25. "!silent" is not a message but marks a rule that is dropped without
    // one.
    const Case cases[] = {
        {"MatchChar(1,1,\"痰血\"):ka3/lo5", ""},
        {"  MatchChar(1,1,\"a\") : ka3", ""},
        {"MatchWord(1,1,\"\") : ka3", ""},
        {"POS(1,\"\") : ka3", ""},
        {"POS(1,\"a\") POS(1,\"b\") : ka3", ""},  // the later operand replaces the earlier one
        {"MatchChar(1,1,\"\") : ka3", "illegal string at col 16, in line 2 \n"},
        {"MatchChar(1,1,\"a) : ka3", "illegal string at col 14, in line 2 \n"},
        {"MatchChar(2,1,\"a\") : ka3", "end pos shoule be larger than start pos at col 13, in line 2 \n"},
        {"MatchChar(1,1,\"a\")) : ka3", ": expected at col 18, in line 2 \n"},
        {"MatchChar(1,1,\"a\") ka3", "unknown verb \"ka\" at col 21, in line 2 \n"},  // a second operand
        {"MatchChar(1 1,\"a\") : ka3", ", expected at col 12, in line 2 \n"},
        {"MatchChar(1,1,\"a\" : ka3", ") expected at col 18, in line 2 \n"},
        {"MatchChar 1,1,\"a\") : ka3", "( expected at col 10, in line 2 \n"},
        {"MatchChar(1,1,\"a\") :", "illegal pinyin at col 20, in line 2 \n"},
        {"MatchChar(1,,\"a\") : ka3", "illegal integer at col 12, in line 2 \n"},
        {"MatchChar(1,99999999999,\"a\") : ka3", "integer out of range at col 22, in line 2 \n"},
        {"Foo(1) : ka3", "unknown verb \"Foo\" at col 3, in line 2 \n"},
        {"begin char \"x\"", "unknown verb \"begin\" at col 6, in line 2 \n"},
        {"1 : ka3", "illegal char at col 0, in line 2 \n"},
        {": ka3", "Condition statement not complete at col 0, in line 2 \n"},
        {"() : ka3", "Condition statement not complete at col 1, in line 2 \n"},
        {"& POS(1,\"a\") : ka3", "illegal & at col 1, in line 2 \n"},
        {"POS(1,\"a\") & POS(1,\"b\") | POS(1,\"c\") : ka3", "illegal | at col 25, in line 2 \n"},
        {"POS(1,\"a\") | POS(1,\"b\") & POS(1,\"c\") : ka3", "illegal & at col 25, in line 2 \n"},
        {"POS(1,\"a\") & : ka3", "Condition statement not complete at col 13, in line 2 \n"},
        {"!& POS(1,\"a\") : ka3", "!silent"},
        {"MatchChar(1,1,\"a\") : ka9", "tone digit expected in \"ka9\" at col 21, in line 2 \n"},
        {"MatchChar(1,1,\"a\") : ka", "tone digit expected in \"ka\" at col 21, in line 2 \n"},
        {"MatchChar(1,1,\"a\") : kx3", "unknown pinyin \"kx3\" at col 21, in line 2 \n"},
        {"MatchChar(1,1,\"a\") : Ka3", "unknown pinyin \"Ka3\" at col 21, in line 2 \n"},
        {"MatchChar(1,1,\"a\") : ka3/lo", "tone digit expected in \"lo\" at col 25, in line 2 \n"},
        {"Foo(1) & Bar(2) : ka3", "unknown verb \"Foo\" at col 3, in line 2 \n"},  // first error of a line only
    };
    for (const Case& k : cases) {
        Parsed p;
        parse(std::string("begin char \"x\"\n") + k.rule + "\nend\n", p);
        const auto it = p.rules.charRules().find(L"x");
        // The head is stored even when its only rule is refused, so an empty rule list is what
        // shows the refusal.
        ASSERT_NE(it, p.rules.charRules().end()) << k.rule;
        const bool kept = !it->second.empty();
        if (std::string(k.message) == "!silent") {
            EXPECT_EQ(p.errors, "") << k.rule;
            EXPECT_FALSE(kept) << k.rule;
            continue;
        }
        EXPECT_EQ(p.errors, k.message) << k.rule;
        // A rule is kept exactly when nothing was reported; the silent case above is the one
        // exception.
        EXPECT_EQ(kept, std::string(k.message).empty()) << k.rule;
    }
}

TEST(PolyphoneParser, SectionsAndLines) {
    struct Case {
        const char* what;
        const char* text;
        size_t chars, words, rules;
        const char* errors;
    };
    // Only "end" stores a section, so one still open when the text ends is lost, though "end"
    // itself needs no newline after it. Inside a section "begin" is read as an unknown verb: in
    // the missing-end case the head "y" never opens and its rule joins those of "x", giving one
    // head, two rules and one message. Char and word heads live in separate tables, so the same
    // head may appear in both. A repeated word head is reported once and its rules are skipped.
    const Case cases[] = {
        {"crlf and no final newline", "begin char \"x\"\r\nPOS(1,\"a\"):a1\r\nend", 1, 0, 1, ""},
        {"comments and blanks count as lines", "; c\n\n  begin word \"ab\"\n;x\nPOS(1,\"a\"):a1 ba2\nFoo\nend\n", 0, 1,
         1, "unknown verb \"Foo\" at col 3, in line 6 \n"},
        {"same head, both kinds", "begin char \"觉\"\nPOS(1,\"a\"):jue2\nend\nbegin word \"觉\"\nPOS(1,\"a\"):jiao4\nend\n",
         1, 1, 2, ""},
        {"duplicate word head keeps the first", "begin word \"a\"\nPOS(1,\"a\"):a1\nend\nbegin word \"a\"\nPOS(1,\"b\"):a2\nPOS(1,\"c\"):a3\nend\n",
         0, 1, 1, "duplicate rule (type 2) for a at col 14, in line 4 \n"},
        {"stray end", "end\n", 0, 0, 0, "\"begin\" expected  at col 3, in line 1 \n"},
        {"bad kind", "begin cha \"x\"\nPOS(1,\"a\"):a1\nend\n", 0, 0, 0,
         "\"char\" or \"word\" expected  at col 9, in line 1 \n\"begin\" expected  at col 3, in line 2 \n\"begin\" expected  at col 3, in line 3 \n"},
        {"bad head string", "begin char x\n", 0, 0, 0, "illegal string at col 11, in line 1 \n"},
        {"end followed by a letter", "begin char \"x\"\nendx\nend\n", 1, 0, 0, "unknown verb \"endx\" at col 4, in line 2 \n"},
        {"end closes after operands", "begin char \"x\"\nPOS(1,\"a\") & end\nPOS(1,\"a\"):a1\n", 1, 0, 0,
         "\"begin\" expected  at col 3, in line 3 \n"},
        {"missing end: the next head is dropped, rules join", "begin char \"x\"\nPOS(1,\"a\"):a1\nbegin char \"y\"\nPOS(1,\"b\"):a2\nend\n",
         1, 0, 2, "unknown verb \"begin\" at col 6, in line 3 \n"},
        {"open section at the end is dropped", "begin char \"x\"\nPOS(1,\"a\"):a1\n", 0, 0, 0, ""},
        {"empty text", "", 0, 0, 0, ""},
    };
    for (const Case& k : cases) {
        Parsed p;
        parse(k.text, p);
        EXPECT_EQ(p.rules.charRules().size(), k.chars) << k.what;
        EXPECT_EQ(p.rules.wordRules().size(), k.words) << k.what;
        // This count runs over both tables, so the head used for both kinds gives 2.
        EXPECT_EQ(p.rules.ruleCount(), k.rules) << k.what;
        EXPECT_EQ(p.errors, k.errors) << k.what;
    }
}

TEST(PolyphoneParser, PinyinAndLists) {
    Parsed p;
    // Syllables may be joined by a hyphen, a blank or nothing, since the tone digit ends each one.
    // A slash starts the alternative reading, and a slash with nothing after it leaves that empty.
    parse("begin word \"青岛\"\nPOS(1,\"n\") : qing1-dao4\nMatchChar(1,1,\"我,吗,了\"):zhuan1de5/\n"
          "MatchWord(1,1,\"a,,b,\") | WordLenGreaterThan(0,2) : ren2 jia1 / ren2jia5\nend\n",
          p);
    // Fatal, because at() below would throw if the section had been refused.
    ASSERT_EQ(p.errors, "");
    const auto& rules = p.rules.wordRules().at(L"青岛");
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(spell(rules[0].pinyin), "qing1 dao4 ");
    EXPECT_EQ(spell(rules[1].pinyin), "zhuan1 de5 ");
    EXPECT_TRUE(rules[1].alternative.empty());
    EXPECT_EQ(spell(rules[2].alternative), "ren2 jia5 ");
    EXPECT_EQ(rules[0].type, kWordRule);
    EXPECT_EQ(rules[0].pinyin[0].pinyin, pid("qing"));
    // A single operand is stored directly, without an And or Or node around it, so the cast goes
    // straight to its type.
    const auto* set = dynamic_cast<const CPolyphoneConditionMatchChar*>(rules[1].condition.get());
    ASSERT_TRUE(set);
    // The list is kept as written, commas included, so a comma in the sentence matches too.
    EXPECT_EQ(set->chars, L"我,吗,了");
    const auto* orc = dynamic_cast<const CPolyphoneConditionOr*>(rules[2].condition.get());
    ASSERT_TRUE(orc);
    ASSERT_EQ(orc->children.size(), 2u);
    const auto* words = dynamic_cast<const CPolyphoneConditionMatchWord*>(orc->children[0].get());
    ASSERT_TRUE(words);
    // The word list is split at commas: the empty entry in the middle is kept, the one after the
    // last comma is not.
    EXPECT_EQ(words->words, (std::vector<std::wstring>{L"a", L"", L"b"}));
    const auto* len = dynamic_cast<const CPolyphoneConditionWordLen*>(orc->children[1].get());
    ASSERT_TRUE(len);
    // The limit is stored as an inclusive minimum, so "greater than 2" accepts two characters; -1
    // means that no maximum is set.
    EXPECT_EQ(len->minimum, 2);
    EXPECT_EQ(len->maximum, -1);
}

// Text that is not all well-formed UTF-8 is read as far as the converter reads it; a leading
// byte-order mark is dropped and a NUL ends the text.
TEST(PolyphoneParser, TextAsTheConverterReadsIt) {
    struct Case {
        const char* what;
        std::string text;
        size_t chars, words;
    };
    // One text adds a char head and the other a word head, so the two counts tell which sections
    // were read.
    const std::string rule = "begin char \"行\"\nPOS(1,\"a\"):xing2\nend\n";
    const std::string word = "begin word \"\xf0\x9f\x98\x80\xef\xbf\xbe\xc2\x80\"\nPOS(1,\"a\"):a1\nend\n";
    // Bad bytes between the two sections end the reading there: the char section before them is
    // kept and the word section after them is lost. At the very end they cost nothing, because
    // both sections are already closed. The counts for the built-in rules, 28 and 84, must be
    // updated when heads are added or removed there.
    const Case cases[] = {
        {"byte-order mark", "\xef\xbb\xbf" + rule, 1, 0},
        {"four-byte and noncharacter heads", word + rule, 1, 1},
        {"NUL ends the text", rule + std::string(1, '\0') + word, 1, 0},
        {"cut inside a sequence", rule + word + "\xe8\xa1", 1, 1},
        {"stray trail byte", rule + "\x80" + word, 1, 0},
        {"overlong form", rule + "\xc0\xaf" + word, 1, 0},
        {"surrogate", rule + "\xed\xa0\x80" + word, 1, 0},
        {"past U+10FFFF", rule + "\xf4\x90\x80\x80" + word, 1, 0},
        {"built-in rules", g2p::builtin_polyphone_rules(), 28, 84},
        {"invalid inside the last section", word + "begin char \"\xe8\xa1\"\nPOS(1,\"a\"):a1\nend\n", 0, 1},
    };
    for (const Case& k : cases) {
        Parsed p;
        parse(k.text, p);
        EXPECT_EQ(p.rules.charRules().size(), k.chars) << k.what;
        EXPECT_EQ(p.rules.wordRules().size(), k.words) << k.what;
    }
}

TEST(PolyphoneParser, MixedOperatorsNeedParentheses) {
    Parsed p;
    // Parentheses allow both operators in one rule, because each level then uses a single kind; a
    // run of the same operator, such as the two | in the first group, needs none.
    parse("begin word \"和\"\n(MatchWord(-3,4,\"药,盐,糖\") & (MatchWord(1,1,\"上\") | POS(1,\"u\") | POS(2,\"u\"))) | "
          "(MatchWord(-3,4,\"洗\") & (POS(1,\"u\") | POS(2,\"u\"))) : huo4\nend\n",
          p);
    EXPECT_EQ(p.errors, "");
    EXPECT_EQ(p.rules.ruleCount(), 1u);
}

}  // namespace
