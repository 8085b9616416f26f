// The HMM voice over a fake engine: pause segments, chunked PCM with volume and echo.
#include "ttsengine.h"

#include "voice_fixture.h"
#include "wrapper/tts_hmmmodel.h"
#include "wrapper/wave_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class HmmVoiceTest : public VoiceFixture {
protected:
    static tts::TTSHMMModel& hmm(void* h) { return *static_cast<tts::TTSHMMModel*>(h); }
    // The reference form of dynamic_cast throws std::bad_cast if the voice holds another engine,
    // so a wrong setup cannot go unnoticed.
    static fakes::FakeHmmEngine& engine(void* h) { return dynamic_cast<fakes::FakeHmmEngine&>(*hmm(h).engine); }

    // The fake engine's samples for labels 0..n-1, through the volume factor 1.4 x baseVolume.
    static std::vector<short> expected(int labels, float baseVolume) {
        std::vector<short> s;
        // Kept as a chain of float operations instead of a rounded constant, since the conversion
        // to short truncates and a tiny difference could change a sample. With baseVolume 0.5 the
        // factor is about 0.7, so sample 3 becomes 2.
        const float factor = (9.0f / 9.0f) * 1.4f * baseVolume;
        for (int t = 0; t < labels * fakes::kHmmSamplesPerLabel; ++t) {
            const float v = factor * static_cast<float>(t);
            s.push_back(v > 32767.0f ? 32767 : static_cast<short>(v));
        }
        return s;
    }
};

// A pause label closes the segment it belongs to, and whatever follows the last pause forms a
// final segment. A text that ends in a pause gets no empty segment after it.
TEST_F(HmmVoiceTest, SegmentsEndAfterEveryPauseLabel) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> segments;
    };
    const Case cases[] = {
        {"a b c d", {{0, 3}}},
        {"x-pau+a a b-pau+c c", {{0, 0}, {1, 2}, {3, 3}}},
        {"a b-pau+c", {{0, 1}}},
        {"a-pau+b b-pau+c", {{0, 0}, {1, 1}}},
    };
    void* h = openHmm();
    ASSERT_NE(h, nullptr);
    for (const Case& c : cases) {
        // The same voice serves all cases, so the segments recorded for the previous text must go
        // first.
        engine(h).segments.clear();
        readUtterance(h, c.text, 1 << 16);
        EXPECT_EQ(engine(h).segments, c.segments) << c.text;
    }
    EXPECT_EQ(hmm(h).language, 0);
    EXPECT_EQ(hmm(h).voiceLanguage, 'c');
    finalize(h);
}

TEST_F(HmmVoiceTest, ChunksScaleAndClipAndDoNotDependOnCapacity) {
    void* h = openHmm(0.5f);
    ASSERT_NE(h, nullptr);
    const char* text = "a b-pau+c c d e-pau+f f g";
    // The text has seven labels, hence 700 samples, in segments 0..1, 2..4 and 5..6.
    const std::vector<short> reference = expected(7, 0.5f);
    for (int capacity : {2, 3, 4096, 1 << 20}) {
        std::vector<int> chunks;
        EXPECT_EQ(readUtterance(h, text, capacity, &chunks), reference) << capacity;
        EXPECT_EQ(chunks.back(), 0);
        // A chunk holds whole 16-bit samples, so a capacity of 3 bytes yields at most 2.
        for (int len : chunks) EXPECT_LE(len, capacity - capacity % 2);
    }
    EXPECT_FLOAT_EQ(getTotalTime(h), 700.0f / 16000.0f);
    // Segments are generated only while the waiting samples fall short of the capacity.
    engine(h).segments.clear();
    char out[200];
    int len = sizeof out;
    synthesis(h, text, out, len);
    EXPECT_EQ(len, 200);
    // 200 bytes are 100 samples, and the first segment of two labels already supplies 200.
    EXPECT_EQ(engine(h).segments.size(), 1u);
    finalize(h);
}

TEST_F(HmmVoiceTest, EchoAddsADelayedCopyByAbsoluteIndex) {
    void* h = openHmm(1.0f / 1.4f);  // volume factor 1
    ASSERT_NE(h, nullptr);
    std::string text;
    for (int i = 0; i < 90; ++i) text += "a ";
    addEcho(h, 0.05f, 1.0f);  // 800 samples
    // 1000 bytes are 500 samples per chunk, so the echo at sample 1000 needs sample 200 from an
    // earlier chunk.
    const std::vector<short> out = readUtterance(h, text.c_str(), 1000);
    ASSERT_EQ(out.size(), 9000u);
    // Direct sound and echo both have gain 1, and dividing by the root of the summed squares gives
    // 1 / sqrt(2) for each.
    const float g = 1.0f / std::sqrt(2.0f);
    const float factor = (9.0f / 9.0f) * 1.4f * (1.0f / 1.4f);
    // Samples 0 and 799 lie before the 800-sample delay and carry only the direct sound.
    for (int i : {0, 799}) EXPECT_EQ(out[i], static_cast<short>(factor * (g * i))) << i;
    for (int i : {800, 1000, 5555}) {
        EXPECT_EQ(out[i], static_cast<short>(factor * (g * i + g * (i - 800)))) << i;
    }
    finalize(h);
}

// A long text in pieces: the segments reach across pieces, the echo reaches back into samples read
// by earlier chunks, and only the echo's reach before the next sample to convert is kept.
TEST_F(HmmVoiceTest, PiecesAndEchoOverALongUtteranceKeepOnlyTheEchosReach) {
    void* h = openHmm(1.0f / 1.4f);  // volume factor 1
    ASSERT_NE(h, nullptr);
    std::string text;
    // Every ninth label is a pause and cuts fall on other labels too: the first cut comes after
    // label 4, while the first segment runs on to label 8.
    for (int i = 0; i < 1000; ++i) text += i % 9 == 8 ? "a-pau+b #| " : (i % 5 == 4 ? "a #| " : "a ");
    addEcho(h, 0.5f, 0.5f);  // 8000 samples
    std::vector<float> wave(100000);
    for (size_t t = 0; t < wave.size(); ++t) wave[t] = static_cast<float>(t);
    std::vector<short> want(wave.size());
    // The reference converts the whole wave in one call with the voice's own echo tables, so any
    // difference comes from working in chunks.
    tts::copyWav(wave.data(), 0, reinterpret_cast<char*>(want.data()), static_cast<int>(wave.size()), 1.0f,
                 hmm(h).maxEchoDelay, hmm(h).echoDelays, hmm(h).echoGains);
    std::vector<char> out(3200);
    std::vector<short> got;
    size_t largest = 0;
    // Only the first call passes the text; an empty string continues the same utterance.
    for (const char* next = text.c_str();; next = "") {
        // len is the capacity on the way in and the bytes written on the way out, so it is set
        // again for each call.
        int len = static_cast<int>(out.size());
        synthesis(h, next, out.data(), len);
        largest = std::max(largest, hmm(h).samples.size());
        if (len <= 0) break;
        got.insert(got.end(), reinterpret_cast<short*>(out.data()), reinterpret_cast<short*>(out.data()) + len / 2);
    }
    EXPECT_EQ(got, want);
    // Pauses at labels 8, 17, ... 998 make 111 segments, and label 999 is left for the last one.
    EXPECT_EQ(engine(h).segments.size(), 112u);  // one per pause label and the rest
    EXPECT_EQ(engine(h).segments.front(), std::make_pair(0, 8));
    EXPECT_LT(largest, (3u << 16) + 8000u);
    EXPECT_FLOAT_EQ(getTotalTime(h), 100000.0f / 16000.0f);
    finalize(h);
}

TEST_F(HmmVoiceTest, SpeedTraceAndSilence) {
    void* h = openHmm();
    ASSERT_NE(h, nullptr);
    readUtterance(h, "a-pau+b b", 4096);
    setSpeed(h, 1.2f);
    setTraceDir(h, "trace");
    readUtterance(h, "a-pau+b b", 4096);
    // Each utterance has two segments. The engine receives 0 until a speed is set, then the set
    // value.
    EXPECT_EQ(engine(h).speeds, (std::vector<float>{0.0f, 0.0f, 1.2f, 1.2f}));
    EXPECT_EQ(getSpeed(h), 1.0f);
    EXPECT_EQ(engine(h).logPrefixes.back(), "trace/000001_");
    EXPECT_EQ(engine(h).segmentCount, 4);
    EXPECT_EQ(engine(h).utterances, 2);

    std::vector<int> chunks;
    // A text without labels still yields one zero sample, so the chunks are 2 bytes and then 0.
    EXPECT_EQ(readUtterance(h, "#", 4096, &chunks), std::vector<short>{0});
    EXPECT_EQ(chunks, (std::vector<int>{2, 0}));
    // Align leaves the times alone.
    std::vector<float> times = {7.0f};
    char out[64];
    int len = sizeof out;
    synthesis_align(h, "a", out, len, 5, times);
    EXPECT_EQ(len, 64);
    EXPECT_EQ(times, std::vector<float>{7.0f});
    // One byte cannot hold a sample, so nothing is written.
    len = 1;
    synthesis(h, "", out, len);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(setDebugFile(h, "/nonexistent/x"), 1);
    finalize(h);
}

}  // namespace
