// Texts of the Mandarin corpus's held-out part and of Debian's fortunes (package fortunes-min), cut into
// pieces by the voice's front end: the joined labels of the pieces are those of the whole text.
#include "e2e_voice.h"

#include "wrapper/real_stages.h"
#include "wrapper/stage_factory.h"
#include "wrapper/tts_base_model_pieces.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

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
