// The Korean driver's own steps on stubbed analyses: the filter, line breaks, analysis lines and tags,
// word ends, English runs, levels to suffixes and pauses, long text, and what the host keeps.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "front-japan/korea/kr_analysis.h"
#include "front-japan/korea/kr_label.h"
#include "front-japan/korea/kr_phones.h"
#include "front-japan/korea/korean_parse.h"

namespace {

using List = std::vector<std::string>;

// An analyser that hands back a fixed analysis and remembers what it was asked.
struct StubAnalyser {
    std::string analysis;
    std::vector<std::string> asked;
    Krfront::MorphAnalyser fn() {
        return [this](const std::string& text) {
            asked.push_back(text);
            return analysis;
        };
    }
};

// One morpheme per blank-separated word, tagged NNG: enough to drive the later steps on long text.
std::string words_as_morphemes(const std::string& text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) out += text.substr(pos, end - pos) + "\tNNG,*,F\n";
        pos = end + 1;
    }
    return out + "EOS\n";
}

const Krfront::EnglishAnalyser kHelloRecords = [](const std::string&) {
    return List{"eng_hh ;--;   ;  ;  ;  ;   ;", "eng_ax ;--;syl;  ;  ;  ;   ;", "eng_l ;--;   ;  ;  ;  ;   ;",
                "eng_ow ;--;syl;pw;pp;  ;   ;", "eng_sp ;--;   ;  ;  ;  ;   ;"};
};

struct Outcome {
    List labels;
    Krfront::KoreanStages stages;
    StubAnalyser analyser;
};

void run(const std::string& text, const std::string& analysis, Outcome& r,
         const Krfront::EnglishAnalyser* english = &kHelloRecords) {
    r.analyser.analysis = analysis;
    Krfront::KoreanSteps steps;
    steps.analyse = r.analyser.fn();
    steps.english = english;
    Krfront::korean_parse_with(text, steps, r.labels, &r.stages);
}

TEST(KoreanFilter, KeepsAsciiAndHangulAndFoldsFullWidthAscii) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"漢字", ""},                                     // Han
        {"caf\xC3\xA9", "caf"},                            // Latin-1 letter
        {"\xEF\xBC\xA1\xEF\xBC\x91", "A1"},                // full-width A and 1
        {"１２，３４５．６７％", "12,345.67%"},             // full-width digits and signs
        {"\xEF\xBC\x81\xEF\xBD\x9E", "!~"},                // the first and last full-width forms
        {"\xEF\xBC\x80\xEF\xBD\x9F\xE3\x80\x80\xEF\xBF\xA6", ""},  // U+FF00, U+FF5F, U+3000, U+FFE6
        {"a\tb\x01\n", "a\tb\x01\n"},                      // controls and blanks stay
        {"한국\xED\x9E\xA4", "한국\xED\x9E\xA4"},          // U+D7A4 passes the filter
        {"가\xEA\xB0", "가"},                              // cut short at the end
        {"\xEA" "AB", "AB"},                               // a lead byte before ASCII is no character
        {"\xEA\xB0" "A", "A"},
        {"\x80\xBF가", "가"},                              // stray continuation bytes
        {"\xC0\xAF" "a", "a"},                             // overlong "/"
        {"\xE0\x80\xAF", ""},
        {"\xF0\x9F\x98\x80!", "!"},                        // four-byte character
    };
    for (const auto& c : cases) {
        std::string out = "old";
        filter_korean(c.in, out);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(KoreanDriver, NothingLeftGivesTheSilenceLabelAlone) {
    // Voices were trained on this text, "a" as the previous phone included.
    EXPECT_STREQ(Krfront::kSilenceLabel, "-sil+a#sil+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|");
    for (const std::string text : {"", "漢字", "\xC3\xA9\xC3\xA8", "\xEF\xBD\x9F"}) {
        Outcome r;
        r.labels = {"kept"};
        run(text, "가\tNNG\nEOS\n", r);
        EXPECT_EQ(r.labels, (List{"kept", Krfront::kSilenceLabel})) << text;
        EXPECT_TRUE(r.analyser.asked.empty());
    }
}

TEST(KoreanDriver, NoMorphemeGivesSilSil) {
    Outcome r;
    run("가", "", r);
    EXPECT_EQ(r.stages.marked, (List{"sil", "sil"}));
    List expected;
    Krfront::append_korean_labels({"sil", "sil"}, expected);
    EXPECT_EQ(r.labels, expected);
}

TEST(KoreanDriver, LineBreaksEndSentences) {
    Outcome r;
    run("가\r\n나\n다\r라", "", r);
    ASSERT_EQ(r.analyser.asked.size(), 1u);
    EXPECT_EQ(r.analyser.asked[0], "가. . 나. 다. 라");
}

TEST(AnalysisLines, SurfacesAndTags) {
    const struct {
        std::string analysis;
        List surfaces, tags;
    } cases[] = {
        {"학교\tNNG,*,F\n에\tJKB,*\nEOS\n", {"학교", "에"}, {"NNG", "JKB"}},
        // A feature not starting with a capital repeats the tag before it (empty on the first line).
        {"x\t*,*\n가\tVV+EC\n.\t.,x\n", {"x", "가", "."}, {"", "VV", "VV"}},
        {"a\tSL\nEOS\nb\tNNG\n", {"a"}, {"SL"}},           // nothing after EOS
        {"a\tSL\nb\tNNG", {"a"}, {"SL"}},                  // nor after the last newline
        {std::string("a\tSL\n\0b\tNNG\n", 13), {"a"}, {"SL"}},  // nor from a NUL on
        {"\tNNG\n", {""}, {""}},                           // "%*s" takes the feature as the field
        {"notab\n", {"notab"}, {""}},
    };
    for (const auto& c : cases) {
        List surfaces, tags;
        Krfront::read_analysis(c.analysis, surfaces, tags);
        EXPECT_EQ(surfaces, c.surfaces) << c.analysis;
        EXPECT_EQ(tags, c.tags) << c.analysis;
    }
}

TEST(WordEnds, PairsSeparatedAnywhereInTheText) {
    const struct {
        std::string text;
        List surfaces, marked;
    } cases[] = {
        {"나는 학교에", {"나", "는", "학교", "에"}, {"나", "는 ", "학교", "에"}},
        // The same pair written apart elsewhere marks every place it stands.
        {"학교에 가 학교 에", {"학교", "에", "가", "학교", "에"}, {"학교 ", "에 ", "가 ", "학교 ", "에"}},
        // Surfaces are tested as given: a blank added to one is not part of the next pair.
        {"a b c", {"a", "b", "c"}, {"a ", "b ", "c"}},
        {"ab c", {"a", "b", "c"}, {"a", "b ", "c"}},
        {"a  b", {"a", "b"}, {"a", "b"}},
        {"x", {"x"}, {"x"}},
        {"ab ba", {"a", "b", "b", "a"}, {"a", "b ", "b", "a"}},
    };
    for (const auto& c : cases) {
        List s = c.surfaces;
        Krfront::mark_word_ends(c.text, s);
        EXPECT_EQ(s, c.marked) << c.text;
    }
}

TEST(WordEnds, SameAnswersAsAPlainSearchOnRepetitiveText) {
    // Many pairs of every shape over a text full of near matches.
    std::string text;
    List surfaces;
    unsigned seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::string s((seed >> 16) % 3 + 1, "ab"[(seed >> 20) & 1]);
        surfaces.push_back(s);
        text += s;
        if ((seed >> 24) % 3 == 0) text += ' ';
    }
    List expected = surfaces;
    for (std::size_t i = 1; i < surfaces.size(); ++i)
        if (text.find(surfaces[i - 1] + " " + surfaces[i]) != std::string::npos) expected[i - 1] += ' ';
    Krfront::mark_word_ends(text, surfaces);
    EXPECT_EQ(surfaces, expected);
}

TEST(KoreanDriver, LatinOnlyTextIsOneEnglishRun) {
    std::vector<std::string> asked;
    const Krfront::EnglishAnalyser english = [&asked](const std::string& text) {
        asked.push_back(text);
        return kHelloRecords(text);
    };
    Outcome r;
    run("hello world", "hello\tSL\nworld\tSL\nEOS\n", r, &english);
    EXPECT_EQ(asked, (List{"hello  world "}));
    EXPECT_EQ(r.stages.marked, (List{"sil", "eng_hh", "eng_ax;syl", "eng_l", "eng_ow;pp", "eng_sp", "sil"}));
    EXPECT_EQ(r.labels.size(), r.stages.marked.size());
}

TEST(KoreanDriver, LevelsBecomeSuffixesAndPauses) {
    Outcome r;
    // 가나 다, 라. : default levels 1 2 4(comma) 4(full stop, last).
    run("가나 다, 라.", "가\tNNG\n나\tNNG\n다\tNNG\n,\tSC\n라\tNNG\n.\tSF\nEOS\n", r);
    EXPECT_EQ(r.stages.levels, (std::vector<float>{1.0f, 2.0f, 4.0f, 4.0f}));
    // The last syllable at 4.0 takes ";ip" and no "pau": the closing "sil" follows.
    EXPECT_EQ(r.stages.marked,
              (List{"sil", "g", "a;syl", "n", "a;pw", "d", "a;ip", "pau", "r", "a;ip", "sil"}));
    EXPECT_EQ(r.labels.size(), r.stages.marked.size());
}

TEST(KoreanPhones, PhraseLevelAtTheEndStillPauses) {
    Krfront::PhoneText phones;
    phones.text = "sil g a . n a . d a . sil";
    phones.syllable_token = {0, 1, 2};
    EXPECT_EQ(Krfront::marked_phones(phones, {3.0f, 0.5f, 3.0f}),
              (List{"sil", "g", "a;pp", "pau", "n", "a", "d", "a;pp", "pau", "sil"}));
    // A syllable whose token has no level gets no suffix; the index never runs past the list.
    EXPECT_EQ(Krfront::marked_phones(phones, {2.0f}), (List{"sil", "g", "a;pw", "n", "a", "d", "a", "sil"}));
}

TEST(KoreanDriver, SyllablesAfterAnEnglishWordTakeTheirOwnLevels) {
    Outcome r;
    run("가나 hello 다라", "가\tNNG\n나\tNNG\nhello\tSL\n다\tNNG\n라\tNNG\nEOS\n", r);
    ASSERT_EQ(r.stages.tokens, (List{"가", "나 ", "hello ", "다", "라"}));
    EXPECT_EQ(r.stages.levels, (std::vector<float>{1.0f, 2.0f, 2.0f, 1.0f, 2.0f}));
    // 다 takes its own 1.0, not the 2.0 of the English token before it.
    EXPECT_EQ(r.stages.marked, (List{"sil", "g", "a;syl", "n", "a;pw", "eng_hh", "eng_ax;syl", "eng_l",
                                     "eng_ow;pp", "eng_sp", "d", "a;syl", "r", "a;pw", "sil"}));
}

TEST(KoreanDriver, LongSentenceKeepsEverySyllable) {
    const std::string syllables[] = {"가", "나", "다", "라"};
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += syllables[i % 4];
        if (i % 4 == 3) text += ' ';
    }
    Outcome r;
    run(text, words_as_morphemes(text), r);
    ASSERT_EQ(r.stages.tokens.size(), 20000u);
    std::size_t ends = 0;
    for (const auto& m : r.stages.marked) ends += m.find(';') != std::string::npos;
    EXPECT_EQ(ends, 20000u);
    EXPECT_EQ(r.labels.size(), r.stages.marked.size());
    EXPECT_EQ(r.labels.size(), 2u + 2u * 20000u);  // two sils, two phones per syllable, no pause
}

TEST(KoreanDriver, HostLocaleStaysAndCallsAppend) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Without an installed Korean image set nothing is analysed: sil, sil.
    List labels = {"earlier"};
    korean_parse("한국어 ABC", labels);
    korean_parse(nullptr, labels);
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0], "earlier");
    EXPECT_EQ(labels[3], Krfront::kSilenceLabel);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
