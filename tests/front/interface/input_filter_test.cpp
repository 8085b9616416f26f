/*
 * Checks the steps that prepare a request before it is cut: trimming, dropping or replacing
 * characters, deciding whether the text reads as Mandarin, and folding full-width forms. An
 * Alignment runs beside the text with one entry per character, holding the character and its
 * position in the request. Trimming and filtering remove entries together with their characters
 * but don't renumber the rest, so later stages can still point into the text as it was sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/interface/input_filter.h"
#include "front/utils/util_strings.h"

namespace {

using front::Alignment;

// The segmenter's punctuation, as far as these tests need it.
bool punct(const std::string& ch) { return ch == "，" || ch == "。" || ch == "\t"; }

// Reduces a table to its positions, which show at once which characters were removed.
std::vector<int> positions(const Alignment& a) {
    std::vector<int> out;
    for (const auto& e : a) out.push_back(e.second);
    return out;
}

// Each case gives the text that survives and the flag: 1 for Mandarin, 0 for English. The flag
// starts at 0 and is raised by the filter.
TEST(FilterChars, KeepsDropsAndDecidesMandarin) {
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
        int flag;
    };
    const std::vector<Case> cases = {
        {"two full-width capitals and a digit read as English", "ＡＢ１", "ＡＢ１", 0},
        {"three full-width digits read as Mandarin", "１２３", "１２３", 1},
        {"three ASCII letters read as English", "abc", "abc", 0},
        {"two letters among six digits read as Mandarin", "ab123456", "ab123456", 1},
        {"a CJK ideograph reads as Mandarin", "abcd中", "abcd中", 1},
        {"line feed dropped, TAB kept as punctuation", "a\nb\tc", "ab\tc", 0},
        {"compatibility ideograph replaced", "\xEF\xA8\x88", "行", 1},
        {"emoji and CJK punctuation outside the list dropped", "中\xF0\x9F\x98\x80、", "中", 1},
        {"a cut-off sequence at the end is dropped", std::string("ab\xE4\xB8"), "ab", 0},
    };
    for (const auto& c : cases) {
        Alignment a;
        front::init_alignment_info(a, c.text);
        int flag = 0;
        const std::string out = front::filter_chars(c.text, flag, a, punct);
        EXPECT_EQ(out, c.kept) << c.name;
        EXPECT_EQ(flag, c.flag) << c.name;
        size_t chars = 0;
        // Steps by the byte length of each UTF-8 character, because the table counts characters
        // while size() counts bytes.
        for (size_t i = 0; i < out.size(); i += front::char_len_at(out, i)) ++chars;
        EXPECT_EQ(a.size(), chars) << c.name << ": one entry per kept character";
    }
}

// The five characters have positions 0 to 4. Dropping the line feed at 1 and the control character
// at 3 leaves 0, 2 and 4, not 0, 1 and 2.
TEST(FilterChars, DroppedEntriesLeaveTheRestInPlace) {
    const std::string text = "a\nb\x01中";
    Alignment a;
    front::init_alignment_info(a, text);
    int flag = 1;  // never cleared
    EXPECT_EQ(front::filter_chars(text, flag, a, punct), "ab中");
    EXPECT_EQ(positions(a), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(a[2].first, L'中');
    EXPECT_EQ(flag, 1);

    Alignment compat;
    front::init_alignment_info(compat, "\xEF\xA8\x88");
    int f = 0;
    front::filter_chars("\xEF\xA8\x88", f, compat, punct);
    EXPECT_EQ(positions(compat), (std::vector<int>{0})) << "a replaced character keeps its entry";

    // An empty text leaves the table and the flag as the caller had them.
    Alignment untouched = {{L'x', 9}};
    int g = 0;
    EXPECT_EQ(front::filter_chars("", g, untouched, punct), "");
    EXPECT_EQ(g, 0);
    EXPECT_EQ(untouched.size(), 1u);

    Alignment short_table;  // fewer entries than characters: nothing outside it is touched
    int h = 0;
    EXPECT_EQ(front::filter_chars("\n\n中", h, short_table, punct), "中");
}

// A letter, an ideograph or a full-width digit makes a sentence worth speaking. ASCII digits alone
// don't, so "123" fails while the full-width ７ passes.
TEST(ValidSentence, NeedsSomethingToSay) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},  {"123", false},  {"，。!?", false}, {"   ", false}, {"1a", true},
        {"Ｚ", true}, {"７", true},     {"中", true},     {"ｚ!", true},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(front::is_valid_sentence(text), valid) << text;
}

// trim_alignment_info works out from the two texts how many characters went at either end. For "
// ab " two entries go in front and one behind, so positions 2 and 3 stay.
TEST(Alignment, TrimmingDropsExactlyTheTrimmedCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> kept;
    };
    // The ideographic space stands in a literal of its own, because a hex escape would otherwise
    // swallow the letters a and b that follow it.
    const std::vector<Case> cases = {
        {"two leading spaces, one trailing", "  ab ", {2, 3}},
        {"a leading ideographic space is not trimmed", "\xE3\x80\x80" "ab\n", {0, 1, 2}},
        {"only blanks", " \t ", {}},
        {"nothing to trim", "ab", {0, 1}},
        {"CR and VT count as blanks", "\r\va\r", {2}},
    };
    for (const auto& c : cases) {
        Alignment a;
        front::init_alignment_info(a, c.text);
        std::string trimmed = c.text;
        util::tiny_trim(trimmed);
        front::trim_alignment_info(a, c.text, trimmed);
        EXPECT_EQ(positions(a), c.kept) << c.name;
    }
    // Four blanks are trimmed in front but the table has a single entry, so the removal must stop
    // at the table's end.
    Alignment small = {{L'a', 0}};
    front::trim_alignment_info(small, "    a    ", "a");
    EXPECT_TRUE(small.empty()) << "never more than the table holds";
}

// The existing entry stays, and the new positions count from 0 in the given text, not from the
// table's size. The emoji is one entry although it takes four bytes in UTF-8.
TEST(Alignment, InitAppendsOneEntryPerCharacter) {
    Alignment a = {{L'z', 7}};
    front::init_alignment_info(a, "a中\xF0\x9F\x98\x80");
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[1], std::make_pair(L'a', 0));
    EXPECT_EQ(a[2], std::make_pair(L'中', 1));
    EXPECT_EQ(a[3], std::make_pair(static_cast<wchar_t>(0x1F600), 2));
}

// Ａ (U+FF21) becomes A (U+0041) and the ideographic space becomes a blank. Characters without an
// ASCII counterpart, such as 中 or é, are removed, so the result may be shorter than the text.
TEST(Half, FoldsWidthAndKeepsAscii) {
    const std::pair<std::string, std::string> cases[] = {
        {"ＡＢ\xE3\x80\x80中", "AB "},
        {"ａ！～x", "a!~x"},
        {"é1", "1"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(front::half(in), out) << in;
}

}  // namespace
