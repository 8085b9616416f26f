// The trained phrasing model's file as the voice builder reads it: the CRF block it becomes decodes
// the trained classes, and malformed files are refused with their line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/prosody/tiny_crf.h"
#include "front_model_builder.h"
#include "writers/byte_writer.h"
#include "writers/crf_block_writer.h"

namespace {

// A word's tag and the next word's tag decide: a noun before a verb ends a phrase (B2), a noun before
// anything else ends a prosodic word (B1), punctuation is PU; the transition from B2 to B2 is barred.
const char* kModel =
    "# hand-written\n"
    "classes\tB0\tB1\tB2\tPU\n"
    "template\tU00:%x[0,2]\n"
    "template\tU01:%x[0,2]/%x[1,2]\n"
    "transition\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-9\t0\t0\t0\t0\t0\n"
    "feature\tU00:n\t0\t1\t0\t0\n"
    "feature\tU01:n/v\t0\t0\t2\t0\n"
    "feature\tU00:w\t0\t0\t0\t5\n";

core_type::word make(const std::string& text, const std::string& pos) {
    core_type::word w;
    w.text = text;
    w.char_count = static_cast<uint8_t>(text.size() / 3);
    w.pos = pos;
    return w;
}

TEST(TrainedPhrasing, BlockDecodesTheTrainedClasses) {
    tts::tools::CrfModelParts parts;
    std::string error;
    ASSERT_TRUE(tts::voices::parsePhrasingModel(kModel, parts, &error)) << error;
    tts::tools::ByteWriter w;
    tts::tools::writeCrfBlock(w, parts);
    const std::string bytes = w.str();
    tts::Cursor c(bytes.data(), bytes.size());
    tiny_crf::tiny_crf_model crf(c);
    ASSERT_TRUE(crf.ok());
    std::vector<core_type::word> s = {make("工具", "n"), make("打开", "v"), make("文件", "n"), make("窗口", "n"),
                                      make("。", "w")};
    crf.parse(s);
    std::vector<int> got;
    for (const auto& word : s) got.push_back(word.boundary);
    EXPECT_EQ(got, (std::vector<int>{2, 0, 1, 1, 3}));
}

TEST(TrainedPhrasing, MalformedFilesAreRefusedWithTheirLine) {
    const std::string good = kModel;
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"transition\t0\n", "classes must come first"},
        {good + "classes\tB0\tB1\n", "bad classes"},
        {good + "template\tB00:%x[0,0]\n", "not a unigram template"},
        {good + "transition\t1\t2\n", "transition needs 16"},
        {good + "feature\tU00:v\t1\t2\n", "feature needs a name and 4"},
        {good + "feature\tU00:n\t0\t0\t0\t0\n", "listed twice"},
        {good + "feature\tU00:v\t0\tx\t0\t0\n", "feature needs"},
        {good + "bias\t1\n", "unknown line"},
    };
    for (const Case& k : cases) {
        tts::tools::CrfModelParts parts;
        std::string error;
        EXPECT_FALSE(tts::voices::parsePhrasingModel(k.text, parts, &error)) << k.text;
        EXPECT_NE(error.find(k.reason), std::string::npos) << error;
    }
    tts::tools::CrfModelParts parts;
    std::string error;
    EXPECT_FALSE(tts::voices::parsePhrasingModel("classes\tB0\tB1\ntemplate\tU00:%x[0,0]\n", parts, &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

}  // namespace
