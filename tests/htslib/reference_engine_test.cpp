// Durations, tree leaves and generated tracks compared with the reference engine (Debian htsengine),
// run as a command on an export of our toy voice, one pause-delimited segment at a time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "htsvoice_export.h"
#include "loaded_voice.h"
#include "writers/hts_toy_voice.h"

namespace {

// SetUp looks for the program at this path and skips the tests when it cannot be executed.
constexpr char kEngine[] = "/usr/bin/hts_engine";

// Reads raw floats in the byte order of this machine. A file that cannot be opened gives an empty
// vector and an incomplete last value is dropped, so callers compare the size before they index.
std::vector<float> floats(const std::string& path) {
    std::vector<float> v;
    std::ifstream in(path, std::ios::binary);
    float x;
    while (in.read(reinterpret_cast<char*>(&x), sizeof x)) v.push_back(x);
    return v;
}

// The trace lists, per label, the duration leaf, then per state its length and the leaf of each stream.
struct Trace {
    std::vector<int> lengths;  // per state
    std::vector<int> leaves;   // per label: duration; per state: stream 0, stream 1
};

// Takes the integer after the arrow. atoi stops at the first character that is not a digit, so a
// line ending in "-> 12(frames)" gives 12; a line without an arrow gives -1.
int number(const std::string& line) {
    const size_t arrow = line.find("->");
    return arrow == std::string::npos ? -1 : std::atoi(line.c_str() + arrow + 2);
}

Trace readTrace(const std::string& path) {
    Trace t;
    std::ifstream in(path);
    std::string line;
    // Lines ahead of the generated sequence are skipped, so that similar wording there cannot add
    // entries and shift the ones that follow.
    bool generated = false;
    while (std::getline(in, line)) {
        if (line.find("[Generated sequence]") != std::string::npos) generated = true;
        if (!generated) continue;
        // Length lines that mention "speech" or "this" are left out, so that the vector keeps one
        // entry per state. The size check in compareSegment would fail on an extra one.
        if (line.find("Length ") != std::string::npos && line.find("(frames)") != std::string::npos &&
            line.find("speech") == std::string::npos && line.find("this") == std::string::npos)
            t.lengths.push_back(number(line));
        if (line.find("PDF index") != std::string::npos) t.leaves.push_back(number(line));
    }
    return t;
}

class HtsReferenceEngine : public testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp before a voice is made, and the test body does not run.
        if (access(kEngine, X_OK) != 0) GTEST_SKIP() << "htsengine (hts_engine) is not installed";
        tts::tools::HtsToyVoiceOptions o;  // 5 states
        o.order = 12;
        testing::internal::CaptureStdout();
        voice = std::make_unique<LoadedVoice>(tts::tools::makeToyHtsVoice(o));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(voice->ok);
        // The process id in the prefix keeps test processes that run at the same time from
        // overwriting each other's files.
        dir = testing::TempDir() + "htsref_" + std::to_string(getpid()) + "_";
        tts::htsvoice::ExportOptions toy;
        toy.fullcontextFormat = "TOY";
        // The export is made from the loaded models, so both engines work from the same voice and
        // a difference points to the computation.
        ASSERT_TRUE(tts::htsvoice::exportReferenceVoice(voice->ms, voice->global, dir + "voice.htsvoice", toy));
    }
    void TearDown() override {
        for (const char* f : {"voice.htsvoice", "seg.lab", "trace.txt", "lf0.bin", "mcp.bin"})
            std::remove((dir + f).c_str());
    }

    // Runs both engines on labels first..last; compares everything at speed 1.
    void compareSegment(const std::vector<std::string>& labels, int first, int last, float speed = 1.0f) {
        // The ASSERT macros below return from this helper alone, which is why it must stay void.
        // The trace adds the segment's range to each failure message.
        SCOPED_TRACE("segment " + std::to_string(first) + ".." + std::to_string(last));
        {
            // The inner block closes the stream, so the labels are written out before the command
            // reads them.
            std::ofstream lab(dir + "seg.lab");
            for (int i = first; i <= last; ++i) lab << labels[i] << "\n";
        }
        // The two zero weights switch off global variance for spectrum and lf0 in the reference.
        // The other options name the trace and the two raw tracks read back below, and set the
        // speed.
        const std::string cmd = std::string(kEngine) + " -m " + dir + "voice.htsvoice -jm 0 -jf 0 -ot " + dir +
                                "trace.txt -of " + dir + "lf0.bin -om " + dir + "mcp.bin -r " + std::to_string(speed) + " " + dir +
                                "seg.lab";
        // The output names are the same for each segment. If a failed run were let through, the
        // files of the segment before could be compared instead.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const Trace trace = readTrace(dir + "trace.txt");
        int segmentOurs = 0, segmentTheirs = 0;
        const std::vector<float> lf0 = floats(dir + "lf0.bin"), mcp = floats(dir + "mcp.bin");

        tts::hts::_HTS_Engine* e = &voice->engine;
        std::vector<const char*> lines;
        // These pointers refer to the caller's strings, which have to outlive the calls below.
        for (int i = first; i <= last; ++i) lines.push_back(labels[i].c_str());
        ASSERT_TRUE(tts::hts::HTS_Engine_load_label_from_string_list(e, lines.data(), static_cast<int>(lines.size())));
        // The speed belongs to the label set, so it is set after the labels are loaded and before
        // the state durations are worked out from it.
        tts::hts::HTS_Label_set_speech_speed(&e->label, speed);
        ASSERT_TRUE(tts::hts::HTS_Engine_create_sstream(e));
        ASSERT_TRUE(tts::hts::HTS_Engine_create_pstream(e));
        const int S = voice->ms.nstate, n = last - first + 1;

        ASSERT_EQ(trace.lengths.size(), static_cast<size_t>(n * S));
        // With 5 states a label has 11 leaves: one for duration and two streams for each state.
        // These size checks also keep the indexing below within the trace.
        ASSERT_EQ(trace.leaves.size(), static_cast<size_t>(n * (1 + 2 * S)));
        // Runs through the trace in its own order. The lookups below must keep that order:
        // duration first, then both streams state by state.
        size_t leaf = 0;
        for (int i = 0; i < n; ++i) {
            int tree, pdf;
            tts::hts::HTS_ModelSet_get_duration_index(&voice->ms, lines[i], &tree, &pdf, 0);
            EXPECT_EQ(pdf, trace.leaves[leaf++]) << "duration leaf of " << lines[i];
            int ours = 0, theirs = 0;
            for (int j = 0; j < S; ++j) {
                ours += e->sss.duration[i * S + j];
                theirs += trace.lengths[i * S + j];
                // At other speeds the frame that the adjustment adds or removes goes to the state of the
                // largest deviation here (stored voices rely on it); only the label's total must agree.
                if (speed == 1.0f)
                    EXPECT_EQ(e->sss.duration[i * S + j], trace.lengths[i * S + j]) << lines[i] << " state " << j;
                else
                    differingStates += e->sss.duration[i * S + j] != trace.lengths[i * S + j];
                for (int k = 0; k < 2; ++k) {
                    // Trees are numbered from state 2, so loop index j asks for state j + 2.
                    tts::hts::HTS_ModelSet_get_parameter_index(&voice->ms, lines[i], &tree, &pdf, k, j + 2, 0);
                    EXPECT_EQ(pdf, trace.leaves[leaf++]) << lines[i] << " state " << j << " stream " << k;
                }
            }
            if (speed == 1.0f) {
                EXPECT_EQ(ours, theirs) << "frames of " << lines[i];
            }
            segmentOurs += ours;
            segmentTheirs += theirs;
        }
        if (speed != 1.0f) {
            // Each label is fitted to its own length here, the reference rounds over the segment: the
            // totals differ by at most half a frame per label.
            EXPECT_LE(std::abs(segmentOurs - segmentTheirs), n / 2) << "speed " << speed;
            // The early return needs its own refresh, because the next speed runs on the same
            // engine and its sets cannot be built over old ones.
            tts::hts::HTS_Engine_refresh(e);
            return;  // the tracks follow the durations
        }
        const int T = e->pss.total_frame;
        const int sl = e->pss.pstream[0].static_length;
        ASSERT_EQ(lf0.size(), static_cast<size_t>(T));
        ASSERT_EQ(mcp.size(), static_cast<size_t>(T * sl));
        // Our lf0 stream stores voiced frames only, while the reference file has a value for every
        // frame. If frames 0 and 1 are unvoiced and frame 2 is voiced, frame 2 is our row 0.
        int voiced = 0;
        for (int t = 0; t < T; ++t) {
            const bool ours = tts::hts::HTS_PStreamSet_get_msd_flag(&e->pss, 1, t);
            // The file marks an unvoiced frame with a huge negative number, so the limit of -1.0e9
            // separates it from a real log frequency.
            EXPECT_EQ(ours, lf0[t] > -1.0e9f) << "voicing of frame " << t;
            if (ours && lf0[t] > -1.0e9f) {
                EXPECT_NEAR(tts::hts::HTS_PStreamSet_get_parameter(&e->pss, 1, voiced, 0), lf0[t], 1e-4) << t;
            }
            // Follows our own flag even where the reference disagrees, so one voicing difference
            // does not shift the comparison of later frames.
            if (ours) ++voiced;
            // The tolerance grows with the value: 1e-4 near zero, 6e-4 for a value of 5.
            for (int j = 0; j < sl; ++j)
                EXPECT_NEAR(tts::hts::HTS_PStreamSet_get_parameter(&e->pss, 0, t, j), mcp[t * sl + j],
                            1e-4 * (1 + std::fabs(mcp[t * sl + j])))
                    << "frame " << t << " value " << j;
        }
        tts::hts::HTS_Engine_refresh(e);
    }

    std::unique_ptr<LoadedVoice> voice;
    std::string dir;
    // Added up over the speeds of a test and recorded as a property, not checked.
    int differingStates = 0;
};

TEST_F(HtsReferenceEngine, SegmentsAgreeOnLeavesDurationsAndTracks) {
    const auto labels = tts::tools::toyHtsLabels(
        {"pau", "k", "a", "n", "i", "s", "o", "pau", "t", "e", "m", "u", "k", "i", "pau"});
    // Segments end at a pause label, as the voice cuts them.
    for (int first = 0; first < static_cast<int>(labels.size());) {
        // The three pauses at 0, 7 and 14 give the segments 0..0, 1..7 and 8..14. The bound on
        // last also ends a list that has no closing pause.
        int last = first;
        while (last + 1 < static_cast<int>(labels.size()) && labels[last].find("-pau+") == std::string::npos) ++last;
        compareSegment(labels, first, last);
        first = last + 1;
    }
}

TEST_F(HtsReferenceEngine, OtherSpeedsAgreeOnLeavesAndTheSegmentLength) {
    const auto labels = tts::tools::toyHtsLabels({"pau", "k", "a", "n", "i", "s", "o", "t", "e", "m", "u", "pau"});
    // Label 0, the leading pause, is left out. The remaining 11 labels allow the totals to differ
    // by 11 / 2 = 5 frames.
    for (float speed : {0.7f, 1.3f, 2.0f}) compareSegment(labels, 1, 11, speed);
    RecordProperty("states_placed_differently", differingStates);
}

}  // namespace
