// The compiled-in sets are exactly what the generator makes of its rules today.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "inference/question_sets.h"

namespace {

// Runs the Python generator through a pipe, splits its output into lines and compares them in
// order with the questions compiled into each set. Any failure to run it comes back as an empty
// list, which the count check in compare() then reports.
std::vector<std::string> generate(const std::string& set) {
    const std::string command = std::string(QUESTIONS_PYTHON3) + " " + TTS_QUESTIONS_GENERATOR + " --dump " + set;
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    // A failed exit status discards whatever was already read, so partial output is not compared.
    if (pclose(pipe) != 0) return {};
    size_t start = 0;
    // Each line needs its newline; text after the last one is dropped.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

template <class Set>
void compare(const std::string& name) {
    const auto lines = generate(name);
    // Stops before the loop below could index past the end of lines.
    ASSERT_EQ(lines.size(), static_cast<size_t>(Set::kCount)) << name << ": the generator failed or changed the count";
    const auto set = std::make_unique<Set>();
    for (int k = 0; k < Set::kCount; ++k)
        ASSERT_EQ(set->questions[static_cast<size_t>(k)], lines[static_cast<size_t>(k)]) << name << " question " << k;
}

TEST(QuestionSetSources, MatchTheGenerator) {
    if (access(QUESTIONS_PYTHON3, X_OK) != 0) GTEST_SKIP() << "python3 (" << QUESTIONS_PYTHON3 << ") is not installed";
    compare<inference::chi_qs>("mandarin");
    compare<inference::eng_qs>("english");
    compare<inference::jap_qs>("japanese");
    compare<inference::kor_qs>("korean");
    compare<inference::ru_qs>("russian");
}

}  // namespace
