// The five compiled-in question sets: their known questions by index, what compiling them gives, and
// how labels of each language answer them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "inference/question_sets.h"
#include "inference/questions.h"

namespace {

using inference::Questions;

// Copies questions first to last of a set into a new object and compiles them with init. The
// copies start at index 0, so load<ru_qs>(53, 1290) holds 1238 questions and its column 0 is
// question 53; with the default arguments column and question numbers agree. A failing init marks
// the test as failed, yet the object is still returned.
template <class Set>
std::unique_ptr<Questions> load(int first = 0, int last = Set::kCount - 1) {
    auto q = std::make_unique<Questions>();
    const Set set;
    q->count = last - first + 1;
    for (int k = first; k <= last; ++k) q->questionStrings[static_cast<size_t>(k - first)] = set.questions[static_cast<size_t>(k)];
    EXPECT_TRUE(q->init());
    return q;
}

// Replaces every {NAME} of a label layout by its value, or by the default when none is given.
std::string label(std::string layout, const std::map<std::string, std::string>& values, const std::string& missing) {
    std::string out;
    for (size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] != '{') {
            out += layout[i];
            continue;
        }
        // Every opening brace of a layout needs its closing one, because the name is cut out
        // between the two. For "{N16}" starting at i = 5, close is 9 and the name is the 3
        // characters from 6 on.
        const size_t close = layout.find('}', i);
        const std::string name = layout.substr(i + 1, close - i - 1);
        const auto found = values.find(name);
        out += found == values.end() ? missing : found->second;
        // The loop's ++i then steps past the closing brace. The inserted value is not scanned
        // again, so a brace inside a value would stay as it is.
        i = close;
    }
    return out;
}

std::vector<float> answer(const Questions& q, const std::string& text) {
    // Filled with -1.0 so that a column AnswerQuestion leaves unwritten fails the 0-or-1 check in
    // yes instead of passing for a "no".
    std::vector<float> row(static_cast<size_t>(q.rowSize()), -1.0f);
    q.AnswerQuestion(text.c_str(), row.data());
    return row;
}

// The questions in [first, last] that the label answers with 1.0.
std::vector<int> yes(const Questions& q, const std::string& text, std::vector<std::pair<int, int>> ranges) {
    const auto row = answer(q, text);
    std::vector<int> out;
    // Both ends of a range count, and the result follows the order of the ranges. Expected lists
    // are ascending, so callers give their ranges in ascending order too.
    for (auto [first, last] : ranges)
        for (int k = first; k <= last; ++k) {
            EXPECT_TRUE(row[static_cast<size_t>(k)] == 0.0f || row[static_cast<size_t>(k)] == 1.0f);
            if (row[static_cast<size_t>(k)] == 1.0f) out.push_back(k);
        }
    return out;
}

// Both ends are included: span(564, 590, 2) gives the 14 columns 564, 566, ... 590. The step of 2
// picks the at-most questions where a table alternates them with equality questions.
std::vector<int> span(int first, int last, int step = 1) {
    std::vector<int> out;
    for (int k = first; k <= last; k += step) out.push_back(k);
    return out;
}

// Appends without sorting, so the part with the lower columns goes first; otherwise the list would
// differ in order from what yes returns. The first argument is a copy, so the caller's vector
// keeps its contents.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <class Set>
void expectQuestions(const std::vector<std::pair<int, std::string>>& known) {
    // The size check does not stop the test and the lookups below have no range check, so an index
    // in a known list must be below kCount.
    const Set set;
    EXPECT_EQ(set.questions.size(), static_cast<size_t>(Set::kCount));
    for (const auto& [k, text] : known) EXPECT_EQ(set.questions[static_cast<size_t>(k)], text) << "question " << k;
}

// Length in bytes, and 0 when there are no patterns. The tests pin it per set: "=eng_sil/A:" makes
// 11 for Japanese, "-eng_sil+" makes 9 for Korean.
size_t longestPattern(const Questions& q) {
    size_t longest = 0;
    for (const std::string& p : q.patterns) longest = std::max(longest, p.size());
    return longest;
}

// ---------------------------------------------------------------------------------------------------

const char* const kMandarinLayout =
    "-{C}+{L}#{R}+{N1}${N2}+{N3}&{N4}+{N5}!{N6}+{N7}|{N8}+{N9};{N10}+{N11}={N12}+{N13}@{N14}+{N15}^{N16}+"
    "{N17}_{N18}+{N19}-{N20}#{N21}${N22}#{N23}&{N24}#{N25}!{N26}#{N27}|";

// Entries 402 to 406 show how a numeric field is laid out: value 0 first, then for each m from 1
// an equality question followed by an at-most question. For m = 2 these are 405, which asks for 2,
// and 406, which accepts 0, 1 or 2.
TEST(MandarinQuestionSet, KnownQuestions) {
    expectQuestions<inference::chi_qs>({
        {0, "*-a+*"},
        {88, "*-b+*,*-d+*,*-g+*,*-p+*,*-t+*,*-k+*,*-h+*,*-f+*,*-j+*,*-q+*,*-x+*,*-z+*,*-c+*,*-s+*,*-zh+*,"
             "*-ch+*,*-sh+*,*-l+*,*-m+*,*-n+*,*-r+*"},
        {112, "*+a#*"},
        {224, "*#a+*"},
        {336, "*+x$*"},
        {402, "*+0@*"},
        {403, "*+1@*"},
        {404, "*+0@*,*+1@*"},
        {405, "*+2@*"},
        {406, "*+0@*,*+1@*,*+2@*"},
        {561, "*^0+*,*^1+*,*^2+*,*^3+*,*^4+*"},
        {562, "*+0_*"},
        {563, "*+1_*"},
        {896, "*#1|"},
        {898, "*#1|,*#2|"},
        {905, "*-eng_sil+*"},
        {1005, "*-eng_sp+*,*-eng_sil+*"},
        {1208, "*-d+*,*-eng_d+*"},
        {1223, "*-h+*,*-eng_hh+*"},
        {1229, "*-u+*,*-eng_uh+*"},
        {1230, "*-u+*,*-eng_uw+*"},
        {1233, "*-pau+*,*-sil+*,*-eng_sp+*,*-eng_sil+*"},
        {1275, "*#ai+*,*#eng_ay+*"},
        {1277, "*#h+*,*#eng_hh+*"},
        {1285, "*#pau+*,*#sil+*,*#eng_sp+*,*#eng_sil+*"},
    });
    // Ties the constant to question 562, "*+0_*", which asks whether N17 is 0. If the table
    // shifts, the constant has to shift with it.
    EXPECT_EQ(inference::chi_qs::kDurationScaleColumn, 562);
}

TEST(MandarinQuestionSet, CompilesToItsDistinctPatterns) {
    auto q = load<inference::chi_qs>();
    // There are fewer patterns than the 1286 questions because equal ones are stored once:
    // question 404 reuses the patterns of 402 and 403 and adds none of its own.
    EXPECT_EQ(q->patterns.size(), 745u);
    // An empty pattern would hold for every label, as the first-place questions of the Russian set
    // do, so this set must yield none.
    EXPECT_EQ(std::count(q->patterns.begin(), q->patterns.end(), ""), 0);
    // The patterns of question k lie between offset k and offset k + 1. The first two questions
    // have one pattern each, hence 0, 1, 2.
    EXPECT_EQ(std::vector<short>(q->questionOffsets.begin(), q->questionOffsets.begin() + 3), (std::vector<short>{0, 1, 2}));
    EXPECT_EQ(q->rowSize(), 1286);
    EXPECT_TRUE(q->check_data());
}

TEST(MandarinQuestionSet, CurrentPhoneQuestions) {
    auto q = load<inference::chi_qs>();
    // The questions about C lie in three separate blocks. The layout has a second minus sign,
    // before N20, but a # follows that field, so a pattern of the form -phone+ can only match at
    // C.
    const std::vector<std::pair<int, int>> current{{0, 111}, {905, 1005}, {1208, 1233}};
    struct Case {
        const char* phone;
        std::vector<int> columns;
    };
    // One phone may answer several questions with the same pattern: 1229 and 1230 both list *-u+*,
    // so u sets both, although their eng_ alternatives differ.
    const Case cases[] = {
        {"a", {0, 89, 103, 108}},
        {"u", {63, 89, 104, 110, 1229, 1230}},
        {"eng_aa", {918, 946, 954, 956, 959, 965, 967, 971}},
        {"sil", {61, 90, 1232, 1233}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(yes(*q, label(kMandarinLayout, {{"C", c.phone}, {"L", "sil"}, {"R", "sil"}}, "x"), current), c.columns)
            << c.phone;
}

TEST(MandarinQuestionSet, DurationColumnAndItsRun) {
    auto q = load<inference::chi_qs>();
    const std::string zero = label(kMandarinLayout, {{"C", "a"}, {"L", "b"}, {"R", "sil"}, {"N16", "3"}, {"N17", "0"}}, "1");
    // N16 is 3, so its equality question 558 and the at-most questions 559 (up to 3) and 561 (up
    // to 4) hold. N17 is 0, so 562 holds, and so does each at-most question of that field, on the
    // even columns up to 590.
    EXPECT_EQ(yes(*q, zero, {{553, 590}}), join({558, 559, 561}, span(562, 590, 2)));
    const std::string one = label(kMandarinLayout, {{"C", "a"}, {"L", "b"}, {"R", "sil"}, {"N17", "1"}}, "2");
    EXPECT_EQ(answer(*q, one)[inference::chi_qs::kDurationScaleColumn], 0.0f);
    // With N17 at 1, column 562 falls to 0 and 563 takes its place, while the at-most questions
    // from 564 on still hold. The default of 2 for the other fields keeps them from supplying a 1.
    EXPECT_EQ(yes(*q, one, {{562, 590}}), join({563}, span(564, 590, 2)));
}

TEST(MandarinQuestionSet, LastFieldIsAskedWithoutClosingStar) {
    auto q = load<inference::chi_qs>();
    const std::string two = label(kMandarinLayout, {{"C", "a"}, {"L", "b"}, {"R", "sil"}, {"N27", "2"}}, "0");
    // The label ends in "#2|". Column 896 asks for 1 and stays 0, 897 asks for 2, and the even
    // columns from 898 on are at-most questions that include 2.
    EXPECT_EQ(yes(*q, two, {{896, 904}}), (std::vector<int>{897, 898, 900, 902, 904}));
}

// ---------------------------------------------------------------------------------------------------

const char* const kEnglishLayout =
    "{P1}^{P2}-{P3}+{P4}={P5}@{P6}_{P7}/A:{A1}_{A2}_{A3}/B:{B1}-{B2}-{B3}@{B4}-{B5}&{B6}-{B7}#{B8}-{B9}${B10}-"
    "{B11}!{B12}-{B13};{B14}-{B15}|{B16}/C:{C1}+{C2}+{C3}/D:{D1}_{D2}/E:{E1}+{E2}@{E3}+{E4}&{E5}+{E6}#{E7}+{E8}"
    "/F:{F1}_{F2}/G:{G1}_{G2}/H:{H1}={H2}^{H3}={H4}|{H5}/I:{I1}={I2}/J:{J1}+{J2}-{J3}";

// The value x counts as lowest in the cumulative questions: 558 accepts x or 1, while 550 asks for
// x alone. Question 1482 lists its patterns without a closing star because J3 ends the label.
TEST(EnglishQuestionSet, KnownQuestions) {
    expectQuestions<inference::eng_qs>({
        {0, "*aa^*,*ae^*,*ah^*,*ao^*,*aw^*,*ax^*,*axr^*,*ay^*,*eh^*,*el^*,*em^*,*en^*,*er^*,*ey^*,*ih^*,*ix^*,"
            "*iy^*,*ow^*,*oy^*,*uh^*,*uw^*"},
        {59, "*pau^*,*h#^*,*brth^*"},
        {60, "*aa^*"},
        {109, "*brth^*"},
        {110, "*^aa-*,*^ae-*,*^ah-*,*^ao-*,*^aw-*,*^ax-*,*^axr-*,*^ay-*,*^eh-*,*^el-*,*^em-*,*^en-*,*^er-*,"
              "*^ey-*,*^ih-*,*^ix-*,*^iy-*,*^ow-*,*^oy-*,*^uh-*,*^uw-*"},
        {550, "*@x_*"},
        {558, "*@x_*,*@1_*"},
        {907, "*|x/C:*"},
        {908, "*|novowel/C:*"},
        {1319, "*|L-L%/I:*"},
        {1476, "*-1"},
        {1482, "*-1,*-2,*-3,*-4"},
    });
    const inference::eng_qs set;
    const std::string& b6m19 = set.questions[690];  // B6, cumulative question for m = 19
    // The list runs x, 0, 1 and so on, with an additional 1x between 9 and 10. The three checks
    // pin its start, that place in the middle and its last 14 characters, which are the entries
    // for 18 and 19.
    EXPECT_EQ(b6m19.rfind("*&x-*,*&0-*,*&1-*,", 0), 0u) << b6m19;
    EXPECT_NE(b6m19.find(",*&9-*,*&1x-*,*&10-*,"), std::string::npos) << b6m19;
    EXPECT_EQ(b6m19.substr(b6m19.size() - 14), ",*&18-*,*&19-*") << b6m19;
}

TEST(EnglishQuestionSet, CompilesToItsDistinctPatterns) {
    auto q = load<inference::eng_qs>();
    EXPECT_EQ(q->patterns.size(), 794u);
    EXPECT_EQ(std::count(q->patterns.begin(), q->patterns.end(), ""), 0);
    // Question 0 lists 21 vowels, so question 1 starts at offset 21; its 27 patterns end at 48.
    EXPECT_EQ(std::vector<short>(q->questionOffsets.begin(), q->questionOffsets.begin() + 3), (std::vector<short>{0, 21, 48}));
    EXPECT_TRUE(q->check_data());
}

TEST(EnglishQuestionSet, FirstPhoneIsComparedAtTheLabelStart) {
    auto q = load<inference::eng_qs>();
    // P2 to P5 all hold ax, so a pattern for P1 that matched at another place would show up in the
    // first check below, where P1 is x and no column may be set.
    const std::map<std::string, std::string> base{{"P2", "ax"}, {"P3", "ax"}, {"P4", "ax"}, {"P5", "ax"}};
    auto with = [&](const char* p1) {
        auto v = base;
        v["P1"] = p1;
        return label(kEnglishLayout, v, "x");
    };
    EXPECT_EQ(yes(*q, with("x"), {{0, 109}}), std::vector<int>{});
    // ax and its classes, not axr although its pattern also begins with ax.
    EXPECT_EQ(yes(*q, with("ax"), {{0, 109}}), (std::vector<int>{0, 8, 11, 13, 18, 21, 22, 27, 65}));
    EXPECT_EQ(yes(*q, with("axr"), {{65, 66}}), std::vector<int>{66});
    EXPECT_EQ(yes(*q, with("pau"), {{0, 109}}), (std::vector<int>{59, 107}));
}

TEST(EnglishQuestionSet, LastFieldIsComparedAtTheLabelEnd) {
    auto q = load<inference::eng_qs>();
    struct Case {
        const char* j3;
        std::vector<int> columns;
    };
    // Columns 1476 to 1479 ask for 1 to 4 alone, and 1480 to 1482 for at most 2, 3 and 4. A J3 of
    // 3 therefore gives 1478, 1481 and 1482.
    const Case cases[] = {
        {"1", {1476, 1480, 1481, 1482}},
        {"11", {1476, 1480, 1481, 1482}},  // contains -1 and ends with the digit 1
        {"3", {1478, 1481, 1482}},
        {"x", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(yes(*q, label(kEnglishLayout, {{"P1", "b"}, {"J3", c.j3}}, "x"), {{1476, 1482}}), c.columns) << c.j3;
}

TEST(EnglishQuestionSet, CumulativeQuestionsAndTheValueOneX) {
    auto q = load<inference::eng_qs>();
    struct Case {
        const char* b6;
        std::vector<int> columns;
    };
    // A value v from 1 to 20 has its equality question at 651 + v and its cumulative one at 671 +
    // v. For 3 that is 654, then 674 and everything up to 691; 25 lies above the range and sets
    // nothing.
    const Case cases[] = {
        {"19", {670, 690, 691}},
        {"1x", {690, 691}},  // only a label that prints 1x matches that pattern
        {"3", join({654}, span(674, 691))},
        {"0", span(672, 691)},  // not asked alone, but inside every cumulative question
        {"25", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(yes(*q, label(kEnglishLayout, {{"P1", "b"}, {"B6", c.b6}}, "x"), {{651, 691}}), c.columns) << c.b6;
}

// ---------------------------------------------------------------------------------------------------

const char* const kJapaneseDefaultLabel =
    "xx^xx-sil+w=a/A:xx+xx+xx/B:xx-xx_xx/C:xx_xx+xx/D:04+xx_xx/E:xx_xx!xx_xx-xx/F:xx_xx#xx_xx@xx_xx|xx_xx"
    "/G:16_3%0_xx_xx/H:xx_xx/I:xx-xx@xx+xx&xx-xx|xx+xx/J:2_20/K:1+2-20";

// Only the five phones and the K fields vary here; the rest is written out as xx, the same text
// the tests pass as the default.
const char* const kJapaneseLayout =
    "{LL}^{L}-{C}+{R}={RR}/A:xx+xx+xx/B:xx-xx_xx/C:xx_xx+xx/D:xx+xx_xx/E:xx_xx!xx_xx-xx/F:xx_xx#xx_xx@xx_xx|"
    "xx_xx/G:xx_xx%xx_xx_xx/H:xx_xx/I:xx-xx@xx+xx&xx-xx|xx+xx/J:xx_xx/K:{K1}+{K2}-{K3}";

TEST(JapaneseQuestionSet, KnownQuestions) {
    expectQuestions<inference::jap_qs>({
        {0, "*a^*,*i^*,*u^*,*e^*,*o^*,*v^*,*b^*,*by^*,*m^*,*my^*,*w^*,*z^*,*j^*,*d^*,*dy^*,*n^*,*ny^*,*N^*,*r^*,"
            "*ry^*,*g^*,*gy^*,*y^*"},
        {2, "*sil^*,*pau^*"},
        {18, "*a^*,*A^*"},
        {21, "*a^*,*A^*"},
        {51, "*A^*"},
        {192, "*-sil+*,*-pau+*"},
        {474, "*=z/A:*"},
        {475, "*/A:xx+*"},
        {476, "*/A:-11+*"},
        {498, "*/A:11+*"},
        {518, "*+xx+*"},
        {603, "*-xx_*"},
        {606, "*-2_*,*-3_*"},
        {769, "*!xx_*"},
        {770, "*!0_*"},
        {771, "*!1_*"},
        {1832, "*-1*"},
        {1841, "*-10*"},
        {1842, "*-12*"},
        {1912, "*-82*"},
        {1993, "*-eng_sil+*"},
        {2093, "*-eng_sp+*,*-eng_sil+*"},
        {2094, "*eng_sil^*"},
        {2497, "*=eng_sp/A:*,*=eng_sil/A:*"},
        {2498, "*-b+*,-eng_b+*"},
        {2499, "*-ch+*,*-eng_ch+*"},
        {2504, "*-h+*,*-eng_h+*"},
        {2506, "*-k+*,-eng_k+*"},
        {2522, "*-pau+*,*-sil+*,*-eng_sp+*,*-eng_sil+*"},
        {2523, "*b^*,eng_b^*"},
        {2531, "*k^*,eng_k^*"},
        {2548, "*^b-*,^eng_b-*"},
        {2556, "*^k-*,^eng_k-*"},
        {2573, "*+b=*,+eng_b=*"},
        {2581, "*+k=*,+eng_k=*"},
        {2598, "*=b/A:*,=eng_b/A:*"},
        {2606, "*=k/A:*,=eng_k/A:*"},
        {2622, "*=pau/A:*,*=sil/A:*,*=eng_sp/A:*,*=eng_sil/A:*"},
    });
    const inference::jap_qs set;
    // Each of the five phone places has a block of 95 questions, so 18, 113, 208, 303 and 398 are
    // the same question at successive places. Its text occurs again three places later, and both
    // copies must stay, since removing one would shift all later columns.
    for (int k : {18, 113, 208, 303, 398}) EXPECT_EQ(set.questions[static_cast<size_t>(k)], set.questions[static_cast<size_t>(k + 3)]) << k;
    // The at-most questions of A1: the 90 values -10 .. -99 first, then their irregular tails.
    auto endsWith = [](const std::string& s, const std::string& tail) {
        // The size comparison comes first because the subtraction is unsigned and would wrap
        // around for a text shorter than the tail.
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    std::string down;  // -1 .. -9
    for (int v = 1; v <= 9; ++v) down += ",*/A:-" + std::to_string(v) + "+*";
    // The at-most question for a value v from -9 to 9 is 508 + v: 499 for -9, 506 for -2, 517 for
    // 9. Up to -2 the tail counts down from -9; from 507 on the single digits stand in the order
    // -1 to -9 instead.
    EXPECT_EQ(set.questions[499].rfind("*/A:-10+*,*/A:-11+*,", 0), 0u);
    EXPECT_TRUE(endsWith(set.questions[499], ",*/A:-99+*,*/A:-9+*")) << set.questions[499];
    EXPECT_TRUE(endsWith(set.questions[506], ",*/A:-99+*,*/A:-9+*,*/A:-8+*,*/A:-7+*,*/A:-6+*,*/A:-5+*,*/A:-4+*,*/A:-3+*,*/A:-2+*"));
    EXPECT_TRUE(endsWith(set.questions[507], ",*/A:-99+*" + down)) << set.questions[507];
    EXPECT_TRUE(endsWith(set.questions[508], ",*/A:-99+*" + down + ",*/A:0+*"));
    EXPECT_TRUE(endsWith(set.questions[517], ",*/A:-99+*" + down + ",*/A:1+*,*/A:2+*,*/A:3+*,*/A:4+*,*/A:5+*,*/A:6+*,*/A:7+*,*/A:8+*,*/A:9+*"));
}

TEST(JapaneseQuestionSet, CompilesToItsDistinctPatterns) {
    auto q = load<inference::jap_qs>();
    // The 2623 questions refer to patterns 22001 times, but only 1421 differ. The last offset
    // equals the number of references, which closes the range of the final question.
    EXPECT_EQ(q->patternIndices.size(), 22001u);
    EXPECT_EQ(q->questionOffsets.back(), 22001);
    EXPECT_EQ(q->patterns.size(), 1421u);
    EXPECT_EQ(longestPattern(*q), 11u);
    EXPECT_TRUE(q->check_data());
}

TEST(JapaneseQuestionSet, DefaultLabelAnswers183Questions) {
    auto q = load<inference::jap_qs>();
    const auto all = yes(*q, kJapaneseDefaultLabel, {{0, 2622}});
    EXPECT_EQ(all.size(), 183u);
    for (int k : {192, 276, 475, 1850, 2515}) EXPECT_NE(std::find(all.begin(), all.end(), k), all.end()) << k;
    EXPECT_EQ(yes(*q, kJapaneseDefaultLabel, {{0, 189}}), std::vector<int>{});  // LL and L
    // G1 of 16 is above its range; G2 of 3 answers its equality question and the at-most ones from 3.
    EXPECT_EQ(yes(*q, kJapaneseDefaultLabel, {{1022, 1069}}), join({1050}, span(1061, 1069)));
    // K3 patterns end in a digit: compared with the label's last character too.
    EXPECT_EQ(answer(*q, kJapaneseDefaultLabel)[1833], 0.0f);
    // The default label ends in "-20": it contains -2 but its last character is 0, so 1833 stays
    // 0. With "-11" at the end the label contains -1 and ends in 1, which is enough for question
    // 1832, while none of the next ten holds.
    std::string k3 = kJapaneseDefaultLabel;
    k3.replace(k3.size() - 2, 2, "11");
    EXPECT_EQ(answer(*q, k3)[1832], 1.0f);
    EXPECT_EQ(yes(*q, k3, {{1832, 1842}}), std::vector<int>{1832});
}

TEST(JapaneseQuestionSet, IrregularPairsAnswerAsTheirIdentityTwins) {
    auto q = load<inference::jap_qs>();
    // The first number of a pair is a question whose eng_ alternative lacks the opening star, the
    // second its plain counterpart. The counterparts of b are 58, 153, 248, 343 and 438, one per
    // phone place and 95 apart; those of k start at 72.
    const std::pair<int, int> twins[] = {{2498, 248}, {2506, 262}, {2523, 58},  {2531, 72},  {2548, 153},
                                         {2556, 167}, {2573, 343}, {2581, 357}, {2598, 438}, {2606, 452}};
    const char* const phones[] = {"b", "k", "eng_b", "eng_k", "a"};
    int held = 0;
    // Runs through all 125 combinations of LL, L and C. R and RR are derived from LL and L, yet
    // still take every phone. For i = 7 the places are eng_b, k, b, eng_k, eng_k.
    for (int i = 0; i < 5 * 5 * 5; ++i) {
        const std::string text = label(kJapaneseLayout,
                                       {{"LL", phones[i % 5]}, {"L", phones[i / 5 % 5]}, {"C", phones[i / 25]},
                                        {"R", phones[(i + 1) % 5]}, {"RR", phones[(i / 5 + 2) % 5]}},
                                       "xx");
        const auto row = answer(*q, text);
        for (auto [odd, twin] : twins) {
            EXPECT_EQ(row[static_cast<size_t>(odd)], row[static_cast<size_t>(twin)]) << odd << " " << text;
            // Counts the pairs that hold, since two answers of 0 are equal as well. Without the
            // check after the loop, 1250 comparisons of 0 with 0 would pass.
            held += row[static_cast<size_t>(twin)] == 1.0f;
        }
    }
    EXPECT_GT(held, 100);
    // The LL core h^ does not hold for a label that begins with ch^.
    EXPECT_EQ(yes(*q, label(kJapaneseLayout, {{"LL", "ch"}, {"L", "a"}, {"C", "a"}, {"R", "a"}, {"RR", "a"}}, "xx"), {{60, 60}, {68, 68}}),
              std::vector<int>{60});
}

// ---------------------------------------------------------------------------------------------------

const char* const kKoreanLayout =
    "-{C}+{L}#{R}+x$x+x&x+x!x+x|{f1}+{f2};{f3}+{f4}={f5}+{f6}@{f7}+{f8}^{f9}+{f10}_{f11}+{f12}-{f13}#{f14}${f15}#"
    "{f16}&{f17}#{f18}!{f19}#{f20}|";

TEST(KoreanQuestionSet, KnownQuestions) {
    expectQuestions<inference::kor_qs>({
        {0, "*-sil+*"},
        {47, "*-b+*,*-B+*,*-BX+*"},
        {180, "*|x+*"},
        {207, "*+0@*,*+1@*"},
        {527, "*#1$*,*#2$*"},
        {708, "*-eng_sil+*"},
        {1064, "*#pau+*,*#sil+*,*#eng_sp+*,*#eng_sil+*"},
    });
}

TEST(KoreanQuestionSet, CompilesToItsDistinctPatterns) {
    auto q = load<inference::kor_qs>();
    EXPECT_EQ(q->questionOffsets.back(), 6781);
    EXPECT_EQ(q->patterns.size(), 575u);
    EXPECT_EQ(longestPattern(*q), 9u);
    EXPECT_TRUE(q->check_data());
}

TEST(KoreanQuestionSet, PhoneQuestions) {
    auto q = load<inference::kor_qs>();
    // As in the Mandarin set, the questions about C lie in three blocks, and the expected columns
    // are listed in block order.
    const std::vector<std::pair<int, int>> current{{0, 59}, {708, 808}, {1011, 1028}};
    struct Case {
        const char* phone;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {"u", {33, 57, 1024, 1025}},  // not 34: -u+ does not occur in a label whose phone is ua
        {"ua", {34, 57}},
        {"eng_hh", {741, 750, 753, 754, 757, 770, 777, 781, 784, 786, 788, 789, 792, 794, 1022}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(yes(*q, label(kKoreanLayout, {{"C", c.phone}, {"L", "a"}, {"R", "a"}}, "0"), current), c.columns) << c.phone;
}

TEST(KoreanQuestionSet, FieldQuestions) {
    auto q = load<inference::kor_qs>();
    // A pause keeps x in every field: the x questions of fields 1 to 5 and nothing from field 6 on.
    for (const char* pause : {"sil", "pau", "eng_sil", "eng_sp"})
        EXPECT_EQ(yes(*q, label(kKoreanLayout, {{"C", pause}, {"L", "a"}, {"R", "a"}}, "x"), {{180, 707}}),
                  (std::vector<int>{180, 185, 190, 195, 200}))
            << pause;
    const std::string f7 = label(kKoreanLayout, {{"C", "a"}, {"L", "a"}, {"R", "a"}, {"f7", "11"}}, "1");
    // A value v has its equality question at 233 + 2v and its at-most question at 234 + 2v. For 11
    // these are 255 and 256, and each later at-most question up to 334 holds too.
    EXPECT_EQ(yes(*q, f7, {{234, 334}}), join({255}, span(256, 334, 2)));
    const std::string sixty = label(kKoreanLayout, {{"C", "a"}, {"L", "a"}, {"R", "a"}, {"f15", "60"}}, "1");
    // 60 is larger than any value asked for here, so even the widest at-most question stays 0.
    EXPECT_EQ(yes(*q, sixty, {{552, 650}}), std::vector<int>{});
}

// ---------------------------------------------------------------------------------------------------

const char* const kRussianLayout =
    "ru|{P1}^{P2}-{P3}+{P4}={P5}@{P6}_{P7}/A:{A1}_{A2}_{A3}/B:{B1}-{B2}-{B3}@{B4}-{B5}&{B6}-{B7}#{B8}-{B9}${B10}-"
    "{B11}!{B12}-{B13};{B14}-{B15}|{B16}/C:{C1}+{C2}+{C3}/D:{D1}_{D2}/E:{E1}+{E2}@{E3}+{E4}&{E5}+{E6}#{E7}+{E8}"
    "/F:{F1}_{F2}/G:{G1}_{G2}/H:{H1}={H2}^{H3}={H4}|{H5}/I:{I1}={I2}/J:{J1}+{J2}-{J3}/K:";

TEST(RussianQuestionSet, KnownQuestions) {
    expectQuestions<inference::ru_qs>({
        {0, "|i^*,|I^*,|e^*,|a^*,|o^*,|u^*"},
        {9, "|i^*"},
        {53, "*^i-*,*^I-*,*^e-*,*^a-*,*^o-*,*^u-*"},
        {273, "*@x_*,*@1_*"},
        {623, "*|novowel/C:*"},
        {667, "*/D:Ncm1_*,*/D:Ncm2_*,*/D:Ncm3_*,*/D:Ncm4_*,*/D:Ncm5_*,*/D:Ncm6_*"},
        {1127, "*|L-L%/I:*"},
        {1290, "*-1/K:*,*-2/K:*,*-3/K:*,*-4/K:*"},
    });
}

TEST(RussianQuestionSet, QuestionsFrom53CompileToTheirDistinctPatterns) {
    // Leaves out the 53 questions of the first place, whose missing opening star gives empty
    // patterns or none at all. What remains can be counted like the other sets.
    auto q = load<inference::ru_qs>(53, 1290);
    EXPECT_EQ(q->questionOffsets.back(), 4678);
    EXPECT_EQ(q->patterns.size(), 811u);
    EXPECT_EQ(longestPattern(*q), 11u);
    EXPECT_NE(std::find(q->patterns.begin(), q->patterns.end(), "|novowel/C:"), q->patterns.end());
}

TEST(RussianQuestionSet, FirstPlaceQuestionsWithoutOpeningStar) {
    auto q = load<inference::ru_qs>();
    // Each class question of the first place yields an empty pattern first and so holds for every
    // label; the single-phone questions there yield none and never hold.
    const inference::ru_qs set;
    for (int k = 0; k <= 8; ++k) {
        std::vector<std::string> cores;
        // Collects the patterns in the order the scan reports them; each view is copied into a
        // string, so nothing depends on its lifetime after the callback.
        Questions::scanQuestion(set.questions[static_cast<size_t>(k)], [&](std::string_view p) { cores.emplace_back(p); });
        ASSERT_FALSE(cores.empty()) << k;
        EXPECT_EQ(cores.front(), "") << k;
    }
    // An ordinary label, a text that literally contains the alternative |a^ of question 0, and an
    // empty text all give the same answers: what the first place holds plays no part.
    for (const std::string& text : {label(kRussianLayout, {{"P3", "a"}}, "x"), std::string("|a^"), std::string()})
        EXPECT_EQ(yes(*q, text, {{0, 52}}), span(0, 8)) << text;
}

TEST(RussianQuestionSet, FieldQuestions) {
    auto q = load<inference::ru_qs>();
    struct Case {
        std::map<std::string, std::string> fields;
        int first, last;
        std::vector<int> columns;
    };
    // The fields follow the scheme of the English set. B7 has its equality question at 407 + v and
    // its at-most one at 427 + v, so 15 gives 422 and then 442 to 447. A G1 of x sets only at-most
    // questions.
    const Case cases[] = {
        {{{"P3", "a"}}, 106, 158, {106, 118}},
        {{{"G1", "x"}}, 973, 1013, span(1002, 1013)},
        {{{"B7", "15"}}, 407, 447, join({422}, span(442, 447))},
        {{{"B6", "25"}}, 366, 406, {}},
        {{{"B6", "1x"}}, 366, 406, {405, 406}},
        {{{"B6", "10"}}, 366, 406, join({376}, span(396, 406))},
        {{{"B16", "novowel"}}, 622, 630, {623}},
        {{{"B16", "o"}}, 622, 630, {624, 629}},
        {{{"D1", "Ncm2"}}, 650, 702, {662, 667}},
        {{{"H5", "L-H%"}}, 1127, 1131, {1128}},
        {{{"J3", "3"}}, 1284, 1290, {1286, 1289, 1290}},
    };
    for (const Case& c : cases) {
        auto fields = c.fields;
        // emplace leaves an existing key alone, so the P3 of the first case stays "a" while the
        // other phone places become sil.
        for (const char* place : {"P1", "P2", "P3", "P4", "P5"}) fields.emplace(place, "sil");
        EXPECT_EQ(yes(*q, label(kRussianLayout, fields, "x"), {{c.first, c.last}}), c.columns) << c.fields.begin()->first;
    }
}

// ---------------------------------------------------------------------------------------------------

TEST(QuestionSetChoice, ByLanguageCode) {
    struct Case {
        char language;
        int voice;   // questions a neural voice takes
        int facade;  // questions the batch facade takes
    };
    // The two functions differ for two codes: for 'r' a voice takes 1286 questions and the facade
    // all 1291, and for the unknown code 'x' a voice still gets 1286 while the facade gets 0.
    const Case cases[] = {
        {'c', 1286, 1286}, {'e', 1483, 1483}, {'j', 2623, 2623}, {'k', 1065, 1065}, {'r', 1286, 1291}, {'x', 1286, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inference::voiceQuestionCount(c.language), c.voice) << c.language;
        auto q = std::make_unique<Questions>();
        EXPECT_EQ(inference::fillVoiceQuestions(c.language, *q), c.voice) << c.language;
        EXPECT_EQ(q->count, c.voice);
        EXPECT_EQ(q->questionStrings[0].empty(), false);
        auto f = std::make_unique<Questions>();
        EXPECT_EQ(inference::fillFacadeQuestions(c.language, *f), c.facade) << c.language;
        EXPECT_EQ(f->count, c.facade);
    }
    // Filling only copies the question texts and sets the count; init has to follow before rowSize
    // can be relied on.
    auto q = std::make_unique<Questions>();
    inference::fillVoiceQuestions('k', *q);
    EXPECT_EQ(q->questionStrings[0], "*-sil+*");
    EXPECT_EQ(q->questionStrings[1064], "*#pau+*,*#sil+*,*#eng_sp+*,*#eng_sil+*");
    ASSERT_TRUE(q->init());
    EXPECT_EQ(q->rowSize(), 1065);
}

}  // namespace
