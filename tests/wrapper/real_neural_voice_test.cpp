// Neural voices over the library's own question sets, networks and vocoder, opened and spoken through
// the exported functions; only the text front end is the test's.
#include "real_voice_fixture.h"

#include "../front/interface/small_front_model.h"

#include "common/log.h"
#include "inference/question_sets.h"
#include "writers/byte_writer.h"
#include "writers/network_writer.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using realvoice::labelsFor;
using tts::tools::NetworkWriter;

constexpr int kFrameDim = 48;
constexpr int kHidden = 16;
constexpr float kTargetExtraFrames = 10.0f;

float wave(size_t i, float scale) { return scale * std::sin(0.7f * static_cast<float>(i) + 0.3f); }

std::vector<float> waves(size_t n, float scale, unsigned salt) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = wave(i * 7 + salt, scale);
    return v;
}

// Column of the question that asks for centre phone `phone` in the language's set.
int centreColumn(char language, const std::string& phone) {
    auto q = std::make_unique<inference::Questions>();
    const int n = inference::fillVoiceQuestions(language, *q);
    for (int k = 0; k < n; ++k) {
        if (q->questionStrings[static_cast<size_t>(k)] == "*-" + phone + "+*") return k;
    }
    return -1;
}

std::string targetPhone(char language) { return language == 'e' ? "aa" : "a"; }

// Neural model data: the header records, a duration network that gives every phone 20 frames (30 when
// its centre phone is the target phone) split equally over the states, and an acoustic network
// FC -> LSTM -> FC whose frames move around a voiced, speech-like frame.
std::string neuralData(char language, const std::vector<std::pair<int32_t, uint32_t>>& header, int q = 0) {
    if (q == 0) q = inference::voiceQuestionCount(language);
    const int target = centreColumn(language, targetPhone(language));
    std::vector<float> durWeights(static_cast<size_t>(q) * 6, 0.0f);
    if (target >= 0 && target < q) durWeights[static_cast<size_t>(target) * 6] = kTargetExtraFrames;

    const int acoIn = q + 11;
    tts::tools::LstmWeights lstm;
    lstm.hidden = kHidden;
    lstm.weights = waves(static_cast<size_t>(2 * kHidden) * 4 * kHidden, 0.3f, 1);
    lstm.bias = waves(static_cast<size_t>(4) * kHidden, 0.1f, 2);

    std::vector<float> frame(kFrameDim, 0.0f);
    std::vector<float> scale(kFrameDim, 0.01f);
    frame[0] = 0.9f, scale[0] = 0.02f;
    frame[1] = std::log(140.0f), scale[1] = 0.03f;
    scale[2] = scale[3] = 0.0f;
    for (int b = 0; b < 3; ++b) frame[static_cast<size_t>(4 + b)] = -0.02f * static_cast<float>(b + 1), scale[static_cast<size_t>(4 + b)] = 0.001f;
    frame[7] = 5.0f, scale[7] = 0.05f;
    for (int i = 1; i <= 40; ++i) frame[static_cast<size_t>(7 + i)] = 0.3f * std::cos(static_cast<float>(i)) / static_cast<float>(i);
    std::vector<float> outWeights(static_cast<size_t>(kHidden) * kFrameDim);
    for (size_t i = 0; i < outWeights.size(); ++i) outWeights[i] = wave(i * 3 + 5, scale[i % kFrameDim]);

    tts::tools::ByteWriter w;
    w.i32(static_cast<int32_t>(header.size()));
    for (const auto& [key, value] : header) w.i32(key).u32(value);
    NetworkWriter(0).input(q).fc(0, 6, durWeights, {20, 1, 1, 1, 1, 1}).appendTo(w);
    NetworkWriter(0)
        .input(acoIn)
        .fc(0, kHidden, waves(static_cast<size_t>(acoIn) * kHidden, 0.05f, 3), std::vector<float>(kHidden, 0.0f))
        .lstm(lstm)
        .fc(0, kFrameDim, outWeights, frame)
        .appendTo(w);
    return w.str();
}

// Frames of the utterance by the networks above and the voice's duration rules: the first phone's
// states last 3 frames each; a Mandarin phone answering "*+0_*" (every second one here), the last
// excepted, keeps 0.8 of its length.
int expectedFrames(const std::string& text, char language) {
    const std::vector<std::string> labels = labelsFor(text, language);
    const std::vector<std::string> phones = realvoice::phonesOf(text);
    const size_t n = labels.size();
    int frames = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i == 0 && n >= 2) {
            frames += 15;
            continue;
        }
        double d = phones[i] == targetPhone(language) ? 30.0 : 20.0;
        if (language != 'e' && i + 1 < n && labels[i].find("+0_") != std::string::npos) d = static_cast<float>(d * 0.8);
        frames += 5 * static_cast<int>(std::lround(static_cast<float>(d) / 5.0f));
    }
    return frames;
}

int expectedSamples(const std::string& text, char language) {
    return std::max(0, (expectedFrames(text, language) - 17) * 80);
}

const std::string kMandarin =
    "sil n i h a o sh ii j ie pau w o m en q v a b a sh ang x ve pau t a m en d ou h en h a o pau z ai j ian sil";
const std::string kEnglish = "pau hh ax l ow w er l d pau dh ax k aa t s ae t aa n dh ax m ae t pau";

class RealNeuralVoiceTest : public realvoice::RealStagesTest {};

TEST_F(RealNeuralVoiceTest, ChunkSizesGiveTheSameSamplesAndTheTotalTimeCountsThem) {
    struct Case {
        char language;
        const std::string& text;
    };
    for (const Case& c : {Case{'c', kMandarin}, Case{'e', kEnglish}}) {
        void* h = realvoice::open(0, c.language, neuralData(c.language, {}));
        ASSERT_NE(h, nullptr) << c.language;
        const int want = expectedSamples(c.text, c.language);
        ASSERT_GT(want, 16000) << "an utterance of several duration blocks and acoustic segments";

        std::vector<int> wholeChunks;
        const std::vector<short> whole = realvoice::read(h, c.text, 4 * want, &wholeChunks);
        EXPECT_EQ(wholeChunks, (std::vector<int>{2 * want, 0})) << c.language;
        EXPECT_EQ(static_cast<int>(whole.size()), want) << c.language;
        EXPECT_FLOAT_EQ(getTotalTime(h), static_cast<float>(want / 16000.0)) << c.language;
        double energy = 0.0;
        int clipped = 0;
        for (short s : whole) {
            energy += static_cast<double>(s) * s;
            clipped += (s == 32767 || s == -32768) ? 1 : 0;
        }
        EXPECT_GT(std::sqrt(energy / want), 100.0) << c.language << ": the voice is silent";
        EXPECT_LT(clipped, want / 100) << c.language;

        for (int capacity : {2, 3, 4096}) {
            const std::vector<short> chunked = realvoice::read(h, c.text, capacity);
            EXPECT_EQ(chunked, whole) << c.language << " read with capacity " << capacity;
            EXPECT_FLOAT_EQ(getTotalTime(h), static_cast<float>(chunked.size() / 16000.0));
        }
        // An utterance abandoned half-way leaves nothing behind in the networks or the vocoder.
        std::vector<char> buf(20000);
        int len = static_cast<int>(buf.size());
        synthesis(h, c.text.c_str(), buf.data(), len);
        ASSERT_EQ(len, static_cast<int>(buf.size()));
        EXPECT_EQ(realvoice::read(h, c.text, 4096), whole) << c.language << " after an abandoned utterance";
        finalize(h);
    }
}

TEST_F(RealNeuralVoiceTest, DurationsFollowTheQuestionColumnsOfTheVoicesLanguage) {
    // The target phone answers its centre-phone question (one more third of frames); in Mandarin every
    // second label answers "*+0_*" (column 562), which English voices never scale.
    const struct {
        char language;
        std::string text;
    } cases[] = {
        {'c', "sil a n a sil"},
        {'c', "a sil"},
        {'c', "a"},  // a lone phone is split equally and, being the last, never scaled
        {'c', "sil n i h ao sil"},
        {'e', "pau aa l aa pau"},
        {'e', "pau hh ax pau"},
    };
    for (const auto& c : cases) {
        void* h = realvoice::open(0, c.language, neuralData(c.language, {}));
        ASSERT_NE(h, nullptr);
        const std::vector<short> s = realvoice::read(h, c.text, 4096);
        EXPECT_EQ(static_cast<int>(s.size()), expectedSamples(c.text, c.language)) << c.language << " " << c.text;
        EXPECT_FLOAT_EQ(getTotalTime(h), static_cast<float>(s.size() / 16000.0));
        finalize(h);
    }
}

TEST_F(RealNeuralVoiceTest, CepstrumKeyChoosesTheVocodersConversion) {
    // Key 5 = 1: the spectral part is a direct cepstrum; absent or any other value: a mel-cepstrum.
    auto speak = [](const std::vector<std::pair<int32_t, uint32_t>>& header) {
        void* h = realvoice::open(0, 'c', neuralData('c', header));
        EXPECT_NE(h, nullptr);
        if (!h) return std::vector<short>();
        std::vector<short> s = realvoice::read(h, "sil n i h ao sil", 4096);
        finalize(h);
        return s;
    };
    const std::vector<short> mel = speak({});
    ASSERT_FALSE(mel.empty());
    EXPECT_EQ(speak({{5, 2}}), mel);
    EXPECT_EQ(speak({{5, 0}}), mel);
    const std::vector<short> direct = speak({{5, 1}});
    ASSERT_EQ(direct.size(), mel.size());
    EXPECT_NE(direct, mel);
}

TEST_F(RealNeuralVoiceTest, EchoTapsReachTheVocoder) {
    void* h = realvoice::open(0, 'c', neuralData('c', {}));
    ASSERT_NE(h, nullptr);
    const std::vector<short> dry = realvoice::read(h, kMandarin, 4096);
    addEcho(h, 0.5f, 0.5f);  // taps {0, 8000 samples}, gains {1, 0.5} scaled to unit norm
    const std::vector<short> wet = realvoice::read(h, kMandarin, 4096);
    ASSERT_EQ(wet.size(), dry.size());
    ASSERT_GT(dry.size(), 16000u);
    const float direct = 1.0f / std::sqrt(1.25f), delayed = 0.5f / std::sqrt(1.25f);
    int mismatches = 0;
    for (size_t i = 0; i < dry.size(); ++i) {
        const float want = direct * dry[i] + (i >= 8000 ? delayed * dry[i - 8000] : 0.0f);
        if (std::fabs(want) > 30000.0f) continue;  // near clipping the sum is not linear
        // Both signals were truncated to integers: allow for that.
        if (std::fabs(wet[i] - want) > 2.5f) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    finalize(h);
}

TEST_F(RealNeuralVoiceTest, DebugFileReceivesTheVocodersTraceUntilItIsTakenAway) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("real_voice_trace_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "trace.txt").string();
    void* h = realvoice::open(0, 'c', neuralData('c', {}));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(setDebugFile(h, path.c_str()), 1);
    realvoice::read(h, "sil n i h ao sil", 4096);
    std::ifstream in(path);
    const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(trace.find("enter push_and_get"), std::string::npos) << trace.substr(0, 200);
    EXPECT_NE(trace.find("leave push_data"), std::string::npos);

    // A file that cannot be opened closes the old one and switches the trace off, also for the
    // verbose log.
    const std::string missing = (dir / "no" / "such" / "trace.txt").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(setDebugFile(h, missing.c_str()), -1);
    const int level = sg_log_level;
    sg_log_level = 4;
    realvoice::read(h, "sil n i h ao sil", 4096);
    sg_log_level = level;
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("error open " + missing), std::string::npos);
    EXPECT_EQ(out.find("enter push_and_get"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(path), trace.size());
    finalize(h);
    std::filesystem::remove_all(dir);
}

TEST_F(RealNeuralVoiceTest, DamagedOrMismatchedNetworksFailTheOpening) {
    const std::string good = neuralData('c', {});
    EXPECT_EQ(realvoice::check(0, 'c', good), 0);
    const struct {
        const char* name;
        char language;
        std::string data;
    } cases[] = {
        {"networks cut short", 'c', good.substr(0, good.size() - 100)},
        {"acoustic network missing", 'c', good.substr(0, good.size() / 2)},
        {"header only", 'c', good.substr(0, 4)},
        {"networks built for the English set", 'c', neuralData('e', {})},
        {"Mandarin networks in a Korean voice", 'k', good},
        {"a header record past the end", 'c', std::string("\x05\x00\x00\x00\x01\x00\x00\x00", 8)},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(realvoice::open(0, c.language, c.data), nullptr) << c.name;
        EXPECT_EQ(realvoice::check(0, c.language, c.data), 5) << c.name;
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(RealNeuralVoiceTest, TheLibrarysFrontEndTurnsMandarinAndEnglishTextIntoSpeech) {
    tts::registerStages(tts::realStages());
    const std::vector<char> model = small_model::frontModel(false);
    const std::string front(model.begin(), model.end());
    struct Case {
        char language;
        const char* text;
    };
    for (const Case& c : {Case{'c', "你好，世界。"}, Case{'e', "Hello world."}}) {
        void* h = realvoice::open(0, c.language, neuralData(c.language, {}), front);
        ASSERT_NE(h, nullptr) << c.language;
        const std::vector<short> samples = realvoice::read(h, c.text, 8192);
        // Every phone lasts at least 20 frames of 80 samples: several phones give well over 8000.
        EXPECT_GT(samples.size(), 8000u) << c.language;
        EXPECT_FLOAT_EQ(getTotalTime(h), static_cast<float>(samples.size() / 16000.0)) << c.language;
        finalize(h);
    }
    // A front model that the driver cannot read fails the voice and names the cause.
    testing::internal::CaptureStderr();
    void* h = realvoice::open(0, 'c', neuralData('c', {}), "LABELS");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h, nullptr);
    EXPECT_NE(out.find("front model cannot be read"), std::string::npos) << out;
    // Checking a container builds its voice without a front model.
    testing::internal::CaptureStdout();
    EXPECT_EQ(realvoice::check(0, 'c', neuralData('c', {})), 0);
    testing::internal::GetCapturedStdout();
}

TEST_F(RealNeuralVoiceTest, VoicesOnSeveralThreadsSpeakAsOneAlone) {
    void* reference = realvoice::open(0, 'c', neuralData('c', {}));
    ASSERT_NE(reference, nullptr);
    const std::vector<short> want = realvoice::read(reference, kMandarin, 4096);
    finalize(reference);

    constexpr int kThreads = 3;
    std::vector<std::vector<short>> got(kThreads);
    std::vector<std::thread> threads;
    const std::string data = neuralData('c', {});
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            void* h = realvoice::open(0, 'c', data);
            if (!h) return;
            got[static_cast<size_t>(t)] = realvoice::read(h, kMandarin, 1000 + 2 * t);
            finalize(h);
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[static_cast<size_t>(t)], want) << "thread " << t;
}

}  // namespace
