#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "htslib/hts_filter.h"
#include "htslib/hts_vocoder.h"

namespace {

std::string tool(const char* name) {
    const std::string p = std::string("/usr/libexec/sptk/bin/") + name;
    return access(p.c_str(), X_OK) == 0 ? p : std::string();
}

void put(const std::string& path, const std::vector<float>& v) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(v.data(), sizeof(float), v.size(), f);
    std::fclose(f);
}

std::vector<float> get(const std::string& path) {
    std::vector<float> v;
    FILE* f = std::fopen(path.c_str(), "rb");
    float x;
    while (f && std::fread(&x, sizeof x, 1, f) == 1) v.push_back(x);
    if (f) std::fclose(f);
    return v;
}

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
    for (int f = 0; f < 7; ++f) frames.insert(frames.end(), coef.begin(), coef.end());
    const std::string a = temp("a"), in = temp("x"), out = temp("y");
    put(a, frames);
    put(in, x);
    ASSERT_EQ(std::system((poledf + " -m 4 -p 100 " + a + " " + in + " > " + out).c_str()), 0);
    const std::vector<float> ref = get(out);
    ASSERT_EQ(ref.size(), x.size());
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
    ASSERT_EQ(std::system((mc2b + " -a 0.42 -m 6 " + in + " > " + out).c_str()), 0);
    const std::vector<float> ref = get(out);
    ASSERT_EQ(ref.size(), c.size());
    std::vector<float> b(c);
    tts::hts::HTS_mcep_to_mlsa(b.data(), b.data(), 6, 0.42f);  // in place
    for (size_t i = 0; i < c.size(); ++i) EXPECT_NEAR(b[i], ref[i], 1e-5) << i;
    for (const auto& p : {in, out}) std::remove(p.c_str());
}

TEST(HtsFilter, InterpolationResamplingAndNoise) {
    float f[3][1] = {{std::log(100.0f)}, {-1.0e10f}, {std::log(200.0f)}};
    float* track[3] = {f[0], f[1], f[2]};
    EXPECT_NEAR(tts::hts::interpol(track, 0.2f, 3), 100.0f, 1e-3) << "unvoiced upper neighbour";
    EXPECT_NEAR(tts::hts::interpol(track, 1.7f, 3), 200.0f, 1e-3) << "unvoiced lower neighbour";
    EXPECT_EQ(tts::hts::interpol(track, 1.2f, 3), 0.0f) << "both frames unvoiced";
    EXPECT_NEAR(tts::hts::interpol(track, 2.8f, 3), 200.0f, 1e-3) << "past the end";

    const std::vector<tts::hts::Excitation_adjust> table = {{50, 100, 0.5f}, {100, 300, 0.8f}};
    EXPECT_EQ(tts::hts::excitation_filter(table, 75), 0.5f);
    EXPECT_EQ(tts::hts::excitation_filter(table, 100), 1.0f) << "bounds are exclusive";
    EXPECT_EQ(tts::hts::excitation_filter(table, 150), 0.8f);

    const float in[4] = {1.0f, 2.0f, -2.0f, -1.0f};
    float same[4], longer[7];
    tts::hts::NormDur2tts(in, 4, same, 4, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(same[i], in[i]);
    tts::hts::NormDur2tts(in, 4, longer, 7, 1);
    EXPECT_EQ(longer[0], 1.0f);
    EXPECT_EQ(longer[1], 1.5f);
    EXPECT_EQ(longer[3], -2.0f) << "no blend across the sign change";
    EXPECT_EQ(longer[6], -1.0f);

    tts::hts::_HTS_Vocoder v{};
    ASSERT_TRUE(tts::hts::HTS_Vocoder_initialize(&v, 4, 1, true, 16000, 80));
    double sum = 0, sq = 0;
    for (int i = 0; i < 20000; ++i) {
        const float g = tts::hts::HTS_white_noise(&v);
        sum += g;
        sq += g * g;
    }
    EXPECT_NEAR(sum / 20000, 0.0, 0.05);
    EXPECT_NEAR(sq / 20000, 1.0, 0.1);
    v.gaussian_noise = false;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(std::fabs(tts::hts::HTS_white_noise(&v)), 1.0f);
    tts::hts::HTS_exciation_clear(&v);
}

}  // namespace
