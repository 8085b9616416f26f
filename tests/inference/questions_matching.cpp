// Question matching on small hand-made sets: how questions are cut into patterns, how a pattern is
// decided against a label, and the compile / answer life cycle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "inference/questions.h"

namespace {

using inference::Questions;

std::vector<std::string> scan(const std::string& question) {
    std::vector<std::string> out;
    Questions::scanQuestion(question, [&](std::string_view p) { out.emplace_back(p); });
    return out;
}

std::unique_ptr<Questions> compiled(const std::vector<std::string>& set) {
    auto q = std::make_unique<Questions>();
    q->count = static_cast<int>(set.size());
    for (size_t k = 0; k < set.size(); ++k) q->questionStrings[k] = set[k];
    EXPECT_TRUE(q->init());
    return q;
}

std::vector<float> answer(const Questions& q, const std::string& label) {
    std::vector<float> row(static_cast<size_t>(q.rowSize()) + 1, -7.0f);  // one guard float
    q.AnswerQuestion(label.c_str(), row.data());
    EXPECT_EQ(row.back(), -7.0f) << "wrote past the row";
    row.pop_back();
    return row;
}

TEST(QuestionScan, CutsPatternsOutOfQuestions) {
    struct Case {
        const char* question;
        std::vector<std::string> patterns;
    };
    const Case cases[] = {
        {"*-a+*", {"-a+"}},
        {"*-b+*,*-d+*,*-g+*", {"-b+", "-d+", "-g+"}},
        {"*-1,*-2", {"-1", "-2"}},  // the question's end closes the last pattern
        {"*#1|", {"#1|"}},
        {"*#1|,*#2|", {"#1|", "#2|"}},
        {"-a+", {}},    // no star: no pattern
        {"-a+*", {}},   // the only star is the last character
        {"", {}},
        {"*", {}},
        // A first pattern without its opening star: empty up to the comma, then the same start runs on
        // to the next star.
        {"|i^*,|I^*", {"", ",|I^"}},
        {"|i^*,|I^*,|e^*", {"", ",|I^"}},
        {"**", {""}},
        {"*a**b*", {"a", "b"}},   // a closing star never opens the next pattern
        {"*a*,**", {"a", ""}},
        {"*a}*", {"a"}},     // '}' closes a pattern like ','
        {"*a*,-b+*", {"a"}},  // text that no star opens is never a pattern
        {"*ab", {"ab"}},
        {"*a,", {"a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(scan(c.question), c.patterns) << c.question;
}

TEST(QuestionMatch, AnchorsAndPlainSubstrings) {
    struct Case {
        const char* pattern;
        const char* label;
        bool holds;
    };
    const Case cases[] = {
        {"+0_", "x+0_3", true},                // neither letter first nor digit last: anywhere
        {"+0_", "x+1_3", false},
        {"aa^", "aa^b-ax+y", true},            // letter first: also the label's first two characters
        {"aa^", "x^aa-b+y", false},
        {"aa^", "aa^x-aa^", true},
        {"aa^", "ab-aa^", false},
        {"ax^", "axr^b", false},               // occurs nowhere
        {"b^", "ab^c", false},                 // occurs, but the label begins with ab
        {"b^", "b^c", true},
        {"h^", "ch^a", false},
        {"a", "a", true},                      // one letter: the label must be exactly that letter
        {"a", "ab", false},
        {"a", "ba", false},
        {"-2", "x-2", true},                   // digit last: also the label's last character
        {"-2", "x-22", true},
        {"-2", "x-12", false},
        {"-2", "x-2y-12", true},
        {"-1", "x-11", true},
        {"-1", "x-1y", false},
        {"/A:-3+", "q/A:-3+1", true},
        {"", "anything", true},                // the empty pattern holds for every label
        {"", "", true},
        {"-a", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Questions::patternHolds(c.pattern, c.label), c.holds) << c.pattern << " in " << c.label;
        // The compiled object decides the same way.
        auto q = compiled({std::string("*") + c.pattern + "*"});
        if (*c.pattern == '\0') q = compiled({"**"});
        EXPECT_EQ(answer(*q, c.label), std::vector<float>{c.holds ? 1.0f : 0.0f}) << c.pattern << " in " << c.label;
    }
}

TEST(QuestionCompile, StoresEachPatternOnceAndKeepsQuestionRanges) {
    auto q = compiled({"*-a+*", "*+b#*,*-a+*", "no star", "*-c+*,*+b#*,*-a+*", "|x^*,|y^*"});
    EXPECT_EQ(q->patterns, (std::vector<std::string>{"-a+", "+b#", "-c+", "", ",|y^"}));
    EXPECT_EQ(q->patternIndices, (std::vector<short>{0, 1, 0, 2, 1, 0, 3, 4}));
    EXPECT_EQ(q->questionOffsets, (std::vector<short>{0, 1, 3, 3, 6, 8}));
    EXPECT_EQ(q->rowSize(), 5);
    EXPECT_EQ(answer(*q, "x-a+y"), (std::vector<float>{1, 1, 0, 1, 1}));
    EXPECT_EQ(answer(*q, "x-c+y"), (std::vector<float>{0, 0, 0, 1, 1}));
    EXPECT_EQ(answer(*q, "x+b#y"), (std::vector<float>{0, 1, 0, 1, 1}));
    EXPECT_EQ(answer(*q, "zzz"), (std::vector<float>{0, 0, 0, 0, 1}));
}

TEST(QuestionCompile, RepeatedInitGivesTheSameTables) {
    auto q = compiled({"*-a+*,*-b+*", "*-b+*", "*^1-*"});
    const auto patterns = q->patterns;
    const auto indices = q->patternIndices;
    const auto offsets = q->questionOffsets;
    const auto before = answer(*q, "x-b+y^1-z");
    ASSERT_TRUE(q->init());
    EXPECT_EQ(q->patterns, patterns);
    EXPECT_EQ(q->patternIndices, indices);
    EXPECT_EQ(q->questionOffsets, offsets);
    EXPECT_EQ(answer(*q, "x-b+y^1-z"), before);
}

TEST(QuestionCompile, RecompilingAnotherSetReplacesTheOldOne) {
    auto q = compiled({"*-a+*", "*-b+*"});
    q->count = 1;
    q->questionStrings[0] = "*-b+*";
    ASSERT_TRUE(q->init());
    EXPECT_EQ(q->patterns, std::vector<std::string>{"-b+"});
    EXPECT_EQ(answer(*q, "x-b+"), std::vector<float>{1});
    EXPECT_EQ(answer(*q, "x-a+"), std::vector<float>{0});
}

TEST(QuestionCompile, CheckDataLooksAtTheFirstThreeOffsets) {
    auto q = std::make_unique<Questions>();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(q->check_data());  // never compiled
    EXPECT_NE(testing::internal::GetCapturedStderr().find("check data failed!"), std::string::npos);

    EXPECT_TRUE(compiled({"*-a+*"})->check_data());
    EXPECT_TRUE(compiled({"none", "*-a+*"})->check_data());
    // Compiled, but its first two questions have no pattern: reported as not compiled.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(compiled({"none", "none", "*-a+*"})->check_data());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("check data failed!"), std::string::npos);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(compiled({})->check_data());
    testing::internal::GetCapturedStdout();
}

TEST(QuestionAnswer, RowsLieEndToEndAndNothingElseIsWritten) {
    auto q = compiled({"*-a+*", "*-b+*,*-c+*", "*+0_*"});
    std::vector<std::string> labels{"x-a+y+0_", "x-c+y", "q"};
    std::vector<float> matrix(3 * 3 + 2, -7.0f);
    float* m = matrix.data();
    float* const keep = m;
    q->genOneHotLabel(labels, m);
    EXPECT_EQ(m, keep);
    EXPECT_EQ(matrix, (std::vector<float>{1, 0, 1, 0, 1, 0, 0, 0, 0, -7, -7}));

    std::vector<std::string> none;
    std::vector<float> untouched(4, -7.0f);
    float* u = untouched.data();
    q->genOneHotLabel(none, u);
    EXPECT_EQ(untouched, std::vector<float>(4, -7.0f));
}

TEST(QuestionAnswer, UncompiledObjectWritesNothing) {
    auto q = std::make_unique<Questions>();
    q->count = 2;
    q->questionStrings[0] = "*-a+*";
    float row[2] = {-7.0f, -7.0f};
    q->AnswerQuestion("x-a+", row);
    EXPECT_EQ(row[0], -7.0f);
    std::vector<std::string> labels{"x-a+"};
    float* m = row;
    q->genOneHotLabel(labels, m);
    EXPECT_EQ(row[0], -7.0f);
    EXPECT_EQ(q->rowSize(), 0);
}

TEST(QuestionAnswer, LabelIsReadUpToItsFirstNul) {
    auto q = compiled({"*-a+*", "*-b+*"});
    std::vector<std::string> labels{std::string("x-a+\0-b+", 8)};
    std::vector<float> matrix(2);
    float* m = matrix.data();
    q->genOneHotLabel(labels, m);
    EXPECT_EQ(matrix, (std::vector<float>{1, 0}));
}

TEST(QuestionCompile, LongPatternsAreKeptWhole) {
    const std::string longText(120, 'q');
    auto q = compiled({"*/" + longText + "/*"});
    ASSERT_EQ(q->patterns.size(), 1u);
    EXPECT_EQ(q->patterns[0], "/" + longText + "/");
    EXPECT_EQ(answer(*q, "a/" + longText + "/b"), std::vector<float>{1});
    EXPECT_EQ(answer(*q, "a/" + longText.substr(1) + "/b"), std::vector<float>{0});
}

// Sets that the 16-bit tables cannot hold are refused instead of wrapping around.
TEST(QuestionCompile, RefusesSetsBeyondTheSixteenBitTables) {
    struct Case {
        const char* what;
        int lastPatterns;  // 2520 questions of 13 patterns, then one of this many
        bool distinct;     // every pattern of the set differs, or every question repeats 0_ .. 12_
        bool accepted;
    };
    const Case cases[] = {
        {"32767 distinct patterns", 7, true, true},
        {"32768 distinct patterns", 8, true, false},
        {"32767 occurrences of 13 patterns", 7, false, true},
        {"32768 occurrences of 13 patterns", 8, false, false},
    };
    for (const Case& c : cases) {
        auto q = std::make_unique<Questions>();
        q->count = 2521;
        int next = 0;
        for (int k = 0; k < q->count; ++k) {
            const int n = k < 2520 ? 13 : c.lastPatterns;
            std::string question;
            for (int p = 0; p < n; ++p, ++next) question += (p ? ",*" : "*") + std::to_string(c.distinct ? next : p) + "_*";
            q->questionStrings[static_cast<size_t>(k)] = question;
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(q->init(), c.accepted) << c.what;
        const std::string out = testing::internal::GetCapturedStderr();
        if (c.accepted) {
            EXPECT_EQ(q->rowSize(), 2521) << c.what;
            EXPECT_EQ(q->questionOffsets.back(), 32767) << c.what;
            EXPECT_EQ(q->patterns.size(), c.distinct ? 32767u : 13u) << c.what;
            std::vector<float> row(2521);
            q->AnswerQuestion("x-32766_y", row.data());
            EXPECT_EQ(row[1], c.distinct ? 0.0f : 1.0f) << c.what;  // 13_ .. 25_, or 0_ .. 12_
            EXPECT_EQ(row.back(), 1.0f) << c.what;
        } else {
            EXPECT_NE(out.find("question set refused"), std::string::npos) << c.what;
            EXPECT_TRUE(q->questionOffsets.empty()) << c.what;
            EXPECT_TRUE(q->patterns.empty()) << c.what;
            float row[1] = {-7.0f};
            q->AnswerQuestion("x-7_y", row);
            EXPECT_EQ(row[0], -7.0f) << c.what;
        }
    }
}

TEST(QuestionCompile, RefusesACountOutsideTheSlots) {
    for (int count : {-1, Questions::kMaxQuestions + 1}) {
        auto q = std::make_unique<Questions>();
        q->count = count;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(q->init()) << count;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("question set refused"), std::string::npos);
        EXPECT_TRUE(q->questionOffsets.empty());
    }
}

}  // namespace
