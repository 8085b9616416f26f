#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "front/interface/interface.h"
#include "small_front_model.h"

namespace {

// Voices analyse on their own threads; the analysers share only read-only process state.
TEST(TextAnalyzerThreads, AnalysersOnSeveralThreadsAgree) {
    const auto model = small_model::frontModel(true);
    std::vector<std::vector<std::string>> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
            for (int i = 0; i < 20; ++i) {
                std::string text = "你好ＰＭ２世界，你好。";
                std::vector<core_type::fragment> fragments;
                front::Alignment alignment;
                results[t].clear();
                ta.ta(text, 0, fragments, results[t], 'c', alignment, nullptr);
            }
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_FALSE(results[0].empty());
    for (const auto& r : results) EXPECT_EQ(r, results[0]);
}

}  // namespace
