/*
 * Checks how text is cut into Mandarin and English fragments, and how markup is detected and
 * removed. Most cutter tests build an Alignment with table, run a cutter on the text and compare
 * the result in the short form that describe gives. The table ties the parts together: its entries
 * supply the fragments' offsets, and the SSML cutter writes into it to mark characters that end up
 * in no fragment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/interface/fragments.h"

namespace {

using front::Alignment;

// Gives one entry per character, with positions counted from first. A non-zero first makes
// positions differ from character indexes, so a cutter that used the index as the offset would be
// caught.
Alignment table(const std::string& text, int first = 0) {
    Alignment a;
    front::init_alignment_info(a, text);
    for (auto& e : a) e.second += first;
    return a;
}

// "M:text" or "E:text@offset" per fragment.
std::vector<std::string> describe(const std::vector<core_type::fragment>& fs) {
    std::vector<std::string> out;
    for (const auto& f : fs) out.push_back((f.is_english ? "E:" : "M:") + f.text + "@" + std::to_string(f.offset));
    return out;
}

TEST(Fragments, PlainCutter) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"embedded English word", "我用ＡＰＰ打车", {"M:我用@0", "E:ＡＰＰ@2", "M:打车@5"}},
        {"sentence end closes the fragment", "你好。再见", {"M:你好。@0", "M:再见@3"}},
        {"comma never closes", "你好，再见", {"M:你好，再见@0"}},
        {"a run of sentence ends stays together", "好！？啊", {"M:好！？@0", "M:啊@3"}},
        {"parenthesis before English starts the English fragment", "打开（ＡＰＰ）", {"M:打开@0", "E:（ＡＰＰ）@2"}},
        {"parenthesis before Mandarin stays", "打开（软件）", {"M:打开（软件）@0"}},
        {"apostrophe inside a word", "说ＩＴ＇Ｓ好", {"M:说@0", "E:ＩＴ＇Ｓ@1", "M:好@5"}},
        {"single quotes around Mandarin", "说＇好的＇吧", {"M:说＇好的＇吧@0"}},
        {"double quotes open and close", "说＂ＯＫ＂吧", {"M:说@0", "E:＂ＯＫ＂@1", "M:吧@5"}},
        {"opening mark at the end", "好《", {"M:好《@0"}},
        {"punctuation-only fragment dropped", "ＯＫ。。中", {"E:ＯＫ。。@0", "M:中@4"}},
        {"digits read with letters", "第１２名", {"M:第@0", "E:１２@1", "M:名@3"}},
    };
    for (const auto& c : cases) {
        // One stale fragment is left in the vector to show that the cutter clears it before adding
        // its own.
        std::vector<core_type::fragment> fs(1);  // cleared first
        front::get_fragments(c.text, fs, 'c', 1, table(c.text));
        EXPECT_EQ(describe(fs), c.expected) << c.name;
        for (const auto& f : fs) EXPECT_TRUE(f.ssml.empty());
    }
}

// With positions starting at 10, 我 gets offset 10 and ＯＫ, the second character on, gets 11. An
// empty table must still give both fragments.
TEST(Fragments, OffsetsComeFromTheTable) {
    const std::string text = "我ＯＫ";
    std::vector<core_type::fragment> fs;
    front::get_fragments(text, fs, 'c', 1, table(text, 10));
    EXPECT_EQ(describe(fs), (std::vector<std::string>{"M:我@10", "E:ＯＫ@11"}));
    front::get_fragments(text, fs, 'c', 1, Alignment{});  // no table: no read outside it
    EXPECT_EQ(fs.size(), 2u);
}

// The text stays in one English fragment when the voice is 'e', or when the fourth argument is 0
// even for voice 'c'. Digits alone give no fragment at all.
TEST(Fragments, WholeTextEnglish) {
    std::vector<core_type::fragment> fs;
    front::get_fragments("hello 世界", fs, 'e', 1, table("hello 世界", 3));
    EXPECT_EQ(describe(fs), (std::vector<std::string>{"E:hello 世界@3"}));
    front::get_fragments("hello", fs, 'c', 0, table("hello"));
    EXPECT_EQ(describe(fs), (std::vector<std::string>{"E:hello@0"}));
    front::get_fragments("123", fs, 'e', 0, table("123"));
    EXPECT_TRUE(fs.empty());
}

// The rate of each record is its own index, so a test can tell which character's record a fragment
// received.
std::vector<front::SSMLInfo> records(size_t n) {
    std::vector<front::SSMLInfo> r(n);
    for (size_t i = 0; i < n; ++i) r[i].prosody.rate = std::to_wstring(i);
    return r;
}

// One record belongs to one character, and a fragment takes the records of its own characters in
// order. ＯＫ，， covers characters 3 to 6, so it gets four records starting with rate 3, and 中 starts
// with rate 7.
TEST(Fragments, SsmlCutterHandsOutRecordsAndMarksDiscardedCharacters) {
    const std::string text = "好。。ＯＫ，，中";
    Alignment a = table(text);
    auto recs = records(8);
    std::vector<core_type::fragment> fs;
    front::get_fragments_ssml(text, fs, recs, 'c', 1, a);
    // "好。。" | "ＯＫ，，" closes at the ideograph | "中"
    ASSERT_EQ(describe(fs), (std::vector<std::string>{"M:好。。@0", "E:ＯＫ，，@3", "M:中@7"}));
    EXPECT_EQ(fs[1].ssml.size(), 4u);
    EXPECT_EQ(fs[1].ssml[0].prosody.rate, L"3");
    EXPECT_EQ(fs[2].ssml[0].prosody.rate, L"7");

    const std::string junk = "中。，。ＡＢ";
    Alignment b = table(junk);
    // Two records for six characters: the first fragment uses both and the later one gets an empty
    // list, with no read past the end of the records.
    std::vector<front::SSMLInfo> few = records(2);  // fewer records than characters
    front::get_fragments_ssml(junk, fs, few, 'c', 1, b);
    ASSERT_EQ(describe(fs), (std::vector<std::string>{"M:中。@0", "E:ＡＢ@4"}));
    EXPECT_EQ(fs[0].ssml.size(), 2u);
    EXPECT_TRUE(fs[1].ssml.empty());
    // Entries 2 and 3 are the dropped ， and 。, and their position becomes -3. The entry after them
    // keeps 4, so the offset of ＡＢ is not shifted by the discarded characters.
    EXPECT_EQ(b[2].second, -3) << "the punctuation-only fragment \"，。\" is discarded";
    EXPECT_EQ(b[3].second, -3);
    EXPECT_EQ(b[4].second, 4);
}

// Three characters are added to a count of 2, so emitted becomes 5 although the table has three
// entries. Entry 2 is the one marked; indexes 3 and 4 lie outside the table and must not be
// written. Entry 1 was counted earlier and keeps its position.
TEST(Fragments, AddFragmentStaysInsideTheTable) {
    std::string buffer = "，，，";
    int emitted = 2;
    Alignment a = {{L'a', 0}, {L'b', 1}, {L'c', 2}};
    std::vector<core_type::fragment> fs;
    EXPECT_TRUE(front::add_fragment(buffer, false, emitted, {}, fs, a));
    EXPECT_EQ(emitted, 5);
    EXPECT_TRUE(buffer.empty());
    EXPECT_TRUE(fs.empty());
    EXPECT_EQ(a[1].second, 1);
    EXPECT_EQ(a[2].second, -3);

    std::string empty;
    EXPECT_TRUE(front::add_fragment(empty, false, emitted, {}, fs, a));
    EXPECT_EQ(emitted, 5) << "an empty buffer emits nothing";
}

// Class 1 holds the marks that end a sentence and class 2 the opening marks and quotes, while 3
// covers the rest, such as the comma, a closing parenthesis, letters and ideographs.
TEST(Fragments, PunctuationClasses) {
    for (unsigned c : {0x3002u, 0xFF01u, 0xFF1Bu, 0xFF1Fu, 0x2026u}) EXPECT_EQ(front::punc_type(c), 1) << c;
    for (unsigned c : {0xFF1Cu, 0xFF3Bu, 0xFF5Bu, 0x3010u, 0x300Au, 0x2018u, 0x201Cu, 0xFF02u, 0xFF07u, 0xFF08u})
        EXPECT_EQ(front::punc_type(c), 2) << c;
    for (unsigned c : {0xFF0Cu, 0x4E2Du, 0x41u, 0xFF09u}) EXPECT_EQ(front::punc_type(c), 3) << c;
}

// Text before the root, a second speak element or plain text makes the check fail, whereas an XML
// declaration and surrounding line feeds are accepted. The flag is raised by say-as and prosody; a
// break alone leaves it at 0.
TEST(Markup, SsmlDetection) {
    struct Case {
        const char* text;
        bool ssml;
        int flag;
    };
    const Case cases[] = {
        {"<speak>你好<break time=\"200ms\"/>世界</speak>", true, 0},
        {"<speak><say-as interpret-as=\"telephone\">110</say-as></speak>", true, 1},
        {"<speak><prosody rate=\"fast\">快</prosody></speak>", true, 1},
        {"<speak><phoneme py=\"hao3 hao3\">好好</phoneme></speak>", false, 0},
        {"你好", false, 0},
        {"a < b", false, 0},
        {"你好<speak>世界</speak>", false, 0},
        {"<speak>一</speak><speak>二</speak>", false, 0},
        {"<?xml version=\"1.0\"?>\n<speak>好</speak>\n", true, 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a flag raised by an earlier document can't satisfy a later one.
        int flag = 0;
        EXPECT_EQ(front::check_ssml_format(c.text, flag), c.ssml) << c.text;
        EXPECT_EQ(flag, c.flag) << c.text;
    }
}

TEST(Markup, DeleteXmlKeepsTheText) {
    std::string out;
    front::delete_xml_new("<speak>你好<break time=\"200ms\"/>世界</speak>", out);
    EXPECT_EQ(out, "你好世界");
    // The same string is used again, so this also shows that the earlier result is replaced. A
    // lone < or & is text and survives.
    front::delete_xml_new("a < b & c", out);
    EXPECT_EQ(out, "a < b & c");
    EXPECT_EQ(front::exist_er("一点儿好玩儿"), 2);
    EXPECT_EQ(front::exist_er("没有"), 0);
}

}  // namespace
