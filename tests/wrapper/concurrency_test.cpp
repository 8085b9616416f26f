// Voices opened, used and closed on several threads at once.
#include "ttsengine.h"

#include "voice_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class ConcurrencyTest : public VoiceFixture {};

TEST_F(ConcurrencyTest, OpenAndFinalizeManyVoices) {
    // Odd rounds open an HMM voice and even ones a neural voice, in language k when i is a
    // multiple of 3 and c otherwise. Counters back at zero show that finalize released every
    // vocoder and front end.
    for (int i = 0; i < 200; ++i) {
        void* h = (i % 2) ? openHmm() : openNeural(i % 3 ? 'c' : 'k');
        ASSERT_NE(h, nullptr) << i;
        finalize(h);
    }
    EXPECT_EQ(record->liveVocoders.load(), 0);
    EXPECT_EQ(record->frontEnds.load(), 0);
}

TEST_F(ConcurrencyTest, DifferentHandlesSynthesiseConcurrently) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "x:10 ";
    void* reference = openNeural();
    ASSERT_NE(reference, nullptr);
    // Read in chunks of 4096, while the threads below use sizes from 1000 to 1006; equal samples
    // therefore also show that the chunk size does not change the audio.
    const std::vector<short> want = readUtterance(reference, text.c_str(), 4096);
    finalize(reference);

    constexpr int kThreads = 4;
    std::vector<std::vector<short>> got(kThreads);
    // Each thread writes to its own element and the vectors are not resized while threads run, so
    // no lock is needed; the results are read after the joins.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                void* h = (t % 2) ? openNeural() : openHmm();
                if (!h) {
                    ++failures[static_cast<size_t>(t)];
                    continue;
                }
                setVolume(h, 1.0f);
                addEcho(h, 0.01f, 0.3f);
                const std::vector<short> out = readUtterance(h, text.c_str(), 1000 + 2 * t);
                // The first reading of a neural voice carries the echo and is not compared. After
                // resetEcho the same handle must give the reference again, sample for sample.
                if (t % 2) {
                    resetEcho(h);
                    got[static_cast<size_t>(t)] = readUtterance(h, text.c_str(), 1000 + 2 * t);
                } else if (out.size() != 3000) {
                    ++failures[static_cast<size_t>(t)];
                }
                finalize(h);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << t;
        if (t % 2) {
            EXPECT_EQ(got[static_cast<size_t>(t)], want) << t;
        }
    }
    EXPECT_EQ(record->liveVocoders.load(), 0);
}

}  // namespace
