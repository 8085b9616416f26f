// The built-in voices through the exported functions: containers, both opening forms, chunked
// synthesis and its per-unit times, every setting, user words, echo, the debug file and closing.
// The vocoder draws its noise deterministically, so equal requests give equal samples.
#include "e2e_voice.h"

#include "vocoder/synthesis_realtime.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numeric>

namespace {

using e2e::speak;

class BuiltVoice : public testing::Test {
protected:
    static void SetUpTestSuite() { voc::setDeterministicNoise(true); }
    static void TearDownTestSuite() { voc::setDeterministicNoise(false); }
};

using Sentence = e2e::VoiceSentence;

double rms(const std::vector<short>& s) {
    double e = 0.0;
    for (short v : s) e += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(e / static_cast<double>(s.size()));
}

TEST_F(BuiltVoice, ContainersCheckGoodAndOpenInBothFormsAlike) {
    for (const Sentence& s : e2e::builtNeuralVoices()) {
        std::vector<char> acoustic = e2e::voiceFiles(s.voice).acoustic;
        ASSERT_FALSE(acoustic.empty()) << s.voice;
        EXPECT_EQ(checkModelFile(acoustic.data(), static_cast<long>(acoustic.size())), 0) << s.voice;
        const std::string info = getModelFileInformation(acoustic.data(), static_cast<long>(acoustic.size()));
        EXPECT_EQ(info.rfind("{\"name\":", 0), 0u) << info;

        // The buffer form from copies released right after opening, and the path form.
        void* fromBuffers = e2e::openVoice(s.voice);
        void* fromFiles = addNewModel(e2e::voicePath(s.voice, "front").c_str(), e2e::voicePath(s.voice, "acoustic").c_str());
        ASSERT_NE(fromBuffers, nullptr) << s.voice;
        ASSERT_NE(fromFiles, nullptr) << s.voice;
        EXPECT_EQ(getInformation(fromBuffers), info);
        EXPECT_EQ(getInformation(fromFiles), info);
        const std::vector<short> a = e2e::samplesOf(fromBuffers, s.text);
        EXPECT_GT(a.size(), 16000u) << s.voice;
        EXPECT_GT(rms(a), 100.0) << s.voice;
        EXPECT_EQ(e2e::samplesOf(fromFiles, s.text), a) << s.voice;
        finalize(fromBuffers);
        finalize(fromFiles);
    }
    // A front model where the container belongs, a missing file: a non-zero code or a null handle.
    std::vector<char> front = e2e::voiceFiles("mandarin").front;
    EXPECT_NE(checkModelFile(front.data(), static_cast<long>(front.size())), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(addNewModel(e2e::voicePath("mandarin", "front").c_str(), "/nonexistent/voice.acoustic"), nullptr);
    EXPECT_EQ(addNewModel(e2e::voicePath("mandarin", "front").c_str(), e2e::voicePath("mandarin", "front").c_str()),
              nullptr);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("/nonexistent/voice.acoustic"), std::string::npos) << out;
}

// The path form reads its files during the load and keeps nothing of them: a voice speaks the same
// after its files were cut to nothing (a voice that still read them would fault or read zeros).
TEST_F(BuiltVoice, ThePathFormKeepsNothingOfItsFiles) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("e2e_paths_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Sentence& s : e2e::builtNeuralVoices()) {
        const std::string front = (dir / (s.voice + ".front")).string();
        const std::string acoustic = (dir / (s.voice + ".acoustic")).string();
        std::filesystem::copy_file(e2e::voicePath(s.voice, "front"), front,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(e2e::voicePath(s.voice, "acoustic"), acoustic,
                                   std::filesystem::copy_options::overwrite_existing);
        void* fromFiles = addNewModel(front.c_str(), acoustic.c_str());
        ASSERT_NE(fromFiles, nullptr) << s.voice;
        std::filesystem::resize_file(front, 0);
        std::filesystem::resize_file(acoustic, 0);
        void* fromBuffers = e2e::openVoice(s.voice);
        ASSERT_NE(fromBuffers, nullptr) << s.voice;
        EXPECT_EQ(e2e::samplesOf(fromFiles, s.text), e2e::samplesOf(fromBuffers, s.text)) << s.voice;
        finalize(fromFiles);
        finalize(fromBuffers);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(BuiltVoice, EveryCapacityAndBothSynthesisFormsGiveTheSameSamples) {
    constexpr int kUnits = 50;
    std::vector<Sentence> sentences = e2e::builtNeuralVoices();
    // The English HMM voice, where the build made it (its data comes from an installed package).
    const bool hmm = std::filesystem::exists(e2e::voicePath("english-hmm", "acoustic"));
    if (hmm) sentences.push_back({"english-hmm", e2e::kEnglishSentence});
    for (const Sentence& s : sentences) {
        const bool neural = s.voice != "english-hmm";
        void* h = e2e::openVoice(s.voice);
        ASSERT_NE(h, nullptr) << s.voice;
        const e2e::Utterance whole = speak(h, s.text, 1 << 22);
        ASSERT_EQ(whole.chunks.size(), 2u) << s.voice << ": one chunk, then 0";
        ASSERT_GT(whole.samples.size(), 16000u);
        if (neural) {
            EXPECT_FLOAT_EQ(whole.totalTime, static_cast<float>(whole.samples.size() / 16000.0)) << s.voice;
        }

        for (int units : {0, kUnits}) {
            for (int capacity : {2, 3, 640, 3200, 8191, 65536}) {
                SCOPED_TRACE(s.voice + " capacity " + std::to_string(capacity) + " units " +
                             std::to_string(units));
                const e2e::Utterance u = speak(h, s.text, capacity, units);
                EXPECT_EQ(u.samples, whole.samples);
                EXPECT_FLOAT_EQ(u.totalTime, whole.totalTime);
                // Full chunks while more follow, a shorter last one, then 0.
                const int full = capacity / 2 * 2;
                ASSERT_GE(u.chunks.size(), 2u);
                for (size_t i = 0; i + 2 < u.chunks.size(); ++i) ASSERT_EQ(u.chunks[i], full) << "chunk " << i;
                EXPECT_LT(u.chunks[u.chunks.size() - 2], full + 1);
                EXPECT_EQ(u.chunks.back(), 0);
                if (units == 0) continue;
                if (!neural) {
                    EXPECT_TRUE(u.reportSizes.empty()) << "an HMM voice leaves the times alone";
                    continue;
                }
                // The reports share out every unit once and add up to the utterance's frames after the
                // dropped ones: one frame (5 ms) more than the samples delivered.
                EXPECT_EQ(std::accumulate(u.reportSizes.begin(), u.reportSizes.end(), size_t{0}), size_t{kUnits});
                const double sum = std::accumulate(u.times.begin(), u.times.end(), 0.0);
                EXPECT_NEAR(sum, whole.samples.size() / 16000.0 + 0.005, 1e-3);
            }
        }
        // An utterance abandoned after its first chunk leaves nothing behind for the next one.
        std::vector<char> buf(4000);
        int len = static_cast<int>(buf.size());
        synthesis(h, s.text.c_str(), buf.data(), len);
        EXPECT_EQ(len, 4000);
        EXPECT_LE(getTotalTime(h), whole.totalTime);
        EXPECT_EQ(speak(h, s.text, 4096).samples, whole.samples) << s.voice;
        // After the end every call with empty text returns 0.
        len = static_cast<int>(buf.size());
        synthesis(h, "", buf.data(), len);
        EXPECT_EQ(len, 0);
        finalize(h);
    }
}

TEST_F(BuiltVoice, TextWithNothingToSpeakGivesOneSilentSample) {
    void* h = e2e::openVoice("mandarin");
    ASSERT_NE(h, nullptr);
    for (const char* text : {"   ", "<speak></speak>"}) {
        const e2e::Utterance u = speak(h, text, 4096);
        EXPECT_EQ(u.chunks, (std::vector<int>{2, 0})) << text;
        EXPECT_EQ(u.samples, std::vector<short>{0}) << text;
        EXPECT_FLOAT_EQ(u.totalTime, 1.0f / 16000.0f) << text;
    }
    finalize(h);
}

// The Japanese and Korean front ends answer text they have nothing to say for with their silence
// labels: a short, silent utterance.
TEST_F(BuiltVoice, JapaneseAndKoreanTextWithNothingToSpeakIsAShortSilence) {
    for (const Sentence& voice : e2e::builtNeuralVoices(false, false)) {
        void* h = e2e::openVoice(voice.voice);
        ASSERT_NE(h, nullptr) << voice.voice;
        for (const char* text : {" ", "   ", "\x01\x02\t", "\xff\xfe"}) {
            SCOPED_TRACE(voice.voice + " \"" + text + "\"");
            const e2e::Utterance u = speak(h, text, 4096);
            ASSERT_GE(u.chunks.size(), 2u);
            EXPECT_EQ(u.chunks.back(), 0);
            EXPECT_GT(u.samples.size(), 0u);
            EXPECT_LT(u.samples.size(), 16000u / 4);
            EXPECT_EQ(rms(u.samples), 0.0);
            EXPECT_FLOAT_EQ(u.totalTime, static_cast<float>(u.samples.size() / 16000.0));
        }
        finalize(h);
    }
}

TEST_F(BuiltVoice, SettingsKeepTheirRangesAndChangeTheSpeech) {
    for (const Sentence& voice : e2e::builtNeuralVoices(true, false)) {
    SCOPED_TRACE(voice.voice);
    void* h = e2e::openVoice(voice.voice);
    ASSERT_NE(h, nullptr);
    const std::string& text = voice.text;
    const float volume = getVolume(h);
    const std::vector<short> plain = e2e::samplesOf(h, text);

    // Range checks through every setter: bounds are accepted, anything past them (and NaN) is not.
    const float nan = std::nanf("");
    EXPECT_FLOAT_EQ(setVolume(h, 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(setVolume(h, 2.01f), 2.0f);
    EXPECT_FLOAT_EQ(setVolume(h, nan), 2.0f);
    EXPECT_FLOAT_EQ(setVolume(h, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(setVolume(h, -0.1f), 0.0f);
    EXPECT_EQ(setMulPitch(h, 6), 0);
    EXPECT_EQ(setMulPitch(h, -5), -5);
    EXPECT_EQ(setMulPitch(h, -6), -5);
    EXPECT_EQ(setMulPitch(h, 0), 0);
    EXPECT_FLOAT_EQ(setAddPitch(h, 50.0f), 50.0f);
    EXPECT_FLOAT_EQ(setAddPitch(h, 60.0f), 50.0f);
    EXPECT_FLOAT_EQ(setReverbVolume(h, -3.0f), -3.0f);
    EXPECT_FLOAT_EQ(getReverbVolume(h), -3.0f);
    EXPECT_FLOAT_EQ(setSpeed(h, 1.31f), 1.0f);
    EXPECT_FLOAT_EQ(setSpeed(h, nan), 1.0f);

    // Volume 0 silences the voice without changing its length; stored-only settings change nothing.
    const std::vector<short> silent = e2e::samplesOf(h, text);
    ASSERT_EQ(silent.size(), plain.size());
    EXPECT_EQ(rms(silent), 0.0);
    setVolume(h, volume);
    EXPECT_EQ(e2e::samplesOf(h, text), plain) << "reverberation volume and pitch offset are only stored";
    setVolume(h, volume / 2);
    const std::vector<short> soft = e2e::samplesOf(h, text);
    ASSERT_EQ(soft.size(), plain.size());
    EXPECT_NEAR(rms(soft) / rms(plain), 0.5, 0.02);
    setVolume(h, volume);

    // A pitch step changes the samples, not the length.
    setMulPitch(h, 3);
    const std::vector<short> high = e2e::samplesOf(h, text);
    EXPECT_EQ(high.size(), plain.size());
    EXPECT_NE(high, plain);
    setMulPitch(h, 0);

    // A new speed is reported only once the next utterance has taken it; 0.8 gives a longer one.
    EXPECT_FLOAT_EQ(setSpeed(h, 0.8f), 1.0f);
    EXPECT_FLOAT_EQ(getSpeed(h), 1.0f);
    const std::vector<short> slow = e2e::samplesOf(h, text);
    EXPECT_FLOAT_EQ(getSpeed(h), 0.8f);
    // Every state lasts a whole number of frames, at least one: the lengths follow the speed only roughly.
    EXPECT_GT(static_cast<double>(slow.size()) / plain.size(), 1.15);
    EXPECT_FLOAT_EQ(setSpeed(h, 1.3f), 0.8f);
    const std::vector<short> fast = e2e::samplesOf(h, text);
    EXPECT_LT(static_cast<double>(fast.size()) / plain.size(), 0.9);
    setSpeed(h, 1.0f);
    EXPECT_EQ(e2e::samplesOf(h, text), plain) << "every setting back at its start";
    finalize(h);
    }
}

TEST_F(BuiltVoice, UserWordsChangeTheSentenceUntilTheDictionaryIsCleared) {
    void* h = e2e::openVoice("mandarin");
    ASSERT_NE(h, nullptr);
    const struct {
        const char* text;
        const char* line;  // a new word with its reading, or a new word alone (segmentation only)
    } cases[] = {
        {"他喜欢猫狗和大象。", "猫狗 ma1-ma1"},
        {"重庆的火锅很好吃。", "很好吃"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const e2e::Utterance before = speak(h, c.text, 4096, 40);
        std::string line = c.line;
        EXPECT_EQ(addWord(h, line.data()), 1);
        // Added but not built: the dictionary is not used yet.
        EXPECT_EQ(speak(h, c.text, 4096).samples, before.samples);
        EXPECT_EQ(buildDict(h), 1);
        const e2e::Utterance with = speak(h, c.text, 4096, 40);
        EXPECT_NE(with.samples.size(), before.samples.size()) << "the word's labels have other durations";
        EXPECT_NE(with.times, before.times);
        EXPECT_EQ(clearUserDict(h), 0);
        const e2e::Utterance after = speak(h, c.text, 4096, 40);
        EXPECT_EQ(after.samples, before.samples);
        EXPECT_EQ(after.times, before.times);
    }
    // A word of the voice's own lexicon and malformed lines are refused and change nothing.
    const std::vector<short> base = e2e::samplesOf(h, "他喜欢猫狗和大象。");
    for (const char* bad : {"大象", "猫狗 ma9-ma1", "猫狗 ma1-", "", "a b c"}) {
        std::string line = bad;
        EXPECT_EQ(addWord(h, line.data()), 1) << bad;
    }
    buildDict(h);
    EXPECT_EQ(e2e::samplesOf(h, "他喜欢猫狗和大象。"), base);
    clearUserDict(h);
    finalize(h);
}

TEST_F(BuiltVoice, JapaneseAndKoreanVoicesTakeNoUserWords) {
    for (const Sentence& voice : e2e::builtNeuralVoices(false, false)) {
        SCOPED_TRACE(voice.voice);
        void* h = e2e::openVoice(voice.voice);
        ASSERT_NE(h, nullptr);
        const std::vector<short> before = e2e::samplesOf(h, voice.text);
        std::string line = voice.voice == "japanese" ? "今日 キョウ" : "사과 sa gwa";
        EXPECT_EQ(clearUserDict(h), 0);
        EXPECT_EQ(addWord(h, line.data()), 1);
        EXPECT_EQ(buildDict(h), 1);
        EXPECT_EQ(e2e::samplesOf(h, voice.text), before);
        finalize(h);
    }
}

TEST_F(BuiltVoice, EchoTapsAddDelayedCopiesUntilReset) {
    const Sentence voice{"english", e2e::kEnglishSentence};
    void* h = e2e::openVoice(voice.voice);
    ASSERT_NE(h, nullptr);
    const std::vector<short> dry = e2e::samplesOf(h, voice.text);
    addEcho(h, 0.25f, 0.5f);  // taps {0, 4000 samples}, gains {1, 0.5} scaled to unit norm
    addEcho(h, 1.5f, 0.5f);   // out of range: ignored
    const std::vector<short> wet = e2e::samplesOf(h, voice.text);
    ASSERT_EQ(wet.size(), dry.size());
    const float direct = 1.0f / std::sqrt(1.25f), delayed = 0.5f / std::sqrt(1.25f);
    // The delayed copy is not carried past the last frame the vocoder rendered (the utterance's last
    // samples are silence it never renders).
    size_t rendered = wet.size();
    while (rendered > 0 && wet[rendered - 1] == 0) --rendered;
    ASSERT_GT(rendered, dry.size() - 400);
    int mismatches = 0;
    for (size_t i = 0; i < rendered; ++i) {
        const float want = direct * dry[i] + (i >= 4000 ? delayed * dry[i - 4000] : 0.0f);
        // Near clipping the sum is not linear; both signals were truncated to integers.
        if (std::fabs(want) > 30000.0f || std::abs(dry[i]) > 30000 || (i >= 4000 && std::abs(dry[i - 4000]) > 30000)) continue;
        if (std::fabs(wet[i] - want) > 2.5f) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    resetEcho(h);
    EXPECT_EQ(e2e::samplesOf(h, voice.text), dry);
    finalize(h);
}

TEST_F(BuiltVoice, DebugFileTakesTheTraceAndAMissingDirectoryIsRefused) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("e2e_trace_" + std::to_string(::getpid()));
    std::vector<Sentence> voices = {{"mandarin", "你好，世界。"}};
    for (const Sentence& v : e2e::builtNeuralVoices(false, false)) voices.push_back(v);
    for (const Sentence& voice : voices) {
        SCOPED_TRACE(voice.voice);
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "trace.txt").string();
        void* h = e2e::openVoice(voice.voice);
        ASSERT_NE(h, nullptr);
        const std::vector<short> plain = e2e::samplesOf(h, voice.text);
        ASSERT_EQ(setDebugFile(h, path.c_str()), 1);
        EXPECT_EQ(e2e::samplesOf(h, voice.text), plain) << "tracing does not change the speech";
        const auto traced = std::filesystem::file_size(path);
        EXPECT_GT(traced, 0u);
        testing::internal::CaptureStderr();
        EXPECT_EQ(setDebugFile(h, (dir / "no" / "trace.txt").string().c_str()), -1);
        testing::internal::GetCapturedStderr();
        e2e::samplesOf(h, voice.text);
        EXPECT_EQ(std::filesystem::file_size(path), traced) << "the old file was closed";
        setTraceDir(h, dir.string());
        EXPECT_EQ(e2e::samplesOf(h, voice.text), plain) << "the trace directory is only stored";
        finalize(h);
        std::filesystem::remove_all(dir);
    }
}

// On the Japanese and Korean voices echo taps change the samples and a reset gives the dry voice back.
TEST_F(BuiltVoice, JapaneseAndKoreanEchoUntilReset) {
    for (const Sentence& voice : e2e::builtNeuralVoices(false, false)) {
        SCOPED_TRACE(voice.voice);
        void* h = e2e::openVoice(voice.voice);
        ASSERT_NE(h, nullptr);
        const std::vector<short> dry = e2e::samplesOf(h, voice.text);
        addEcho(h, 0.25f, 0.5f);
        const std::vector<short> wet = e2e::samplesOf(h, voice.text);
        ASSERT_EQ(wet.size(), dry.size());
        EXPECT_NE(wet, dry);
        EXPECT_LT(rms(wet), rms(dry) * 1.2);  // taps scaled to unit norm: no louder than the sum allows
        resetEcho(h);
        EXPECT_EQ(e2e::samplesOf(h, voice.text), dry);
        finalize(h);
    }
}

TEST_F(BuiltVoice, NullHandleAndAVoiceWithoutFrontEndFailSafely) {
    char out[64];
    int len = sizeof out;
    synthesis(nullptr, "你好", out, len);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(getTotalTime(nullptr), 0.0f);
    EXPECT_EQ(setDebugFile(nullptr, "/tmp/x"), -1);
    EXPECT_EQ(getInformation(nullptr), "");
    EXPECT_EQ(getKernelVersion(), "20190221");
    finalize(nullptr);

    std::vector<char> acoustic = e2e::voiceFiles("mandarin").acoustic;
    void* h = addNewModel(nullptr, 0, acoustic.data(), static_cast<long>(acoustic.size()));
    if (h) {
        std::vector<char> buf(4096, 'x');
        len = static_cast<int>(buf.size());
        synthesis(h, "你好", buf.data(), len);
        EXPECT_GE(len, 0);
        EXPECT_LE(len, 4096);
        finalize(h);
    }
}

}  // namespace
