/*
 * Runs whole segments through synthesis on a toy voice and compares the frame and sample counts
 * with what the model rows predict. Labels give state durations, these give the parameter tracks,
 * and the tracks give the samples. Speed, pauses and a stored template each change the counts in
 * their own way. The engine keeps its sets after a successful run, so a refresh has to come before
 * the next one. Failed runs must report an error and leave no samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "loaded_voice.h"
#include "writers/hts_toy_voice.h"

namespace {

using tts::tools::toyHtsLabels;

struct ToyVoice : LoadedVoice {
    // Static because it runs while the base class is being constructed, before the ToyVoice object
    // itself is complete.
    static tts::tools::HtsVoiceData data() {
        tts::tools::HtsToyVoiceOptions o;
        o.nstate = 5;
        o.order = 8;
        return tts::tools::makeToyHtsVoice(o);
    }
    ToyVoice() : LoadedVoice(data()) {}
};

class HtsSynthesis : public testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        // A new voice for each test, since some tests overwrite model rows, weights or tree
        // states.
        voice = std::make_unique<ToyVoice>();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(voice->ok);
    }
    bool synth(const std::vector<std::string>& labels, int first, int last, float speed = 1.0f) {
        testing::internal::CaptureStdout();
        // The result is kept until the capture has ended, because stdout must be released on
        // failure too. The sets are not refreshed here: the tests inspect them, and refresh before
        // they speak again.
        const bool ok = tts::hts::hts_synthesis(labels, first, last, speed, voice->enginePtr, voice->vocoder);
        testing::internal::GetCapturedStdout();
        return ok;
    }
    std::unique_ptr<ToyVoice> voice;
};

TEST_F(HtsSynthesis, SegmentSpeaksWithTheRoundedDurations) {
    const auto labels = toyHtsLabels({"a", "n", "o", "s", "i"});
    ASSERT_TRUE(synth(labels, 0, 4));
    auto& e = voice->engine;
    const int T = e.sss.total_frame;
    // Samples fill the steps between neighbouring frames, 80 to a step, so 30 frames give 80 * 29
    // = 2320 samples.
    EXPECT_EQ(e.gss.total_nsample, 80 * (T - 1));
    // Every state has its leaf's mean rounded, at least one frame.
    const float* row = voice->ms.duration.model[0].pdf[0][1];  // phone "a" is leaf 2
    // A mean of 2.5 gives 3 frames, and 0.3 would round to 0 but is raised to 1.
    for (int j = 0; j < 5; ++j) EXPECT_EQ(e.sss.duration[j], std::max(1, static_cast<int>(row[j] + 0.5))) << j;
    double energy = 0;
    for (int n = 0; n < e.gss.total_nsample; ++n) {
        ASSERT_TRUE(std::isfinite(e.gss.speech[n]));
        energy += e.gss.speech[n] * e.gss.speech[n];
    }
    EXPECT_GT(energy, 0.0);
    tts::hts::HTS_Engine_refresh(&e);
    EXPECT_EQ(e.gss.total_nsample, 0);
    EXPECT_EQ(e.label.speech_speed, 1.0f);
}

TEST_F(HtsSynthesis, OtherSpeedsScaleEachLabelsFrames) {
    const auto labels = toyHtsLabels({"a", "n", "o"});
    ASSERT_TRUE(synth(labels, 0, 2, 1.0f));
    // Copied out now, since the second run writes its counts into the same engine.
    const int normal = voice->engine.sss.total_frame;
    std::vector<int> normalD(voice->engine.sss.duration, voice->engine.sss.duration + 15);
    tts::hts::HTS_Engine_refresh(&voice->engine);
    ASSERT_TRUE(synth(labels, 0, 2, 2.0f));
    const auto& sss = voice->engine.sss;
    for (int i = 0; i < 3; ++i) {
        float M = 0;
        // The rows of a, n and o are 1, 9 and 5, one less than their leaf numbers.
        for (int j = 0; j < 5; ++j) M += voice->ms.duration.model[0].pdf[0][i == 0 ? 1 : (i == 1 ? 9 : 5)][j];
        int sum = 0;
        for (int j = 0; j < 5; ++j) sum += sss.duration[i * 5 + j];
        // The label is rounded as a whole: state means that sum to 23 give 11.5 + 0.5 = 12 frames
        // at speed 2. The floor of 5 leaves one frame for each state.
        EXPECT_EQ(sum, std::max(5, static_cast<int>(M / 2.0f + 0.5f))) << "label " << i;
    }
    EXPECT_LT(sss.total_frame, normal);
}

TEST_F(HtsSynthesis, PauseLabelsKeepHalfTheirFrames) {
    const auto labels = toyHtsLabels({"a", "pau"});
    ASSERT_TRUE(synth(labels, 1, 1));
    const float* row = voice->ms.duration.model[0].pdf[0][0];  // "pau" is leaf 1
    int total = 0;
    for (int j = 0; j < 5; ++j) {
        // The halving comes after the rounding and drops the remainder: 7 frames become 3, and a
        // single frame becomes 0, so a pause state can vanish.
        const int full = std::max(1, static_cast<int>(row[j] + 0.5));
        EXPECT_EQ(voice->engine.sss.duration[j], full / 2) << j;
        total += full / 2;
    }
    EXPECT_EQ(voice->engine.sss.total_frame, total);
}

TEST_F(HtsSynthesis, FailuresLeaveNoSamplesBehind) {
    const auto labels = toyHtsLabels({"a", "n", "o"});
    ASSERT_TRUE(synth(labels, 0, 2));
    ASSERT_GT(voice->engine.gss.total_nsample, 0);
    // Without a refresh the sets refuse: reported, and no samples of the earlier segment remain.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(synth(labels, 0, 2));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: "), std::string::npos);
    EXPECT_EQ(voice->engine.gss.total_nsample, 0);
    EXPECT_EQ(voice->engine.gss.speech, nullptr);
    // Out-of-range label indexes.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(synth(labels, 2, 5));
    testing::internal::GetCapturedStderr();
    // A segment whose frames all vanish in the halving has no samples, never a negative count.
    tts::hts::_HTS_ModelSet& ms = voice->ms;
    // Row 0 is the pause. Each state has 1 frame, halved to 0, and without a guard the sample
    // count would be 80 * (0 - 1) = -80. No refresh comes before this run, so it also shows that a
    // failed run leaves the engine ready for use.
    for (int j = 0; j < 5; ++j) ms.duration.model[0].pdf[0][0][j] = 1.0f;
    ASSERT_TRUE(synth(toyHtsLabels({"pau"}), 0, 0));
    EXPECT_EQ(voice->engine.sss.total_frame, 0);
    EXPECT_EQ(voice->engine.gss.total_nsample, 0);
    tts::hts::HTS_Engine_refresh(&voice->engine);
    // Durations beyond any real segment are refused, not rendered.
    for (int j = 0; j < 5; ++j) ms.duration.model[0].pdf[0][1][j] = 1.0e30f;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(synth(toyHtsLabels({"a"}), 0, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too many for one segment"), std::string::npos);
    EXPECT_EQ(voice->engine.gss.total_nsample, 0);
    // Parameter weights that sum to 0 are refused like duration weights.
    voice->global.parameter_interpolation_weights[0][0] = 0.0f;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(synth(labels, 0, 2));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("sum to 0"), std::string::npos);
    EXPECT_EQ(voice->engine.gss.total_nsample, 0);
}

TEST_F(HtsSynthesis, FailedTreeLookupReportsAndGivesNoSamples) {
    // Cut the lf0 tree of state 4 out of the list: its labels find no model.
    tts::hts::_HTS_Model& lf0 = voice->ms.stream[1].model[0];
    tts::hts::_HTS_Tree* t = lf0.tree;
    // One step leads to the tree of state 3, so the next one is state 4.
    for (int i = 0; i < 1; ++i) t = t->next;
    tts::hts::_HTS_Tree* cut = t->next;
    const int state = cut->state;
    // The tree stays linked and just stops matching its state. The list is still whole for
    // clearing, and setting the number back repairs it.
    cut->state = 99;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(synth(toyHtsLabels({"a"}), 0, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("HTS_ModelSet_get_parameter_index: Cannot find model"),
              std::string::npos);
    EXPECT_EQ(voice->engine.gss.total_nsample, 0);
    cut->state = state;
    // Succeeds without a refresh in between, so the failed run must have dropped its partly built
    // sets.
    EXPECT_TRUE(synth(toyHtsLabels({"a"}), 0, 0));
}


TEST_F(HtsSynthesis, AMatchingWholeSegmentTemplateReplacesTheTracks) {
    // Key of "a" then "n": "a" + 'n' (the phone after), "n" + 'x'.
    tts::hts::SynSeg seg;
    seg.type = 0;
    // Both ends count: frames 2 to 11 are 10 frames, taken from tracks that hold 12.
    seg.first_frame = {2};
    seg.last_frame = {11};
    seg.label_count = {2};
    // Counts the four key characters and the terminator.
    seg.text_size = {5};
    seg.text_offset = {0};
    auto& g = voice->global;
    g.template_text = {'a', 'n', 'n', 'x', '\0'};
    g.template_lf0.assign(12, std::log(150.0f));
    // Order 8 needs 9 values for each frame.
    g.template_spectrum.assign(12, std::vector<float>(9, 0.5f));
    g.templates.push_back(seg);
    ASSERT_TRUE(synth(toyHtsLabels({"a", "n"}), 0, 1));
    const int model = voice->engine.sss.total_frame;
    // The segment gets the mean of the template's 10 frames and the model's length, with halves
    // rounded up: a model length of 31 gives 42 / 2 = 21.
    EXPECT_EQ(voice->engine.gss.total_frame, (10 + model + 1) / 2);
    // The template's lf0 is constant, so fitting it to another length does not change the value.
    EXPECT_FLOAT_EQ(voice->engine.gss.gstream[1].par[0][0], std::log(150.0f));
    tts::hts::HTS_Engine_refresh(&voice->engine);
    // Another key: the model path.
    ASSERT_TRUE(synth(toyHtsLabels({"a", "m"}), 0, 1));
    EXPECT_EQ(voice->engine.gss.total_frame, voice->engine.sss.total_frame);
    g.templates.clear();
}

}  // namespace
