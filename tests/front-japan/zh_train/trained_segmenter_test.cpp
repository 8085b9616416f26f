// The trained segmenter's file as the voice builder reads it: a small hand-written model cuts text
// through the segmenter block it becomes, malformed files are refused with their line, and the
// committed trained model (when present) cuts held-out kinds of text into the teacher's words.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/cws/rnn_cws.h"
#include "front_model_builder.h"
#include "mandarin_dictionary.h"
#include "writers/byte_writer.h"
#include "writers/cws_block_writer.h"

namespace {

std::string repeat(const std::string& v, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += "\t" + v;
    return out;
}

// V = 4 rows (padding, unknown, "_w", "_ns"), C = 1, H = 1, D = 66; zero weights and a bias that
// makes every character unit a one-character word tagged `tag` (class 1 + its index).
std::string tinyModel(int tagClass, const std::string& words) {
    std::string bias;
    for (int d = 0; d < 66; ++d) bias += d == tagClass ? "\t5" : "\t0";
    const size_t cell = 3 * 1 * (1 + 1) + 3 * 1;
    return "# hand-written\n"
           "dims\t4\t1\t1\t66\n"
           "scale\t0.01\noffset\t-1\n"
           "unit\t_w\t2\nunit\t_ns\t3\n"
           "code\t0\t0\ncode\t1\t0\ncode\t2\t10\ncode\t3\t20\n"
           "weights" + repeat("0", 2 * 66) + "\n"
           "bias" + bias + "\n"
           "forward" + repeat("0", cell) + "\nbackward" + repeat("0", cell) + "\n" + words;
}

std::string segmentWith(const std::string& modelText, std::string text) {
    tts::tools::CwsBlock block;
    std::string error;
    EXPECT_TRUE(tts::voices::parseTrainedSegmenter(modelText, block, &error)) << error;
    tts::tools::ByteWriter w;
    EXPECT_TRUE(tts::tools::writeCwsBlock(w, block));
    const std::string bytes = w.str();
    tts::Cursor c(bytes.data(), bytes.size());
    rnn_cws::cws_model m(c);
    EXPECT_TRUE(m.ok());
    std::vector<rnn_cws::Sentence> sentences;
    EXPECT_TRUE(m.segment(text, sentences));
    std::string out;
    for (const auto& s : sentences)
        for (const auto& word : s) out += (out.empty() ? "" : " ") + word.text + "/" + word.pos;
    return out;
}

TEST(TrainedSegmenter, HandWrittenModelCutsByItsLexiconAndTagger) {
    // Class 53 ends a word tagged "v"; the lexicon's word and the punctuation added by the builder are
    // fixed units with their own tags.
    const std::string model = tinyModel(53, "word\t北京\tns\n");
    EXPECT_EQ(segmentWith(model, "我在北京。"), "我/v 在/v 北京/ns 。/w");
    EXPECT_EQ(segmentWith(model, "北京 北京"), "北京/ns  /w 北京/ns");
}

TEST(TrainedSegmenter, MalformedFilesAreRefusedWithTheirLine) {
    const std::string good = tinyModel(27, "word\t北京\tns\n");
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"unit\t_w\t2\n" + good, "dimensions must come first"},
        {"dims\t4\t1\t1\t67\n", "bad dimensions"},
        {"dims\t4\t0\t1\t66\n", "bad dimensions"},
        {good + "word\t上海\tzz\n", "unknown tag"},
        {good + "word\t北京\tns\n", "listed twice"},
        {good + "unit\t中\t4\n", "bad unit"},
        {good + "code\t3\t20\n", "bad code row"},
        {good + "code\t9\t1\n", "bad code row"},
        {good + "bias\t1\t2\n", "values, not 66"},
        {good + "weights\t1\tx\n", "bad number"},
        {good + "nonsense\n", "unknown line"},
    };
    for (const Case& k : cases) {
        tts::tools::CwsBlock block;
        std::string error;
        EXPECT_FALSE(tts::voices::parseTrainedSegmenter(k.text, block, &error)) << k.text;
        EXPECT_NE(error.find(k.reason), std::string::npos) << error;
    }
    // A code above 255 and a missing code row.
    std::string high = good;
    high.replace(high.find("code\t3\t20"), 9, "code\t3\t256");
    std::string missing = good;
    missing.erase(missing.find("code\t3\t20\n"), 10);
    for (const std::string& t : {high, missing}) {
        tts::tools::CwsBlock block;
        std::string error;
        EXPECT_FALSE(tts::voices::parseTrainedSegmenter(t, block, &error));
        EXPECT_NE(error.find("code"), std::string::npos) << error;
    }
}

TEST(TrainedSegmenter, CommittedModelCutsLikeItsTeacher) {
    const std::string path = std::string(TTS_VOICES_DATA) + "/" + tts::voices::kTrainedSegmenterFile;
    if (!std::ifstream(path).good()) GTEST_SKIP() << "no trained segmenter at " << path;
    std::string text, error;
    ASSERT_TRUE(tts::voices::readTextFile(path, text, &error)) << error;
    struct Case {
        const char* text;
        const char* want;
    };
    // The lexicon's words are fixed units; the one-character words between them (我, 想, 了, 请, 在)
    // and their tags come from the tagger.
    const Case cases[] = {
        {"我想睡觉了。", "我/r 想/v 睡觉/v 了/u 。/w"},
        {"请点击确定按钮关闭对话框。", "请/v 点击/v 确定/v 按钮/n 关闭/v 对话框/n 。/w"},
        {"他们在北京大学读书。", "他们/r 在/p 北京大学/nt 读书/n 。/w"},
        {"银行的行长长大了。", "银行/n 的/u 行长/n 长大/ns 了/u 。/w"},
    };
    for (const Case& k : cases) EXPECT_EQ(segmentWith(text, k.text), k.want);
}

}  // namespace
