// A text of several sentences, spoken piece by piece, gives the samples of the same text analysed
// whole (the front end without its cutter), byte for byte, on the built Mandarin, English and English
// HMM voices. The vocoder draws its noise deterministically and the HMM engine's excitation draws from
// the C generator, seeded alike before each road.
#include "e2e_voice.h"

#include "front/interface/front_end.h"
#include "vocoder/synthesis_realtime.h"
#include "wrapper/real_stages.h"
#include "wrapper/real_text_pieces.h"
#include "wrapper/stage_factory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* voice;
    char language;
    std::string text;
};

const Case kCases[] = {
    {"mandarin", 'c',
     "我们一起去银行办事，长大以后想当校长。今天是2024年3月5日，气温二十度。春眠不觉晓，处处闻啼鸟！"
     "你吃饭了吗？我想睡觉了。\n他说Hello world以后就走了。银行的行长长大了。"},
    {"english", 'e',
     "The cat sat on the mat, and the dog ran away to the park at 5 pm. It was a sunny day. "
     "We walked home slowly.  Then we had tea at nine. Mr. Smith came by at noon."},
    {"english-hmm", 'e',
     "The cat sat on the mat, and the dog ran away to the park at 5 pm. It was a sunny day. "
     "We walked home slowly.  Then we had tea at nine. Mr. Smith came by at noon."},
};

// How many pieces the voice's front end cuts the text into.
size_t piecesOf(const Case& c) {
    auto cutter = c.language == 'e' ? tts::makeEnglishCutter() : tts::makeMandarinCutter();
    size_t n = 0;
    for (std::string_view rest = c.text; !rest.empty(); ++n) rest.remove_prefix(cutter->next(rest));
    return n;
}

// Opens the voice with the library's stages, its Mandarin driver without the cutter when `whole`.
void* openRoad(const std::string& voice, bool whole) {
    tts::StageFactory f = tts::realStages();
    if (whole) {
        f.frontEnd = [](tts::FrontEndKind kind, tts::Cursor model, char language) {
            return kind == tts::FrontEndKind::Mandarin ? front::makeMandarinFrontEnd(model)
                                                       : tts::makeFrontEnd(kind, model, language);
        };
    }
    tts::registerStages(f);
    void* h = e2e::openVoice(voice);
    tts::registerStages(tts::realStages());
    return h;
}

class TextPieces : public testing::Test {
protected:
    static void SetUpTestSuite() { voc::setDeterministicNoise(true); }
    static void TearDownTestSuite() { voc::setDeterministicNoise(false); }
};

TEST_F(TextPieces, SentencesSpokenPieceByPieceGiveTheSamplesOfTheWholeText) {
    int spoken = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.voice);
        const std::string missing = e2e::missingVoice(c.voice);
        if (!missing.empty()) {
            std::fprintf(stderr, "skipping the %s voice: %s\n", c.voice, missing.c_str());
            continue;
        }
        ASSERT_GE(piecesOf(c), 4u) << "the text is not cut";
        void* whole = openRoad(c.voice, true);
        void* pieces = openRoad(c.voice, false);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(pieces, nullptr);
        for (int capacity : {3200, c.language == 'c' ? 20000 : 0}) {
            if (capacity == 0) continue;
            std::srand(7);
            const e2e::Utterance want = e2e::speak(whole, c.text, capacity);
            std::srand(7);
            const e2e::Utterance got = e2e::speak(pieces, c.text, capacity);
            ASSERT_GT(want.samples.size(), 16000u * 5);
            EXPECT_TRUE(got.samples == want.samples) << "capacity " << capacity;
            EXPECT_EQ(got.chunks, want.chunks);
            EXPECT_FLOAT_EQ(got.totalTime, want.totalTime);
        }
        if (std::string(c.voice) != "english-hmm") {
            // Per-unit times: every unit gets one, and they add up to the frames after the dropped ones.
            const e2e::Utterance u = e2e::speak(pieces, c.text, 3200, 200);
            EXPECT_EQ(u.times.size(), 200u);
            double sum = 0.0;
            for (float t : u.times) sum += t;
            EXPECT_NEAR(sum, u.samples.size() / 16000.0 + 0.005, 2e-3);
            EXPECT_GT(u.reportSizes.size(), 4u);
        }
        finalize(whole);
        finalize(pieces);
        ++spoken;
    }
    if (spoken == 0) GTEST_SKIP() << e2e::missingVoice("mandarin");
}

}  // namespace
