// Many utterances on one handle through libttsengine.so keep the resident memory flat: after a warm-up
// that lets every buffer reach its working size, the resident set may only wobble within a small
// tolerance (allocator slack), not grow with the number of utterances.
#include "e2e_voice.h"

#include <gtest/gtest.h>

namespace {

// AddressSanitizer keeps freed blocks in quarantine, so the resident set of such a build says nothing
// about growth; LeakSanitizer covers leaks there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSetMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentSetMeaningful = false;
#else
constexpr bool kResidentSetMeaningful = true;
#endif
#else
constexpr bool kResidentSetMeaningful = true;
#endif

// Sentences of different lengths and forms, so that buffers grow and shrink between utterances; user
// words come and go as well (the Japanese and Korean voices refuse them).
const std::vector<std::string>& sentences(const std::string& voice) {
    static const std::vector<std::string> mandarin = {
        "你好，世界。",
        "我们一起去银行办事，长大以后想当校长。今天是2024年3月5日，气温-2.5度。",
        "<speak>他说<break time=\"300ms\"/>重庆的火锅<prosody rate=\"fast\">很好吃</prosody>。</speak>",
        "请拨打13800138000，或者发邮件给我们。Hello world!",
        "春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。床前明月光，疑是地上霜。举头望明月，低头思故乡。",
    };
    static const std::vector<std::string> japanese = {
        "こんにちは。",
        e2e::kJapaneseSentence,
        "東京は晴れ、最高気温は12.5度でしょう。\nNASAのロケットが3時に打ち上げられた。",
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で泣いていた。",
        "　",
    };
    static const std::vector<std::string> korean = {
        "안녕하세요.",
        e2e::kKoreanSentence,
        "서울은 맑고 최고 기온은 12.5도입니다.\nNASA의 로켓이 3시에 발사되었습니다.",
        "동해 물과 백두산이 마르고 닳도록 하느님이 보우하사 우리나라 만세. 무궁화 삼천리 화려 강산.",
        " ",
    };
    if (voice == "japanese") return japanese;
    if (voice == "korean") return korean;
    return mandarin;
}

void speakMany(const std::string& voice, int utterances, int warmup) {
    if (!kResidentSetMeaningful) GTEST_SKIP() << "resident memory under AddressSanitizer's quarantine";
    const std::string missing = e2e::missingVoice(voice);
    if (!missing.empty()) GTEST_SKIP() << missing;
    void* h = e2e::openVoice(voice);
    ASSERT_NE(h, nullptr);
    testing::internal::CaptureStdout();  // two progress lines per utterance
    std::string word = "猫狗 ma1-ma1";
    const std::vector<std::string>& texts = sentences(voice);
    auto one = [&](int i) {
        if (i % 10 == 0) {
            clearUserDict(h);
            addWord(h, word.data());
            buildDict(h);
        }
        // Read with a capacity that changes too; every fifth utterance is abandoned after a chunk.
        const int capacity = 2048 << (i % 3);
        std::vector<char> buf(static_cast<size_t>(capacity));
        int len = capacity;
        synthesis(h, texts[static_cast<size_t>(i) % texts.size()].c_str(), buf.data(), len);
        while (len == capacity && i % 5 != 4) {
            len = capacity;
            synthesis(h, "", buf.data(), len);
        }
    };
    for (int i = 0; i < warmup; ++i) one(i);
    const long before = e2e::residentBytes();
    for (int i = warmup; i < warmup + utterances; ++i) one(i);
    const long after = e2e::residentBytes();
    testing::internal::GetCapturedStdout();
    finalize(h);
    std::printf("%s: %d utterances after %d of warm-up: resident %ld KB, then %ld KB\n", voice.c_str(), utterances,
                warmup, before >> 10, after >> 10);
    EXPECT_LT(after - before, 4L << 20) << "resident memory grows with the utterances";
}

class Memory : public testing::TestWithParam<std::string> {};

TEST_P(Memory, AHundredUtterancesOnOneHandleKeepTheResidentSetFlat) { speakMany(GetParam(), 100, 20); }

// The long form, labelled slow.
TEST_P(Memory, DISABLED_FiveHundredUtterancesOnOneHandleKeepTheResidentSetFlat) { speakMany(GetParam(), 500, 20); }

INSTANTIATE_TEST_SUITE_P(Voices, Memory, testing::Values("mandarin", "japanese", "korean"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(VoiceMemory, OpeningAndClosingVoicesReturnsTheirMemory) {
    if (!kResidentSetMeaningful) GTEST_SKIP() << "resident memory under AddressSanitizer's quarantine";
    const std::vector<e2e::VoiceSentence> voices = e2e::builtNeuralVoices();
    testing::internal::CaptureStdout();
    auto cycle = [&] {
        for (const e2e::VoiceSentence& v : voices) {
            void* h = e2e::openVoice(v.voice);
            if (!h) return false;
            e2e::samplesOf(h, v.text);
            finalize(h);
        }
        return true;
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cycle());
    const long before = e2e::residentBytes();
    const long heapBefore = e2e::heapInUseBytes();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(cycle());
    const long after = e2e::residentBytes();
    const long heapAfter = e2e::heapInUseBytes();
    testing::internal::GetCapturedStdout();
    std::printf("10 open-speak-close cycles: resident %ld KB, then %ld KB; heap in use %ld KB, then %ld KB\n",
                before >> 10, after >> 10, heapBefore >> 10, heapAfter >> 10);
    // Every voice gets new vocoder threads, which may take fresh allocator arenas: the resident set may
    // keep those, the heap in use may not grow.
    EXPECT_LT(heapAfter - heapBefore, 1L << 20) << "heap memory grows with every voice opened and closed";
}

}  // namespace
