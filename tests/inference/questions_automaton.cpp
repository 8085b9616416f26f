// The compiled automaton against a plain reading of the rules: every question scanned afresh, every
// pattern looked for with a substring search and the two anchoring rules. Random small sets stress
// overlapping and nested patterns; the real sets are answered for labels spliced from their own
// patterns.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "inference/question_sets.h"
#include "inference/questions.h"

namespace {

using inference::Questions;

// Answers each label twice, once by the compiled tables and once by applying the rules pattern by
// pattern, and requires equal rows. The reference shares scanQuestion with the compiled side, so
// it checks how patterns are matched, not how questions are cut. init() has to succeed before a
// row is sized or answered.
bool referenceHolds(const std::string& p, const std::string& label) {
    if (std::strstr(label.c_str(), p.c_str()) == nullptr) return false;
    // Leaves before p[0] and p.back() are read; an empty pattern holds for every label.
    if (p.empty()) return true;
    const char c = p[0];
    // A one-letter pattern compares its terminator with the label's second character, so "a" holds
    // for "a" but not for "ab". The search above has already ruled out an empty label.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return label.c_str()[0] == p[0] && label.c_str()[1] == p.c_str()[1];
    // Reached only when the first character is no letter: "-2" holds for "x-22" but not for
    // "x-2y", while "a1" is decided by the label's start alone.
    if (p.back() >= '0' && p.back() <= '9') return label.back() == p.back();
    return true;
}

std::vector<float> reference(const Questions& q, const std::string& label) {
    std::vector<float> row;
    for (int k = 0; k < q.count; ++k) {
        // One holding pattern is enough; a question without patterns stays 0.
        bool holds = false;
        Questions::scanQuestion(q.questionStrings[static_cast<size_t>(k)], [&](std::string_view p) {
            holds = holds || referenceHolds(std::string(p), label);
        });
        row.push_back(holds ? 1.0f : 0.0f);
    }
    return row;
}

std::vector<float> compiledAnswer(const Questions& q, const std::string& label) {
    std::vector<float> row(static_cast<size_t>(q.rowSize()));
    q.AnswerQuestion(label.c_str(), row.data());
    return row;
}

// Both bounds are inclusive, so empty texts occur. The alphabet must not be empty, and a character
// listed twice is drawn twice as often.
std::string randomText(std::mt19937& rng, const std::string& alphabet, int maxLength) {
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string s(static_cast<size_t>(length(rng)), ' ');
    for (char& c : s) c = alphabet[pick(rng)];
    return s;
}

TEST(QuestionAutomaton, RandomSmallSetsAnswerAsThePlainRules) {
    std::mt19937 rng(20261226);
    for (int round = 0; round < 300; ++round) {
        auto q = std::make_unique<Questions>();
        q->count = 1 + static_cast<int>(rng() % 12);
        for (int k = 0; k < q->count; ++k) q->questionStrings[static_cast<size_t>(k)] = randomText(rng, "ab1-**,,}", 14);
        ASSERT_TRUE(q->init());
        for (int l = 0; l < 40; ++l) {
            const std::string label = randomText(rng, "aab1-", 12);
            ASSERT_EQ(compiledAnswer(*q, label), reference(*q, label)) << "round " << round << " label " << label;
        }
    }
}

template <class Set>
void checkRealSet(unsigned seed) {
    auto q = std::make_unique<Questions>();
    {
        const Set set;
        q->count = Set::kCount;
        for (int k = 0; k < Set::kCount; ++k) q->questionStrings[static_cast<size_t>(k)] = set.questions[static_cast<size_t>(k)];
    }
    ASSERT_TRUE(q->init());
    std::mt19937 rng(seed);
    // Needs the patterns that init() has just filled in; with none, size() - 1 would wrap around.
    std::uniform_int_distribution<size_t> pick(0, q->patterns.size() - 1);
    int answeredYes = 0;
    for (int l = 0; l < 200; ++l) {
        // A label made of pieces of the set's own patterns, so that many of them hold at once.
        std::string label = randomText(rng, "xaeb", 2);
        const int pieces = 1 + static_cast<int>(rng() % 30);
        // The random tail may end in a digit, which gives patterns ending in a digit a chance to
        // hold.
        for (int i = 0; i < pieces; ++i) label += q->patterns[pick(rng)] + randomText(rng, "x0123_", 2);
        const auto got = compiledAnswer(*q, label);
        ASSERT_EQ(got, reference(*q, label)) << label;
        for (float v : got) answeredYes += v == 1.0f;
    }
    // Guards against agreement on rows of zeros: the 200 labels must average more than one yes
    // each.
    EXPECT_GT(answeredYes, 200);
}

TEST(QuestionAutomaton, RealSetsAnswerAsThePlainRules) {
    checkRealSet<inference::chi_qs>(1);
    checkRealSet<inference::eng_qs>(2);
    checkRealSet<inference::jap_qs>(3);
    checkRealSet<inference::kor_qs>(4);
    checkRealSet<inference::ru_qs>(5);
}

}  // namespace
