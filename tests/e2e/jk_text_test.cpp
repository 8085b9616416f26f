// Japanese and Korean text through the exported functions: English words inside it are spoken (and
// ttsengine-labels shows them as English phones for the same front model), numbers are read out, line
// breaks are what the front ends make of them, and text their filters remove wholly is a short silence.
// The vocoder draws its noise deterministically, so equal labels give equal samples.
#include "e2e_voice.h"

#include "vocoder/synthesis_realtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class JapaneseKoreanText : public testing::Test {
protected:
    static void SetUpTestSuite() { voc::setDeterministicNoise(true); }
    static void TearDownTestSuite() { voc::setDeterministicNoise(false); }
    void SetUp() override {
        if (e2e::builtNeuralVoices(false, false).empty()) GTEST_SKIP() << "neither the Japanese nor the Korean voice was built";
    }
};

// A voice of the language, or null with the reason for skipping in *why.
void* openOrExplain(const std::string& voice, std::string* why) {
    *why = e2e::missingVoice(voice);
    return why->empty() ? e2e::openVoice(voice) : nullptr;
}

// The labels ttsengine-labels prints for `text` on the built front model of `voice`.
std::vector<std::string> toolLabels(const std::string& voice, const std::string& text) {
    const std::string command = std::string(TTS_LABELS) + " --lang " + (voice == "japanese" ? "j" : "k") +
                                " --front '" + e2e::voicePath(voice, "front") + "' '" + text + "' 2>/dev/null";
    std::vector<std::string> labels;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return labels;
    std::string line;
    for (int c; (c = std::fgetc(p)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        labels.push_back(line);
        line.clear();
    }
    EXPECT_EQ(::pclose(p), 0) << command;
    return labels;
}

size_t englishPhones(const std::vector<std::string>& labels) {
    size_t n = 0;
    for (const std::string& l : labels) n += l.find("eng_") != std::string::npos;
    return n;
}

struct Pair {
    const char* voice;
    const char* with;     // the text with an English word or a number
    const char* without;  // the same text without it
};

// `check` on each case with its voice open (traced by the case's `trace` text), the voice closed after;
// a case whose voice was not built is skipped with the reason on standard error.
template <std::size_t N, typename Check>
void onEachVoice(const Pair (&cases)[N], const char* Pair::*trace, Check check) {
    for (const Pair& c : cases) {
        SCOPED_TRACE(c.*trace);
        std::string why;
        void* h = openOrExplain(c.voice, &why);
        if (!why.empty()) {
            std::fprintf(stderr, "skipping the %s voice: %s\n", c.voice, why.c_str());
            continue;
        }
        ASSERT_NE(h, nullptr);
        check(c, h);
        finalize(h);
    }
}

TEST_F(JapaneseKoreanText, EnglishWordsAreSpokenAsEnglishPhones) {
    const Pair cases[] = {
        {"japanese", "今日はGoogleで調べた。", "今日はで調べた。"},
        {"korean", "나는 Apple 주스를 좋아해요.", "나는 주스를 좋아해요."},
    };
    onEachVoice(cases, &Pair::with, [](const Pair& c, void* h) {
        const size_t with = e2e::samplesOf(h, c.with).size(), without = e2e::samplesOf(h, c.without).size();
        // The word's phones last at least 0.15 s.
        EXPECT_GT(with, without + 2400) << with << " samples with the word, " << without << " without";
        const std::vector<std::string> labelsWith = toolLabels(c.voice, c.with);
        EXPECT_GE(englishPhones(labelsWith), 4u) << "the word's phones";
        EXPECT_EQ(englishPhones(toolLabels(c.voice, c.without)), 0u);
    });
}

TEST_F(JapaneseKoreanText, NumbersAreReadOut) {
    const Pair cases[] = {
        {"japanese", "2024年3月5日", "年月日"},
        {"korean", "3개", "개"},
        {"korean", "12,345원", "원"},
    };
    onEachVoice(cases, &Pair::with, [](const Pair& c, void* h) {
        const e2e::Utterance with = e2e::speak(h, c.with, 4096);
        const size_t without = e2e::samplesOf(h, c.without).size();
        EXPECT_EQ(with.chunks.back(), 0);
        // Each digit's reading is at least a syllable of two phones; the labels show them all.
        const std::string text = c.with;
        const size_t digits = static_cast<size_t>(
            std::count_if(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }));
        const std::vector<std::string> labelsWith = toolLabels(c.voice, c.with);
        const std::vector<std::string> labelsWithout = toolLabels(c.voice, c.without);
        EXPECT_GE(labelsWith.size(), labelsWithout.size() + 2 * digits) << "digits " << digits;
        EXPECT_GT(with.samples.size(), without + 1600 * digits) << "at least 0.1 s per digit";
    });
}

// The Japanese front end drops line feeds and carriage returns before the analyser sees the text; the
// Korean one turns each into a sentence end, ". ".
TEST_F(JapaneseKoreanText, LineBreaksAreWhatTheFrontEndsMakeOfThem) {
    const Pair cases[] = {
        {"japanese", "今日は\n良い天気です。\r\n明日は雨です。", "今日は良い天気です。明日は雨です。"},
        {"korean", "나는 사과를\n좋아해요.\r\n정말로.", "나는 사과를. 좋아해요.. . 정말로."},
    };
    onEachVoice(cases, &Pair::voice, [](const Pair& c, void* h) {
        const std::vector<short> broken = e2e::samplesOf(h, c.with);
        EXPECT_GT(broken.size(), 16000u);
        EXPECT_EQ(broken, e2e::samplesOf(h, c.without));
    });
}

// What the filters remove wholly speaks as a blank does: the front end's silence labels.
TEST_F(JapaneseKoreanText, TextTheFiltersRemoveIsTheSilenceOfABlank) {
    const Pair cases[] = {
        {"japanese", "한국어ß\xF0\x9F\x98\x80\xEF\xBE\xA0", " "},  // Hangul, Latin-1, past the BMP, half-width Hangul
        {"korean", "漢字 ひらがな ß", " "},    // Han, kana and Latin-1: not ASCII, not Hangul
    };
    onEachVoice(cases, &Pair::voice, [](const Pair& c, void* h) {
        const e2e::Utterance removed = e2e::speak(h, c.with, 4096);
        EXPECT_EQ(removed.samples, e2e::samplesOf(h, c.without));
        EXPECT_LT(removed.samples.size(), 16000u / 4);
        // An empty text starts nothing: the call returns 0 at once.
        std::vector<char> buf(4096);
        int len = static_cast<int>(buf.size());
        synthesis(h, "", buf.data(), len);
        EXPECT_EQ(len, 0);
    });
}

}  // namespace
