// The rule authors' tool, run as a program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "front/tn/t2s_model.h"
#include "writers/t2s_block_writer.h"

namespace {

struct ToolRun {
    // Stays -1 when popen fails or when the tool does not exit normally, so a crash cannot pass
    // for exit status 0.
    int status = -1;
    std::string out;
};

// Standard error is merged into out, which lets tests compare error messages too. Each call
// overwrites the same input file, so calls must follow one another.
ToolRun run(const std::string& args, const std::string& input) {
    const std::string in = testing::TempDir() + "tn_tool_in.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it.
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

TEST(NormalizeTool, PrintsTheSpokenFormOfEachLine) {
    const ToolRun r = run("", "今天是2011/12/25，12:30开会\n3/4\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "今天是二零一一年十二月二十五日，十二点三十分开会\n四分之三\n\n");
}

TEST(NormalizeTool, PrintsPieces) {
    // Each piece prints as four tab-separated columns. The plain 共 leaves the last three empty,
    // and a blank line closes the pieces of an input line.
    const ToolRun r = run("--pieces", "共3/4\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "共\t\t\t\n３／４\tfraction\tfraction\t四分之三\n\n");
}

TEST(NormalizeTool, ReadsRuleFilesAndReportsTheirErrors) {
    // The first block sends every fraction to format f, whose pattern captures the whole text as
    // group 1.
    const std::string good = testing::TempDir() + "tn_tool_good.txt";
    std::ofstream(good, std::ios::binary) << "begin interpret fraction\ntrue : f\nend\n"
                                             "begin format f \"(.*)\"\ntrue : <{1,readOneByOne,0}>\nend\n";
    EXPECT_EQ(run("--rules " + good, "3/4\n").out, "<>\n");  // no per-character rules in this text
    const std::string bad = testing::TempDir() + "tn_tool_bad.txt";
    std::ofstream(bad, std::ios::binary) << "begin format x\n";
    const ToolRun r = run("--rules " + bad, "1\n");
    EXPECT_EQ(r.status, 2);
    // The column equals the length of the line: "begin format x" has 14 characters.
    EXPECT_EQ(r.out, "illegal string in format rule x at col 14, in line 1 \n");
    EXPECT_NE(run("--rules /nonexistent/rules.txt", "").status, 0);
    EXPECT_NE(run("--bogus", "").status, 0);
}

TEST(NormalizeTool, AppliesACharacterConverterFirst) {
    // A converter that turns 龍 into 龙 and ASCII into full-width forms.
    const auto& table = t2s::t2s_model::table();
    std::vector<std::pair<std::string, int>> pairs;
    // The 94 printable ASCII characters from 0x21 to 0x7E are paired with table indexes 0 to 93.
    for (int i = 0; i < 94; ++i) pairs.emplace_back(std::string(1, static_cast<char>(0x21 + i)), i);
    for (size_t i = 94; i < table.size(); ++i)
        if (table[i] == "龙") pairs.emplace_back("龍", static_cast<int>(i));
    // That is 94 ASCII pairs and one for 龍; the count fails if 龙 is absent from the rest of the
    // table or stands there twice.
    ASSERT_EQ(pairs.size(), 95u);
    tts::tools::ByteWriter w;
    ASSERT_TRUE(tts::tools::writeT2sBlock(w, pairs));
    const std::vector<char> bytes = w.take();
    const std::string block = testing::TempDir() + "tn_tool_t2s.bin";
    std::ofstream(block, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(run("--t2s " + block, "龍舟2个\n").out, "龙舟两个\n");
    const std::string empty = testing::TempDir() + "tn_tool_t2s_empty.bin";
    // A single byte cannot be a converter block, so the tool must exit with an error.
    std::ofstream(empty, std::ios::binary) << "x";
    EXPECT_NE(run("--t2s " + empty, "1\n").status, 0);
}

}  // namespace
