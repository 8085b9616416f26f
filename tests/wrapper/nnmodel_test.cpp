// The neural voice over fake stages: loading, block-wise inference and chunked output.
#include "ttsengine.h"

#include "voice_fixture.h"
#include "wrapper/tts_nnmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Header values are stored as 32-bit words, so a float setting travels as its bit pattern. memcpy
// copies the bits without breaking the aliasing rules.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// n labels of 10 frames each ("x:10" gives 3 + 2 x 4 = 11 frames with the fake weights 2,1,1,1,1).
std::string text(int n, const std::string& label = "x:10") {
    std::string t;
    for (int i = 0; i < n; ++i) t += label + " ";
    return t;
}

// What synthesis_align reports over a whole utterance read in chunks of 640 bytes with `units` units:
// how many times each report appended (a call that leaves the vector alone reports nothing), and the
// sum of all the times.
struct AlignReports {
    std::vector<size_t> appended;
    float totalTime = 0.0f;
};

// Passes the text once and then empty strings until a call returns no bytes. The times are looked
// at before that exit test, so a report made by the last call counts too.
AlignReports readAligned(void* h, const std::string& text, int units) {
    AlignReports r;
    std::vector<float> times;
    std::vector<char> out(640);
    const char* next = text.c_str();
    for (;;) {
        times.assign(1, -1.0f);  // a sentinel that only an untouched vector keeps
        int len = static_cast<int>(out.size());
        synthesis_align(h, next, out.data(), len, units, times);
        next = "";
        if (!(times.size() == 1 && times[0] == -1.0f)) {
            r.appended.push_back(times.size());
            for (float v : times) r.totalTime += v;
        }
        if (len == 0) break;
    }
    return r;
}

class NeuralVoiceTest : public VoiceFixture {
protected:
    static tts::TTSNNModel& nn(void* h) { return *static_cast<tts::TTSNNModel*>(h); }
    // Both this cast and the vocoder's throw std::bad_cast if the voice was built with other
    // stages.
    static fakes::FakeModels& models(void* h) { return dynamic_cast<fakes::FakeModels&>(*nn(h).deepModel); }
    static fakes::FakeVocoder& vocoder(void* h) { return dynamic_cast<fakes::FakeVocoder&>(*nn(h).vocoder); }

    // Output begins with frame 16, so the first value is 16 x 80 = 1280. The tests expect (frames
    // - 17) x 80 samples, which means the last frame is not heard either.
    static std::vector<short> expected(int count) {
        std::vector<short> s(static_cast<size_t>(count));
        for (int t = 0; t < count; ++t) s[static_cast<size_t>(t)] = fakes::expectedSample(t);
        return s;
    }
};

// Records are key and value pairs: key 1 sets the duration scale, 2 the volume scale, 3 the pitch
// scale and 4 the frame skip. Key 5 selects the direct cepstrum only when its value is 1. Keys 0
// and 9 leave all checked fields alone, and a repeated key takes its last value.
TEST_F(NeuralVoiceTest, HeaderRecords) {
    const uint32_t two = bitsOf(2.0f);
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, uint32_t>> header;
        float durScale, volumeScale, pitchScale;
        int frameSkip;
        bool direct;
    };
    const Case cases[] = {
        {"no records", {}, 1.0f, 2.1f, 1.0f, 1, false},
        {"cepstrum flag 2", {{5, 2}}, 1.0f, 2.1f, 1.0f, 1, false},
        {"cepstrum flag 1", {{5, 1}}, 1.0f, 2.1f, 1.0f, 1, true},
        {"unknown key between known ones", {{1, two}, {9, 12345}, {2, bitsOf(3.0f)}}, 2.0f, 3.0f, 1.0f, 1, false},
        {"later record wins", {{3, bitsOf(0.5f)}, {3, two}, {4, 3}, {0, two}}, 1.0f, 2.1f, 2.0f, 3, false},
    };
    for (const Case& c : cases) {
        // Loading reports the record count on stderr, so the capture has to surround the open
        // call.
        testing::internal::CaptureStderr();
        void* h = openNeural('c', c.header);
        const std::string out = testing::internal::GetCapturedStderr();
        ASSERT_NE(h, nullptr) << c.name;
        tts::TTSNNModel& v = nn(h);
        EXPECT_EQ(v.durScale, c.durScale) << c.name;
        EXPECT_EQ(v.volumeScale, c.volumeScale) << c.name;
        EXPECT_EQ(v.pitchScale, c.pitchScale) << c.name;
        EXPECT_EQ(v.frameSkip, c.frameSkip) << c.name;
        EXPECT_EQ(v.directCepstrum, c.direct) << c.name;
        EXPECT_NE(out.find("paranum " + std::to_string(c.header.size())), std::string::npos) << c.name;
        // The one case with another frame skip uses 3, which is why the expected line can be
        // fixed.
        if (c.frameSkip != 1) {
            EXPECT_NE(out.find("\nframeskip 3\n"), std::string::npos) << out;
        }
        finalize(h);
    }
}

// The language decides both the size of the question set and the kind of front end. 'e' shares the
// Mandarin kind but has its own questions, and 'r' takes the default set of 1286.
TEST_F(NeuralVoiceTest, LanguagePicksQuestionSetAndFrontEnd) {
    struct Case {
        char language;
        int q;
        tts::FrontEndKind kind;
    };
    const Case cases[] = {
        {'c', 1286, tts::FrontEndKind::Mandarin}, {'e', 1483, tts::FrontEndKind::Mandarin},
        {'j', 2623, tts::FrontEndKind::JapaneseKorean}, {'k', 1065, tts::FrontEndKind::JapaneseKorean},
        {'r', 1286, tts::FrontEndKind::Mandarin},
    };
    for (const Case& c : cases) {
        void* h = openNeural(c.language);
        ASSERT_NE(h, nullptr) << c.language;
        tts::TTSNNModel& v = nn(h);
        EXPECT_EQ(v.questionCount, c.q) << c.language;
        // The acoustic network takes the question columns plus 11 more, for example 1286 + 11 =
        // 1297.
        EXPECT_EQ(v.acousticInputDim, c.q + 11) << c.language;
        EXPECT_EQ(models(h).shape.durationInputDim, c.q);
        EXPECT_EQ(models(h).shape.acousticInputDim, c.q + 11);
        EXPECT_EQ(models(h).shape.blockLength, 32);
        EXPECT_EQ(dynamic_cast<fakes::FakeFrontEnd&>(*v.frontEnd).kind, c.kind) << c.language;
        // The front end learns the language only through analyze(), so something must be spoken
        // before it can be checked.
        readUtterance(h, "a", 4096);
        EXPECT_EQ(dynamic_cast<fakes::FakeFrontEnd&>(*v.frontEnd).lastLanguage, c.language);
        finalize(h);
    }
}

TEST_F(NeuralVoiceTest, LoadStartsTheVocoderWithTheNetworkFrameDimension) {
    // Four zero bytes are a header with no records. The explicit length is needed because a plain
    // literal would end at its first zero. A dimension of 40 differs from the helper's default of
    // 48, so it can only come from this data.
    void* h = open(0, 'c', std::string("\0\0\0\0", 4) + fakes::networkData(40));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(nn(h).frameDim, 40);
    EXPECT_EQ(vocoder(h).blockFrames, 32);
    EXPECT_EQ(vocoder(h).workers, 2);
    EXPECT_EQ(vocoder(h).frameDim, 40);
    EXPECT_EQ(nn(h).echoDelays, std::vector<int>{0});
    EXPECT_EQ(nn(h).echoGains, std::vector<float>{1.0f});
    EXPECT_EQ(record->runningVocoders.load(), 1);
    // The voice's fields are read before this call, since the handle is no longer usable after it.
    // The counters live in the shared record and can still be checked.
    finalize(h);
    EXPECT_EQ(record->runningVocoders.load(), 0);
    EXPECT_EQ(record->liveVocoders.load(), 0);
}

TEST_F(NeuralVoiceTest, ChunkSizeDoesNotChangeTheSamples) {
    void* h = openNeural();
    ASSERT_NE(h, nullptr);
    const std::string t = text(40);
    std::vector<int> chunks4096;
    const std::vector<short> reference = readUtterance(h, t.c_str(), 4096, &chunks4096);
    const int frames = nn(h).vocoderData.totalFrames;
    // The first label lasts 15 frames because its five states are raised to 3 each. The other 39
    // last 11, which makes 444 frames in all.
    EXPECT_EQ(frames, 15 + 39 * 11);
    ASSERT_EQ(static_cast<int>(reference.size()), (frames - 17) * 80);
    EXPECT_EQ(reference, expected(static_cast<int>(reference.size())));
    // Full chunks, then one shorter chunk, then 0.
    ASSERT_GE(chunks4096.size(), 3u);
    // 427 audible frames are 68320 bytes: 16 chunks of 4096, one of 2784 and the closing 0. The
    // loop therefore leaves out the last two entries.
    for (size_t i = 0; i + 2 < chunks4096.size(); ++i) EXPECT_EQ(chunks4096[i], 4096) << i;
    EXPECT_LT(chunks4096[chunks4096.size() - 2], 4096);
    EXPECT_EQ(chunks4096.back(), 0);

    for (int capacity : {2, 3, 1 << 20}) {
        std::vector<int> chunks;
        EXPECT_EQ(readUtterance(h, t.c_str(), capacity, &chunks), reference) << capacity;
        // An odd capacity is rounded down to whole samples, so 3 behaves like 2.
        const int even = capacity - capacity % 2;
        for (size_t i = 0; i + 1 < chunks.size(); ++i) EXPECT_LE(chunks[i], even);
        if (capacity == 3) {
            EXPECT_EQ(chunks.front(), 2);
        }
        if (capacity == 1 << 20) {
            // The whole utterance fits into one megabyte, which leaves one chunk and the closing
            // 0.
            EXPECT_EQ(chunks.size(), 2u);
        }
    }
    // After the end every call returns 0.
    char out[8];
    for (int i = 0; i < 3; ++i) {
        int len = sizeof out;
        synthesis(h, "", out, len);
        EXPECT_EQ(len, 0);
    }
    finalize(h);
}

TEST_F(NeuralVoiceTest, ChunksOfAnUtteranceOf8000Samples) {
    void* h = openNeural();
    ASSERT_NE(h, nullptr);
    std::vector<int> chunks;
    // The first label gives 15 frames and the second 102 / 6 = 17 per weight unit, so 34 + 4 x 17
    // = 102. Of the 117 frames 100 are heard, which makes 8000 samples.
    EXPECT_EQ(readUtterance(h, "a:10 b:102", 3200, &chunks).size(), 8000u);
    // 16000 bytes are exactly five chunks of 3200, so no short chunk comes before the 0.
    EXPECT_EQ(chunks, (std::vector<int>{3200, 3200, 3200, 3200, 3200, 0}));
    EXPECT_FLOAT_EQ(getTotalTime(h), 0.5f);
    chunks.clear();
    readUtterance(h, "a:10 b:102", 20000, &chunks);
    EXPECT_EQ(chunks, (std::vector<int>{16000, 0}));
    finalize(h);
}

TEST_F(NeuralVoiceTest, SilentAndTinyCases) {
    void* h = openNeural();
    ASSERT_NE(h, nullptr);
    char out[8];
    int len = sizeof out;
    // With no utterance begun, an empty text gives nothing at all, unlike the label-free text
    // below, which gives one zero sample.
    synthesis(h, "", out, len);  // fresh voice
    EXPECT_EQ(len, 0);

    // A text without labels: one zero sample, then 0.
    std::memset(out, 0x55, sizeof out);
    len = sizeof out;
    synthesis(h, "# #", out, len);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0x55);
    EXPECT_FLOAT_EQ(getTotalTime(h), 1.0f / 16000.0f);
    len = sizeof out;
    synthesis(h, "", out, len);
    EXPECT_EQ(len, 0);

    // Capacities below 2 write nothing and do not advance the utterance: 15 + 11 + 11 frames.
    for (int capacity : {1, 0, -4}) {
        std::memset(out, 0x55, sizeof out);
        len = capacity;
        synthesis(h, "a b c", out, len);
        EXPECT_EQ(len, 0) << capacity;
        EXPECT_EQ(out[0], 0x55) << capacity;
        // The call that was too small still took in the text, so the whole utterance can be read
        // afterwards: 37 frames less 17 make 20 x 80 = 1600 samples.
        EXPECT_EQ(readUtterance(h, "", 4096), expected(1600)) << capacity;
    }
    // Two labels of 15 + 11 frames: (26 - 17) x 80 samples.
    EXPECT_EQ(readUtterance(h, "a b", 4096).size(), 720u);
    finalize(h);
}

TEST_F(NeuralVoiceTest, NewTextAbandonsTheUtterance) {
    void* h = openNeural();
    ASSERT_NE(h, nullptr);
    const std::string t = text(30);
    const std::vector<short> whole = readUtterance(h, t.c_str(), 4096);
    char out[512];
    int len = sizeof out;
    // Takes 256 samples of the utterance and leaves the rest unread. Giving the text again must
    // start from the first sample and not from where reading stopped.
    synthesis(h, t.c_str(), out, len);
    EXPECT_EQ(len, 512);
    synthesis(h, "", out, len);
    EXPECT_EQ(readUtterance(h, t.c_str(), 4096), whole);
    finalize(h);
}

TEST_F(NeuralVoiceTest, DurationBlocksAndAcousticSegments) {
    void* h = openNeural('e');
    ASSERT_NE(h, nullptr);
    readUtterance(h, text(40).c_str(), 4096);
    fakes::FakeModels& m = models(h);
    // Durations are predicted in blocks of up to 16 labels, so 40 labels need 16 + 16 + 8. The
    // single reset shows that the network keeps its state from block to block.
    EXPECT_EQ(m.dur().calls, (std::vector<int>{16, 16, 8}));
    EXPECT_EQ(m.dur().resets, 1);
    EXPECT_EQ(m.aco().resets, 1);
    // The first label's states last 3 frames each; the others keep theirs.
    ASSERT_GE(m.stateFrames.size(), 10u);
    // The network's split for this label is 3,2,2,2,2 like that of the others. The voice raises
    // the short states to 3 before the acoustic input is built.
    EXPECT_EQ(std::vector<int>(m.stateFrames.begin(), m.stateFrames.begin() + 5), (std::vector<int>{3, 3, 3, 3, 3}));
    EXPECT_EQ(std::vector<int>(m.stateFrames.begin() + 5, m.stateFrames.begin() + 10), (std::vector<int>{3, 2, 2, 2, 2}));
    // Segments of 32 frames, then 24, the last one shorter; together every frame.
    const std::vector<int>& segments = m.aco().calls;
    ASSERT_GE(segments.size(), 3u);
    EXPECT_EQ(segments.front(), 32);
    for (size_t i = 1; i + 1 < segments.size(); ++i) EXPECT_EQ(segments[i], 24);
    EXPECT_LE(segments.back(), 24);
    // For 444 frames this means one segment of 32, seventeen of 24 and a last one of 4.
    EXPECT_EQ(std::accumulate(segments.begin(), segments.end(), 0), nn(h).vocoderData.totalFrames);

    // A single-label first block keeps its own durations (weights split evenly).
    m.stateFrames.clear();
    readUtterance(h, "x:25", 4096);
    // With a single label the fake evens out the weights, so 25 frames become 5 per state, already
    // above the minimum of 3.
    EXPECT_EQ(m.stateFrames, (std::vector<int>{5, 5, 5, 5, 5}));
    // The counter covers the life of the voice: one reset for each of the two utterances.
    EXPECT_EQ(m.dur().resets, 2);
    finalize(h);
}

// In the Mandarin voice a label with "+0_" is shortened from 10 frames to 8 before the states are
// split. The last label d matches as well but keeps its 10, and the other languages change
// nothing.
TEST_F(NeuralVoiceTest, MandarinPausePhoneDurationRule) {
    const std::string t = "a+0_:10 b:10 c+0_:10 d+0_:10";
    for (char language : {'c', 'e', 'j', 'k'}) {
        void* h = openNeural(language);
        ASSERT_NE(h, nullptr);
        readUtterance(h, t.c_str(), 4096);
        const std::vector<float> want = language == 'c' ? std::vector<float>{8.0f, 10.0f, 8.0f, 10.0f}
                                                        : std::vector<float>{10.0f, 10.0f, 10.0f, 10.0f};
        EXPECT_EQ(models(h).phoneFrames, want) << language;
        finalize(h);
    }
}

TEST_F(NeuralVoiceTest, SpeedAndDurationScale) {
    void* h = openNeural('c', {{1, bitsOf(2.0f)}});
    ASSERT_NE(h, nullptr);
    readUtterance(h, "a b", 4096);
    setSpeed(h, 1.3f);
    readUtterance(h, "a b", 4096);
    const std::vector<float>& scales = models(h).scales;
    ASSERT_EQ(scales.size(), 2u);
    // The scale is the inverse of speed times the model's duration scale. At normal speed that is
    // 1 / 2; at speed 1.3 it is 1 / 2.6, so a faster voice gets shorter phones.
    EXPECT_FLOAT_EQ(scales[0], 1.0f / 2.0f);
    EXPECT_FLOAT_EQ(scales[1], 1.0f / (1.3f * 2.0f));
    EXPECT_FLOAT_EQ(nn(h).durationFactor, 1.3f * 2.0f);
    finalize(h);
}

// Pitch steps of 5 and -5 become factors of 1.3 and 0.7. The vocoder's volume is the set volume
// times 1.05, half the default scale of 2.1, so 2.0 gives 2.1 and 0 stays silent.
TEST_F(NeuralVoiceTest, VocoderSettingsPerUtterance) {
    struct Case {
        int mulPitch;
        float volume;
        float pitch;
        float vocoderVolume;
    };
    const Case cases[] = {{5, 2.0f, 1.3f, 2.1f}, {-5, 0.0f, 0.7f, 0.0f}, {0, 1.0f, 1.0f, 1.05f}};
    void* h = openNeural();
    ASSERT_NE(h, nullptr);
    addEcho(h, 0.5f, 0.5f);
    for (const Case& c : cases) {
        setMulPitch(h, c.mulPitch);
        setVolume(h, c.volume);
        // The settings reach the vocoder when an utterance starts, so each case has to speak
        // before they are compared.
        readUtterance(h, "a", 4096);
        const tts::VocoderSettings& s = vocoder(h).settings;
        EXPECT_FLOAT_EQ(s.pitch, c.pitch) << c.mulPitch;
        EXPECT_FLOAT_EQ(s.volume, c.vocoderVolume) << c.volume;
        EXPECT_EQ(s.speed, 1.0f);
        // The direct sound is the entry with delay 0; half a second at 16000 samples per second
        // adds the 8000.
        EXPECT_EQ(s.delays, (std::vector<int>{0, 8000}));
        EXPECT_EQ(s.rawGains, (std::vector<float>{1.0f, 0.5f}));
        EXPECT_EQ(s.gains, nn(h).echoGains);
        EXPECT_EQ(s.maxEchoDelay, 8000);
    }
    finalize(h);
    // The pitch scale of the model data multiplies the step's factor.
    h = openNeural('c', {{3, bitsOf(2.0f)}, {5, 1}});
    ASSERT_NE(h, nullptr);
    setMulPitch(h, 5);
    readUtterance(h, "a", 4096);
    // The step's factor 1.3 times the model's pitch scale 2 gives 2.6.
    EXPECT_FLOAT_EQ(vocoder(h).settings.pitch, 2.6f);
    EXPECT_TRUE(vocoder(h).settings.directCepstrum);
    finalize(h);
}

// Ten units are spread over 40 labels, so a first report that covers 16 labels hands out 10 x 16 /
// 40 = 4. Later reports must bring the sum to exactly 10, whatever rounding each of them does.
TEST_F(NeuralVoiceTest, AlignTimesShareTheUnitsOverTheUtterance) {
    void* h = openNeural();
    ASSERT_NE(h, nullptr);
    const std::string t = text(40);
    const auto [appended, totalTime] = readAligned(h, t, 10);
    ASSERT_GE(appended.size(), 2u);
    EXPECT_EQ(appended.front(), 4u);  // the first report sees 16 of 40 labels
    EXPECT_EQ(std::accumulate(appended.begin(), appended.end(), size_t{0}), 10u);
    // The times leave out the 16 dropped frames but not the last one, so 444 frames give 428 x
    // 0.005 = 2.14 seconds.
    EXPECT_NEAR(totalTime, (nn(h).vocoderData.totalFrames - 16) * 0.005f, 1e-4f);
    finalize(h);
}

// `pieces` pieces of `each` labels, each ending in a label of the Mandarin pause question, cut ("#|")
// or not.
std::string pieceText(int pieces, int each, bool cut) {
    std::string t;
    // The mark produces no label of its own, so both forms of the text hold the same labels in the
    // same order.
    for (int p = 0; p < pieces; ++p) t += text(each - 1) + "y+0_:10 " + (cut ? "#| " : "");
    return t;
}

// A text cut into pieces gives the frames and samples of the same labels given whole (the pause rule
// spares only the utterance's last label, not a piece's), and a piece is analysed only once the
// duration stage reaches it.
TEST_F(NeuralVoiceTest, PiecesAreAnalysedAsReachedAndSpeakAsTheWholeText) {
    void* h = openNeural();
    ASSERT_NE(h, nullptr);
    const std::vector<short> whole = readUtterance(h, pieceText(10, 7, false).c_str(), 640);
    // Copied now, because the next utterance on this voice replaces the total.
    const int wholeFrames = nn(h).vocoderData.totalFrames;
    const std::vector<float> wholePhones = models(h).phoneFrames;
    // The recorded phones and the analysis count pile up over utterances, so both are cleared to
    // see the cut text alone.
    models(h).phoneFrames.clear();
    auto& front = dynamic_cast<fakes::FakeFrontEnd&>(*nn(h).frontEnd);
    front.analyses = 0;

    const std::string cut = pieceText(10, 7, true);
    std::vector<char> out(640);
    int len = static_cast<int>(out.size());
    synthesis(h, cut.c_str(), out.data(), len);
    // The first duration block and the label after it: labels 0 to 16, in the first three pieces.
    EXPECT_EQ(front.analyses, 3);
    std::vector<short> got(out.size() / 2);
    std::memcpy(got.data(), out.data(), out.size());
    for (;;) {
        len = static_cast<int>(out.size());
        synthesis(h, "", out.data(), len);
        if (len <= 0) break;
        got.insert(got.end(), reinterpret_cast<short*>(out.data()), reinterpret_cast<short*>(out.data()) + len / 2);
    }
    EXPECT_EQ(front.analyses, 11);  // the blank after the last mark is a piece of its own
    EXPECT_EQ(nn(h).vocoderData.totalFrames, wholeFrames);
    EXPECT_EQ(models(h).phoneFrames, wholePhones);
    EXPECT_EQ(got, whole);
    EXPECT_EQ(got, expected((wholeFrames - 17) * 80));
    finalize(h);
}

// Across pieces a report's units follow the pieces' shares of the text; all units and all the
// utterance's time are handed out.
TEST_F(NeuralVoiceTest, AlignTimesFollowThePiecesShareOfTheText) {
    void* h = openNeural();
    ASSERT_NE(h, nullptr);
    const std::string t = pieceText(10, 7, true);
    const auto [appended, totalTime] = readAligned(h, t, 100);
    ASSERT_GE(appended.size(), 3u);
    // The first report: 16 labels, two whole pieces of ten and 2/7 of a third.
    EXPECT_NEAR(static_cast<double>(appended.front()), 100.0 * (2.0 + 2.0 / 7.0) / 10.0, 1.5);
    EXPECT_EQ(std::accumulate(appended.begin(), appended.end(), size_t{0}), 100u);
    EXPECT_NEAR(totalTime, (nn(h).vocoderData.totalFrames - 16) * 0.005f, 1e-3f);
    finalize(h);
}

// A long utterance keeps only the samples not yet read.
TEST_F(NeuralVoiceTest, ReadSamplesAreDropped) {
    void* h = openNeural();
    ASSERT_NE(h, nullptr);
    // 2000 labels come to about 1.7 million samples, far more than the limit on held samples
    // checked below, so keeping everything would be noticed.
    const std::string t = pieceText(200, 10, true);
    std::vector<char> out(3200);
    std::vector<short> got;
    size_t largest = 0;
    for (const char* next = t.c_str();; next = "") {
        int len = static_cast<int>(out.size());
        synthesis(h, next, out.data(), len);
        // Measured after every call, including the last one, so the peak is caught wherever it
        // occurs.
        largest = std::max(largest, nn(h).vocoderData.samples.size());
        if (len <= 0) break;
        got.insert(got.end(), reinterpret_cast<short*>(out.data()), reinterpret_cast<short*>(out.data()) + len / 2);
    }
    const int frames = nn(h).vocoderData.totalFrames;
    EXPECT_EQ(got, expected((frames - 17) * 80));
    EXPECT_GT(got.size(), 1000000u);
    EXPECT_LT(largest, 3u << 16);
    EXPECT_FLOAT_EQ(getTotalTime(h), static_cast<float>(got.size() / 16000.0));
    finalize(h);
}

// A voice can load without a front end. Its text then gives no labels, so it ends like a silent
// one: a single zero sample, then 0. The dictionary call also has to cope with the null front end.
TEST_F(NeuralVoiceTest, VoiceWithoutFrontEndFailsSafely) {
    void* h = open(0, 'c', fakes::neuralModelData({}), false);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(nn(h).frontEnd, nullptr);
    std::vector<int> chunks;
    readUtterance(h, "a b c", 4096, &chunks);
    EXPECT_EQ(chunks, (std::vector<int>{2, 0}));
    EXPECT_EQ(clearUserDict(h), 0);
    finalize(h);
}

}  // namespace
