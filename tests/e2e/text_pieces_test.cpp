// A text of several sentences, spoken piece by piece, gives the samples of the same text analysed
// whole (the front end without its cutter), byte for byte, on the built Mandarin, English and English
// HMM voices. The vocoder draws its noise deterministically and the HMM engine's excitation draws from
// the C generator, seeded alike before each road. Over texts of the Mandarin corpus's held-out part and
// of Debian's fortunes (package fortunes-min), the joined labels of the pieces are those of the whole.
#include "e2e_voice.h"

#include "front/interface/front_end.h"
#include "vocoder/synthesis_realtime.h"
#include "wrapper/real_stages.h"
#include "wrapper/real_text_pieces.h"
#include "wrapper/tts_base_model_pieces.h"
#include "wrapper/stage_factory.h"

#include <gtest/gtest.h>

#include <zstd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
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
        for (int capacity : {3200, 20000}) {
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

// Lines of a text file, or of a zstd file, in order.
std::vector<std::string> linesOf(const std::string& path) {
    std::vector<char> bytes = e2e::fileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".zst") == 0) {
        const unsigned long long size = ZSTD_getFrameContentSize(bytes.data(), bytes.size());
        if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) return {};
        text.assign(static_cast<size_t>(size), '\0');
        if (ZSTD_isError(ZSTD_decompress(text.data(), text.size(), bytes.data(), bytes.size()))) return {};
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The labels of `text` through the voice's front end piece by piece, and whole; the texts whose labels
// differ.
std::vector<std::string> differingTexts(const std::string& voice, char language, const std::vector<std::string>& texts,
                                        size_t& cutTexts) {
    const e2e::VoiceFiles& files = e2e::voiceFiles(voice);
    auto front = tts::makeFrontEnd(tts::FrontEndKind::Mandarin, tts::Cursor(files.front.data(), files.front.size()),
                                   language);
    std::vector<std::string> differing;
    if (!front) return {"the front model cannot be read"};
    for (const std::string& text : texts) {
        tts::PieceLabels pieces;
        pieces.start(front.get(), text, language, false);
        while (pieces.reach(pieces.known())) {
        }
        std::vector<std::string> whole;
        front->analyze(text, language, whole);
        if (pieces.kept() != whole) differing.push_back(text);
        auto cutter = front->cutter(text, language);
        cutTexts += cutter && cutter->next(text) < text.size();
    }
    return differing;
}

// Texts of `count` consecutive lines joined by `glue`.
std::vector<std::string> textsOf(const std::vector<std::string>& lines, size_t count, const std::string& glue) {
    std::vector<std::string> texts;
    for (size_t i = 0; i + count <= lines.size() && texts.size() < 150; i += count) {
        std::string t;
        for (size_t k = 0; k < count; ++k) t += (k ? glue : "") + lines[i + k];
        texts.push_back(t);
    }
    return texts;
}

TEST(TextPiecesLabels, CorpusTextsCutIntoPiecesKeepTheLabelsOfTheWholeText) {
    testing::internal::CaptureStdout();
    int checked = 0;
    struct Corpus {
        const char* voice;
        char language;
        std::vector<std::string> texts;
    };
    std::vector<Corpus> corpora;
    const std::vector<std::string> zh = linesOf(std::string(TTS_SOURCE_DIR) + "/tools/gen/zh_corpus/data/heldout.txt.zst");
    if (!zh.empty()) corpora.push_back({"mandarin", 'c', textsOf(zh, 6, "")});
    // Fortunes, one per text line, their own line breaks made blanks.
    std::vector<std::string> fortunes;
    std::string current;
    for (const std::string& line : linesOf("/usr/share/games/fortunes/fortunes")) {
        if (line == "%") {
            if (!current.empty()) fortunes.push_back(current);
            current.clear();
        } else {
            current += (current.empty() ? "" : " ") + line;
        }
    }
    if (fortunes.empty()) std::fprintf(stderr, "no English texts: Debian's fortunes-min is not installed\n");
    if (!fortunes.empty()) corpora.push_back({"english", 'e', textsOf(fortunes, 6, " ")});
    for (const Corpus& c : corpora) {
        if (!e2e::missingVoice(c.voice).empty()) continue;
        size_t cut = 0;
        const std::vector<std::string> differing = differingTexts(c.voice, c.language, c.texts, cut);
        EXPECT_TRUE(differing.empty()) << c.voice << ": " << differing.size() << " of " << c.texts.size()
                                       << " texts, the first: " << (differing.empty() ? "" : differing.front());
        EXPECT_GT(cut, c.texts.size() / 2) << c.voice << ": too few texts were cut";
        ++checked;
    }
    testing::internal::GetCapturedStdout();
    if (checked == 0) GTEST_SKIP() << "no corpus and voice to check";
}

}  // namespace
