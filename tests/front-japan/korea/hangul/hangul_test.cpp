// Hangul syllables to phones: the whole syllable block against the Unicode decomposition, the cases
// that name each table's odd entries, and what must give nothing.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "front-japan/korea/kr_utf8.h"
#include "front-japan/korea/kroman.h"

namespace {

// Checks the conversion of Hangul syllables to phones, both through the string functions that
// append and through the plain char-buffer ones. The widest test reads a reference of code points
// with their jamo names, turns each name into a phone by a lookup table, and compares the text so
// built with the converter's output, first syllable by syllable and then as one long text. The
// other tests pin chosen syllables, text without syllables, broken UTF-8, long input and the index
// functions. The small helpers start from an empty string on each call, so a result holds one
// conversion only.
std::string utf8(char32_t cp) {
    std::string s;
    Krfront::append_utf8(cp, s);
    return s;
}

std::string phones(const std::string& text) {
    std::string out;
    Krfront::append_hangul_phones(text, out);
    return out;
}

// Phones by jamo name, written from the letter columns of the tables (ㅇ as a head and no tail give
// no phone).
const std::map<std::string, std::string>& phone_by_jamo_name() {
    // Built on the first call and kept, so the lookups for the whole block share one map.
    static const std::map<std::string, std::string> table = {
        {"CHOSEONG KIYEOK", "g"},         {"CHOSEONG SSANGKIYEOK", "G"},    {"CHOSEONG NIEUN", "n"},
        {"CHOSEONG TIKEUT", "d"},         {"CHOSEONG SSANGTIKEUT", "D"},    {"CHOSEONG RIEUL", "r"},
        {"CHOSEONG MIEUM", "m"},          {"CHOSEONG PIEUP", "b"},          {"CHOSEONG SSANGPIEUP", "B"},
        {"CHOSEONG SIOS", "s"},           {"CHOSEONG SSANGSIOS", "S"},      {"CHOSEONG IEUNG", ""},
        {"CHOSEONG CIEUC", "z"},          {"CHOSEONG SSANGCIEUC", "Z"},     {"CHOSEONG CHIEUCH", "c"},
        {"CHOSEONG KHIEUKH", "k"},        {"CHOSEONG THIEUTH", "t"},        {"CHOSEONG PHIEUPH", "p"},
        {"CHOSEONG HIEUH", "h"},
        {"JUNGSEONG A", "a"},             {"JUNGSEONG AE", "ae"},           {"JUNGSEONG YA", "ya"},
        {"JUNGSEONG YAE", "yea"},         {"JUNGSEONG EO", "v"},            {"JUNGSEONG E", "e"},
        {"JUNGSEONG YEO", "yv"},          {"JUNGSEONG YE", "ye"},           {"JUNGSEONG O", "o"},
        {"JUNGSEONG WA", "ua"},           {"JUNGSEONG WAE", "uae"},         {"JUNGSEONG OE", "oe"},
        {"JUNGSEONG YO", "yo"},           {"JUNGSEONG U", "u"},             {"JUNGSEONG WEO", "uv"},
        {"JUNGSEONG WE", "ue"},           {"JUNGSEONG WI", "ui"},           {"JUNGSEONG YU", "yu"},
        {"JUNGSEONG EU", "u"},            {"JUNGSEONG YI", "Ui"},           {"JUNGSEONG I", "i"},
        {"JONGSEONG KIYEOK", "GX"},       {"JONGSEONG SSANGKIYEOK", "G"},   {"JONGSEONG KIYEOK-SIOS", "GX"},
        {"JONGSEONG NIEUN", "NX"},        {"JONGSEONG NIEUN-CIEUC", "NX"},  {"JONGSEONG NIEUN-HIEUH", "NX"},
        {"JONGSEONG TIKEUT", "d"},        {"JONGSEONG RIEUL", "LX"},        {"JONGSEONG RIEUL-KIYEOK", "GX"},
        {"JONGSEONG RIEUL-MIEUM", "MX"},  {"JONGSEONG RIEUL-PIEUP", "LX"},  {"JONGSEONG RIEUL-SIOS", "s"},
        {"JONGSEONG RIEUL-THIEUTH", "t"}, {"JONGSEONG RIEUL-PHIEUPH", "p"}, {"JONGSEONG RIEUL-HIEUH", "h"},
        {"JONGSEONG MIEUM", "MX"},        {"JONGSEONG PIEUP", "BX"},        {"JONGSEONG PIEUP-SIOS", "BX"},
        {"JONGSEONG SIOS", "DX"},         {"JONGSEONG SSANGSIOS", "DX"},    {"JONGSEONG IEUNG", "OX"},
        {"JONGSEONG CIEUC", "z"},         {"JONGSEONG CHIEUCH", "c"},       {"JONGSEONG KHIEUKH", "k"},
        {"JONGSEONG THIEUTH", "DX"},      {"JONGSEONG PHIEUPH", "p"},       {"JONGSEONG HIEUH", "h"},
    };
    return table;
}

TEST(HangulDecomposition, EverySyllableGivesThePhonesOfItsJamo) {
    std::ifstream in(TTS_TEST_DATA_DIR "/front-japan/korea/hangul/hangul_nfd_jamo.txt");
    ASSERT_TRUE(in) << "the committed Hangul reference is missing";
    std::string line, all_syllables, all_expected;
    // The reference must list the block in order from 가: a gap, a repeat or a swapped line fails
    // the comparison with next at once.
    char32_t next = 0xAC00;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string hex, name;
        std::getline(fields, hex, '\t');
        const auto cp = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
        ASSERT_EQ(cp, next) << line;
        ++next;
        std::string expected;
        // The fields after the code point are jamo names in the order head, vowel, tail. For 값
        // they give "g ", "a " and "BX ", and the end mark makes it "g a BX . ".
        while (std::getline(fields, name, '\t')) {
            const auto it = phone_by_jamo_name().find(name);
            ASSERT_NE(it, phone_by_jamo_name().end()) << name;
            // A silent ㅇ head has an empty phone and must not leave a blank either, so 아 is
            // expected as "a . " and not as " a . ".
            if (!it->second.empty()) expected += it->second + " ";
        }
        expected += ". ";
        ASSERT_EQ(phones(utf8(cp)), expected) << hex;
        // Each code point divisible by 7, the first being U+AC05, is followed by "1 a,", while
        // all_expected gets nothing for it: these characters must leave no trace in the output.
        all_syllables += utf8(cp) + (cp % 7 == 0 ? "1 a," : "");
        all_expected += expected;
    }
    // 19 heads, 21 vowels and 28 tail choices make 11172 syllables, and 0xAC00 + 11172 is 0xD7A4,
    // so a reference that ends early fails here.
    EXPECT_EQ(next, 0xD7A4u);
    // All at once, with digits, Latin and punctuation between them: the same items in order, and
    // check_hangul keeps exactly the syllables.
    std::string syllables_only;
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) syllables_only += utf8(cp);
    // line is emptied and reused as the output, which matters because the function appends. The
    // count it returns is of syllables, not of phones.
    EXPECT_EQ(Krfront::append_hangul_phones(all_syllables, line = ""), 11172u);
    EXPECT_EQ(line, all_expected);
    std::string kept;
    Krfront::append_hangul_syllables(all_syllables, kept);
    EXPECT_EQ(kept, syllables_only);
}

TEST(HangulDecomposition, NamedSyllables) {
    const struct {
        const char* text;
        const char* items;
    } cases[] = {
        {"가", "g a . "},        {"힣", "h i h . "},       {"아", "a . "},          {"의", "Ui . "},
        {"으", "u . "},          {"우", "u . "},           {"값", "g a BX . "},     {"닭", "d a GX . "},
        {"밟", "b a LX . "},     {"한국어 ABC", "h a NX . g u GX . v . "},
        {"까닭에 1,2!", "G a . d a GX . e . "},
    };
    // Tail clusters do not keep the same side: 닭 ends in GX, from its second letter, but 밟 in LX,
    // from its first.
    for (const auto& c : cases) EXPECT_EQ(phones(c.text), c.items) << c.text;
}

TEST(HangulDecomposition, NothingButSyllablesCounts) {
    std::vector<std::string> texts = {"", "abc XYZ 0123456789 .,?!;", "\xE3\x84\xB1\xE3\x85\x8F",  // ㄱㅏ
                                      "\xE1\x84\x80\xE1\x85\xA1"};                                     // conjoining jamo
    // This range starts right after the last syllable 힣, and 0xABFF below stands right before 가,
    // so a bound off by one at either end gives a phone here.
    for (char32_t cp = 0xD7A4; cp <= 0xD7FF; ++cp) texts.push_back(utf8(cp));
    for (char32_t cp = 0x3131; cp <= 0x318E; ++cp) texts.push_back(utf8(cp));
    texts.push_back(utf8(0xABFF));
    for (const auto& t : texts) {
        std::string out, kept;
        EXPECT_EQ(Krfront::append_hangul_phones(t, out), 0u) << t;
        Krfront::append_hangul_syllables(t, kept);
        EXPECT_EQ(out, "");
        EXPECT_EQ(kept, "");
    }
}

TEST(HangulDecomposition, MalformedBytesNeverMakeASyllable) {
    // Some literals are split because a hex escape takes all the hex digits that follow it, so an
    // A or B meant as a letter would become part of the escape. In the last case the cut sequence
    // is dropped and reading resumes, so 가 and 각 both come out.
    const struct {
        std::string text;
        const char* items;
    } cases[] = {
        {"\xEA" "AB", ""},                     // a lead byte followed by ASCII
        {"\xEA\xB0", ""},                      // cut short at the end
        {"\xB0\x80\xEA\xB0\x80", "g a . "},    // stray continuation bytes, then 가
        {"\xE0\x8A\xB0", ""},                  // overlong
        {"\xED\xA0\x80", ""},                  // a surrogate
        {"\xEA\xB0\x80\xEA" "A\xEA\xB0\x81", "g a . g a GX . "},
    };
    for (const auto& c : cases) EXPECT_EQ(phones(c.text), c.items);
}

TEST(HangulDecomposition, LongTextIsNotCutAndTheLocaleStaysAlone) {
    // A null second argument only queries the locale. The name is copied because a later setlocale
    // call may overwrite the storage behind the pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "닭";
    std::string out;
    EXPECT_EQ(Krfront::append_hangul_phones(text, out), 5000u);
    // Each 닭 gives 9 bytes, so 45000 are expected; a size limit inside the conversion would show
    // as a shorter text.
    EXPECT_EQ(out.size(), 5000u * std::strlen("d a GX . "));
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

TEST(HangulPlainFunctions, AppendAndTables) {
    char dst[64] = "x ";
    kroman_process_line("가", dst);
    kroman_process_line("힣 z", dst);
    EXPECT_STREQ(dst, "x g a . h i h . ");

    char kept[32] = "";
    check_hangul("3개a의", kept);
    EXPECT_STREQ(kept, "개의");

    // Room for three letters, as in "yea" or "uae", and the closing zero.
    char phone[4];
    EXPECT_STREQ(kroman_head_from_index(11, phone), "");
    EXPECT_STREQ(kroman_head_from_index(18, phone), "h");
    EXPECT_STREQ(kroman_body_from_index(19, phone), "Ui");
    EXPECT_STREQ(kroman_tail_from_index(3, phone), "GX");
    // Outside the tables: an empty phone, not an end of the process.
    for (int bad : {-1, 19, 1000}) EXPECT_STREQ(kroman_head_from_index(bad, phone), "");
    // 21 and 28 are the first indexes past the vowels and the tails. Tails take 1 to 27, since 0
    // means a syllable without one.
    EXPECT_STREQ(kroman_body_from_index(21, phone), "");
    EXPECT_STREQ(kroman_tail_from_index(28, phone), "");

    char out[20] = "";
    int is_hangul = -1;
    // 0xAC01 lies 1 past 가, which makes head 0, vowel 0 and tail 1.
    EXPECT_EQ(kroman_convert(0xAC01, out, &is_hangul), 1);
    EXPECT_EQ(is_hangul, 1);
    EXPECT_STREQ(out, "g a GX . ");
    // Unlike kroman_process_line, this call replaces what out held: the phones of 각 are gone.
    EXPECT_EQ(kroman_convert(0x20AC, out, &is_hangul), 3);  // the euro sign in its own bytes
    EXPECT_EQ(is_hangul, 0);
    EXPECT_STREQ(out, "\xE2\x82\xAC");
    EXPECT_EQ(kroman_convert(0xD800, out, &is_hangul), -1);
    EXPECT_EQ(is_hangul, 0);
}

}  // namespace
