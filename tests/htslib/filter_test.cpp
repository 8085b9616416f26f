/*
 * Checks the signal-processing routines of the vocoder, from single filter steps up to rendered
 * speech. Some tests run an SPTK command on the same input through temporary files of raw floats
 * and compare the output value by value; they are skipped when the tool is not installed. The
 * others compare against a direct calculation, such as a summed impulse response or a plain
 * Fourier sum. Filters keep their memory in a delay array owned by the test, which must start at
 * zero and be passed on from sample to sample.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "htslib/hts_engine_data.h"
#include "htslib/hts_filter.h"
#include "htslib/hts_gstream.h"
#include "htslib/hts_label.h"
#include "htslib/hts_sstream.h"
#include "htslib/hts_vocoder.h"

namespace {

// Gives an empty string when the program is missing or not executable, which the callers take as
// the sign to skip.
std::string tool(const char* name) {
    const std::string p = std::string("/usr/libexec/sptk/bin/") + name;
    return access(p.c_str(), X_OK) == 0 ? p : std::string();
}

// Writes bare native floats without a header, the form the SPTK commands read. ASSERT needs a
// function returning void, and a failure leaves only this helper, not the calling test.
void put(const std::string& path, const std::vector<float>& v) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(v.data(), sizeof(float), v.size(), f);
    std::fclose(f);
}

// A file that cannot be opened yields an empty vector, so callers compare the size before they
// index the result.
std::vector<float> get(const std::string& path) {
    std::vector<float> v;
    FILE* f = std::fopen(path.c_str(), "rb");
    float x;
    while (f && std::fread(&x, sizeof x, 1, f) == 1) v.push_back(x);
    if (f) std::fclose(f);
    return v;
}

// The process id keeps test processes running at the same time apart; within one test the tags
// must differ.
std::string temp(const char* tag) { return testing::TempDir() + "htsf_" + tag + "_" + std::to_string(getpid()); }

TEST(HtsFilterSptk, AllPoleStepMatchesPoledf) {
    const std::string poledf = tool("poledf");
    if (poledf.empty()) GTEST_SKIP() << "sptk (poledf) is not installed";
    const int m = 4;
    const std::vector<float> coef = {1.0f, -1.2f, 0.8f, -0.3f, 0.1f};  // gain 1, a1..a4 (stable)
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(500), frames;
    for (auto& v : x) v = u(rng);
    // Repeating one coefficient set keeps the filter constant over time, even where the command
    // interpolates between frames. At 100 samples a frame, 500 samples need five frames, so seven
    // leave some to spare.
    for (int f = 0; f < 7; ++f) frames.insert(frames.end(), coef.begin(), coef.end());
    const std::string a = temp("a"), in = temp("x"), out = temp("y");
    put(a, frames);
    put(in, x);
    ASSERT_EQ(std::system((poledf + " -m 4 -p 100 " + a + " " + in + " > " + out).c_str()), 0);
    const std::vector<float> ref = get(out);
    ASSERT_EQ(ref.size(), x.size());
    // One memory cell per pole. It is declared outside the loop because every output depends on
    // the previous ones.
    std::vector<float> d(m, 0.0f);
    for (size_t n = 0; n < x.size(); ++n)
        ASSERT_NEAR(tts::hts::poledf(x[n], coef.data(), m, d.data()), ref[n], 1e-4 * (1 + std::fabs(ref[n]))) << n;
    for (const auto& p : {a, in, out}) std::remove(p.c_str());
}

TEST(HtsFilterSptk, MelCepstrumToMlsaMatchesMc2b) {
    const std::string mc2b = tool("mc2b");
    if (mc2b.empty()) GTEST_SKIP() << "sptk (mc2b) is not installed";
    const std::vector<float> c = {0.5f, 1.1f, -0.4f, 0.25f, -0.1f, 0.05f, 0.02f};
    const std::string in = temp("mc"), out = temp("b");
    put(in, c);
    // The order and warping given here have to agree with the arguments of HTS_mcep_to_mlsa below:
    // order 6 means seven coefficients.
    ASSERT_EQ(std::system((mc2b + " -a 0.42 -m 6 " + in + " > " + out).c_str()), 0);
    const std::vector<float> ref = get(out);
    ASSERT_EQ(ref.size(), c.size());
    std::vector<float> b(c);
    tts::hts::HTS_mcep_to_mlsa(b.data(), b.data(), 6, 0.42f);  // in place
    for (size_t i = 0; i < c.size(); ++i) EXPECT_NEAR(b[i], ref[i], 1e-5) << i;
    for (const auto& p : {in, out}) std::remove(p.c_str());
}

TEST(HtsFilter, InterpolationResamplingAndNoise) {
    // Values are log frequencies, while interpol answers in Hz; the huge negative number marks an
    // unvoiced frame. Beside such a frame the expected value is that of the nearer one: position
    // 0.2 gives 100, 1.7 gives 200, and 1.2, nearer to frame 1, gives 0.
    float f[3][1] = {{std::log(100.0f)}, {-1.0e10f}, {std::log(200.0f)}};
    float* track[3] = {f[0], f[1], f[2]};
    EXPECT_NEAR(tts::hts::interpol(track, 0.2f, 3), 100.0f, 1e-3) << "unvoiced upper neighbour";
    EXPECT_NEAR(tts::hts::interpol(track, 1.7f, 3), 200.0f, 1e-3) << "unvoiced lower neighbour";
    EXPECT_EQ(tts::hts::interpol(track, 1.2f, 3), 0.0f) << "both frames unvoiced";
    EXPECT_NEAR(tts::hts::interpol(track, 2.8f, 3), 200.0f, 1e-3) << "past the end";

    // A value of 100 sits on the edge of both ranges and belongs to neither, so it gets the
    // neutral factor 1.
    const std::vector<tts::hts::Excitation_adjust> table = {{50, 100, 0.5f}, {100, 300, 0.8f}};
    EXPECT_EQ(tts::hts::excitation_filter(table, 75), 0.5f);
    EXPECT_EQ(tts::hts::excitation_filter(table, 100), 1.0f) << "bounds are exclusive";
    EXPECT_EQ(tts::hts::excitation_filter(table, 150), 0.8f);

    const float in[4] = {1.0f, 2.0f, -2.0f, -1.0f};
    float same[4], longer[7];
    tts::hts::NormDur2tts(in, 4, same, 4, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(same[i], in[i]);
    // Stretching 4 values to 7 keeps both ends and steps by 3 / 6 = 0.5. Output 1 falls midway
    // between 1 and 2 and becomes 1.5; output 3 falls between 2 and -2, where a blend would give
    // 0, and takes the later value instead.
    tts::hts::NormDur2tts(in, 4, longer, 7, 1);
    EXPECT_EQ(longer[0], 1.0f);
    EXPECT_EQ(longer[1], 1.5f);
    EXPECT_EQ(longer[3], -2.0f) << "no blend across the sign change";
    EXPECT_EQ(longer[6], -1.0f);

    tts::hts::_HTS_Vocoder v{};
    ASSERT_TRUE(tts::hts::HTS_Vocoder_initialize(&v, 4, 1, true, 16000, 80));
    double sum = 0, sq = 0;
    // For independent unit Gaussian draws the mean of 20000 scatters by about 0.007 and the mean
    // square by about 0.01, so the tolerances leave a wide margin against chance failures.
    for (int i = 0; i < 20000; ++i) {
        const float g = tts::hts::HTS_white_noise(&v);
        sum += g;
        sq += g * g;
    }
    EXPECT_NEAR(sum / 20000, 0.0, 0.05);
    EXPECT_NEAR(sq / 20000, 1.0, 0.1);
    // Without the Gaussian the noise is a random sign, which has unit power as well.
    v.gaussian_noise = false;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(std::fabs(tts::hts::HTS_white_noise(&v)), 1.0f);
    tts::hts::HTS_exciation_clear(&v);
}


TEST(HtsFilterSptk, MlsaFilterMatchesMlsadf) {
    const std::string mlsadf = tool("mlsadf");
    if (mlsadf.empty()) GTEST_SKIP() << "sptk (mlsadf) is not installed";
    const int m = 8;
    const float alpha = 0.42f;
    const std::vector<float> mc = {0.3f, 0.9f, -0.35f, 0.2f, -0.12f, 0.08f, -0.05f, 0.03f, -0.01f};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(600), frames;
    for (auto& v : x) v = u(rng);
    for (int f = 0; f < 8; ++f) frames.insert(frames.end(), mc.begin(), mc.end());
    const std::string c = temp("mc"), in = temp("x"), out = temp("y");
    put(c, frames);
    put(in, x);
    ASSERT_EQ(std::system((mlsadf + " -m 8 -a 0.42 -p 100 " + c + " " + in + " > " + out).c_str()), 0);
    const std::vector<float> ref = get(out);
    ASSERT_EQ(ref.size(), x.size());
    // The delay array is larger than the order, so its size has to come from HTS_mlsadf_delays.
    std::vector<float> b(m + 1), d(static_cast<size_t>(tts::hts::HTS_mlsadf_delays(m)), 0.0f);
    // The command takes the mel-cepstrum itself, whereas HTS_mlsadf works on converted
    // coefficients, so this step must come before the loop.
    tts::hts::HTS_mcep_to_mlsa(mc.data(), b.data(), m, alpha);
    for (size_t n = 0; n < x.size(); ++n)
        ASSERT_NEAR(tts::hts::HTS_mlsadf(x[n], b.data(), m, alpha, d.data()), ref[n], 2e-3 * (1 + std::fabs(ref[n]))) << n;
    for (const auto& p : {c, in, out}) std::remove(p.c_str());
}

TEST(HtsFilterSptk, WarpingAndGammaConversionMatchFreqtAndGc2gc) {
    const std::string freqt = tool("freqt"), gc2gc = tool("gc2gc");
    if (freqt.empty() || gc2gc.empty()) GTEST_SKIP() << "sptk (freqt, gc2gc) is not installed";
    const std::vector<float> c = {0.7f, 0.5f, -0.3f, 0.2f, -0.1f, 0.05f};
    const std::string in = temp("c"), out = temp("w");
    put(in, c);
    // No initialise call is made here: the work buffers start out empty and the conversions must
    // get room for themselves. The clear at the end releases it.
    tts::hts::_HTS_Vocoder v{};
    float mine[96];
    ASSERT_EQ(std::system((freqt + " -m 5 -M 95 -a 0 -A -0.42 " + in + " > " + out).c_str()), 0);
    std::vector<float> ref = get(out);
    ASSERT_EQ(ref.size(), 96u);
    tts::hts::HTS_warp_cepstrum(v.warp_work, v.warp_size, c.data(), 5, mine, -0.42f);
    for (int i = 0; i < 96; ++i) EXPECT_NEAR(mine[i], ref[i], 1e-5) << "freqt " << i;
    // An output gamma of 1 turns the generalised cepstrum into the impulse response of the
    // normalised filter.
    ASSERT_EQ(std::system((gc2gc + " -m 5 -g -0.5 -n -M 95 -G 1 -N " + in + " > " + out).c_str()), 0);
    ref = get(out);
    ASSERT_EQ(ref.size(), 96u);
    tts::hts::HTS_gcep_convert(v.gcep_work, v.gcep_size, c.data(), 5, -0.5f, mine);
    // Starts at 1 because slot 0 of a normalised cepstrum holds the gain and not a coefficient.
    for (int i = 1; i < 96; ++i) EXPECT_NEAR(mine[i], ref[i], 1e-4 * (1 + std::fabs(ref[i]))) << "gc2gc " << i;
    tts::hts::HTS_exciation_clear(&v);
    for (const auto& p : {in, out}) std::remove(p.c_str());
}

TEST(HtsFilter, EnergiesAreThoseOfTheImpulseResponsesAndPostfiltersKeepThem) {
    tts::hts::_HTS_Vocoder v{};
    ASSERT_TRUE(tts::hts::HTS_Vocoder_initialize(&v, 6, 1, false, 16000, 80));
    // The first entry is the gain, used below as the height of the impulse; the six line spectral
    // frequencies follow in rising order, in radians below pi.
    const float lsp[7] = {0.9f, 0.3f, 0.8f, 1.3f, 1.9f, 2.4f, 2.8f};
    std::vector<float> a(7), d(6, 0.0f);
    ASSERT_TRUE(tts::hts::HTS_lsp2lpc(&v, lsp + 1, a.data(), 6));
    double direct = 0;
    // Squares and sums the first 96 output samples as the reference energy. Warping 0 in the call
    // being checked makes its filter the same plain all-pole one.
    for (int n = 0; n < 96; ++n) {
        const float y = tts::hts::poledf(n == 0 ? lsp[0] : 0.0f, a.data(), 6, d.data());
        direct += static_cast<double>(y) * y;
    }
    EXPECT_NEAR(tts::hts::HTS_lsp_energy(&v, lsp, 6, 0.0f), direct, 1e-3 * direct);

    const float b[5] = {0.2f, 0.6f, -0.3f, 0.15f, -0.05f};
    std::vector<float> dm(static_cast<size_t>(tts::hts::HTS_mlsadf_delays(4)), 0.0f);
    double mlsa = 0;
    for (int n = 0; n < 96; ++n) {
        const float y = tts::hts::HTS_mlsadf(n == 0 ? 1.0f : 0.0f, b, 4, 0.0f, dm.data());
        mlsa += static_cast<double>(y) * y;
    }
    EXPECT_NEAR(tts::hts::HTS_mlsa_energy(&v, b, 4, 0.0f), mlsa, 1e-2 * mlsa);

    float mc[5] = {0.2f, 0.6f, -0.3f, 0.15f, -0.05f}, bb[5];
    tts::hts::HTS_mcep_to_mlsa(mc, bb, 4, 0.42f);
    const float before = tts::hts::HTS_mlsa_energy(&v, bb, 4, 0.42f);
    tts::hts::HTS_Vocoder_postfilter_mcp(&v, mc, 4, 0.42f, 0.4f);
    // The postfilter changed mc in place, so bb is stale and must be derived again before the
    // second energy is taken.
    tts::hts::HTS_mcep_to_mlsa(mc, bb, 4, 0.42f);
    EXPECT_NEAR(tts::hts::HTS_mlsa_energy(&v, bb, 4, 0.42f), before, 1e-3 * before);

    // A separate copy, since the postfilter overwrites its input and the original is needed to
    // show that the frequencies moved.
    float l2[7] = {0.9f, 0.3f, 0.8f, 1.3f, 1.9f, 2.4f, 2.8f};
    const float e0 = tts::hts::HTS_lsp_energy(&v, l2, 6, 0.0f);
    tts::hts::HTS_Vocoder_postfilter_lsp(&v, l2, 6, 0.0f, 0.3f);
    EXPECT_NE(l2[3], lsp[3]) << "the inner LSPs move";
    EXPECT_NEAR(tts::hts::HTS_lsp_energy(&v, l2, 6, 0.0f), e0, 1e-3 * e0);
    tts::hts::HTS_exciation_clear(&v);
}

TEST(HtsFilter, RealFftMatchesTheDefinition) {
    tts::hts::_HTS_Vocoder v{};
    const int n = 64;
    std::vector<float> x(n), y(n), orig(n);
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (auto& s : orig) s = u(rng);
    // The transform replaces x with the real part and fills y with the imaginary part, so the
    // input is kept in orig for the reference sum.
    x = orig;
    ASSERT_TRUE(tts::hts::HTS_fftr(x.data(), y.data(), n, v));
    for (int k = 0; k < n; ++k) {
        double re = 0, im = 0;
        for (int t = 0; t < n; ++t) {
            re += orig[t] * std::cos(2 * M_PI * k * t / n);
            im -= orig[t] * std::sin(2 * M_PI * k * t / n);
        }
        EXPECT_NEAR(x[k], re, 1e-4) << k;
        EXPECT_NEAR(y[k], im, 1e-4) << k;
    }
    EXPECT_FALSE(tts::hts::HTS_fftr(x.data(), y.data(), 48, v)) << "not a power of two";
    // The log spectrum of a cepstrum: its real part at frequency 0 is the sum of the coefficients.
    const float c[3] = {0.5f, 0.25f, -0.125f};
    ASSERT_TRUE(tts::hts::HTS_c2sp(c, 2, x.data(), y.data(), n, v));
    EXPECT_NEAR(x[0], 0.625f, 1e-6);
    tts::hts::HTS_exciation_clear(&v);
}

TEST(HtsFilter, FramePathRendersPulsesAndNoise) {
    tts::hts::HTS_Global g;
    std::vector<float> store;
    g.exi_lperiod = 32;
    g.exi_hperiod = 200;
    // Reaches the full size before any pointer is taken; growing the vector later could move it
    // and leave the pulse pointers dangling.
    for (int p = 32; p <= 200; ++p) store.resize(store.size() + static_cast<size_t>(p), 0.0f);
    size_t at = 0;
    for (int p = 32; p <= 200; ++p) {
        store[at] = 100.0f;
        g.excitation_pulses[p] = store.data() + at;
        at += static_cast<size_t>(p);
    }
    for (int i = 0; i < 1000; ++i) g.noise_table.push_back(0.01f * static_cast<float>(i % 7));
    tts::hts::_HTS_GStreamSet gss{};
    const int lengths[2] = {2, 1};
    ASSERT_TRUE(tts::hts::HTS_GStreamSet_allocate(&gss, 2, lengths, 10, 80));
    for (int t = 0; t < 10; ++t) {
        // Gain 1 with a single line frequency of pi / 2 gives the predictor coefficient -cos(pi /
        // 2) = 0. The filter then passes its input through, which is why speech can be compared
        // with excitation below.
        gss.gstream[0].par[t][0] = 1.0f;
        gss.gstream[0].par[t][1] = 1.5707964f;
        // Frames 0 to 4 are voiced at 100 Hz, a period of 16000 / 100 = 160 samples, within the
        // pulse lengths prepared above. At 80 samples a frame they end at sample 400.
        gss.gstream[1].par[t][0] = t < 5 ? std::log(100.0f) : tts::hts::kUnvoicedLf0;
    }
    tts::hts::_HTS_Vocoder v{};
    ASSERT_TRUE(tts::hts::HTS_Vocoder_initialize(&v, 1, 1, false, 16000, 80));
    tts::hts::HTS_Vocoder_synthesize_sen(&gss, g, 2000, v);
    int peaks = 0;
    for (int n = 0; n < 400; ++n) peaks += gss.excitation[n] > 50.0f;
    EXPECT_GE(peaks, 2) << "a 160-sample pulse read cyclically in the voiced frames";
    // The noise index is expected to be one ahead of the sample number: sample 400 takes entry
    // 401, which is 0.01 * (401 % 7) = 0.02.
    for (int n = 400; n < gss.total_nsample; ++n) ASSERT_EQ(gss.excitation[n], g.noise_table[(n + 1) % 1000]) << n;
    for (int n = 0; n < gss.total_nsample; ++n) ASSERT_NEAR(gss.speech[n], gss.excitation[n], 1e-3f) << n;
    tts::hts::HTS_GStreamSet_clear(&gss);
    tts::hts::HTS_exciation_clear(&v);
}


TEST(HtsFilter, PulseTrainBecomesHarmonicsAndLabelsAreLevelled) {
    // One pulse of period 100 (value 10): harmonics of 160 Hz up to the 49th, no noise tables.
    std::vector<float> train(150, 0.0f);
    train[10] = 10.0f;
    train[149] = 0.0f;
    tts::hts::pulse2sin(train.data(), 150, nullptr, 0, nullptr);
    double s = 0;
    // Sample 13 lies 3 samples after the pulse, hence the phase 3 / 100. The 49th harmonic is 7840
    // Hz, the last below half the 16 kHz rate. Unit sines have mean power 0.5, which explains the
    // 0.5 * 49 in the divisor.
    for (int k = 1; k <= 49; ++k) s += std::sin(2 * M_PI * k * 3 / 100.0);
    EXPECT_NEAR(train[13], s / std::sqrt(0.5 * 49 * 1.0309278) / 12.0, 1e-5) << "the train ended off a pulse: / 12";
    // Nothing sounds before the first pulse at sample 10.
    EXPECT_EQ(train[5], 0.0f);

    // Two labels of 5 frames; the speech label is brought to the target loudness, the pause keeps 1.
    const char* lines[] = {"-pau+x", "a^b-c+d"};
    tts::hts::_HTS_Label label;
    tts::hts::HTS_Label_initialize(&label);
    ASSERT_TRUE(tts::hts::HTS_Label_load_from_string_list(&label, 16000, 80, lines, 2));
    // The pause lasts 5 frames of 80 samples, so the speech label begins at sample 400.
    int duration[2] = {5, 12};
    tts::hts::_HTS_SStreamSet sss{};
    sss.duration = duration;
    sss.total_state = 2;
    sss.nstate = 1;
    sss.total_frame = 17;
    std::vector<float> wave(1280, 100.0f);
    // Goes in as the gain to start from and comes back as the last gain reached, so that a
    // following segment can continue without a jump.
    float previous = 1.0f;
    tts::hts::HTS_GStreamSet_norm_energy(wave.data(), &sss, &label, 1, 80, &previous);
    EXPECT_EQ(wave[0], 100.0f);
    EXPECT_NEAR(previous, 100.0f, 1e-3) << "10000 / rms 100";
    EXPECT_NEAR(wave[1279], 10000.0f, 0.1f);
    // The ramp from gain 1 to 100 takes 8 * 80 = 640 steps, and the first speech sample already
    // has one of them: 100 * 1.1547 = 115.47.
    EXPECT_NEAR(wave[400], 100.0f * (1.0f + 99.0f / 640.0f), 0.01f) << "the gain ramps in over 8 frames";
    tts::hts::HTS_Label_clear(&label);
}

}  // namespace
