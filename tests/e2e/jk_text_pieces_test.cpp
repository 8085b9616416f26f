// Japanese and Korean texts cut into pieces by the voice's front end: a text of one piece keeps exactly
// the labels of its whole analysis, and texts of several sentences get the labels of the whole text in
// every field but those that count over the utterance, which count over each piece.
#include "e2e_voice.h"

#include "front-japan/jk_text_pieces.h"
#include "wrapper/real_stages.h"
#include "wrapper/stage_factory.h"
#include "wrapper/tts_base_model_pieces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> corpus(const char* name) {
    std::ifstream in(std::string(TTS_SOURCE_DIR) + "/tests/data/sentences/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::unique_ptr<tts::FrontEnd> frontEnd(const char* voice, char language) {
    const e2e::VoiceFiles& files = e2e::voiceFiles(voice);
    if (files.front.empty()) return nullptr;
    return tts::makeFrontEnd(tts::FrontEndKind::JapaneseKorean, tts::Cursor(files.front.data(), files.front.size()),
                             language);
}

std::vector<std::string> byPieces(tts::FrontEnd& front, const std::string& text, char language) {
    tts::PieceLabels pieces;
    pieces.start(&front, text, language, false);
    while (pieces.reach(pieces.known())) {
    }
    return pieces.kept();
}

std::vector<std::string> whole(tts::FrontEnd& front, const std::string& text, char language) {
    std::vector<std::string> labels;
    front.analyze(text, language, labels);
    return labels;
}

size_t pieceCount(tts::FrontEnd& front, std::string_view text, char language) {
    auto cutter = front.cutter(text, language);
    if (!cutter) return 1;
    size_t n = 0;
    while (!text.empty()) {
        text.remove_prefix(cutter->next(text));
        ++n;
    }
    return n;
}

// The fields that count over the utterance, blanked: Japanese the positions in the utterance of /I:
// and the sizes of /K:; Korean every position, class and count over the utterance.
std::string withoutUtteranceFields(const std::string& label, char language) {
    if (language == 'j') {
        std::string out = label.substr(0, label.find("/K:"));
        const size_t i = out.find("/I:");
        const size_t at = i == std::string::npos ? i : out.find('@', i);
        const size_t j = out.find("/J:");
        if (at != std::string::npos && j != std::string::npos) out.erase(at, j - at);
        return out;
    }
    // "-p+prev#next+" and 27 values: those over the utterance are 10, 11, 13-15, 17-19, 21-23.
    size_t at = 0;
    for (int plus = 0; plus < 3 && at != std::string::npos; ++plus) at = label.find(plus == 1 ? '#' : '+', at + 1);
    if (at == std::string::npos) return label;
    std::string out = label.substr(0, at + 1);
    int value = 0;
    bool blanked = false;  // the current value's '*' is written
    for (size_t k = at + 1; k < label.size(); ++k) {
        const char c = label[k];
        if (std::string_view("$+&!|;=@^_-#").find(c) != std::string_view::npos) {
            out += c;
            ++value;
            blanked = false;
            continue;
        }
        const bool overUtterance = value == 10 || value == 11 || (value >= 13 && value <= 15) ||
                                   (value >= 17 && value <= 19) || (value >= 21 && value <= 23);
        if (!overUtterance) {
            out += c;
        } else if (!blanked) {
            out += '*';
            blanked = true;
        }
    }
    return out;
}

std::vector<std::string> withoutUtteranceFields(const std::vector<std::string>& labels, char language) {
    std::vector<std::string> out;
    for (const std::string& l : labels) out.push_back(withoutUtteranceFields(l, language));
    return out;
}

// Empty when the two label lists agree outside the fields over the utterance, else the first labels
// that differ.
std::string firstDifference(const std::vector<std::string>& pieces, const std::vector<std::string>& all,
                            char language) {
    const std::vector<std::string> a = withoutUtteranceFields(pieces, language);
    const std::vector<std::string> b = withoutUtteranceFields(all, language);
    if (a == b) return {};
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "label " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
           ":\n  by pieces " + (i < pieces.size() ? pieces[i] : "(none)") + "\n  whole     " +
           (i < all.size() ? all[i] : "(none)");
}

struct Corpus {
    const char* voice;
    char language;
    const char* file;
    const char* glue;  // between two sentences of one text
};
const Corpus kCorpora[] = {{"japanese", 'j', "ja.txt", ""}, {"korean", 'k', "ko.txt", " "}};

TEST(JkTextPieces, EveryCorpusSentenceOfOnePieceKeepsItsLabels) {
    for (const Corpus& c : kCorpora) {
        auto front = frontEnd(c.voice, c.language);
        if (!front) GTEST_SKIP() << "needs voices/" << c.voice << ".front";
        const std::vector<std::string> sentences = corpus(c.file);
        ASSERT_EQ(sentences.size(), 2000u) << c.file;
        size_t cut = 0;
        for (const std::string& s : sentences) {
            const std::vector<std::string> pieces = byPieces(*front, s, c.language);
            const std::vector<std::string> all = whole(*front, s, c.language);
            if (pieceCount(*front, s, c.language) == 1) {
                EXPECT_EQ(byPieces(*front, s, c.language), whole(*front, s, c.language)) << s;
            } else {
                // A line of several sentences ("...입니다.명목이자는 ..."), as the test below has them.
                ++cut;
                std::printf("%s, cut: %s\n", c.file, s.c_str());
            }
        }
        EXPECT_EQ(cut, c.language == 'j' ? 0u : 7u) << c.file;
    }
}

// The Korean front end gives the first morpheme of a text no word end when it is a single syllable; a
// piece starting so would differ from the whole text for that reason alone.
bool startsWithOneSyllableWord(const std::string& sentence) {
    const size_t blank = sentence.find(' ');
    return blank != std::string::npos && blank <= 3;
}

// Consecutive corpus sentences as one text: the labels of its pieces are those of the whole text but
// for the fields over the utterance.
TEST(JkTextPieces, SentencesJoinAsTheWholeTextGivesThem) {
    for (const Corpus& c : kCorpora) {
        auto front = frontEnd(c.voice, c.language);
        if (!front) GTEST_SKIP() << "needs voices/" << c.voice << ".front";
        const std::vector<std::string> sentences = corpus(c.file);
        size_t texts = 0, differing = 0;
        for (size_t i = 0; i + 3 <= sentences.size(); i += 3) {
            if (c.language == 'k' &&
                (startsWithOneSyllableWord(sentences[i + 1]) || startsWithOneSyllableWord(sentences[i + 2])))
                continue;
            const std::string text = sentences[i] + c.glue + sentences[i + 1] + c.glue + sentences[i + 2];
            if (pieceCount(*front, text, c.language) < 3) continue;
            ++texts;
            const std::vector<std::string> pieces = byPieces(*front, text, c.language);
            const std::vector<std::string> all = whole(*front, text, c.language);
            const std::string difference = firstDifference(pieces, all, c.language);
            if (!difference.empty()) {
                ++differing;
                std::printf("%s: %s\n%s\n", c.file, text.c_str(), difference.c_str());
            }
        }
        EXPECT_GT(texts, 300u) << c.file;
        // A sentence is analysed from its own start, which now and then reads its first morphemes
        // otherwise than after a full stop (13 of 526 Japanese texts, 4 of 375 Korean ones).
        EXPECT_LE(differing * 20, texts) << c.file;
        std::printf("%s: %zu texts of three pieces, %zu differing\n", c.file, texts, differing);
    }
}

}  // namespace
