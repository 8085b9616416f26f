// Eight handles opened and spoken from eight threads at once: two each of the Mandarin, English,
// Japanese and Korean voices, each thread with its own speed, volume and chunk capacity. Every thread must get exactly the samples
// that one handle alone gives for its settings (the vocoder's noise is deterministic), so nothing of
// one voice reaches another through the state the voices share.
#include "e2e_voice.h"

#include "vocoder/synthesis_realtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct VoiceSetup {
    const char* voice;
    float speed;
    float volume;
};

// Thread t runs setup t % 8 of those built: the two voices of a language share its process-wide images.
const VoiceSetup kSetups[] = {{"mandarin", 1.0f, 2.0f}, {"english", 1.0f, 2.0f}, {"japanese", 1.0f, 2.0f},
                              {"korean", 1.0f, 2.0f},   {"mandarin", 0.8f, 1.0f}, {"english", 1.2f, 0.5f},
                              {"japanese", 0.8f, 1.0f}, {"korean", 1.2f, 0.5f}};

const std::vector<std::string>& sentences(const std::string& voice) {
    static const std::vector<std::string> mandarin = {e2e::kMandarinSentence, "你好，世界。Hello world!",
                                                      "<speak>重庆<break time=\"200ms\"/>火锅</speak>"};
    static const std::vector<std::string> english = {e2e::kEnglishSentence, "Hello world, 3 apples.",
                                                     "<speak>One <break time=\"200ms\"/> two.</speak>"};
    static const std::vector<std::string> japanese = {e2e::kJapaneseSentence, "東京は晴れ、3度です。",
                                                      "NASAの\nロケット"};
    static const std::vector<std::string> korean = {e2e::kKoreanSentence, "서울은 맑고 3도입니다.",
                                                    "NASA의\n로켓"};
    if (voice == "english") return english;
    if (voice == "japanese") return japanese;
    if (voice == "korean") return korean;
    return mandarin;
}

// Opens the voice with the setup's settings (applied from the next text on) and reads each sentence.
std::vector<std::vector<short>> run(const VoiceSetup& s, int capacity, bool* opened) {
    std::vector<std::vector<short>> out;
    void* h = e2e::openVoice(s.voice);
    *opened = h != nullptr;
    if (!h) return out;
    setSpeed(h, s.speed);
    setVolume(h, s.volume);
    for (const std::string& text : sentences(s.voice)) out.push_back(e2e::speak(h, text, capacity).samples);
    finalize(h);
    return out;
}

TEST(Threads, EightHandlesOnEightThreadsSpeakAsEachAlone) {
    // The setups of the voices that were built (a missing one is named); the threads share them out.
    std::vector<VoiceSetup> setups;
    for (const VoiceSetup& s : kSetups) {
        const std::string missing = e2e::missingVoice(s.voice);
        if (missing.empty()) {
            setups.push_back(s);
        } else {
            std::fprintf(stderr, "skipping the %s voice: %s\n", s.voice, missing.c_str());
        }
    }
    if (setups.empty()) GTEST_SKIP() << "no voice was built";
    voc::setDeterministicNoise(true);
    testing::internal::CaptureStdout();
    std::vector<std::vector<std::vector<short>>> want;
    for (const VoiceSetup& s : setups) {
        bool opened = false;
        want.push_back(run(s, 8192, &opened));
        ASSERT_TRUE(opened) << s.voice;
    }

    constexpr int kThreads = 8;
    std::vector<std::vector<std::vector<short>>> got(kThreads);
    bool opened[kThreads] = {};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Start together, so that the openings overlap as well as the utterances.
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            got[static_cast<size_t>(t)] = run(setups[static_cast<size_t>(t) % setups.size()], 1000 + 642 * t, &opened[t]);
        });
    }
    for (std::thread& th : threads) th.join();
    testing::internal::GetCapturedStdout();
    voc::setDeterministicNoise(false);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_TRUE(opened[t]) << "thread " << t;
        EXPECT_TRUE(got[static_cast<size_t>(t)] == want[static_cast<size_t>(t) % setups.size()]) << "thread " << t;
    }
}

}  // namespace
