// Settings, echo taps, user dictionary, information and debug file through the exported functions.
#include "ttsengine.h"

#include "voice_fixture.h"
#include "wrapper/tts_base_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// NaN compares false with every number, so a range check written as "below the minimum or above
// the maximum" would let it through. The tables below use it to require that the setters refuse
// it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each test gets its own neural and HMM voice, so a setting made in one test cannot reach the
// next. Tests that need an untouched voice for every table row open further ones themselves.
class SettingsTest : public VoiceFixture {
protected:
    // The base SetUp registers the stages, so it has to run before any voice is opened. If an
    // assertion here fails, the test body is skipped but TearDown still runs, possibly with a null
    // handle.
    void SetUp() override {
        VoiceFixture::SetUp();
        nn = openNeural();
        hmm = openHmm();
        ASSERT_NE(nn, nullptr);
        ASSERT_NE(hmm, nullptr);
    }
    // The voices are finalized first, while their stages are still registered; the base TearDown
    // then clears the registration.
    void TearDown() override {
        finalize(nn);
        finalize(hmm);
        VoiceFixture::TearDown();
    }
    // Gives access to fields that the exported functions do not return, such as the echo lists.
    // The handle must be a live voice, since the cast from void* is unchecked.
    tts::TTSBaseModel& voice(void* h) { return *static_cast<tts::TTSBaseModel*>(h); }

    void* nn = nullptr;
    void* hmm = nullptr;
};

TEST_F(SettingsTest, FloatSetterRanges) {
    struct Case {
        const char* name;
        float (*set)(void*, float);
        float (*get)(void*);
        float initial;
        float value;
        bool accepted;
    };
    // A refused value leaves the old one in place and is not moved to the nearest bound: volume
    // -0.01 stays at 2.0 instead of becoming 0.0, and an added pitch of 60 stays at 0.0.
    const Case cases[] = {
        {"volume low bound", setVolume, getVolume, 2.0f, 0.0f, true},
        {"volume high bound", setVolume, getVolume, 2.0f, 2.0f, true},
        {"volume above", setVolume, getVolume, 2.0f, 2.5f, false},
        {"volume below", setVolume, getVolume, 2.0f, -0.01f, false},
        {"volume NaN", setVolume, getVolume, 2.0f, kNaN, false},
        {"add pitch", setAddPitch, getAddPitch, 0.0f, 10.0f, true},
        {"add pitch bounds", setAddPitch, getAddPitch, 0.0f, -50.0f, true},
        {"add pitch above", setAddPitch, getAddPitch, 0.0f, 60.0f, false},
        {"add pitch NaN", setAddPitch, getAddPitch, 0.0f, kNaN, false},
        {"reverb any value", setReverbVolume, getReverbVolume, 1.0f, -3.0f, true},
    };
    for (const Case& c : cases) {
        for (void* h : {nn, hmm}) {
            // The handle in h only selects the kind of voice. A new voice per row guarantees that
            // the getter starts from the default, whatever earlier rows set.
            void* fresh = h == nn ? openNeural() : openHmm();
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(c.get(fresh), c.initial) << c.name;
            // The setter returns the value in force after the call, so a refused value gives back
            // the initial one.
            const float expected = c.accepted ? c.value : c.initial;
            EXPECT_EQ(c.set(fresh, c.value), expected) << c.name;
            EXPECT_EQ(c.get(fresh), expected) << c.name;
            finalize(fresh);
        }
    }
}

TEST_F(SettingsTest, MulPitchRange) {
    const std::pair<int, int> cases[] = {{6, 0}, {-6, 0}, {-5, -5}, {5, 5}, {0, 0}};
    for (const auto& [value, expected] : cases) {
        // Going back to 0 first makes a refusal visible: 6 then yields 0, where clamping would
        // yield 5 and a leftover from an earlier row would show as well.
        setMulPitch(nn, 0);
        EXPECT_EQ(setMulPitch(nn, value), expected) << value;
        EXPECT_EQ(getMulPitch(nn), expected) << value;
    }
}

TEST_F(SettingsTest, SpeedAppliesAtTheNextTextOnNeuralVoices) {
    const std::pair<float, bool> cases[] = {{1.3f, true}, {0.7f, true}, {1.31f, false}, {0.69f, false}, {kNaN, false}};
    for (const auto& [value, accepted] : cases) {
        void* h = openNeural();
        EXPECT_EQ(setSpeed(h, value), 1.0f) << value;  // the previous speed, in every case
        EXPECT_EQ(getSpeed(h), 1.0f);
        // The accepted speed takes effect only once a text is read. Until then the getter reports
        // 1.0, and a refused value such as 1.31 still leaves 1.0 afterwards.
        readUtterance(h, "a b", 4096);
        EXPECT_EQ(getSpeed(h), accepted ? value : 1.0f) << value;
        finalize(h);
    }
    // An HMM voice takes the speed but keeps reporting 1.0.
    EXPECT_EQ(setSpeed(hmm, 1.2f), 1.0f);
    readUtterance(hmm, "a b", 4096);
    EXPECT_EQ(getSpeed(hmm), 1.0f);
}

TEST_F(SettingsTest, EchoTaps) {
    tts::TTSBaseModel& v = voice(nn);
    // A new voice has a single tap, the direct sound: delay 0 at gain 1.
    EXPECT_EQ(v.echoDelays, std::vector<int>{0});
    EXPECT_EQ(v.echoGains, std::vector<float>{1.0f});

    // Half a second is 8000 samples at 16000 per second. The raw gains 1 and 0.5 are divided by
    // sqrt(1 + 0.25) = 1.118, which gives 0.8944 and 0.4472, so the squares of the gains in use
    // add up to 1.
    addEcho(nn, 0.5f, 0.5f);
    EXPECT_EQ(v.echoDelays, (std::vector<int>{0, 8000}));
    EXPECT_EQ(v.echoRawGains, (std::vector<float>{1.0f, 0.5f}));
    ASSERT_EQ(v.echoGains.size(), 2u);
    EXPECT_NEAR(v.echoGains[0], 0.8944f, 1e-4f);
    EXPECT_NEAR(v.echoGains[1], 0.4472f, 1e-4f);
    EXPECT_EQ(v.maxEchoDelay, 8000);

    // Rejected taps change nothing.
    for (auto [delay, gain] : {std::pair<float, float>{1.01f, 0.5f}, {0.5f, -0.1f}, {0.5f, 1.5f}, {kNaN, 0.5f}, {0.5f, kNaN}}) {
        addEcho(nn, delay, gain);
        EXPECT_EQ(v.echoDelays.size(), 2u) << delay << " " << gain;
    }
    // Both upper limits are inclusive: a delay of 1.0 is taken and becomes 16000 samples, while
    // 1.01 was refused above.
    addEcho(nn, 1.0f, 1.0f);
    EXPECT_EQ(v.echoDelays.back(), 16000);

    resetEcho(nn);
    EXPECT_EQ(v.echoDelays, std::vector<int>{0});
    EXPECT_EQ(v.echoRawGains, std::vector<float>{1.0f});
    EXPECT_EQ(v.maxEchoDelay, 0);
    // The longest delay is kept over all taps, not taken from the last one: 0.25 gives 4000, and
    // the later 0.1, being shorter, does not lower it.
    addEcho(nn, 0.25f, 0.5f);
    addEcho(nn, 0.1f, 0.5f);
    EXPECT_EQ(v.maxEchoDelay, 4000);
    EXPECT_EQ(v.echoDelays.size(), v.echoGains.size());
}

TEST_F(SettingsTest, TraceDirInformationAndVersion) {
    // A slash is appended whatever the text ends with, so "out/" gets a second one and an empty
    // directory becomes "/".
    setTraceDir(nn, "out/");
    EXPECT_EQ(voice(nn).traceDir, "out//");
    setTraceDir(nn, "");
    EXPECT_EQ(voice(nn).traceDir, "/");
    EXPECT_EQ(getKernelVersion(), "20190221");
    EXPECT_EQ(getInformation(nn), tts::tools::informationBlock("fake", "1", "1.0", "fake voice"));
}

TEST_F(SettingsTest, UserDictionaryReachesTheMandarinFrontEndOnly) {
    char line[] = "word n";
    EXPECT_EQ(clearUserDict(nn), 0);
    EXPECT_EQ(addWord(nn, line), 1);
    EXPECT_EQ(buildDict(nn), 1);
    EXPECT_EQ(addWord(hmm, line), 1);
    // Both voices write to the one record that the fixture's factory holds, so the calls appear in
    // the order made, whichever voice they went through.
    EXPECT_EQ(record->userDict, (std::vector<std::string>{"clear", "add:word n", "build", "add:word n"}));

    // The entries from the Mandarin voices are dropped so that an empty record proves the Japanese
    // voice passed nothing on. Its return values are the same as theirs, so only the record shows
    // the difference.
    record->userDict.clear();
    void* jp = openNeural('j');
    ASSERT_NE(jp, nullptr);
    EXPECT_EQ(clearUserDict(jp), 0);
    EXPECT_EQ(addWord(jp, line), 1);
    EXPECT_EQ(buildDict(jp), 1);
    EXPECT_TRUE(record->userDict.empty());
    finalize(jp);
}

TEST_F(SettingsTest, DebugFile) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tts_debug_" + std::to_string(::getpid()) + ".txt");
    // The file is opened for appending, so a leftover from an earlier run would add lines to the
    // text compared below.
    std::filesystem::remove(path);
    EXPECT_EQ(setDebugFile(nn, path.c_str()), 1);
    EXPECT_EQ(setDebugFile(nn, path.c_str()), 1);  // appended to, the first one closed
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is read while the voice is still open, so each line must have reached it by the
    // time setDebugFile returns.
    EXPECT_EQ(all, "trace\ntrace\n");

    const std::string bad = "/nonexistent-dir-for-tts/debug.txt";
    testing::internal::CaptureStderr();
    EXPECT_EQ(setDebugFile(nn, bad.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error open " + bad + "\n");
    // An HMM voice reports 1 even for a path that a neural voice cannot open.
    EXPECT_EQ(setDebugFile(hmm, bad.c_str()), 1);
    std::filesystem::remove(path);
}

TEST_F(SettingsTest, NullHandleIsHarmless) {
    char out[4];
    int len = 4;
    synthesis(nullptr, "a", out, len);
    // A length of 0 is also what ends the reading loop in readUtterance, so a null handle looks
    // like a finished utterance.
    EXPECT_EQ(len, 0);
    EXPECT_EQ(setVolume(nullptr, 1.0f), 0.0f);
    EXPECT_EQ(setDebugFile(nullptr, "x"), -1);
    finalize(nullptr);
}

}  // namespace
