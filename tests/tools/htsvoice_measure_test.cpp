// The measuring tools of the converted voice: the export of a loaded voice to the voice-file format (read
// back by our own reader) and the engine runner's traces and rendering.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <numeric>

#include "hmm_run.h"
#include "htslib/hts_gstream.h"
#include "htsvoice_export.h"
#include "htsvoice_file.h"
#include "writers/hts_toy_voice.h"
#include "writers/hts_voice_writer.h"

namespace {

using namespace tts::htsvoice;

// The spectrum has order + 1 values per window, so the default 12 gives the 13 that the tests
// below expect.
std::vector<char> toyVoiceData(int order = 12) {
    tts::tools::HtsToyVoiceOptions o;
    o.order = order;
    return tts::tools::writeHtsVoice(tts::tools::makeToyHtsVoice(o));
}

// Loads the toy voice afresh for each test that uses the fixture. Standard output is captured
// during the load, and the capture is ended before the assertion so that a failed load cannot
// leave it running.
struct ToyVoice : testing::Test {
    void SetUp() override {
        testing::internal::CaptureStdout();
        ok = voice.load(toyVoiceData());
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok);
    }
    HmmVoice voice;
    bool ok = false;
};

// The distribution row that our lookup takes for a label, state and stream (0, 1; -1 duration).
const float* rowOf(const tts::hts::_HTS_ModelSet& ms, const std::string& label, int stream, int state) {
    // The lookup numbers trees from 2, like the states, and distributions from 1, hence the
    // offsets: tree 2 with distribution 1 is pdf[0][0]. The pointer leads into the model set's own
    // tables, so it must not outlive the voice, and the caller has to know the row length.
    int tree = 0, pdf = 0;
    if (stream < 0) {
        tts::hts::HTS_ModelSet_get_duration_index(&ms, label.c_str(), &tree, &pdf, 0);
        return ms.duration.model[0].pdf[tree - 2][pdf - 1];
    }
    tts::hts::HTS_ModelSet_get_parameter_index(&ms, label.c_str(), &tree, &pdf, stream, state, 0);
    return ms.stream[stream].model[0].pdf[tree - 2][pdf - 1];
}

// Walks a tree of the voice file for a label, answering its questions with the engine's pattern match.
int leafOf(const Model& m, const Tree& t, const std::string& label) {
    // A tree without nodes is a single leaf, whose number is the answer for any label.
    if (t.nodes.empty()) return t.leafOnly;
    int index = 0;
    for (;;) {
        const TreeNode* node = nullptr;
        // Nodes are found by their index field and not by position, as links refer to that field.
        // A link to an index that is absent ends the walk with -1, which callers catch by
        // requiring at least 1.
        for (const TreeNode& n : t.nodes)
            if (n.index == index) node = &n;
        if (!node) return -1;
        // One matching pattern is enough for "yes". A question name the model does not define
        // matches nothing and so counts as "no".
        bool yes = false;
        for (const Question& q : m.questions)
            if (q.name == node->question)
                for (const std::string& p : q.patterns) yes = yes || tts::hts::HTS_pattern_match(label.c_str(), p.c_str());
        const int next = yes ? node->yes : node->no;
        // The same number is a distribution when the leaf flag of the chosen branch is set, and
        // otherwise the index of the next node.
        if (yes ? node->yesLeaf : node->noLeaf) return next;
        index = next;
    }
}

TEST_F(ToyVoice, ExportReadsBackWithTheSameTreesAndDecodedDistributions) {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // file.
    const std::string path = testing::TempDir() + "export_" + std::to_string(getpid()) + ".htsvoice";
    ASSERT_TRUE(exportReferenceVoice(voice.ms, voice.global, path));
    VoiceFile file;
    std::string error;
    // c_str() matters: a std::string would be taken as the contents of a voice file, not as its
    // path.
    ASSERT_TRUE(readVoiceFile(path.c_str(), file, error)) << error;
    std::remove(path.c_str());
    EXPECT_EQ(file.samplingFrequency, 16000);
    EXPECT_EQ(file.framePeriod, 80);
    EXPECT_EQ(file.numStates, 5);
    EXPECT_EQ(file.fullcontextFormat, "HTS_TTS_ENG");
    const Stream* spectrum = file.find("MCP");
    const Stream* lf0 = file.find("LF0");
    ASSERT_TRUE(spectrum && lf0);
    EXPECT_EQ(spectrum->vectorLength, 13);
    EXPECT_TRUE(lf0->msd);
    // The reference engine renders an LSP voice only when told its filter stage and gain form.
    EXPECT_EQ(spectrum->option.rfind("ALPHA=", 0), 0u) << spectrum->option;
    EXPECT_NE(spectrum->option.find(",GAMMA=1,LN_GAIN=1"), std::string::npos) << spectrum->option;
    ASSERT_EQ(spectrum->model.trees.size(), 5u);
    ASSERT_EQ(file.duration.trees.size(), 1u);

    // Every label finds, in the exported trees, the very rows our engine uses.
    const auto labels = tts::tools::toyHtsLabels({"pau", "k", "a", "n", "i", "s", "o", "t", "e", "m", "u", "pau"});
    // Rows are compared by value, reached by two separate routes: leafOf walks the exported trees,
    // while rowOf asks the engine's own lookup.
    for (const std::string& label : labels) {
        SCOPED_TRACE(label);
        const int d = leafOf(file.duration, file.duration.trees[0], label);
        ASSERT_GE(d, 1);
        const float* ours = rowOf(voice.ms, label, -1, 0);
        const auto& row = file.duration.pdfs[0][static_cast<size_t>(d - 1)];
        for (size_t k = 0; k < row.size(); ++k) EXPECT_EQ(row[k], ours[k]) << "duration value " << k;
        for (int s = 0; s < 5; ++s)
            for (const Stream* st : {spectrum, lf0}) {
                const int stream = st == spectrum ? 0 : 1;
                const Tree& t = st->model.trees[static_cast<size_t>(s)];
                // Emitting states are numbered from 2, so tree s belongs to state s + 2, which is
                // also the state rowOf is given.
                EXPECT_EQ(t.state, s + 2);
                const int leaf = leafOf(st->model, t, label);
                ASSERT_GE(leaf, 1);
                const auto& r = st->model.pdfs[static_cast<size_t>(s)][static_cast<size_t>(leaf - 1)];
                const float* o = rowOf(voice.ms, label, stream, s + 2);
                // Exact equality is intended: the export must write the decoded floats without
                // rounding them.
                for (size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k], o[k]) << "stream " << stream << " value " << k;
            }
    }
}

TEST(PauseSegments, EndAtPausesAndAtTheEnd) {
    // Segments are pairs of first and last label index, both inclusive. A pause closes the segment
    // it stands in, so a leading pause forms one alone and two pauses in a row form two; labels
    // left after the last pause form the final segment, and no labels give none.
    const struct {
        std::vector<std::string> labels;
        std::vector<std::pair<int, int>> segments;
    } cases[] = {
        {{"x^x-pau+a", "pau^a-b+c", "a^b-pau+x"}, {{0, 0}, {1, 2}}},
        {{"x^x-pau+a", "pau^a-b+c", "a^b-c+x"}, {{0, 0}, {1, 2}}},
        {{"a^b-c+d"}, {{0, 0}}},
        {{}, {}},
        {{"x^x-pau+pau", "x^pau-pau+x"}, {{0, 0}, {1, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(pauseSegments(c.labels), c.segments);
}

TEST(LabelText, TakesTheLastFieldOfEveryNonBlankLine) {
    // Covers lines with and without times, a blank line that yields no entry, and spaces and a
    // carriage return after the label, which must not end up in it.
    EXPECT_EQ(parseLabelText("0 50000 a^b-c\n\n  x^y-z  \r\n100 200 q\n"),
              (std::vector<std::string>{"a^b-c", "x^y-z", "q"}));
}

TEST_F(ToyVoice, TraceFollowsTheStatesAndRenderingHalvesPauses) {
    const auto labels = tts::tools::toyHtsLabels({"pau", "k", "a", "n", "i", "pau", "s", "o", "pau"});
    int traced = 0;
    // Counts the frames that rendering will drop from the pauses, not the frames the pauses have
    // in the trace.
    int pauseFrames = 0;
    for (const auto& [first, last] : pauseSegments(labels)) {
        SegmentTrace t;
        std::string error;
        ASSERT_TRUE(traceSegment(voice, labels, first, last, t, error)) << error;
        const int n = last - first + 1;
        ASSERT_EQ(t.durationLeaves.size(), static_cast<size_t>(n));
        ASSERT_EQ(t.stateDurations.size(), static_cast<size_t>(5 * n));
        // Five states times two streams, spectrum and log F0, for each label.
        ASSERT_EQ(t.streamLeaves.size(), static_cast<size_t>(10 * n));
        EXPECT_EQ(std::accumulate(t.stateDurations.begin(), t.stateDurations.end(), 0), t.frames());
        EXPECT_EQ(t.spectrumLength, 13);
        EXPECT_EQ(t.spectrum.size(), static_cast<size_t>(13 * t.frames()));
        // The pause labels of the toy voice are unvoiced: their frames carry the unvoiced mark.
        int frame = 0;
        // frame is the segment's running position: each label covers the sum of its five state
        // durations, and the next label starts right after it.
        for (int i = 0; i < n; ++i) {
            int d = 0;
            for (int j = 0; j < 5; ++j) d += t.stateDurations[static_cast<size_t>(5 * i + j)];
            if (labels[static_cast<size_t>(first + i)].find("-pau+") != std::string::npos) {
                for (int f = frame; f < frame + d; ++f) EXPECT_EQ(t.lf0[static_cast<size_t>(f)], tts::hts::kUnvoicedLf0);
                for (int j = 0; j < 5; ++j) {
                    const int s = t.stateDurations[static_cast<size_t>(5 * i + j)];
                    // Integer division rounds the kept half down, so an odd state loses the larger
                    // part: of 5 frames 2 stay and 3 are dropped. Halving the label's total
                    // instead could give another count.
                    pauseFrames += s - s / 2;
                }
            }
            frame += d;
        }
        traced += t.frames();
    }
    // Synthesis keeps half of every pause state and renders fperiod samples per frame but the last of a
    // segment.
    std::vector<float> samples;
    EXPECT_EQ(renderLabels(voice, labels, samples), 0);
    const int segments = static_cast<int>(pauseSegments(labels).size());
    // For example, 100 traced frames with 21 dropped in 3 segments would give 80 * (100 - 21 - 3)
    // = 6080 samples.
    EXPECT_EQ(samples.size(), static_cast<size_t>(80 * (traced - pauseFrames - segments)));
}

TEST(HmmVoiceData, RefusesContainersThatHoldNoHmmVoice) {
    std::vector<char> data;
    std::string error;
    // Ten zero bytes hold no voice; the call must return false and also say why.
    EXPECT_FALSE(hmmVoiceData(std::vector<char>(10, 0), data, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
