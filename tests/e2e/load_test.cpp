// Every built voice under more threads than the machine has cores, through libttsengine.so as a host
// uses it: each thread opens a handle, speaks one fixed sentence twice and closes it, round robin over
// the voices, until the time is up. Every utterance must have the sample count of the same voice's
// utterance from a single thread (the durations must not depend on the threads' timing) and its
// loudness within 1 dB (the vocoder's noise rows are drawn at random, so the samples themselves may
// differ).
//
// TTS_LOAD_SECONDS sets how long the threads run (CTest sets it), TTS_LOAD_THREADS how many run
// (default: the cores plus four, at least 16).
#include "e2e_voice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

struct Result {
    size_t samples = 0;
    double decibels = 0.0;  // mean square level relative to full scale
};

Result resultOf(const std::vector<short>& s) {
    double sum = 0.0;
    for (short v : s) sum += static_cast<double>(v) * v;
    const double mean = s.empty() ? 0.0 : sum / static_cast<double>(s.size());
    return {s.size(), 10.0 * std::log10(mean / (32768.0 * 32768.0) + 1e-12)};
}

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    const long n = std::strtol(v, nullptr, 10);
    return n > 0 && n < 100000 ? static_cast<int>(n) : fallback;
}

struct Voice {
    std::string name;
    std::string text;
    Result want;
};

// One handle's life: open, the sentence twice, close. False when the voice does not open.
bool speakTwice(const Voice& v, Result out[2]) {
    void* h = e2e::openVoice(v.name);
    if (!h) return false;
    for (int i = 0; i < 2; ++i) out[i] = resultOf(e2e::samplesOf(h, v.text));
    finalize(h);
    return true;
}

TEST(Load, EveryVoiceOnMoreThreadsThanCoresKeepsItsLengthAndLoudness) {
    std::vector<Voice> voices;
    for (const e2e::VoiceSentence& v : e2e::builtNeuralVoices()) voices.push_back({v.voice, v.text, {}});
    if (e2e::missingVoice("english-hmm").empty()) voices.push_back({"english-hmm", e2e::kEnglishSentence, {}});
    if (voices.empty()) GTEST_SKIP() << "no voice was built";
    testing::internal::CaptureStdout();  // progress lines of every utterance

    for (Voice& v : voices) {
        Result r[2];
        ASSERT_TRUE(speakTwice(v, r)) << v.name;
        ASSERT_GT(r[0].samples, 0u) << v.name;
        EXPECT_EQ(r[0].samples, r[1].samples) << v.name << ": the same sentence twice on one handle";
        v.want = r[0];
    }

    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int threads = envInt("TTS_LOAD_THREADS", std::max(16, cores + 4));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(envInt("TTS_LOAD_SECONDS", 20));
    struct Count {
        long utterances = 0, differ = 0, failedOpens = 0;
        std::string first;  // the first difference seen
    };
    std::vector<Count> counts(voices.size());
    std::mutex m;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (size_t i = static_cast<size_t>(t); std::chrono::steady_clock::now() < until; ++i) {
                const size_t k = i % voices.size();
                const Voice& v = voices[k];
                Result r[2];
                const bool opened = speakTwice(v, r);
                std::lock_guard<std::mutex> lock(m);
                Count& c = counts[k];
                if (!opened) {
                    ++c.failedOpens;
                    continue;
                }
                for (const Result& got : r) {
                    ++c.utterances;
                    if (got.samples == v.want.samples && std::fabs(got.decibels - v.want.decibels) <= 1.0) continue;
                    if (c.differ++ == 0)
                        c.first = std::to_string(got.samples) + " samples at " + std::to_string(got.decibels) +
                                  " dB instead of " + std::to_string(v.want.samples) + " at " +
                                  std::to_string(v.want.decibels) + " dB";
                }
            }
        });
    }
    for (std::thread& th : pool) th.join();
    testing::internal::GetCapturedStdout();

    for (size_t k = 0; k < voices.size(); ++k) {
        const Count& c = counts[k];
        std::fprintf(stderr, "%s: %ld utterances on %d threads, %ld differ\n", voices[k].name.c_str(),
                     c.utterances, threads, c.differ);
        EXPECT_EQ(c.failedOpens, 0) << voices[k].name;
        EXPECT_EQ(c.differ, 0) << voices[k].name << ", first: " << c.first;
    }
}

}  // namespace
