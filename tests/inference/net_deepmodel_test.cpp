// The duration and acoustic model: frame counts, acoustic input rows, loading, and the
// whole-utterance inference with its SSML rules and trace files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "inference/deepmodel.h"
#include "net_test_util.h"
#include "writers/byte_writer.h"

using inference::DeepModel;
using tts::tools::NetworkWriter;

namespace {

constexpr int kQ = 4;  // questions per row in these models

// A duration network whose output is its bias whatever the input (zero weights), and an acoustic
// network of one LSTM.
std::vector<char> modelBytes(const std::vector<float>& durBias, int acoOut = 3) {
    tts::tools::ByteWriter w;
    NetworkWriter(0).input(kQ).fc(0, 6, std::vector<float>(kQ * 6, 0.0f), durBias).appendTo(w);
    NetworkWriter(0).input(kQ + 11).lstm(nettest::randomLstm(kQ + 11, acoOut, 5)).appendTo(w);
    return w.take();
}

struct Model {
    explicit Model(const std::vector<float>& durBias, int batch = 4, int length = 32)
        : bytes(modelBytes(durBias)),
          m(0, batch, length, bytes.data(), static_cast<long>(bytes.size()), kQ, kQ + 11) {}
    std::vector<char> bytes;
    DeepModel m;
};

TEST(GenDurRes, RoundsEachStateAndKeepsAtLeastOneFrame) {
    const struct {
        std::vector<float> row;
        float factor;
        std::vector<int> durs;
    } cases[] = {
        {{20, 1, 1, 1, 1, 1}, 1.0f, {4, 4, 4, 4, 4}},
        {{20, 1, 1, 1, 1, 1}, 0.5f, {2, 2, 2, 2, 2}},
        {{10, 1, 1, 1, 1, 1}, 0.25f, {1, 1, 1, 1, 1}},  // 0.5 rounds away from zero
        {{30, 0, 1, 2, 3, 0}, 1.0f, {1, 5, 10, 15, 1}},  // a zero weight still gets one frame
        {{7, 1, 1, 1, 1, 3}, 2.0f, {2, 2, 2, 2, 6}},    // 14/7 = 2 per weight unit
        // A weight sum that is not a positive finite number splits the phone equally.
        {{20, 0, 0, 0, 0, 0}, 1.0f, {4, 4, 4, 4, 4}},
        {{20, -1, -1, -1, -1, -1}, 1.0f, {4, 4, 4, 4, 4}},
        {{20, 1, std::numeric_limits<float>::quiet_NaN(), 1, 1, 1}, 1.0f, {4, 4, 4, 4, 4}},
        {{20, 1, std::numeric_limits<float>::infinity(), 1, 1, 1}, 1.0f, {4, 4, 4, 4, 4}},
        // Lengths out of range are clamped, never converted blindly.
        {{1e30f, 1, 1, 1, 1, 1}, 1.0f, std::vector<int>(5, inference::kMaxStateFrames)},
        {{std::numeric_limits<float>::quiet_NaN(), 1, 1, 1, 1, 1}, 1.0f, {1, 1, 1, 1, 1}},
        {{-40, 1, 1, 1, 1, 1}, 1.0f, {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        // Two phones, so that the weights are used as given.
        std::vector<float> out(c.row);
        out.insert(out.end(), {5, 1, 1, 1, 1, 1});
        std::vector<int> durs;
        inference::genDurRes(out.data(), durs, 2, nullptr, c.factor);
        ASSERT_EQ(durs.size(), 10u);
        EXPECT_EQ(std::vector<int>(durs.begin(), durs.begin() + 5), c.durs) << c.row[0] << " x " << c.factor;
    }
    // A lone phone is split equally, and its weights are overwritten with 5.
    std::vector<float> one = {25, 9, 0, 0, 0, 1};
    std::vector<int> durs;
    inference::genDurRes(one.data(), durs, 1, nullptr, 1.0f);
    EXPECT_EQ(durs, (std::vector<int>{5, 5, 5, 5, 5}));
    EXPECT_EQ(one, (std::vector<float>{25, 5, 5, 5, 5, 5}));
}

TEST(DeepModel, ZeroWeightDurationNetworkGivesItsBiasAsFrameCounts) {
    Model mm({20, 1, 1, 1, 1, 1});
    ASSERT_TRUE(mm.m.ok());
    EXPECT_EQ(mm.m.getAcoOutdim(), 3);
    EXPECT_EQ(mm.m.getAcoIndim(), kQ + 11);
    InferenceNet* dur = mm.m.getDurNet();
    const std::vector<float> rows = {1, 0, 1, 0, 0, 1, 1, 1};
    std::vector<float> out = nettest::run(*dur, rows, 1, 2);
    std::vector<int> durs;
    mm.m.genDurRes(out.data(), durs, 2, nullptr, 1.0f);
    EXPECT_EQ(durs, (std::vector<int>(10, 4)));
}

TEST(DeepModel, DamagedOrMissingModelDataFailsToOpen) {
    std::vector<char> bytes = modelBytes({20, 1, 1, 1, 1, 1});
    for (size_t n : {size_t(0), size_t(5), size_t(70), bytes.size() - 1}) {
        DeepModel m(0, 1, 32, bytes.data(), static_cast<long>(n), kQ, kQ + 11);
        EXPECT_FALSE(m.ok()) << n;
    }
    // Networks whose widths do not match the rows the model gives them.
    for (const auto& dims : {std::pair<int, int>{kQ + 1, kQ + 12}, std::pair<int, int>{kQ, kQ + 10}}) {
        DeepModel m(0, 1, 32, bytes.data(), static_cast<long>(bytes.size()), dims.first, dims.second);
        EXPECT_FALSE(m.ok()) << dims.first;
    }
    tts::tools::ByteWriter sevenOut;
    NetworkWriter(0).input(kQ).fc(0, 7, std::vector<float>(kQ * 7), std::vector<float>(7)).appendTo(sevenOut);
    NetworkWriter(0).input(kQ + 11).relu().appendTo(sevenOut);
    DeepModel seven(0, 1, 32, sevenOut.data().data(), static_cast<long>(sevenOut.size()), kQ, kQ + 11);
    EXPECT_FALSE(seven.ok());
    const char* path = "/nonexistent/model.dat";
    DeepModel m(0, 1, 32, path, kQ, kQ + 11);
    EXPECT_FALSE(m.ok());
}

TEST(DeepModel, OneFileFormReadsBothNetworks) {
    const std::vector<char> bytes = modelBytes({20, 1, 1, 1, 1, 1});
    const std::string file = "/tmp/netmodel" + std::to_string(getpid()) + ".dat";
    ASSERT_TRUE(tts::tools::writeFile(file, bytes));
    const char* path = file.c_str();
    DeepModel m(0, 1, 32, path, kQ, kQ + 11);
    std::remove(file.c_str());
    EXPECT_TRUE(m.ok());
    EXPECT_EQ(m.getAcoOutdim(), 3);
}

TEST(AcousticRows, RowsCarryStateAndPhonePositions) {
    Model mm({20, 1, 1, 1, 1, 1});
    const int W = kQ + 11;
    std::vector<float> q = {1, 0, 0.5f, 1, 0, 1, 1, 0};
    // Phone 0: five one-frame states; phone 1: states of 3, 0, 1, 2, 1 frames.
    std::vector<int> durs = {1, 1, 1, 1, 1, 3, 0, 1, 2, 1};
    float* buf = nullptr;
    int frames = 0, n = 2;
    mm.m.genSingleAcoIndata(buf, frames, n, q.data(), durs);
    ASSERT_EQ(frames, 12);
    std::unique_ptr<float[]> own(buf);
    for (int f = 0; f < 5; ++f) {
        const float* r = buf + f * W;
        EXPECT_EQ(std::vector<float>(r, r + kQ), std::vector<float>(q.begin(), q.begin() + 4));
        for (int s = 0; s < 5; ++s) EXPECT_EQ(r[kQ + s], s == f ? 1.0f : 0.0f);
        EXPECT_EQ(r[kQ + 5], 0.0f);  // one-frame states have no state position
        EXPECT_EQ(r[kQ + 6], 0.0f);
        EXPECT_EQ(r[kQ + 7], 0.25f * f);
        EXPECT_EQ(r[kQ + 8], 1.0f - 0.25f * f);
        EXPECT_EQ(r[kQ + 9], 1.0f);
        EXPECT_EQ(r[kQ + 10], 5.0f);
    }
    // Frame 1 of phone 1's first state (3 frames), phone frame 1 of 7.
    const float* r = buf + 6 * W;
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_EQ(r[kQ + 0], 1.0f);
    EXPECT_EQ(r[kQ + 5], 1.0f * (1.0f / 2));
    EXPECT_EQ(r[kQ + 6], 1.0f * (1.0f / 2));
    EXPECT_EQ(r[kQ + 7], 1.0f / 6);
    EXPECT_EQ(r[kQ + 8], 5.0f / 6);
    EXPECT_EQ(r[kQ + 9], 3.0f);
    EXPECT_EQ(r[kQ + 10], 7.0f);
    // The empty state is skipped: frame 8 belongs to state 2.
    EXPECT_EQ(buf[8 * W + kQ + 2], 1.0f);
    EXPECT_EQ(buf[8 * W + kQ + 1], 0.0f);
}

TEST(AcousticRows, StepFormBatchFormAndGivenRows) {
    Model mm({20, 1, 1, 1, 1, 1});
    const int W = kQ + 11;
    std::vector<float> q(kQ, 1.0f);
    std::vector<int> durs = {1, 1, 1, 1, 1};
    float* buf = nullptr;
    int frames = 0, n = 1;
    mm.m.genSingleAcoIndataWithStep(buf, frames, n, q.data(), durs, 2);
    EXPECT_EQ(frames, 2);  // frames 0 and 2; frame 4 is dropped
    EXPECT_EQ(buf[W + kQ + 2], 1.0f);
    delete[] buf;

    std::vector<float> given(2 * W + 3, 0.5f);
    std::vector<std::vector<float>*> givens = {nullptr, &given};
    std::vector<int> counts = {1, 7};
    float* rows[] = {q.data(), nullptr};
    std::vector<std::vector<int>> durss = {durs, {}};
    float** bufs = nullptr;
    std::vector<int> fr;
    mm.m.genAcoIndata(bufs, fr, counts, rows, durss, givens);
    EXPECT_EQ(fr, (std::vector<int>{5, 2}));
    EXPECT_EQ(bufs[1][2 * W + 2], 0.5f);
    delete[] bufs[0];
    delete[] bufs[1];
    delete[] bufs;
}

TEST(DeepModel, TraceDirGetsOneSlashAdded) {
    Model mm({20, 1, 1, 1, 1, 1});
    mm.m.setTraceDir("/tmp/x");
    EXPECT_EQ(mm.m.traceDir, "/tmp/x/");
    mm.m.setTraceDir("/tmp/x/");
    EXPECT_EQ(mm.m.traceDir, "/tmp/x//");
}

// Utterances of 70, 30 and 0 rows with segments of 32: each utterance's results equal one
// unsegmented run over it.
TEST(WholeUtterance, BatchRunnerSegmentsEveryUtteranceInLockstep) {
    Model mm({20, 1, 1, 1, 1, 1}, 3, 32);
    Model big({20, 1, 1, 1, 1, 1}, 1, 128);
    const int W = kQ + 11;
    std::vector<std::vector<float>> data = {nettest::randomFloats(70 * W, 1), nettest::randomFloats(30 * W, 2), {}};
    float* rows[] = {data[0].data(), data[1].data(), data[2].data()};
    float** rp = rows;
    std::vector<int> lens = {70, 30, 0};
    std::vector<std::vector<float>> results;
    testing::internal::CaptureStdout();
    inference::doBatchInference(rp, lens, results, *mm.m.getAcoNet(), mm.m.acoInput, 16 * 3, 32);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log,
              "append_len:96, lens[i]:32, segLen:32, downsample:1\n"
              "append_len:90, lens[i]:30, segLen:32, downsample:1\n"
              "append_len:96, lens[i]:32, segLen:32, downsample:1\n"
              "append_len:18, lens[i]:6, segLen:6, downsample:1\n");
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].size(), 0u);
    for (int u = 0; u < 2; ++u) {
        InferenceNet& net = *big.m.getAcoNet();
        net.resetLayers();
        EXPECT_TRUE(nettest::sameBits(results[u], nettest::run(net, data[u], 1, lens[u]))) << u;
    }
    std::vector<int> none;
    inference::doBatchInference(rp, none, results, *mm.m.getAcoNet(), mm.m.acoInput, 0, 32);
    EXPECT_TRUE(results.empty());
}

TEST(WholeUtterance, SsmlRateAndBreakAdjustPhoneLengths) {
    // Every phone is predicted 10 frames long, 2 per state.
    const struct {
        std::string rate, breakTime, phone;
        int total;
        const char* message;
    } cases[] = {
        {"", "", "a", 10, ""},
        {"1.5", "", "a", 15, ""},
        {"abc", "", "a", 10, "invalid rate abc\n"},
        {"", "0.5", "sil", 100, ""},
        {"", "0.5", "a", 10, ""},
        {"", "medium", "pau", 10, ""},
        {"", "0.5s", "eng_sp", 100, ""},
        {"2", "0.25", "eng_sil", 50, ""},  // the break wins over the rate
        {"", "x", "sil", 10, "invalid ssml_break_time x\n"},
    };
    for (const auto& c : cases) {
        Model mm({10, 1, 1, 1, 1, 1});
        std::vector<float> q(2 * kQ, 0.0f);
        float* rows[] = {q.data()};
        float** rp = rows;
        std::vector<int> lens = {2};
        // The record as ta fills it: the other texts set, only rate, break time and phone read.
        front::Xlab first(c.phone);
        first.ssml_rate = c.rate;
        first.ssml_break_time = c.breakTime;
        first.ssml_pitch = first.ssml_volume = first.ssml_break_strength = "9";
        first.prev_phone = first.next_phone = "sil";
        inference::ContextRecords xlabs = {{first, front::Xlab("b")}};
        std::vector<std::vector<int>> durs;
        testing::internal::CaptureStdout();
        mm.m.doDurInference(rp, lens, durs, 1.0f, &xlabs);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_EQ(durs.size(), 1u);
        ASSERT_EQ(durs[0].size(), 10u);
        int total = 0;
        for (int k = 0; k < 5; ++k) total += durs[0][k];
        EXPECT_EQ(total, c.total) << c.rate << "/" << c.breakTime << "/" << c.phone;
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(durs[0][5] + durs[0][6] + durs[0][7] + durs[0][8] + durs[0][9], 10);
    }
}

TEST(WholeUtterance, FullPassShortensTheFirstPhoneAndNumbersItsTraceFiles) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/nettraceXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    Model mm({20, 1, 1, 1, 1, 1});
    std::vector<float> q3(3 * kQ, 1.0f), q1(kQ, 0.0f), q2(2 * kQ, 1.0f);
    std::vector<std::vector<float>> results;
    {
        // With no trace directory nothing is written, and the count still grows.
        float* rows[] = {q3.data(), q1.data(), q2.data()};
        float** rp = rows;
        std::vector<int> lens = {3, 1, 2};
        testing::internal::CaptureStdout();
        mm.m.doInference(rp, lens, results, 1.0f, nullptr, nullptr, nullptr);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("ydim 3\n"), std::string::npos);
        EXPECT_EQ(mm.m.dumpCount, 3);
        // 15 + 20 + 20 frames, 20 for the lone phone (5 x 4), 15 + 20 for two phones.
        ASSERT_EQ(results.size(), 3u);
        EXPECT_EQ(results[0].size(), (15u + 40u) * 3);
        EXPECT_EQ(results[1].size(), 20u * 3);
        EXPECT_EQ(results[2].size(), (15u + 20u) * 3);
    }
    mm.m.setTraceDir(dir.c_str());
    float* rows[] = {q3.data(), q2.data()};
    float** rp = rows;
    std::vector<int> lens = {3, 2};
    float** aco = nullptr;
    std::vector<int> frames;
    testing::internal::CaptureStdout();
    mm.m.doInference(rp, lens, results, 1.0f, &aco, &frames, nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(frames, (std::vector<int>{55, 35}));
    EXPECT_EQ(mm.m.dumpCount, 5);
    for (const char* ext : {".din", ".dout", ".ain", ".aout"}) {
        EXPECT_TRUE(fs::exists(dir + "/000003" + ext)) << ext;
        EXPECT_TRUE(fs::exists(dir + "/000004" + ext)) << ext;
    }
    // .dout shows the predicted counts, before the first phone was set to 3 frames per state.
    std::vector<char> dout;
    ASSERT_TRUE(tts::tools::readFile(dir + "/000003.dout", dout));
    ASSERT_EQ(dout.size(), 15u * 4);
    int first;
    std::memcpy(&first, dout.data(), 4);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(fs::file_size(dir + "/000004.ain"), 35u * (kQ + 11) * 4);
    EXPECT_EQ(fs::file_size(dir + "/000004.aout"), 35u * 3 * 4);
    // The handed-over acoustic rows start with three frames of state 0.
    EXPECT_EQ(aco[0][2 * (kQ + 11) + kQ], 1.0f);
    EXPECT_EQ(aco[0][3 * (kQ + 11) + kQ + 1], 1.0f);
    for (int i = 0; i < 2; ++i) delete[] aco[i];
    delete[] aco;
    fs::remove_all(dir);
}

TEST(WholeUtterance, PredictorsRunOneUtterance) {
    Model mm({0, 0, 0, 0, 0, 0});
    std::vector<float> q(2 * kQ, 1.0f);
    int durs[10] = {};
    mm.m.doPredictDur(q.data(), 2, durs, "");
    // Raw outputs of zeros: g = 5 / 5 = 1, one frame per state.
    for (int d : durs) EXPECT_EQ(d, 1);
    std::vector<std::string> labels = {"a", "b"};
    float* rows = q.data();
    int* dp = durs;
    std::vector<float> out;
    testing::internal::CaptureStdout();
    mm.m.doPredictAco(labels, rows, dp, out, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "total sample 10\n");
    EXPECT_EQ(out.size(), 30u);
}

}  // namespace

namespace {

// The engine's block-wise road (duration network per block of at most 16 phones, frame counts,
// acoustic rows, the acoustic network in calls of at most 32 rows, state carried throughout) gives
// the frames of the whole-utterance pass bit for bit. The networks use the recurrent and element-wise
// layers, whose rows do not depend on how a sequence is cut; the fully connected product is BLAS's,
// whose rounding of a row may depend on how many rows one call holds.
TEST(WholeUtterance, BlockWiseDrivingEqualsTheWholeUtterancePass) {
    tts::tools::ByteWriter w;
    NetworkWriter dur(1);
    dur.input(kQ).fc(16, 8, nettest::randomFloats(kQ * 8, 1), nettest::randomFloats(8, 2));
    dur.lstm(nettest::randomLstm(8, 6, 3)).vector(4, {12, 2, 2, 2, 2, 2});
    dur.appendTo(w);
    NetworkWriter aco(1);
    aco.input(kQ + 11).lstm(nettest::randomLstm(kQ + 11, 7, 7)).vector(5, nettest::randomFloats(7, 6, 0.5f, 2.0f));
    aco.multiLstm({nettest::randomLstm(7, 5, 8), nettest::randomLstm(5, 4, 9)});
    aco.appendTo(w);
    const std::vector<char> bytes = w.take();
    DeepModel whole(0, 1, 32, bytes.data(), static_cast<long>(bytes.size()), kQ, kQ + 11);
    DeepModel blocks(0, 1, 32, bytes.data(), static_cast<long>(bytes.size()), kQ, kQ + 11);
    ASSERT_TRUE(whole.ok() && blocks.ok());

    const int phones = 37;
    std::vector<float> q(static_cast<size_t>(phones) * kQ);
    for (size_t i = 0; i < q.size(); ++i) q[i] = (i * 5 % 3 == 0) ? 1.0f : 0.0f;
    float* rows[] = {q.data()};
    float** rp = rows;
    std::vector<int> lens = {phones};
    std::vector<std::vector<float>> results;
    testing::internal::CaptureStdout();
    float** wholeAco = nullptr;
    std::vector<int> wholeFrames;
    whole.doInference(rp, lens, results, 0.8f, &wholeAco, &wholeFrames, nullptr);
    testing::internal::GetCapturedStdout();

    std::vector<std::vector<int>> wholeDurs;
    {
        DeepModel d(0, 1, 32, bytes.data(), static_cast<long>(bytes.size()), kQ, kQ + 11);
        testing::internal::CaptureStdout();
        d.doDurInference(rp, lens, wholeDurs, 0.8f, nullptr);
        testing::internal::GetCapturedStdout();
    }
    std::vector<int> allDurs;
    int acoAt = 0;
    std::vector<float> frames;
    blocks.getDurNet()->resetLayers();
    blocks.getAcoNet()->resetLayers();
    for (int first = 0; first < phones; first += 16) {
        int n = std::min(16, phones - first);
        std::vector<float> block(q.begin() + first * kQ, q.begin() + (first + n) * kQ);
        std::vector<float> out = nettest::run(*blocks.getDurNet(), block, 1, n);
        std::vector<int> durs;
        blocks.genDurRes(out.data(), durs, n, block.data(), 0.8f);
        allDurs.insert(allDurs.end(), durs.begin(), durs.end());
        if (first == 0) std::fill(durs.begin(), durs.begin() + 5, 3);
        float* aco = nullptr;
        int count = 0;
        blocks.genSingleAcoIndata(aco, count, n, block.data(), durs);
        std::unique_ptr<float[]> own(aco);
        // The whole pass built the same acoustic rows.
        EXPECT_EQ(std::memcmp(aco, wholeAco[0] + static_cast<size_t>(acoAt) * (kQ + 11),
                              sizeof(float) * count * (kQ + 11)),
                  0);
        acoAt += count;
        for (int at = 0; at < count; at += 32) {
            const int m = std::min(32, count - at);
            std::vector<float> part(aco + static_cast<size_t>(at) * (kQ + 11), aco + static_cast<size_t>(at + m) * (kQ + 11));
            const std::vector<float> f = nettest::run(*blocks.getAcoNet(), part, 1, m);
            frames.insert(frames.end(), f.begin(), f.end());
        }
    }
    EXPECT_EQ(allDurs, wholeDurs[0]);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_GT(frames.size(), 37u * 5 * 4);
    EXPECT_EQ(acoAt, wholeFrames[0]);
    EXPECT_TRUE(nettest::sameBits(frames, results[0]));
    delete[] wholeAco[0];
    delete[] wholeAco;
}

}  // namespace
