// Several requests at once, each with its own pipeline record, on the shared images, tables and English
// front end: every thread gets the labels a lone request gets.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "front-english/eng_entry.h"
#include "road_fixture.h"

namespace {

const char* const kTexts[] = {
    "りんごを3本買いました。", "機械学習です。", "これは何ですか?", "ありがとう。Hello, world",
    "2024年4月1日に1234円を払いました。", "キャーと叫んだ。", "ＡＢＣの歌を歌う。",
};

std::vector<std::vector<std::string>> labelsOfAll() {
    road_test::LoadedRecord r;
    std::vector<std::vector<std::string>> out;
    if (!r.loaded) return out;
    for (const char* text : kTexts) out.push_back(Open_JTalk_Parse(&r.record, text));
    return out;
}

TEST(JtalkThreads, ConcurrentRequestsGiveTheSameLabels) {
    ROAD_REQUIRE_DICTIONARY();
    ROAD_REQUIRE_ENGLISH();
    testing::internal::CaptureStderr();
    const std::vector<std::vector<std::string>> expected = labelsOfAll();
    ASSERT_EQ(expected.size(), std::size(kTexts));
    constexpr int kThreads = 4, kRounds = 5;
    std::vector<std::vector<std::vector<std::string>>> got(kThreads * kRounds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&got, t] {
            for (int r = 0; r < kRounds; ++r) got[t * kRounds + r] = labelsOfAll();
        });
    for (std::thread& th : threads) th.join();
    testing::internal::GetCapturedStderr();
    for (const auto& g : got) EXPECT_EQ(g, expected);
}

}  // namespace
