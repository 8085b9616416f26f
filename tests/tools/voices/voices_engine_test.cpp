// The built-in voices through the exported functions: good containers of the right kind and language,
// and each voice speaks a sentence with a plausible length and level.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "../../e2e/e2e_voice.h"

namespace {

using e2e::voicePath;

TEST(BuiltVoices, AcousticContainersAreGoodNeuralVoices) {
    // The Mandarin, English and Japanese voices' networks are trained (their information blocks say from
    // what); none says that it does not sound like speech, as a seeded placeholder does.
    const struct {
        const char* name;
        char language;
        const char* trainedFrom;  // null: seeded
    } cases[] = {
        {"mandarin.acoustic", 'c', "trained from joined Mandarin syllable recordings"},
        {"english.acoustic", 'e', "trained on the frames of the English HMM voice"},
        {"japanese.acoustic", 'j', "trained on the frames of the Japanese HMM voice"},
    };
    for (const auto& [name, language, trainedFrom] : cases) {
        std::vector<char> bytes = e2e::fileBytes(e2e::kVoicesDir + "/" + name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(checkModelFile(bytes.data(), static_cast<long>(bytes.size())), 0) << name;
        const std::string info = getModelFileInformation(bytes.data(), static_cast<long>(bytes.size()));
        EXPECT_EQ(info.find("does not sound like speech") != std::string::npos, trainedFrom == nullptr) << info;
        if (trainedFrom) {
            EXPECT_NE(info.find(trainedFrom), std::string::npos) << info;
        }
        const size_t types = 4 + info.size() + 128 + 8;
        ASSERT_LT(types + 1, bytes.size());
        EXPECT_EQ(bytes[types], 0) << name << ": neural voice";
        EXPECT_EQ(bytes[types + 1], language) << name;
    }
}

TEST(BuiltVoices, EachVoiceSpeaksWithPlausibleTimingAndLevel) {
    const struct {
        const char* voice;
        const char* text;
        int syllables;
    } cases[] = {
        {"mandarin", "我们一起去银行办事，长大以后想当校长。", 17},
        {"english", "The cat sat on the mat, and the dog ran away.", 12},
        {"japanese", "今日は良い天気ですね。", 11},  // morae
    };
    for (const auto& c : cases) {
        const std::string front = voicePath(c.voice, "front"), acoustic = voicePath(c.voice, "acoustic");
        if (!std::ifstream(front).good()) {  // japanese.front needs Debian's open-jtalk-mecab-naist-jdic
            std::cout << "skipped " << c.voice << ": no " << front << "\n";
            continue;
        }
        void* h = addNewModel(front.c_str(), acoustic.c_str());
        ASSERT_NE(h, nullptr) << c.voice;
        const std::vector<short> s = e2e::samplesOf(h, c.text);
        // The duration network gives about 0.1 to 0.35 s per syllable, pauses included.
        const double seconds = static_cast<double>(s.size()) / 16000.0;
        EXPECT_GT(seconds, 0.1 * c.syllables) << c.voice;
        EXPECT_LT(seconds, 0.35 * c.syllables) << c.voice;
        EXPECT_FLOAT_EQ(getTotalTime(h), static_cast<float>(seconds)) << c.voice;
        double energy = 0.0;
        int clipped = 0;
        for (short v : s) {
            energy += static_cast<double>(v) * v;
            clipped += (v == 32767 || v == -32768) ? 1 : 0;
        }
        EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 100.0) << c.voice << ": silent";
        EXPECT_EQ(clipped, 0) << c.voice;
        finalize(h);
    }
}

}  // namespace
