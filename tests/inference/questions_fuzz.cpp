// Fuzz target: arbitrary questions (every line but the last) and a label (the last line). The compiled
// table must answer exactly as the per-pattern rule, and never read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "inference/questions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= input.size() && lines.size() < 64;) {
        const size_t end = std::min(input.find('\n', start), input.size());
        lines.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    const std::string label(lines.back());
    lines.pop_back();

    auto q = std::make_unique<inference::Questions>();
    q->count = static_cast<int>(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) q->questionStrings[k] = std::string(lines[k]);
    if (!q->init()) __builtin_trap();
    std::vector<float> row(static_cast<size_t>(q->rowSize()) + 1, -1.0f);
    q->AnswerQuestion(label.c_str(), row.data());
    if (row.back() != -1.0f) __builtin_trap();

    const std::string_view cut(label.c_str());  // the label is read up to its first NUL
    for (int k = 0; k < q->count; ++k) {
        bool holds = false;
        inference::Questions::scanQuestion(q->questionStrings[static_cast<size_t>(k)], [&](std::string_view p) {
            holds = holds || inference::Questions::patternHolds(p, cut);
        });
        if (row[static_cast<size_t>(k)] != (holds ? 1.0f : 0.0f)) __builtin_trap();
    }
    return 0;
}
