// ttsengine-normalize with the character converter and with a front model made by the writers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "front/cws/cws_tables.h"
#include "front/tn/gen_feature.h"
#include "front/tn/tn_model.h"
#include "writers/crf_block_writer.h"
#include "writers/cws_block_writer.h"
#include "writers/front_model_writer.h"
#include "writers/g2p_block_writer.h"
#include "writers/maxent_blob_writer.h"
#include "writers/normalization_block_writer.h"
#include "writers/t2s_block_writer.h"

namespace {

using tts::tools::ByteWriter;

struct ToolRun {
    int status = -1;
    std::string out;
};

ToolRun run(const std::string& args, const std::string& input) {
    const std::string in = testing::TempDir() + "tn_front_tool_in.txt";
    std::ofstream(in, std::ios::binary) << input;
    ToolRun r;
    std::FILE* p = popen((std::string(TTS_NORMALIZE_TOOL) + " " + args + " < " + in + " 2>&1").c_str(), "r");
    if (p == nullptr) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Digit runs are left to the "number1" classifier, which reads them one by one after 话.
const char* const kSymbols =
    "\n"
    "CHINESE_CHARACTER\t\"一-龻㐀-䶵豈-龎\"\n"
    "CHINESE_CHARACTERS\t\"^[{CHINESE_CHARACTER}]+\"\n"
    "ALLSYMBOL\t\"([^{CHINESE_CHARACTER}])+\"\n"
    "DIGITS\t\"^[０-９]+$\"\n"
    "REGEXP_ALLSYMBOL\t\"{ALLSYMBOL}\"\n"
    "REGEXP_STRICT {\n"
    "DIGITS\t\"numberX\"\t\"none\"\n"
    "CHINESE_CHARACTERS\t\"\"\t\"\"\n"
    "}\n";

std::string numberClassifier() {
    ByteWriter w;
    EXPECT_TRUE(tts::tools::writeMaxentBlob(w, "number1", feature_str2, {"N", "T"},
                                            {{"default=default", "N", 1.f}, {"C-1=话", "T", 5.f}}));
    return w.str();
}

// A "v2.0.0" front model: the built-in conversion pairs, the rules above with the classifier, a
// segmenter and a phrasing model that only need to be well formed, and a dictionary of a few
// characters.
std::string frontModel(bool zstd = false) {
    tts::tools::FrontModelBlocks blocks;
    blocks.version = "v2.0.0";
    ByteWriter w;
    EXPECT_TRUE(tts::tools::writeT2sBlock(w, tts::tools::builtinT2sSources()));
    blocks.t2s = w.str();
    w = ByteWriter();
    tts::tools::NormalizationBlock n;
    n.symbolRules = kSymbols;
    n.normalizationRules = tn::builtin_normalization_text();
    n.classifiers = {numberClassifier()};
    EXPECT_TRUE(tts::tools::writeNormalizationBlock(w, n, "v2.0.0"));
    blocks.normalisation = w.str();
    w = ByteWriter();

    tts::tools::CwsBlock c;
    c.embeddingSize = 1;
    c.hidden = 1;
    c.classes = 66;
    c.vocabRows = 2;
    c.codes = {0, 0};
    c.scale = {1.f};
    c.offset = {0.f};
    c.outputWeights.assign(2 * 66, 0.f);
    c.outputBias.assign(66, 0.f);
    c.forwardCell = tts::tools::GruCellFloats(1, 1).values;
    c.backwardCell = c.forwardCell;
    EXPECT_TRUE(tts::tools::writeCwsBlock(w, c));
    blocks.segmentation = w.str();
    w = ByteWriter();

    tts::tools::CrfModelParts crf;
    crf.classes = {"0", "1"};
    crf.templates = {"U00:%x[0,0]"};
    crf.weights = {0.f, 0.f, 0.f, 0.f};
    tts::tools::writeCrfBlock(w, crf);
    blocks.prosody = w.str();
    w = ByteWriter();

    const std::vector<std::string> inventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
    tts::tools::G2pBlock g;
    for (const auto& [ch, reading] : std::vector<std::pair<std::string, std::string>>{
             {"台", "tai2"}, {"湾", "wan1"}, {"电", "dian4"}, {"话", "hua4"}, {"共", "gong4"}, {"人", "ren2"}}) {
        tts::tools::G2pReading r;
        EXPECT_TRUE(tts::tools::parseG2pReading(reading, inventory, r)) << reading;
        g.chars[ch] = r;
    }
    g.ruleText = "";  // this version carries a polyphone rule text
    EXPECT_TRUE(tts::tools::writeG2pBlock(w, g));
    blocks.pronunciation = w.str();
    w = ByteWriter();
    EXPECT_TRUE(tts::tools::writeFrontModel(w, blocks, zstd));
    return w.str();
}

TEST(NormalizeToolConverter, BuiltinTableKeepsEveryIdeograph) {
    const ToolRun r = run("--t2s", "臺灣共25人\n龘\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "台湾共二十五人\n龘\n");
    // Without --t2s traditional characters stay.
    EXPECT_EQ(run("", "臺灣\n").out, "臺灣\n");
    // A converter block of its own: only its pairs are converted.
    std::vector<std::pair<std::string, int>> one;
    for (const auto& p : tts::tools::builtinT2sSources())
        if (p.first == "臺") one.push_back(p);
    ByteWriter w;
    ASSERT_TRUE(tts::tools::writeT2sBlock(w, one));
    EXPECT_EQ(run("--t2s " + write("tn_one_pair.t2s", w.str()), "臺灣\n").out, "台灣\n");
}

TEST(NormalizeToolConverter, FrontModelGivesRulesClassifiersAndDictionary) {
    const std::string front = write("tn_front_model.bin", frontModel());
    // The front model's classifier reads the number after 话 digit by digit; its dictionary lacks 龘
    // and 臺's simplified form is in it.
    ToolRun r = run("--t2s --front " + front, "臺灣電話10086\n共25龘人\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "台湾电话幺零零八六\n共二十五人\n");
    // The rules come from the front model even without conversion.
    r = run("--front " + front, "电话10086\n");
    EXPECT_EQ(r.out, "电话幺零零八六\n");
    r = run("--pieces --front " + front, "话10086\n");
    EXPECT_EQ(r.out, "话\t\t\t\n１００８６\tnumberX\ttelegram\t幺零零八六\n\n");
    // The same model compressed.
    const std::string compressed = write("tn_front_model.zst", frontModel(true));
    EXPECT_EQ(run("--t2s --front " + compressed, "臺灣電話10086\n").out, "台湾电话幺零零八六\n");
}

TEST(NormalizeToolConverter, BrokenFrontModelIsRefused) {
    const std::string bytes = frontModel();
    for (const size_t cut : {size_t(3), size_t(12), bytes.size() / 2, bytes.size() - 1}) {
        const std::string path = write("tn_front_model_cut.bin", bytes.substr(0, cut));
        const ToolRun r = run("--front " + path, "共25人\n");
        EXPECT_EQ(r.status, 1) << cut;
        EXPECT_NE(r.out.find("cut short or inconsistent"), std::string::npos) << r.out;
    }
    EXPECT_EQ(run("--front /nonexistent/front.bin", "").status, 1);
}

}  // namespace
