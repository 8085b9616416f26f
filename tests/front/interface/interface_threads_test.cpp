#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "front/cws/rnn_cws.h"
#include "front/g2p/g2p.h"
#include "front/interface/front_container.h"
#include "front/interface/interface.h"
#include "front/prosody/tiny_crf.h"
#include "front/tn/t2s_model.h"
#include "front/tn/tn_model.h"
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

std::vector<std::string> labelsOf(text_analyzer& ta, const std::string& text, char lang) {
    std::string t = text;
    std::vector<core_type::fragment> fragments;
    std::vector<std::string> labels;
    front::Alignment alignment;
    ta.ta(t, 0, fragments, labels, lang, alignment, nullptr);
    return labels;
}

// An English voice's analyser checks its Mandarin-only blocks at load and builds them when a text
// first needs them: every road gives the labels of an analyser that built them at load, also after
// the caller has overwritten the buffer the model came from (the models read the analyser's copy),
// and so does an analyser that reads lent bytes in place.
TEST(TextAnalyzerThreads, DeferredMandarinBlocksGiveTheEagerLabels) {
    const std::vector<std::pair<std::string, char>> requests = {
        {"你好世界。", 'c'},
        {"Good morning，你好2世界。", 'c'},
        {"<speak>你好<break time=\"300ms\"/>世界</speak>", 'c'},
        {"Good morning. How are you?", 'e'},
        {"<speak>Good <break strength=\"strong\"/>morning</speak>", 'e'},
        {"你好世界。", 'e'},
    };
    for (bool zstd : {false, true}) {
        auto model = small_model::frontModel(zstd, "v2.0.0");
        const std::vector<char> kept = model;
        text_analyzer eager(model.data(), static_cast<long>(model.size()), nullptr);
        text_analyzer deferred(tts::Cursor(model.data(), model.size()), nullptr, 'e');
        // Bytes that their owner keeps (a retained cursor) are read where they lie.
        tts::Cursor lent(kept.data(), kept.size());
        text_analyzer viewing(lent.markRetained(), nullptr, 0);
        ASSERT_TRUE(eager.ok());
        ASSERT_TRUE(deferred.ok());
        ASSERT_TRUE(viewing.ok());
        std::fill(model.begin(), model.end(), '\0');
        for (const auto& [text, lang] : requests) {
            const std::vector<std::string> want = labelsOf(eager, text, lang);
            ASSERT_FALSE(want.empty()) << text;
            EXPECT_EQ(labelsOf(deferred, text, lang), want) << text << " " << lang << " zstd " << zstd;
            EXPECT_EQ(labelsOf(viewing, text, lang), want) << text << " " << lang << " zstd " << zstd;
        }
    }
}

// Threads that reach the first use of a deferred table at the same moment all get the table built
// once: the normaliser's rules and the reading lists, as an analyser built at load has them.
TEST(TextAnalyzerThreads, DeferredTablesBuiltOnceWhenThreadsMeetTheirFirstUse) {
    const auto model = small_model::frontModel(false, "v2.0.0");
    front::FrontContainer container;
    ASSERT_TRUE(container.open(model.data(), model.size()));
    struct Models {
        std::unique_ptr<tn::tn_model> tn;
        std::unique_ptr<g2p::g2p_model> g2p;
    };
    auto load = [&](bool defer) {
        tts::Cursor c = container.retained_blocks();
        t2s::t2s_model t2s(c);
        Models m;
        m.tn = std::make_unique<tn::tn_model>(&c, container.version().c_str(), defer);
        rnn_cws::cws_model cws(c);
        tiny_crf::tiny_crf_model crf(c);
        m.g2p = std::make_unique<g2p::g2p_model>(c, container.version().c_str(), defer);
        EXPECT_TRUE(c.ok() && m.tn->ok() && cws.ok() && crf.ok() && m.g2p->ok());
        return m;
    };
    auto normalised = [](tn::tn_model& tn) {
        std::string text = "你好2世界", out;
        std::vector<core_type::norm_piece> pieces;
        std::vector<std::pair<wchar_t, int>> alignment;
        for (int i = 0; i < 5; ++i) alignment.emplace_back(L' ', i);
        tn.tn(text, out, pieces, alignment);
        return out;
    };
    Models eager = load(false);
    const std::string wantText = normalised(*eager.tn);
    const size_t wantWords = eager.g2p->word_readings().size();
    ASSERT_FALSE(wantText.empty());
    ASSERT_GT(wantWords, 0u);
    ASSERT_GT(eager.g2p->polyphone_rules().wordRules().size() + eager.g2p->polyphone_rules().charRules().size(), 0u);

    Models deferred = load(true);
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<std::string> texts(kThreads);
    std::vector<size_t> words(kThreads), chars(kThreads), rules(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            const auto& polyphone = deferred.g2p->polyphone_rules();
            rules[t] = polyphone.wordRules().size() + polyphone.charRules().size();
            if (t % 2) {
                words[t] = deferred.g2p->word_readings().size();
                chars[t] = deferred.g2p->char_readings().size();
                texts[t] = normalised(*deferred.tn);
            } else {
                texts[t] = normalised(*deferred.tn);
                chars[t] = deferred.g2p->char_readings().size();
                words[t] = deferred.g2p->word_readings().size();
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(texts[t], wantText) << t;
        EXPECT_EQ(words[t], wantWords) << t;
        EXPECT_EQ(chars[t], eager.g2p->char_readings().size()) << t;
        EXPECT_EQ(rules[t], eager.g2p->polyphone_rules().wordRules().size() +
                                eager.g2p->polyphone_rules().charRules().size())
            << t;
    }
}

}  // namespace
