#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "front/interface/interface.h"
#include "small_front_model.h"

namespace {

// Voices analyse on their own threads, with Mandarin and English text; the analysers share only the
// English front end, started by the first and stopped by the last.
TEST(TextAnalyzerThreads, AnalysersOnSeveralThreadsAgree) {
    const auto model = small_model::frontModel(true);
    std::vector<std::vector<std::string>> results(4), english(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
            for (int i = 0; i < 20; ++i) {
                std::string text = "你好ＰＭ２世界，Good morning，你好。";
                std::vector<core_type::fragment> fragments;
                front::Alignment alignment;
                results[t].clear();
                ta.ta(text, 0, fragments, results[t], 'c', alignment, nullptr);
                std::string words = "Good morning. How are you?";
                english[t].clear();
                ta.ta(words, 0, fragments, english[t], 'e', alignment, nullptr);
            }
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_FALSE(results[0].empty());
    ASSERT_GT(english[0].size(), 10u);
    for (size_t t = 0; t < results.size(); ++t) {
        EXPECT_EQ(results[t], results[0]);
        EXPECT_EQ(english[t], english[0]);
    }
}

}  // namespace
