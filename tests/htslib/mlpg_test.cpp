/*
 * Checks the generation of smooth parameter tracks from state means and variances. HandStates
 * holds the numbers and lends them to the library as a stream set, HTS_PStreamSet_create computes
 * the tracks, and denseSolve works out the same least-squares problem with full matrices as a
 * reference. The remaining tests use cases whose answer is known beforehand, such as pinned means
 * or unvoiced segments. A stream set must be cleared before it is created again.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <random>
#include <vector>

#include "htslib/hts_pstream.h"
#include "htslib/hts_sstream.h"

namespace {

// A state sequence of one stream built by hand: delta windows {1}, {-0.5, 0, 0.5}, {1, -2, 1}.
struct HandStates {
    // Counts static and dynamic values together: two static dimensions with three windows make 6.
    int vl;
    std::vector<int> duration;
    std::vector<std::vector<float>> mean, vari;
    std::vector<float> msd;
    std::vector<float*> meanRows, variRows;
    int lw[3] = {0, -1, -1}, rw[3] = {0, 1, 1};
    float c0[1] = {1.0f}, c1[3] = {-0.5f, 0.0f, 0.5f}, c2[3] = {1.0f, -2.0f, 1.0f};
    // Pointers to the centre of each window, so that offsets from -1 to 1 can be used directly as
    // indices.
    float* coef[3] = {c0, c1 + 1, c2 + 1};
    int windows = 3;
    tts::hts::_HTS_SStream stream{};
    tts::hts::_HTS_SStreamSet set{};

    HandStates(int staticLength, std::vector<int> d, bool isMsd) : vl(3 * staticLength), duration(std::move(d)) {
        mean.assign(duration.size(), std::vector<float>(static_cast<size_t>(vl), 0.0f));
        vari.assign(duration.size(), std::vector<float>(static_cast<size_t>(vl), 1.0f));
        msd.assign(duration.size(), isMsd ? 1.0f : 0.0f);
        for (size_t s = 0; s < duration.size(); ++s) {
            // These pointers refer to the inner vectors, so tests may change the values in place
            // but must not resize the rows.
            meanRows.push_back(mean[s].data());
            variRows.push_back(vari[s].data());
        }
        // A null pointer marks an ordinary stream, in which every frame is generated. get() does
        // not renew the pointer, so msd must not grow afterwards.
        stream.msd = isMsd ? msd.data() : nullptr;
    }
    // Fills the records afresh on each call, so changes to windows or vl made after construction
    // take effect. The result points into this object and must not outlive it.
    tts::hts::_HTS_SStreamSet* get() {
        stream.vector_length = vl;
        stream.mean = meanRows.data();
        stream.vari = variRows.data();
        stream.win_size = windows;
        stream.win_l_width = lw;
        stream.win_r_width = rw;
        stream.win_coefficient = coef;
        stream.win_max_width = windows > 1 ? 1 : 0;
        set.sstream = &stream;
        set.nstream = 1;
        set.nstate = 1;
        set.duration = duration.data();
        set.total_state = static_cast<int>(duration.size());
        set.total_frame = 0;
        for (int d : duration) set.total_frame += d;
        return &set;
    }
};

// Dense maximum-likelihood solution of one static dimension over the generated (voiced) frames.
std::vector<double> denseSolve(HandStates& h, int dim, float threshold) {
    const int sl = h.vl / 3;
    std::vector<int> stateOf, voiced;
    for (size_t s = 0; s < h.duration.size(); ++s)
        for (int f = 0; f < h.duration[s]; ++f) {
            stateOf.push_back(static_cast<int>(s));
            // Strictly above: a state exactly at the threshold is unvoiced.
            voiced.push_back(!h.stream.msd || h.msd[s] > threshold);
        }
    const int T = static_cast<int>(stateOf.size());
    // Maps a frame to its row among the voiced frames, the only unknowns of the system; -1 stands
    // for an unvoiced frame.
    std::vector<int> rowOf(T, -1);
    int L = 0;
    for (int t = 0; t < T; ++t)
        if (voiced[t]) rowOf[t] = L++;
    const float* coef[3] = {h.coef[0], h.coef[1], h.coef[2]};
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(L, L);
    Eigen::VectorXd b = Eigen::VectorXd::Zero(L);
    for (int t = 0; t < T; ++t) {
        if (!voiced[t]) continue;
        for (int k = 0; k < h.windows; ++k) {
            bool inside = true;
            for (int j = h.lw[k]; j <= h.rw[k]; ++j)
                if (t + j < 0 || t + j >= T || !voiced[t + j]) inside = false;
            // A dynamic window that reaches past the ends or into an unvoiced frame is dropped
            // whole. The static window stays, so every voiced frame keeps at least one equation.
            if (k > 0 && !inside) continue;
            // Values are grouped by window, then by dimension: with two static dimensions, window
            // 2 and dimension 1 are at index 5.
            const double v = h.vari[stateOf[t]][k * sl + dim];
            const double w = 1.0 / v;
            Eigen::VectorXd row = Eigen::VectorXd::Zero(L);
            for (int j = h.lw[k]; j <= h.rw[k]; ++j) {
                // Frames under an accepted window are all voiced and adjacent, so their rows are
                // consecutive too.
                const int r = rowOf[t] + j;
                if (r >= 0 && r < L) row[r] += coef[k][j];
            }
            // Adds one weighted equation to the normal equations, the weight being the inverse
            // variance.
            A += w * row * row.transpose();
            b += w * h.mean[stateOf[t]][k * sl + dim] * row;
        }
    }
    // The static equations give every unknown a positive weight, so the matrix is positive
    // definite and LDLT applies without further pivoting concerns.
    Eigen::VectorXd x = A.ldlt().solve(b);
    return std::vector<double>(x.data(), x.data() + L);
}

// The fixed seed repeats the same values on each run with a given library, and variances of at
// least 0.05 keep the reference weights finite.
void randomise(HandStates& h, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> m(-2.0f, 2.0f), v(0.05f, 2.0f);
    for (auto& row : h.mean)
        for (auto& x : row) x = m(rng);
    for (auto& row : h.vari)
        for (auto& x : row) x = v(rng);
}

TEST(HtsMlpg, MatchesADenseSolveOnAnOrdinaryStream) {
    HandStates h(2, {3, 4, 1, 5}, false);
    randomise(h, 1);
    tts::hts::_HTS_PStreamSet pss{};
    std::vector<float> thr{0.5f}, gv{1.0f};
    ASSERT_EQ(tts::hts::HTS_PStreamSet_create(&pss, h.get(), thr, gv), 1);
    EXPECT_EQ(tts::hts::HTS_PStreamSet_get_total_frame(&pss), 13);
    EXPECT_EQ(tts::hts::HTS_PStreamSet_get_static_length(&pss, 0), 2);
    EXPECT_FALSE(tts::hts::HTS_PStreamSet_is_msd(&pss, 0));
    for (int dim = 0; dim < 2; ++dim) {
        const std::vector<double> ref = denseSolve(h, dim, 0.5f);
        for (int t = 0; t < 13; ++t)
            EXPECT_NEAR(tts::hts::HTS_PStreamSet_get_parameter(&pss, 0, t, dim), ref[t], 1e-4 * (1 + std::abs(ref[t])))
                << "frame " << t << " dim " << dim;
    }
    // A second creation is refused and leaves the first result readable.
    const float before = tts::hts::HTS_PStreamSet_get_parameter(&pss, 0, 5, 1);
    testing::internal::CaptureStderr();
    // The set is still filled, so this call must fail without touching the tracks.
    EXPECT_EQ(tts::hts::HTS_PStreamSet_create(&pss, h.get(), thr, gv), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("HTS_PStreamSet should be clear"), std::string::npos);
    EXPECT_EQ(tts::hts::HTS_PStreamSet_get_parameter(&pss, 0, 5, 1), before);
    tts::hts::HTS_PStreamSet_clear(&pss);
    EXPECT_EQ(pss.nstream, 0);
}

TEST(HtsMlpg, MsdStreamGeneratesVoicedFramesWithBordersCut) {
    HandStates h(1, {3, 2, 4, 1, 3}, true);
    randomise(h, 2);
    h.msd = {0.9f, 0.2f, 0.7f, 0.5f, 1.0f};  // 0.5 is not above the threshold
    tts::hts::_HTS_PStreamSet pss{};
    std::vector<float> thr{0.5f}, gv{1.0f};
    ASSERT_EQ(tts::hts::HTS_PStreamSet_create(&pss, h.get(), thr, gv), 1);
    // States of 3, 2, 4, 1 and 3 frames, with the second and fourth unvoiced, leave 3 + 4 + 3 = 10
    // generated frames.
    const std::vector<int> flags = {1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1};
    for (int t = 0; t < 13; ++t) EXPECT_EQ(tts::hts::HTS_PStreamSet_get_msd_flag(&pss, 0, t), flags[t] == 1) << t;
    ASSERT_EQ(pss.pstream[0].length, 10);
    // The delta rows of the frames next to an unvoiced frame (and at the ends) carry no weight.
    EXPECT_EQ(pss.pstream[0].ivar[0][1], 0.0f);
    EXPECT_EQ(pss.pstream[0].ivar[2][2], 0.0f);
    EXPECT_NE(pss.pstream[0].ivar[1][1], 0.0f);
    const std::vector<double> ref = denseSolve(h, 0, 0.5f);
    ASSERT_EQ(ref.size(), 10u);
    // Parameters of such a stream are indexed by voiced row, not by frame: row 3 belongs to frame
    // 5.
    for (int r = 0; r < 10; ++r)
        EXPECT_NEAR(tts::hts::HTS_PStreamSet_get_parameter(&pss, 0, r, 0), ref[r], 1e-4 * (1 + std::abs(ref[r]))) << r;
    tts::hts::HTS_PStreamSet_clear(&pss);
}

TEST(HtsMlpg, UnvoicedStreamAndEmptySegmentGenerateNothing) {
    HandStates h(1, {3, 2}, true);
    h.msd = {0.1f, 0.0f};
    tts::hts::_HTS_PStreamSet pss{};
    std::vector<float> thr{0.5f}, gv{1.0f};
    ASSERT_EQ(tts::hts::HTS_PStreamSet_create(&pss, h.get(), thr, gv), 1);
    EXPECT_EQ(pss.pstream[0].length, 0);
    for (int t = 0; t < 5; ++t) EXPECT_FALSE(tts::hts::HTS_PStreamSet_get_msd_flag(&pss, 0, t));
    tts::hts::HTS_PStreamSet_clear(&pss);

    // No frames at all is still a successful creation, with a track of length 0.
    HandStates empty(1, {0, 0}, false);
    ASSERT_EQ(tts::hts::HTS_PStreamSet_create(&pss, empty.get(), thr, gv), 1);
    EXPECT_EQ(pss.pstream[0].length, 0);
    tts::hts::HTS_PStreamSet_clear(&pss);
}

TEST(HtsMlpg, InverseVarianceClampsPinOrFreeTheTrack) {
    // Tiny magnitudes give a huge finite weight that keeps the sign, very large ones give weight
    // 0, and values between give the plain reciprocal.
    EXPECT_EQ(tts::hts::HTS_finv(0.0f), 1.0e37f);
    EXPECT_EQ(tts::hts::HTS_finv(1.0e-19f), 1.0e37f);
    EXPECT_EQ(tts::hts::HTS_finv(-1.0e-19f), -1.0e37f);
    EXPECT_EQ(tts::hts::HTS_finv(2.0e18f), 0.0f);
    EXPECT_EQ(tts::hts::HTS_finv(-2.0e18f), 0.0f);
    EXPECT_EQ(tts::hts::HTS_finv(4.0f), 0.25f);

    // Dynamic variances too large to count: every frame takes its state's static mean.
    HandStates h(1, {3, 3, 3}, false);
    randomise(h, 3);
    // Their inverse becomes 0, so the dynamic equations vanish and only the static one is left to
    // decide each frame.
    for (auto& v : h.vari) v[1] = v[2] = 2.0e18f;
    tts::hts::_HTS_PStreamSet pss{};
    std::vector<float> thr{0.5f}, gv{1.0f};
    ASSERT_EQ(tts::hts::HTS_PStreamSet_create(&pss, h.get(), thr, gv), 1);
    for (int t = 0; t < 9; ++t)
        EXPECT_NEAR(tts::hts::HTS_PStreamSet_get_parameter(&pss, 0, t, 0), h.mean[t / 3][0], 1e-5) << t;
    tts::hts::HTS_PStreamSet_clear(&pss);

    // A zero static variance pins the frames of that state to its mean.
    randomise(h, 4);
    // The weight 1.0e37 outweighs the others, which are at most about 1 / 0.05 = 20. State 1
    // covers frames 3 to 5.
    h.vari[1][0] = 0.0f;
    ASSERT_EQ(tts::hts::HTS_PStreamSet_create(&pss, h.get(), thr, gv), 1);
    for (int t = 3; t < 6; ++t) EXPECT_NEAR(tts::hts::HTS_PStreamSet_get_parameter(&pss, 0, t, 0), h.mean[1][0], 1e-4);
    tts::hts::HTS_PStreamSet_clear(&pss);

    // Static window only: the band is one wide and the track is the means.
    HandStates s(1, {2, 2}, false);
    randomise(s, 5);
    s.windows = 1;
    // With one window the vector holds just the static value; the unused columns filled by
    // randomise are not read.
    s.vl = 1;
    ASSERT_EQ(tts::hts::HTS_PStreamSet_create(&pss, s.get(), thr, gv), 1);
    EXPECT_EQ(pss.pstream[0].width, 1);
    for (int t = 0; t < 4; ++t) EXPECT_NEAR(tts::hts::HTS_PStreamSet_get_parameter(&pss, 0, t, 0), s.mean[t / 2][0], 1e-6);
    tts::hts::HTS_PStreamSet_clear(&pss);
}

}  // namespace
