/*
 * Checks that labels come out the same when several threads analyse text at once: a single call
 * made beforehand gives the expected text, and the final result of each of four threads must equal
 * it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "front-english/eng_entry.h"
#include "text_fixture.h"

namespace {

// Calls on different threads share only the voice and the compiled-in tables, which they only read.
TEST(EntryThreads, ConcurrentCallsGiveTheSameLabels) {
    ASSERT_NE(InitEng(), nullptr);
    english_text_test::TestLexicon lex;
    auto labels = [] {
        int count = 0, tc = 0;
        int tw[1000];
        char** out = Flite_HTS_Engine_synthesize(nullptr, "the cat sat, on 12 mats.", &count, tw, &tc, 'e');
        std::string all;
        for (int i = 0; out && i < count; ++i) {
            all += out[i];
            all += '\n';
            std::free(out[i]);
        }
        std::free(out);
        return all;
    };
    const std::string expected = labels();
    std::vector<std::string> got(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            // Each thread writes its own element of a vector that is never resized, so no lock is
            // needed.
            for (int k = 0; k < 20; ++k) got[t] = labels();
        });
    for (auto& th : threads) th.join();
    for (const std::string& g : got) EXPECT_EQ(g, expected);
}

}  // namespace
