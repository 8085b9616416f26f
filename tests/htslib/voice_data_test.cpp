/*
 * Checks that a small synthetic voice survives being written and read back, and that damaged
 * voices are refused. smallVoice() supplies structured data; a test alters that data or its
 * serialised bytes, then loads the result through LoadedVoice, HTS_Global::init or init_hts.
 * Loaded tables are compared with the structured data they came from, so writer and reader must
 * agree on the layout. Loading is wrapped in gtest's output capture; a capture has to be fetched
 * before the next one on the same stream can begin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "loaded_voice.h"
#include "writers/hts_toy_voice.h"

using tts::tools::HtsToyVoiceOptions;
using tts::tools::HtsVoiceData;

namespace {

HtsVoiceData smallVoice() {
    // The malformed cases below address this voice by position, for example trees[3] or question
    // 4, so a change to the states, order or phones here also changes what those cases hit.
    HtsToyVoiceOptions o;
    o.nstate = 3;
    o.order = 4;
    o.exi_lperiod = 30;
    o.exi_hperiod = 40;
    o.phones = {"pau", "a", "s", "n"};
    return tts::tools::makeToyHtsVoice(o);
}

// Offset of the use_log_gain bytes in written voice data.
size_t logGainOffset(const HtsVoiceData& v) {
    // The fixed-size fields before the flag add up to 25 bytes. Pulses, noise and aperiodicity
    // contribute four bytes per value and the name one byte per character, so the offset follows
    // any change a test makes to those tables.
    size_t pulses = 0;
    for (const auto& p : v.pulses) pulses += p.size();
    return 4 + 8 + 4 * pulses + 4 + 4 * v.noise.size() + 4 + 4 * v.aperiodicity.size() + 1 + v.name.size() + 4;
}

TEST(HtsVoiceData, WriterOutputLoadsWithEveryTableInPlace) {
    const HtsVoiceData data = smallVoice();
    testing::internal::CaptureStdout();
    LoadedVoice v(data);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(v.ok);
    EXPECT_STREQ(v.global.model_name, "toy");
    EXPECT_EQ(v.global.sampling_rate, 16000);
    EXPECT_EQ(v.global.fperiod, 80);
    EXPECT_TRUE(v.global.use_log_gain);
    EXPECT_EQ(v.global.exi_lperiod, 30);
    EXPECT_EQ(v.global.exi_hperiod, 40);
    // Walks all 501 slots, since a period without a pulse must be a null pointer rather than a
    // stale one. Both limits are inclusive: 30 and 40 have pulses, 29 and 41 do not. The first
    // sample identifies the pulse, for example 6 for period 36.
    for (int p = 0; p <= 500; ++p) {
        if (p >= 30 && p <= 40) {
            ASSERT_NE(v.global.excitation_pulses[p], nullptr) << p;
            EXPECT_FLOAT_EQ(v.global.excitation_pulses[p][0], std::sqrt(static_cast<float>(p)));
            EXPECT_EQ(v.global.excitation_pulses[p][p - 1], 0.0f);
        } else {
            EXPECT_EQ(v.global.excitation_pulses[p], nullptr) << p;
        }
    }
    EXPECT_EQ(v.global.noise_table, data.noise);
    EXPECT_EQ(v.global.ap_number, 799);
    EXPECT_EQ(v.global.msd_threshold, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(v.global.duration_interpolation_weights, std::vector<float>{1.0f});
    EXPECT_EQ(v.ms.nstate, 3);
    EXPECT_EQ(v.ms.nstream, 2);
    EXPECT_EQ(v.ms.duration.model[0].ntree, 1);
    EXPECT_EQ(v.ms.stream[0].model[0].ntree, 3);
    EXPECT_EQ(v.ms.stream[1].model[0].ntree, 3);
    // Three windows times order + 1 coefficients: 3 * (4 + 1) = 15.
    EXPECT_EQ(v.ms.stream[0].vector_length, 15);
    EXPECT_TRUE(v.ms.stream[1].msd_flag);
    EXPECT_EQ(v.ms.stream[0].window.size, 3);
    EXPECT_EQ(v.ms.stream[0].window.max_width, 1);
    // Window coefficients are indexed from the centre, so with a max_width of 1 the valid indices
    // run from -1 to 1 and the negative index is intended.
    EXPECT_EQ(v.ms.stream[0].window.coefficient[2][-1], 1.0f);
    EXPECT_EQ(v.ms.stream[0].window.coefficient[2][0], -2.0f);
    EXPECT_EQ(v.ms.stream[0].window.coefficient[1][1], 0.5f);
    EXPECT_EQ(v.vocoder.order, 4);
    // Distribution rows come back within the quantisation's error.
    const auto& dur = data.duration_pdfs[0];
    // The tolerance grows with the value because the quantiser steps evenly in the logarithm: a
    // stored 9 may be off by 0.5, a stored 0 by 0.05.
    for (size_t r = 0; r < dur.size(); ++r)
        for (size_t c = 0; c < dur[r].size(); ++c)
            EXPECT_NEAR(v.ms.duration.model[0].pdf[0][r][c], dur[r][c], 0.05 * (dur[r][c] + 1)) << r << "," << c;
    const auto& lf0 = data.lf0_pdfs[1];
    for (size_t r = 0; r < lf0.size(); ++r)
        EXPECT_NEAR(v.ms.stream[1].model[0].pdf[1][r][6], lf0[r][6], 0.01) << "MSD weight of row " << r;
}

TEST(HtsVoiceData, QuantiserStaysWithinItsLogStepAndHitsBothEnds) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-3.0f, 40.0f);
    tts::tools::HtsMatrix m(50, std::vector<float>(4));
    for (auto& row : m)
        for (auto& x : row) x = u(rng);
    // Values are quantised column by column over each column's own range, which is why the limits
    // below are computed per column.
    const std::vector<char> q = tts::tools::quantiseMatrix(m, 4);
    tts::Cursor c(q.data(), q.size());
    float** out = nullptr;
    ASSERT_TRUE(tts::hts::readCompressData(out, c, 50, 4));
    EXPECT_TRUE(c.atEnd());
    for (int col = 0; col < 4; ++col) {
        float lo = m[0][col], hi = m[0][col];
        for (const auto& row : m) lo = std::min(lo, row[col]), hi = std::max(hi, row[col]);
        // The added 1 makes the column's minimum map to log 1 = 0, and keeps the logarithm defined
        // when a column is constant.
        const double L = std::log(hi - lo + 1.0);
        for (int r = 0; r < 50; ++r) {
            const double x = m[r][col];
            // Half of one of 255 log steps is L / 510, turned back into a linear error at x. For a
            // range of 40, L is about 3.71, which allows about 0.007 at the minimum and 0.30 at
            // the maximum. The last term covers float rounding.
            const double bound = (x - lo + 1.0) * (std::exp(L / 510.0) - 1.0) + 1e-4 * (1 + std::fabs(x));
            EXPECT_LE(std::fabs(out[r][col] - x), bound) << r << "," << col;
            if (m[r][col] == lo) {
                EXPECT_NEAR(out[r][col], lo, 1e-5 * (1 + std::fabs(lo)));
            }
            if (m[r][col] == hi) {
                EXPECT_NEAR(out[r][col], hi, 1e-4 * (1 + std::fabs(hi)));
            }
        }
    }
    // The reader allocated the row table and its rows, and the caller releases them, rows first
    // because the table holds their pointers.
    for (int r = 0; r < 50; ++r) free(out[r]);
    free(out);
}

TEST(HtsVoiceData, LogGainFlagIsTheFirstByteOnly) {
    // The third case tells a byte test from an integer test: its four bytes form a non-zero
    // integer, yet the flag must be false because the first byte is 0.
    const struct {
        unsigned char bytes[4];
        bool expected;
    } cases[] = {{{1, 0, 0, 0}, true}, {{1, 0xff, 0xff, 0xff}, true}, {{0, 0xff, 0xff, 0xff}, false}};
    for (const auto& tc : cases) {
        HtsVoiceData data = smallVoice();
        std::vector<char> bytes = tts::tools::writeHtsVoice(data);
        // The bytes are patched after writing, which allows values in the three trailing bytes
        // that the structured data may not express.
        std::memcpy(&bytes[logGainOffset(data)], tc.bytes, 4);
        tts::hts::HTS_Global g;
        tts::Cursor c(bytes.data(), bytes.size());
        testing::internal::CaptureStdout();
        ASSERT_TRUE(g.init(c));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(g.use_log_gain, tc.expected) << int(tc.bytes[0]) << " " << int(tc.bytes[1]);
    }
}

TEST(HtsVoiceData, NoiseScalingAndEmptyPulseRange) {
    HtsVoiceData data = smallVoice();
    data.whitenoise_factor = 2.0f;
    data.noise.assign(1010, 1.0f);
    // A longest period one below the shortest describes an empty range. It needs no pulses, and
    // the voice must still open.
    data.exi_lperiod = 50;
    data.exi_hperiod = 49;
    data.pulses.clear();
    testing::internal::CaptureStdout();
    LoadedVoice v(data);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.global.noise_table[999], 2.0f);
    EXPECT_EQ(v.global.noise_table[1000], 1.0f) << "only the first 1000 values are scaled";
    for (auto* p : v.global.excitation_pulses) EXPECT_EQ(p, nullptr);
}

// Every mutation breaks one limit of the format; the opening must fail and release what it built.
TEST(HtsVoiceData, MalformedVoiceDataFailsTheOpening) {
    using Mutation = std::function<void(HtsVoiceData&)>;
    // Tree 0 is the duration tree and trees 1 to 3 are the spectrum trees of states 2 to 4, so
    // with three states both 1 and 5 are invalid. Leaf numbers count from 1. The spectrum length
    // of 3 * 129 stands for order 128, one above the limit. Where a tree is erased its table goes
    // too, so that the missing tree is the fault under test and not a surplus table.
    const std::vector<std::pair<const char*, Mutation>> cases = {
        {"longest period above 500", [](HtsVoiceData& d) { d.exi_hperiod = 501; d.pulses.clear(); d.exi_lperiod = 501; }},
        {"negative shortest period", [](HtsVoiceData& d) { d.exi_lperiod = -1; }},
        {"pulses missing", [](HtsVoiceData& d) { d.pulses.pop_back(); }},
        {"999 noise values", [](HtsVoiceData& d) { d.noise.resize(999); }},
        {"799 aperiodicity values", [](HtsVoiceData& d) { d.aperiodicity.resize(799); }},
        {"tree type 3", [](HtsVoiceData& d) { d.trees[1].type = 3; }},
        {"tree type 4", [](HtsVoiceData& d) { d.trees[1].type = 4; }},
        {"tree type 7", [](HtsVoiceData& d) { d.trees[1].type = 7; }},
        {"tree type 200", [](HtsVoiceData& d) { d.trees[1].type = 200; }},
        {"question index out of range", [](HtsVoiceData& d) { d.trees[0].nodes[0].question = 4; }},
        {"string index out of range", [](HtsVoiceData& d) { d.questions[1] = {9}; }},
        {"tree without nodes", [](HtsVoiceData& d) { d.trees[2].nodes.clear(); }},
        {"inner node never described", [](HtsVoiceData& d) { d.trees[0].nodes[2].no = -7; }},
        {"inner node named twice", [](HtsVoiceData& d) { d.trees[0].nodes[1].no = -1; }},
        {"inner yes node named twice, after a good no node", [](HtsVoiceData& d) { d.trees[0].nodes[1].yes = -1; }},
        {"spectrum order above 127", [](HtsVoiceData& d) { d.spectrum_length = 3 * 129; }},
        {"leaf number 0", [](HtsVoiceData& d) { d.trees[3].nodes[0].yes = 0; }},
        {"leaf number past the table", [](HtsVoiceData& d) { d.trees[3].nodes[0].yes = 5; }},
        {"stream tree for state 1", [](HtsVoiceData& d) { d.trees[1].state = 1; }},
        {"stream tree for state past the last", [](HtsVoiceData& d) { d.trees[1].state = 5; }},
        {"spectrum state without a tree",
         [](HtsVoiceData& d) { d.trees.erase(d.trees.begin() + 2); d.spectrum_pdfs.erase(d.spectrum_pdfs.begin() + 1); }},
        {"no duration tree",
         [](HtsVoiceData& d) { d.trees.erase(d.trees.begin()); d.duration_pdfs.clear(); }},
        {"state count whose last state has no trees", [](HtsVoiceData& d) { d.nstate = 4; }},
        {"spectrum vector length not a multiple of 3",
         [](HtsVoiceData& d) { d.spectrum_length = 14; }},
        {"frame period 0", [](HtsVoiceData& d) { d.fperiod = 0; }},
        {"sampling rate 0", [](HtsVoiceData& d) { d.sampling_rate = 0; }},
    };
    for (const auto& [what, mutate] : cases) {
        // Each case starts from a fresh voice, so mutations do not accumulate.
        HtsVoiceData data = smallVoice();
        mutate(data);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        LoadedVoice v(data);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(v.ok) << what;
        EXPECT_NE(err.find("Error: "), std::string::npos) << what;
    }
}

TEST(HtsVoiceData, NodeThatNoEarlierRecordCreatedIsReported) {
    HtsVoiceData data = smallVoice();
    // Record 0 is a leaf, so node -1 is never created.
    data.trees[0].nodes[0] = {-1, 1, 0};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LoadedVoice v(data);
    // Both streams are joined, so the check does not depend on which one carries which message.
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_FALSE(v.ok);
    EXPECT_NE(out.find("node not found : -1\n"), std::string::npos);
    EXPECT_NE(out.find("read bin trees failure ... "), std::string::npos);
}

TEST(HtsVoiceData, EveryTruncationFailsCleanly) {
    const std::vector<char> bytes = tts::tools::writeHtsVoice(smallVoice());
    // Steps by one byte through the first 400, where the small header fields lie, then by 13 to
    // keep the run short.
    for (size_t len = 0; len < bytes.size(); len += (len < 400 ? 1 : 13)) {
        // The structures start out empty because free_hts below receives them whatever point the
        // opening reached.
        tts::hts::HTS_Global g;
        tts::hts::_HTS_ModelSet ms{};
        tts::hts::_HTS_Vocoder voc{};
        tts::hts::_HTS_Engine* e = nullptr;
        // An exact-size copy makes a read past the cut leave the allocation, where a memory
        // checker can see it, instead of landing in the rest of the voice.
        const std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<long>(len));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = tts::hts::init_hts(cut.data(), cut.size(), g, ms, e, voc);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << "cut at " << len;
        // Called after a failed opening, so it has to cope with structures that are partly built
        // or were never touched.
        tts::hts::free_hts(g, ms, e, voc);
    }
}

}  // namespace
