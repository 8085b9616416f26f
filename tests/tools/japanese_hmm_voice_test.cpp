// The Japanese HMM voice converted at build time: a Japanese HMM container whose trees pick, on our
// labels of one sentence, the leaves that the reference engine picks on the original voice (given the
// labels in the voice's own form; tests/tools/data).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hmm_run.h"
#include "writers/byte_writer.h"

namespace {

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

TEST(JapaneseHmmVoice, TreesPickTheReferenceLeavesOnOurLabels) {
    const std::string path = TTS_JAPANESE_HMM_ACOUSTIC;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) GTEST_SKIP() << "no converted voice (a plain build converts it)";
    std::vector<char> bytes, data;
    ASSERT_TRUE(tts::tools::readFile(path, bytes));
    std::string error;
    ASSERT_TRUE(tts::htsvoice::hmmVoiceData(bytes, data, error)) << error;
    tts::htsvoice::HmmVoice voice;
    ASSERT_TRUE(voice.load(std::move(data)));
    EXPECT_EQ(voice.global.sampling_rate, 16000);
    EXPECT_EQ(voice.global.fperiod, 80);

    const std::vector<std::string> labels = lines(TTS_TEST_DATA "/japanese_sentence.lab");
    const std::vector<std::string> expected = lines(TTS_TEST_DATA "/japanese_sentence_leaves.txt");
    ASSERT_EQ(labels.size(), expected.size());
    const int S = voice.ms.nstate;
    for (const auto& [first, last] : tts::htsvoice::pauseSegments(labels)) {
        tts::htsvoice::SegmentTrace t;
        ASSERT_TRUE(tts::htsvoice::traceSegment(voice, labels, first, last, t, error)) << error;
        for (int i = 0; i <= last - first; ++i) {
            std::ostringstream row;
            row << t.durationLeaves[static_cast<size_t>(i)];
            for (int k = 0; k < 2 * S; ++k) row << ' ' << t.streamLeaves[static_cast<size_t>(i * 2 * S + k)];
            EXPECT_EQ(row.str(), expected[static_cast<size_t>(first + i)]) << labels[static_cast<size_t>(first + i)];
        }
        EXPECT_GT(t.frames(), 0);
    }
}

}  // namespace
