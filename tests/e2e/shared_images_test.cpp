// Voices of one language share that language's dictionary images. Opening or closing one voice while
// another of the language speaks on another thread changes none of its samples; a voice opened second
// speaks as before once the first is closed; everything closed and opened again speaks the same; and
// the images go only with the last voice of the language.
#include "e2e_voice.h"

#include "vocoder/synthesis_realtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Resident and heap figures mean nothing under a sanitizer's allocator.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kMemoryMeaningful = false;
#else
constexpr bool kMemoryMeaningful = true;
#endif
#else
constexpr bool kMemoryMeaningful = true;
#endif

class SharedImages : public testing::Test {
protected:
    static void SetUpTestSuite() { voc::setDeterministicNoise(true); }
    static void TearDownTestSuite() { voc::setDeterministicNoise(false); }
    void SetUp() override {
        voices_ = e2e::builtNeuralVoices(false, false);
        if (voices_.empty()) GTEST_SKIP() << "neither the Japanese nor the Korean voice was built";
    }
    std::vector<e2e::VoiceSentence> voices_;
};

TEST_F(SharedImages, OpeningAndClosingAVoiceWhileAnotherOfTheLanguageSpeaksChangesNothing) {
    for (const e2e::VoiceSentence& v : voices_) {
        SCOPED_TRACE(v.voice);
        void* speaker = e2e::openVoice(v.voice);
        ASSERT_NE(speaker, nullptr);
        const std::vector<short> want = e2e::samplesOf(speaker, v.text);
        ASSERT_GT(want.size(), 16000u);
        e2e::voiceFiles(v.voice);  // read before the threads start

        std::atomic<bool> opening{true};
        std::atomic<int> opened{0}, failed{0};
        std::thread other([&] {
            for (int i = 0; i < 3; ++i) {
                void* h = e2e::openVoice(v.voice);
                if (!h) {
                    failed.fetch_add(1);
                    continue;
                }
                opened.fetch_add(1);
                if (e2e::samplesOf(h, v.text) != want) failed.fetch_add(1);
                finalize(h);
            }
            opening.store(false);
        });
        int spoken = 0, wrong = 0;
        // At least three utterances, and on until the other thread is done.
        while (spoken < 3 || opening.load()) {
            wrong += e2e::samplesOf(speaker, v.text) != want;
            ++spoken;
        }
        other.join();
        EXPECT_EQ(wrong, 0) << "of " << spoken << " utterances";
        EXPECT_EQ(opened.load(), 3);
        EXPECT_EQ(failed.load(), 0);
        finalize(speaker);
    }
}

TEST_F(SharedImages, TheSecondVoiceSpeaksAsBeforeWhenTheFirstClosesAndAllReopen) {
    for (const e2e::VoiceSentence& v : voices_) {
        SCOPED_TRACE(v.voice);
        void* a = e2e::openVoice(v.voice);
        void* b = e2e::openVoice(v.voice);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        const std::vector<short> want = e2e::samplesOf(b, v.text);
        EXPECT_EQ(e2e::samplesOf(a, v.text), want);
        finalize(a);
        EXPECT_EQ(e2e::samplesOf(b, v.text), want) << "after the first voice closed";
        finalize(b);
        // Everything closed: a voice opened now loads the images again, from a file this time.
        void* c = addNewModel(e2e::voicePath(v.voice, "front").c_str(), e2e::voicePath(v.voice, "acoustic").c_str());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(e2e::samplesOf(c, v.text), want) << "after all closed and one reopened";
        finalize(c);
    }
}

// The images (about a hundred megabytes of Japanese dictionary) stay while one voice of the language
// lives and are given back with the last.
TEST_F(SharedImages, TheImagesGoWithTheLastVoiceOfTheLanguage) {
    if (!kMemoryMeaningful) GTEST_SKIP() << "heap and resident memory under a sanitizer's allocator";
    for (const e2e::VoiceSentence& v : voices_) {
        SCOPED_TRACE(v.voice);
        // One cycle first, so that the allocator's arenas and the constant tables are in place.
        void* warm = e2e::openVoice(v.voice);
        ASSERT_NE(warm, nullptr);
        e2e::samplesOf(warm, v.text);
        finalize(warm);
        const long heap0 = e2e::heapInUseBytes(), resident0 = e2e::residentBytes();

        void* a = e2e::openVoice(v.voice);
        void* b = e2e::openVoice(v.voice);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        e2e::samplesOf(b, v.text);
        const long heapBoth = e2e::heapInUseBytes() - heap0;
        finalize(a);
        const long heapOne = e2e::heapInUseBytes() - heap0, residentOne = e2e::residentBytes() - resident0;
        finalize(b);
        const long heapNone = e2e::heapInUseBytes() - heap0, residentNone = e2e::residentBytes() - resident0;
        std::printf("%s: heap in use +%ld MB with two voices, +%ld MB with one, %+ld KB with none; resident "
                    "+%ld MB with one, %+ld KB with none\n",
                    v.voice.c_str(), heapBoth >> 20, heapOne >> 20, heapNone >> 10, residentOne >> 20,
                    residentNone >> 10);
        // The front model file decompresses to more than itself: the images are at least that big.
        const long images = static_cast<long>(e2e::voiceFiles(v.voice).front.size());
        EXPECT_GT(heapOne, images) << "the images went with the first voice";
        EXPECT_LT(heapNone, 2L << 20) << "the images outlived the last voice";
        EXPECT_LT(residentNone, residentOne - images) << "resident memory did not fall back";
    }
}

}  // namespace
