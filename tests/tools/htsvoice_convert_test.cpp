/*
 * Builds a tiny voice in memory as header text plus binary tables, passes it through readVoiceFile
 * and then convertVoice, and checks the figures that come out. SmallVoice is the shared source: a
 * test changes a few of its fields, calls build() and hands the bytes to the reader, whose
 * VoiceFile is the converter's input, so reading must succeed before conversion is judged.
 * Refusals are tested apart for the two stages: damaged bytes must fail in the reader, while
 * readable voices of an unsuitable kind must fail in the converter. Two further tests read voices
 * from disk and compare their counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "common/cursor.h"
#include "htsvoice_convert.h"
#include "htsvoice_file.h"
#include "spectrum_to_lsp.h"
#include "writers/byte_writer.h"

namespace {

using namespace tts::htsvoice;

// A small voice file in the distributed format: 2 states, a 3-coefficient mel-cepstrum stream at
// 32 kHz and an MSD log-F0 stream, one-node trees, a few distributions.
struct SmallVoice {
    // Static, delta and delta-delta windows, one per line: the number of coefficients, then the
    // coefficients. build() uses this text for MCP and LF0 alike, so a change alters both streams.
    std::string windows = "1 1.0\n3 -0.5 0.0 0.5\n3 1.0 -2.0 1.0\n";
    std::string format = "HTS_TTS_ENG";
    // Questions of the MCP trees only. The duration and LF0 trees carry their own fixed C-a line,
    // so a different C-a here makes the models disagree about one name.
    std::string mcpTreeQuestion = "QS C-a { \"*-a+*\" }\nQS L-Prev-Missing { \"*/A:0_*\",\"*/A:1_*\" }\n";
    int rate = 32000;
    // Counted in samples at rate: 160 at 32000 Hz is 5 ms. Change the two together to keep that
    // frame length.
    int framePeriod = 160;
    std::string thirdStream;  // a third stream of 3 values and one window (e.g. "LPF"), when not empty

    // Lays the parts end to end in data, noting their byte ranges in positions, then puts the text
    // header in front. Offsets count from the first byte after the [DATA] line and both ends are
    // inclusive: the duration table takes 4 + 2 * 16 = 36 bytes, so its entry reads 0-35 and the
    // duration tree starts at 36.
    std::string build() const {
        std::vector<std::pair<std::string, std::string>> parts;  // position key, bytes
        tts::tools::ByteWriter dur;
        dur.i32(2);
        for (int r = 0; r < 2; ++r) dur.f32(3.f + r).f32(4.f).f32(1.f).f32(2.f);  // 2 means, 2 variances
        // A node line names the target for "no" before the one for "yes", so a label that matches
        // C-a gets distribution 2. The last number of a leaf name counts distributions from 1.
        const std::string durTree = std::string("QS C-a { \"*-a+*\" }\n\n{*}[2]\n{\n   0 C-a \"dur_s2_1\" \"dur_s2_2\"\n}\n");
        tts::tools::ByteWriter mcp;
        // The row counts of both state trees come first, one row for state 2 and one for state 3;
        // the rows follow in the same order.
        mcp.i32(1).i32(1);
        for (int tree = 0; tree < 2; ++tree) {
            // Nine means are 3 coefficients for 3 windows: static 1.0, 0.1, 0.2, then six dynamic
            // values of 0.01. BuildsOurVoiceData repeats these numbers and the variance 0.02, so
            // change them together.
            for (int k = 0; k < 9; ++k) mcp.f32(k == 0 ? 1.0f : (k < 3 ? 0.1f * k : 0.01f));  // means
            for (int k = 0; k < 9; ++k) mcp.f32(0.02f);                                     // variances
        }
        // State 2 has a node whose two branches share one row, and state 3 is a bare leaf, so both
        // tree shapes get read.
        const std::string mcpTree = mcpTreeQuestion + "\n{*}[2]\n{\n   0 L-Prev-Missing \"mcp_s2_1\" \"mcp_s2_1\"\n}\n\n{*}[3]\n\"mcp_s3_1\"\n";
        tts::tools::ByteWriter lf0;
        lf0.i32(1).i32(1);
        // Three means, three variances, and the MSD weight as the seventh value.
        for (int pdf = 0; pdf < 2; ++pdf) lf0.f32(5.0f).f32(0.0f).f32(0.0f).f32(0.01f).f32(0.001f).f32(0.001f).f32(0.9f);
        const std::string lf0Tree = "QS C-a { \"*-a+*\" }\n{*}[2]\n\"lf0_s2_1\"\n{*}[3]\n\"lf0_s3_1\"\n";
        parts = {{"DURATION_PDF", dur.str()}, {"DURATION_TREE", durTree},
                 {"MCPWIN", windows}, {"LF0WIN", windows},
                 {"STREAM_PDF[MCP]", mcp.str()}, {"STREAM_PDF[LF0]", lf0.str()},
                 {"STREAM_TREE[MCP]", mcpTree}, {"STREAM_TREE[LF0]", lf0Tree}};
        std::string third;
        if (!thirdStream.empty()) {
            const std::string x = thirdStream;
            tts::tools::ByteWriter pdf;
            pdf.i32(1);
            // With a single window, 3 values need 3 means and 3 variances.
            for (int k = 0; k < 6; ++k) pdf.f32(0.5f);
            parts.push_back({"STREAM_WIN[" + x + "]", "1 1.0\n"});
            parts.push_back({"STREAM_PDF[" + x + "]", pdf.str()});
            parts.push_back({"STREAM_TREE[" + x + "]", "{*}[2]\n\"" + x + "_s2_1\"\n"});
            third = "VECTOR_LENGTH[" + x + "]:3\nIS_MSD[" + x + "]:0\nNUM_WINDOWS[" + x + "]:1\nUSE_GV[" + x + "]:0\n";
        }
        std::string data, positions;
        for (const auto& p : parts) {
            // These two parts hold several windows, and each line needs a range of its own, joined
            // by commas. The default lines are 6, 15 and 15 bytes long, so from offset p they
            // cover p to p+5, p+6 to p+20 and p+21 to p+35.
            if (p.first == "MCPWIN" || p.first == "LF0WIN") {
                std::string ranges;
                std::istringstream lines(p.second);
                std::string line;
                while (std::getline(lines, line)) {
                    // getline drops the newline; it is put back so that the range and the stored
                    // bytes have the same length.
                    line += "\n";
                    ranges += (ranges.empty() ? "" : ",") + std::to_string(data.size()) + "-" +
                              std::to_string(data.size() + line.size() - 1);
                    data += line;
                }
                positions += std::string("STREAM_WIN[") + (p.first == "MCPWIN" ? "MCP" : "LF0") + "]:" + ranges + "\n";
                continue;
            }
            positions += p.first + ":" + std::to_string(data.size()) + "-" + std::to_string(data.size() + p.second.size() - 1) + "\n";
            data += p.second;
        }
        return "[GLOBAL]\nHTS_VOICE_VERSION:1.0\nSAMPLING_FREQUENCY:" + std::to_string(rate) +
               "\nFRAME_PERIOD:" + std::to_string(framePeriod) + "\nNUM_STATES:2\n"
               "NUM_STREAMS:2\nSTREAM_TYPE:MCP,LF0" + (thirdStream.empty() ? "" : "," + thirdStream) +
               "\nFULLCONTEXT_FORMAT:" + format + "\nFULLCONTEXT_VERSION:1.0\n"
               "[STREAM]\n" + third + "VECTOR_LENGTH[MCP]:3\nVECTOR_LENGTH[LF0]:1\nIS_MSD[MCP]:0\nIS_MSD[LF0]:1\n"
               "NUM_WINDOWS[MCP]:3\nNUM_WINDOWS[LF0]:3\nUSE_GV[MCP]:0\nUSE_GV[LF0]:0\nOPTION[MCP]:ALPHA=0.45\n"
               "OPTION[LF0]:\n[POSITION]\n" + positions + "[DATA]\n" + data;
    }
};

TEST(HtsVoiceFile, ReadsHeaderWindowsTreesAndDistributions) {
    VoiceFile v;
    std::string error;
    // A std::string argument is the contents of a voice file; the tests that read from disk pass a
    // const char* path instead.
    ASSERT_TRUE(readVoiceFile(SmallVoice().build(), v, error)) << error;
    EXPECT_EQ(v.samplingFrequency, 32000);
    EXPECT_EQ(v.framePeriod, 160);
    EXPECT_EQ(v.numStates, 2);
    ASSERT_EQ(v.duration.trees.size(), 1u);
    ASSERT_EQ(v.duration.trees[0].nodes.size(), 1u);
    EXPECT_TRUE(v.duration.trees[0].nodes[0].noLeaf);
    EXPECT_EQ(v.duration.trees[0].nodes[0].yes, 2);
    ASSERT_EQ(v.duration.pdfs[0].size(), 2u);
    EXPECT_EQ(v.duration.pdfs[0][1][0], 4.0f);
    const Stream* mcp = v.find("MCP");
    ASSERT_TRUE(mcp);
    EXPECT_EQ(mcp->option, "ALPHA=0.45");
    EXPECT_EQ(mcp->windows[1], (std::vector<float>{-0.5f, 0.0f, 0.5f}));
    ASSERT_EQ(mcp->model.trees.size(), 2u);
    EXPECT_EQ(mcp->model.trees[1].state, 3);
    EXPECT_EQ(mcp->model.trees[1].leafOnly, 1);
    // Second state tree, first row, seventh value: the MSD weight after three means and three
    // variances.
    EXPECT_EQ(v.find("LF0")->model.pdfs[1][0][6], 0.9f);
    EXPECT_EQ(mcp->model.questions[1].patterns, (std::vector<std::string>{"*/A:0_*", "*/A:1_*"}));
}

TEST(HtsVoiceFile, RefusesDamagedFiles) {
    const std::string good = SmallVoice().build();
    VoiceFile v;
    std::string error;
    struct Case {
        const char* name;
        std::string text;
    };
    std::string noData = good.substr(0, good.find("[DATA]"));
    std::string badVersion = good;
    badVersion.replace(badVersion.find("VERSION:1.0"), 11, "VERSION:2.0");
    // The LF0 tree is the last part, so its range now ends 10 bytes past the data.
    std::string cut = good.substr(0, good.size() - 10);
    std::string badLeaf = good;
    // The replacement has the same length, so the byte ranges stay right and the leaf number is
    // the only fault: 9, where the table has 2 rows.
    badLeaf.replace(badLeaf.find("\"dur_s2_2\""), 10, "\"dur_s2_9\"");
    const Case cases[] = {{"no data section", noData}, {"other version", badVersion}, {"cut short", cut},
                          {"leaf past the distributions", badLeaf}, {"empty", ""}};
    for (const Case& k : cases) {
        EXPECT_FALSE(readVoiceFile(k.text, v, error)) << k.name;
        EXPECT_FALSE(error.empty()) << k.name;
    }
}

TEST(HtsVoiceConvert, BuildsOurVoiceData) {
    VoiceFile v;
    std::string error;
    ASSERT_TRUE(readVoiceFile(SmallVoice().build(), v, error)) << error;
    tts::tools::HtsVoiceData out;
    ConvertReport report;
    ConvertOptions options;
    // Order 4 gives 5 values per window (the gain and 4 line spectral frequencies), hence the
    // spectrum length 5 * 3 = 15 below.
    options.order = 4;
    ASSERT_TRUE(convertVoice(v, options, out, report, error)) << error;
    EXPECT_EQ(out.sampling_rate, 16000);
    // The frame stays 5 ms long: 160 samples at 32 kHz become 80 at 16 kHz.
    EXPECT_EQ(out.fperiod, 80);
    EXPECT_EQ(out.nstate, 2);
    EXPECT_EQ(out.spectrum_length, 15);
    EXPECT_EQ(out.alpha, 0.0f);
    EXPECT_EQ(out.use_log_gain, 1);
    // C-a is defined in all three models with the same patterns: one question.
    EXPECT_EQ(report.questions, 2u);
    EXPECT_EQ(report.twinnedPatterns, 1u);
    bool twin = false;
    for (const auto& q : out.questions)
        for (int16_t s : q) twin |= out.strings[static_cast<size_t>(s)] == "*/A:x_*";
    EXPECT_TRUE(twin);
    // Trees: log F0 type 0, spectrum type 1, duration type 2; single leaves become leaf records.
    ASSERT_EQ(out.trees.size(), 5u);
    // Two state trees for log F0, two for the spectrum and one for duration make 5, so indexes 0,
    // 2 and 4 are the first of each type.
    EXPECT_EQ(out.trees[0].type, 0);
    EXPECT_EQ(out.trees[2].type, 1);
    EXPECT_EQ(out.trees[4].type, 2);
    EXPECT_LT(out.trees[0].nodes[0].question, 0);
    EXPECT_EQ(out.trees[0].nodes[0].no, 1);
    // Pulses: flat, unit power.
    for (const auto& p : out.pulses) {
        double energy = 0;
        for (float x : p) energy += double(x) * x;
        EXPECT_NEAR(energy, static_cast<double>(p.size()), 1e-3);
    }
    // Spectrum rows: static part from the envelope conversion, deltas and variances through the Jacobian.
    const auto& row = out.spectrum_pdfs[0][0];
    // 15 means, then 15 variances, both in groups of 5 by window: static means at 0 to 4, delta
    // means at 5 to 9, static variances from 15.
    ASSERT_EQ(row.size(), 30u);
    SpectralConversion cfg;
    cfg.alpha = 0.45;
    cfg.sourceRate = 32000;
    cfg.order = 4;
    std::vector<double> stat;
    std::vector<std::vector<double>> J;
    // The float literals match the rounding of the stored means; the Jacobian is taken at the same
    // static means.
    ASSERT_TRUE(mcepToLsp({1.0, 0.1f, 0.2f}, cfg, stat));
    ASSERT_TRUE(mcepToLspJacobian({1.0, 0.1f, 0.2f}, cfg, J));
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(row[static_cast<size_t>(i)], stat[static_cast<size_t>(i)], 1e-5);
        // A delta is a small change of the static vector, so it is mapped linearly: row i of the
        // Jacobian times the source deltas, all 0.01.
        const double delta = J[static_cast<size_t>(i)][0] * 0.01 + J[static_cast<size_t>(i)][1] * 0.01 + J[static_cast<size_t>(i)][2] * 0.01;
        EXPECT_NEAR(row[static_cast<size_t>(5 + i)], delta, 1e-5);
        double var = 0;
        // For independent inputs the variance of a linear map is the sum of squared factors times
        // the input variances, here 0.02 for each coefficient.
        for (int j = 0; j < 3; ++j) var += J[static_cast<size_t>(i)][static_cast<size_t>(j)] * J[static_cast<size_t>(i)][static_cast<size_t>(j)] * 0.02;
        EXPECT_NEAR(row[static_cast<size_t>(15 + i)], var, 1e-5);
    }
    EXPECT_FALSE(tts::tools::writeHtsVoice(out).empty());
}

TEST(HtsVoiceConvert, RefusesOtherKindsOfVoices) {
    struct Case {
        const char* name;
        SmallVoice voice;
    };
    SmallVoice otherFormat;
    otherFormat.format = "HTS_TTS_CHN";
    SmallVoice otherStream;
    otherStream.thirdStream = "BAP";
    SmallVoice lowRate;
    lowRate.rate = 8000;
    // 40 samples at 8 kHz is still 5 ms, so the rate is the one thing wrong with this voice.
    lowRate.framePeriod = 40;
    SmallVoice oddPeriod;
    oddPeriod.rate = 44100;
    oddPeriod.framePeriod = 220;  // 4.99 ms: no whole number of 16 kHz samples
    SmallVoice otherWindows;
    otherWindows.windows = "1 1.0\n3 -1.0 0.0 1.0\n3 1.0 -2.0 1.0\n";
    SmallVoice changedQuestion;
    changedQuestion.mcpTreeQuestion = "QS C-a { \"*-a+*\",\"*-aa+*\" }\nQS L-Prev-Missing { \"*/A:0_*\" }\n";
    const Case cases[] = {{"other label format", otherFormat},
                          {"other windows", otherWindows},
                          {"one question name with two pattern sets", changedQuestion},
                          {"a stream other than the excitation filter", otherStream},
                          {"sampling frequency below the target's", lowRate},
                          {"frame period of no whole number of samples", oddPeriod}};
    for (const Case& k : cases) {
        VoiceFile v;
        std::string error;
        // Reading has to succeed, which pins the refusal on the converter.
        ASSERT_TRUE(readVoiceFile(k.voice.build(), v, error)) << k.name << ": " << error;
        tts::tools::HtsVoiceData out;
        ConvertReport report;
        // Cleared so that the message checked below can only come from convertVoice.
        error.clear();
        EXPECT_FALSE(convertVoice(v, ConvertOptions{}, out, report, error)) << k.name;
        EXPECT_FALSE(error.empty()) << k.name;
    }
}

// A Japanese voice at 48 kHz with an excitation filter stream: the stream is left out, the container
// language follows the labels, and the questions get their twins in our Japanese labels' form.
TEST(HtsVoiceConvert, JapaneseVoiceLeavesTheFilterStreamOut) {
    SmallVoice japanese;
    japanese.format = "HTS_TTS_JPN";
    japanese.rate = 48000;
    japanese.framePeriod = 240;
    japanese.thirdStream = "LPF";
    japanese.mcpTreeQuestion = "QS C-a { \"*-a+*\" }\nQS L-Prev-Missing { \"*-xx/H:*\",\"*-1/H:*\" }\n";
    VoiceFile v;
    std::string error;
    ASSERT_TRUE(readVoiceFile(japanese.build(), v, error)) << error;
    // Shows that the reader kept the stream, so its absence later is the converter's doing.
    ASSERT_TRUE(v.find("LPF"));
    tts::tools::HtsVoiceData out;
    ConvertReport report;
    ConvertOptions options;
    options.order = 4;
    ASSERT_TRUE(convertVoice(v, options, out, report, error)) << error;
    EXPECT_EQ(report.language, 'j');
    EXPECT_EQ(report.droppedStreams, (std::vector<std::string>{"LPF"}));
    EXPECT_EQ(out.name, "japanese-hmm");
    EXPECT_EQ(out.fperiod, 80);
    EXPECT_EQ(out.spectrum_length, 15);
    std::set<std::string> strings(out.strings.begin(), out.strings.end());
    // The original "*-a+*" is expected too: twins are added beside a pattern and do not replace
    // it.
    for (const char* p : {"*_xx/H:*", "*_1/H:*", "*-eng_aa+*", "*-eng_ah+*", "*-a+*"}) EXPECT_TRUE(strings.count(p)) << p;
    EXPECT_FALSE(strings.count("*/A:x_*"));  // the English labels' twins are not the Japanese ones
    // a, the question in all three models: 8 English vowels stand in for it; then the two "/H:" twins.
    EXPECT_EQ(report.twinnedPatterns, 10u);
}

// The Debian voice itself, when it is installed.
TEST(HtsVoiceConvert, DebianVoiceReadsWithItsCounts) {
    const char* path = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice";
    struct stat st;
    if (stat(path, &st) != 0) GTEST_SKIP() << "needs the Debian package festvox-us-slt-hts";
    VoiceFile v;
    std::string error;
    ASSERT_TRUE(readVoiceFile(path, v, error)) << error;
    EXPECT_EQ(v.samplingFrequency, 32000);
    EXPECT_EQ(v.numStates, 5);
    EXPECT_EQ(v.duration.pdfs[0].size(), 1029u);
    size_t mcp = 0, lf0 = 0;
    // Distributions are grouped by state tree, so the stream's total is the sum over the groups.
    for (const auto& t : v.find("MCP")->model.pdfs) mcp += t.size();
    for (const auto& t : v.find("LF0")->model.pdfs) lf0 += t.size();
    EXPECT_EQ(mcp, 793u);
    EXPECT_EQ(lf0, 3683u);
    EXPECT_EQ(v.find("MCP")->vectorLength, 45);
    EXPECT_EQ(v.find("MCP")->option, "ALPHA=0.45");
}

}  // namespace

// The committed Japanese voice: its streams, sizes and question patterns as the conversion expects them.
TEST(HtsVoiceConvert, CommittedJapaneseVoiceReadsWithItsCounts) {
    // The names resolve outside the unnamed namespace because its using-directive also reaches the
    // enclosing scope. Unlike the Debian test there is no skip: the voice must be readable or the
    // test fails.
    VoiceFile v;
    std::string error;
    ASSERT_TRUE(readVoiceFile(TTS_TOHOKU_VOICE, v, error)) << error;
    EXPECT_EQ(v.samplingFrequency, 48000);
    EXPECT_EQ(v.framePeriod, 240);
    EXPECT_EQ(v.numStates, 5);
    EXPECT_EQ(v.fullcontextFormat, "HTS_TTS_JPN");
    ASSERT_EQ(v.streams.size(), 3u);
    EXPECT_EQ(v.find("MCP")->vectorLength, 35);
    EXPECT_EQ(v.find("MCP")->option, "ALPHA=0.55");
    EXPECT_EQ(v.find("LPF")->numWindows, 1);
    size_t mcp = 0;
    for (const auto& t : v.find("MCP")->model.pdfs) mcp += t.size();
    EXPECT_EQ(mcp, 1671u);
}
