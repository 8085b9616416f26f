/*
 * Tests the waveform generator on hand-made input. PulseVoice supplies recognisable pulses and
 * noise, Track holds the per-frame spectrum and log F0 together with the vocoder, and
 * HTS_Vocoder_synthesize_sen_psola turns them into samples in the Track's speech buffer. The tests
 * then read the speech against the pitch marks left in the vocoder, because the marks decide where
 * each period starts and ends. Two further tests compare the LPC conversion and the filter with
 * SPTK's command line tools and are skipped where those are not installed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "htslib/hts_engine_data.h"
#include "htslib/hts_gstream.h"
#include "htslib/hts_vocoder.h"

namespace {

using tts::hts::kUnvoicedLf0;

// A voice whose pulse of p samples starts with 1000 + p, so that each period shows which pulse it got.
struct PulseVoice {
    tts::hts::HTS_Global global;
    // Backs all the pulses; global.excitation_pulses points into it, so it must not be resized
    // once the constructor has run, and a copied PulseVoice would still point at the original's
    // samples.
    std::vector<float> store;
    PulseVoice(int lo, int hi) {
        global.sampling_rate = 16000;
        global.fperiod = 80;
        global.exi_lperiod = lo;
        global.exi_hperiod = hi;
        // The size is summed first so that the vector is allocated once and the pointers taken
        // below stay valid. Periods 20 to 400 need 381 * 210 = 80010 samples.
        size_t total = 0;
        for (int p = lo; p <= hi; ++p) total += static_cast<size_t>(p);
        store.assign(total, 0.0f);
        size_t at = 0;
        for (int p = lo; p <= hi; ++p) {
            store[at] = 1000.0f + static_cast<float>(p);
            global.excitation_pulses[p] = store.data() + at;
            at += static_cast<size_t>(p);
        }
        // Noise stays between -8 and 8, far below the 1000 that starts a pulse, so one sample is
        // enough to tell the two apart.
        for (int i = 0; i < 1000; ++i) global.noise_table.push_back(static_cast<float>(i % 17) - 8.0f);
        // Makes the first spectrum value a linear gain, which is what flatSpectrum() relies on
        // when it writes 1.
        global.use_log_gain = false;
    }
};

struct Track {
    tts::hts::_HTS_GStreamSet gss{};
    tts::hts::_HTS_Vocoder voc{};
    int m;
    Track(int frames, int order) : m(order) {
        // Stream 0 carries the gain followed by the LSPs, stream 1 a single log F0.
        const int lengths[2] = {order + 1, 1};
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(tts::hts::HTS_GStreamSet_allocate(&gss, 2, lengths, frames, 80));
        EXPECT_TRUE(tts::hts::HTS_Vocoder_initialize(&voc, order, 1, false, 16000, 80));
    }
    ~Track() {
        tts::hts::HTS_GStreamSet_clear(&gss);
        tts::hts::HTS_exciation_clear(&voc);
    }
    // Gain 1 and LSPs spaced evenly: with order 1 and w = pi/2 the filter passes the excitation as is.
    void flatSpectrum() {
        // For order 1 the single LPC coefficient is -cos(w), which vanishes at pi/2 except for
        // float rounding. That remainder is why the tests use small tolerances.
        for (int t = 0; t < gss.total_frame; ++t) {
            gss.gstream[0].par[t][0] = 1.0f;
            for (int j = 1; j <= m; ++j) gss.gstream[0].par[t][j] = 3.1415927f * j / (m + 1);
        }
    }
    void f0(int from, int to, float hz) {
        // Covers frames from up to but not including to, in natural log; an hz of 0 marks the
        // frames unvoiced. At 16000 Hz a pitch of 200 gives a period of 80 samples.
        for (int t = from; t < to; ++t) gss.gstream[1].par[t][0] = hz > 0 ? std::log(hz) : kUnvoicedLf0;
    }
};

std::vector<int> nonzero(const tts::hts::_HTS_GStreamSet& g) {
    std::vector<int> at;
    for (int n = 0; n < g.total_nsample; ++n)
        if (std::fabs(g.speech[n]) > 1.0f) at.push_back(n);  // pulses, not the filter tails
    return at;
}

TEST(HtsPsola, ConstantPitchUsesThePulseOfEachPeriodsLength) {
    PulseVoice v(20, 400);
    Track tr(20, 1);
    tr.flatSpectrum();
    tr.f0(0, 20, 200.0f);
    tts::hts::HTS_Vocoder_synthesize_sen_psola(&tr.gss, v.global, 2000, tr.voc);
    // Speech spans the gaps between frames, so 20 frames of 80 samples give 19 * 80 = 1520
    // samples.
    ASSERT_EQ(tr.gss.total_nsample, 80 * 19);
    const std::vector<int> at = nonzero(tr.gss);
    ASSERT_GE(at.size(), 15u);
    EXPECT_GE(at.front(), 70) << "nothing before the first mark";
    // The pulse is chosen by the distance to the next mark. A distance of 80 must start with 1080,
    // and one rounded to 81 with 1081. The last pulse has no successor here and is left out.
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        const int period = at[i + 1] - at[i];
        EXPECT_NEAR(period, 80, 1);
        EXPECT_NEAR(tr.gss.speech[at[i]], 1000.0f + static_cast<float>(period), 0.01) << "period at " << at[i];
    }
    EXPECT_LT(at.back(), tr.voc.pitch_mark.back()) << "nothing from the last mark on";
    // The last mark only closes the period before it, so silence runs from there to the end, as it
    // does before the first mark.
    for (int n = tr.voc.pitch_mark.back(); n < tr.gss.total_nsample; ++n) EXPECT_EQ(tr.gss.speech[n], 0.0f);
    for (int n = 0; n < tr.voc.pitch_mark.front(); ++n) EXPECT_EQ(tr.gss.speech[n], 0.0f);
}

TEST(HtsPsola, UnvoicedFramesTakeTheNoiseTableEvery32Samples) {
    PulseVoice v(20, 400);
    Track tr(12, 1);
    tr.flatSpectrum();
    tr.f0(0, 12, 0.0f);
    tts::hts::HTS_Vocoder_synthesize_sen_psola(&tr.gss, v.global, 2000, tr.voc);
    const auto& marks = tr.voc.pitch_mark;
    ASSERT_GE(marks.size(), 2u);
    for (size_t i = 0; i + 1 < marks.size(); ++i) EXPECT_NEAR(marks[i + 1] - marks[i], 32, 1);
    for (int n = 0; n < tr.gss.total_nsample; ++n) {
        // The interval is half open: the sample at the last mark is already silent. Noise is
        // looked up by absolute sample position, so it does not restart at each mark.
        const bool written = n >= marks.front() && n < marks.back();
        EXPECT_NEAR(tr.gss.speech[n], written ? v.global.noise_table[n % 1000] : 0.0f, 1e-4) << n;
    }
}

TEST(HtsPsola, VoicingAlternatesAndPeriodsOutsideThePulsesTakeNoise) {
    PulseVoice v(20, 120);
    Track tr(40, 1);
    tr.flatSpectrum();
    tr.f0(0, 10, 160.0f);   // period 100: a pulse
    tr.f0(10, 20, 0.0f);    // unvoiced: noise
    tr.f0(20, 40, 100.0f);  // period 160: longer than every pulse, noise
    tts::hts::HTS_Vocoder_synthesize_sen_psola(&tr.gss, v.global, 2000, tr.voc);
    const auto& marks = tr.voc.pitch_mark;
    int pulses = 0;
    for (size_t i = 0; i + 1 < marks.size(); ++i) {
        const int mk = marks[i], p = marks[i + 1] - mk;
        const float first = tr.gss.speech[mk];
        // No noise value comes near 1000, so the first sample decides which kind of period this
        // is.
        if (first >= 1000.0f) {
            ++pulses;
            EXPECT_NEAR(first, 1000.0f + static_cast<float>(p), 0.01);
            // Sample 960 lies two frames past the voiced head, which leaves room for a period that
            // straddles the change at frame 10.
            EXPECT_LT(mk, 12 * 80) << "pulses only in the voiced head";
        } else {
            // This run is 3120 samples long, so the index wraps: sample 1000 takes table entry 0
            // again.
            for (int j = 0; j < p; ++j) ASSERT_NEAR(tr.gss.speech[mk + j], v.global.noise_table[(mk + j) % 1000], 1e-3);
        }
    }
    // The head of 800 samples holds about eight periods of 100; five leaves slack for its edges.
    EXPECT_GE(pulses, 5);
}

TEST(HtsPsola, CrossingLspsArePushedApartAndShortSegmentsStaySilent) {
    PulseVoice v(20, 400);
    Track tr(10, 4);
    for (int t = 0; t < 10; ++t) {
        float* r = tr.gss.gstream[0].par[t];
        r[0] = 100.0f;
        r[1] = 0.0f;  // at zero
        r[2] = 1.2f;
        r[3] = 1.1f;  // crosses its neighbour
        r[4] = 3.2f;  // above pi
    }
    tr.f0(0, 10, 150.0f);
    tts::hts::HTS_Vocoder_synthesize_sen_psola(&tr.gss, v.global, 2000, tr.voc);
    // The smallest allowed gap shrinks with the order; for order 4 it is about 0.157. So the first
    // LSP may not fall below 0.157 and the last may not exceed about 2.984.
    const float d = static_cast<float>(0.6283185307179586 / 4);
    const auto& lsp = tr.voc.lsp;
    EXPECT_GE(lsp[1], d - 1e-6f);
    for (int j = 1; j < 4; ++j) EXPECT_GE(lsp[j + 1] - lsp[j], d - 1e-5f) << j;
    EXPECT_LE(lsp[4], 3.1415927f - d + 1e-6f);
    // LSPs that touch or cross can make the filter unstable, which would show up as infinities or
    // NaN.
    for (int n = 0; n < tr.gss.total_nsample; ++n) ASSERT_TRUE(std::isfinite(tr.gss.speech[n]));

    // One frame leaves no gap between frames and thus no samples; the call must still return.
    Track one(1, 1);
    EXPECT_EQ(one.gss.total_nsample, 0);
    tts::hts::HTS_Vocoder_synthesize_sen_psola(&one.gss, v.global, 2000, one.voc);
    Track two(2, 1);  // 80 samples, at most one mark: silent
    two.flatSpectrum();
    two.f0(0, 2, 100.0f);
    tts::hts::HTS_Vocoder_synthesize_sen_psola(&two.gss, v.global, 2000, two.voc);
    for (int n = 0; n < two.gss.total_nsample; ++n) EXPECT_EQ(two.gss.speech[n], 0.0f);
}

// ---- against SPTK's commands ----

std::string sptkTool(const char* name) {
    const std::string path = std::string("/usr/libexec/sptk/bin/") + name;
    // An empty result means the tool is not installed or not executable, and callers skip their
    // test on it.
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

bool writeFloats(const std::string& path, const std::vector<float>& v) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(v.data(), sizeof(float), v.size(), f) == v.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its own result counts too, since buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

std::vector<float> readFloats(const std::string& path) {
    std::vector<float> v;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives an empty vector, which the callers' size checks catch.
    if (!f) return v;
    float x;
    while (std::fread(&x, sizeof x, 1, f) == 1) v.push_back(x);
    std::fclose(f);
    return v;
}

std::string tempPath(const char* tag) {
    // The process id keeps parallel test processes apart. Within one process the same tag gives
    // the same path, so files in use together need different tags.
    return (testing::TempDir() + "hts_" + tag + "_" + std::to_string(getpid()));
}

TEST(HtsSptk, LspToLpcMatchesTheLsp2lpcCommand) {
    const std::string tool = sptkTool("lsp2lpc");
    if (tool.empty()) GTEST_SKIP() << "sptk (lsp2lpc) is not installed";
    tts::hts::_HTS_Vocoder voc{};
    std::mt19937 rng(7);
    // One vocoder serves the orders in ascending turn, so any working memory it keeps must follow
    // the growth from 1 to 24. Odd and even orders are both covered.
    for (int m : {1, 2, 7, 24}) {
        std::uniform_real_distribution<float> u(0.05f, 3.09f);
        std::vector<float> w(static_cast<size_t>(m));
        for (auto& x : w) x = u(rng);
        // LSPs must ascend within 0 to pi for the conversion to describe a valid filter.
        std::sort(w.begin(), w.end());
        // The command expects a gain ahead of the LSPs, while HTS_lsp2lpc takes the LSPs alone.
        std::vector<float> in{1.0f};
        in.insert(in.end(), w.begin(), w.end());
        const std::string a = tempPath("lsp"), b = tempPath("lpc");
        ASSERT_TRUE(writeFloats(a, in));
        const std::string cmd = tool + " -m " + std::to_string(m) + " " + a + " > " + b;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::vector<float> ref = readFloats(b);
        ASSERT_EQ(ref.size(), static_cast<size_t>(m) + 1);
        std::vector<float> lpc(static_cast<size_t>(m) + 1);
        ASSERT_TRUE(tts::hts::HTS_lsp2lpc(&voc, w.data(), lpc.data(), m));
        EXPECT_EQ(lpc[0], 1.0f);
        for (int k = 1; k <= m; ++k) EXPECT_NEAR(lpc[k], ref[k], 1e-4 * (1 + std::fabs(ref[k]))) << "m " << m << " a" << k;
        std::remove(a.c_str());
        std::remove(b.c_str());
    }
    tts::hts::HTS_exciation_clear(&voc);
}

TEST(HtsSptk, PeriodFilterMatchesThePoledfCommand) {
    const std::string lsp2lpc = sptkTool("lsp2lpc"), poledf = sptkTool("poledf");
    if (lsp2lpc.empty() || poledf.empty()) GTEST_SKIP() << "sptk (lsp2lpc, poledf) is not installed";
    PulseVoice v(20, 400);
    const int m = 6;
    Track tr(30, m);
    const float lsp[m + 1] = {0.8f, 0.3f, 0.7f, 1.2f, 1.9f, 2.4f, 2.9f};
    for (int t = 0; t < 30; ++t)
        for (int j = 0; j <= m; ++j) tr.gss.gstream[0].par[t][j] = lsp[j];
    // Unvoiced frames make the excitation known exactly: it is the noise table.
    tr.f0(0, 30, 0.0f);
    tts::hts::HTS_Vocoder_synthesize_sen_psola(&tr.gss, v.global, 2000, tr.voc);
    // Both filters have to start with empty memory, so the comparison begins at the first mark,
    // where the excitation begins.
    const int first = tr.voc.pitch_mark.front(), last = tr.voc.pitch_mark.back();
    std::vector<float> excitation;
    for (int n = first; n < last; ++n) excitation.push_back(v.global.noise_table[n % 1000]);
    // Coefficients: the same gain and LPC for every frame of 100 samples.
    const std::string a = tempPath("flsp"), c = tempPath("coef"), x = tempPath("exc"), y = tempPath("out");
    ASSERT_TRUE(writeFloats(a, std::vector<float>(lsp, lsp + m + 1)));
    ASSERT_EQ(std::system((lsp2lpc + " -m " + std::to_string(m) + " " + a + " > " + c).c_str()), 0);
    std::vector<float> coef = readFloats(c), frames;
    ASSERT_EQ(coef.size(), static_cast<size_t>(m) + 1);
    // Repeating one row leaves poledf nothing to change when it interpolates between frames. The
    // extra rows make the coefficients outlast the input: 2300 samples get 25 rows, enough for
    // 2500.
    for (size_t f = 0; f <= excitation.size() / 100 + 1; ++f) frames.insert(frames.end(), coef.begin(), coef.end());
    // Overwrites the single row that lsp2lpc wrote, which has already been read into coef.
    ASSERT_TRUE(writeFloats(c, frames));
    ASSERT_TRUE(writeFloats(x, excitation));
    ASSERT_EQ(std::system((poledf + " -m " + std::to_string(m) + " -p 100 " + c + " " + x + " > " + y).c_str()), 0);
    const std::vector<float> ref = readFloats(y);
    ASSERT_EQ(ref.size(), excitation.size());
    for (size_t i = 0; i < ref.size(); ++i)
        ASSERT_NEAR(tr.gss.speech[first + static_cast<int>(i)], ref[i], 1e-3 * (1 + std::fabs(ref[i]))) << i;
    for (const auto& p : {a, c, x, y}) std::remove(p.c_str());
}

}  // namespace
