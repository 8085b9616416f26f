// A Japanese voice through libttsengine.so: the built front model (the Japanese dictionary container)
// with the built Japanese neural voice speaks to the end; a damaged front model gives a null handle;
// two voices share the Japanese images and closing one leaves the other speaking.
#include "e2e_voice.h"

#include <gtest/gtest.h>

namespace {

const std::string kJapaneseSentence = "今日は良い天気です。明日は雨が降るでしょう。";

class JapaneseVoice : public testing::Test {
protected:
    void SetUp() override {
        const e2e::VoiceFiles& f = e2e::voiceFiles("japanese");
        if (f.front.empty()) {
            GTEST_SKIP() << "needs " << e2e::voicePath("japanese", "front")
                         << " (built from the package open-jtalk-mecab-naist-jdic)";
        }
        if (f.acoustic.empty()) GTEST_SKIP() << "needs " << e2e::voicePath("japanese", "acoustic");
    }
};

void expectSpeaksToTheEnd(void* h, const std::string& what) {
    const e2e::Utterance u = e2e::speak(h, kJapaneseSentence, 4096);
    ASSERT_FALSE(u.chunks.empty()) << what;
    EXPECT_EQ(u.chunks.back(), 0) << what;
    EXPECT_GT(u.samples.size(), 16000u / 2) << what;  // more than half a second of speech
}

TEST_F(JapaneseVoice, SpeaksToTheEnd) {
    void* h = e2e::openVoice("japanese");
    ASSERT_NE(h, nullptr);
    expectSpeaksToTheEnd(h, "one voice");
    finalize(h);
}

TEST_F(JapaneseVoice, SecondVoiceKeepsSpeakingAfterTheFirstCloses) {
    void* first = e2e::openVoice("japanese");
    void* second = e2e::openVoice("japanese");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    finalize(first);
    expectSpeaksToTheEnd(second, "after the first closed");
    finalize(second);
}

TEST_F(JapaneseVoice, DamagedFrontModelGivesANullHandle) {
    const e2e::VoiceFiles& f = e2e::voiceFiles("japanese");
    std::vector<char> acoustic = f.acoustic;
    const std::vector<std::vector<char>> damaged = {
        std::vector<char>(f.front.begin(), f.front.begin() + static_cast<long>(f.front.size() / 2)),
        std::vector<char>(64, 'x'),
    };
    for (const std::vector<char>& front : damaged) {
        std::vector<char> copy = front;
        void* h = addNewModel(copy.data(), static_cast<long>(copy.size()), acoustic.data(),
                              static_cast<long>(acoustic.size()));
        EXPECT_EQ(h, nullptr) << front.size() << " bytes";
        if (h) finalize(h);
    }
}

}  // namespace
