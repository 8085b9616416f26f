// The English HMM voice converted at build time: a good container that the HMM engine loads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "htslib/hts_interface.h"
#include "ttsengine.h"
#include "writers/byte_writer.h"

namespace {

TEST(EnglishHmmVoice, ConvertedContainerIsGoodAndLoads) {
    const std::string path = TTS_ENGLISH_HMM_ACOUSTIC;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        GTEST_SKIP() << "no converted voice (needs the Debian package festvox-us-slt-hts and a plain build)";
    std::vector<char> bytes;
    ASSERT_TRUE(tts::tools::readFile(path, bytes));
    EXPECT_EQ(checkModelFile(bytes.data(), static_cast<long>(bytes.size())), 0);
    const std::string info = getModelFileInformation(bytes.data(), static_cast<long>(bytes.size()));
    EXPECT_NE(info.find("english-hmm"), std::string::npos);

    // The model data follows the 4-byte length, the information block, 128 checksum bytes, the 8-byte
    // payload length and the two type bytes.
    const size_t offset = 4 + info.size() + 128 + 8 + 2;
    ASSERT_LT(offset, bytes.size());
    EXPECT_EQ(bytes[offset - 2], 1) << "HMM voice";
    EXPECT_EQ(bytes[offset - 1], 'e');
    tts::hts::HTS_Global global;
    tts::hts::_HTS_ModelSet ms{};
    tts::hts::_HTS_Engine* engine = nullptr;
    tts::hts::_HTS_Vocoder vocoder{};
    EXPECT_TRUE(tts::hts::init_hts(bytes.data() + offset, bytes.size() - offset, global, ms, engine, vocoder));
    EXPECT_EQ(global.sampling_rate, 16000);
    EXPECT_EQ(global.fperiod, 80);
    tts::hts::free_hts(global, ms, engine, vocoder);
}

// The whole utterance of `text`, read in chunks.
std::vector<short> speak(void* h, const char* text) {
    std::vector<short> all;
    std::vector<char> buffer(8192);
    for (const char* t = text;; t = "") {
        int len = static_cast<int>(buffer.size());
        synthesis(h, t, buffer.data(), len);
        if (len <= 0) break;
        const short* s = reinterpret_cast<const short*>(buffer.data());
        all.insert(all.end(), s, s + len / 2);
    }
    return all;
}

// What each setter and the user dictionary do on an HMM voice, as the header tells a host.
TEST(EnglishHmmVoice, SettingsAndUserWordsDoWhatTheHeaderSays) {
    const std::string acoustic = TTS_ENGLISH_HMM_ACOUSTIC;
    const std::string front = acoustic.substr(0, acoustic.rfind('/') + 1) + "english-hmm.front";
    struct stat st;
    if (stat(acoustic.c_str(), &st) != 0 || stat(front.c_str(), &st) != 0)
        GTEST_SKIP() << "no converted voice (needs the Debian package festvox-us-slt-hts and a plain build)";
    const int level = sg_log_level;
    sg_log_level = -1;
    void* h = addNewModel(front.c_str(), acoustic.c_str());
    ASSERT_NE(h, nullptr);
    const char* text = "Hello world, this is a test.";
    const std::vector<short> base = speak(h, text);
    ASSERT_GT(base.size(), 1000u);
    EXPECT_EQ(speak(h, text), base) << "the HMM voice speaks the same samples every time";

    // Volume, pitch step, reverberation volume and pitch offset are stored and reported, and change
    // nothing audible.
    EXPECT_EQ(setVolume(h, 0.5f), 0.5f);
    EXPECT_EQ(setMulPitch(h, 3), 3);
    EXPECT_EQ(setReverbVolume(h, -3.0f), -3.0f);
    EXPECT_EQ(setAddPitch(h, 10.0f), 10.0f);
    EXPECT_EQ(speak(h, text), base);

    // An English word with phones is not a user-dictionary line (more than two pieces): nothing changes.
    const std::vector<short> plain = speak(h, "I saw a zorblax.");
    std::string line = "zorblax z ao1 r b l ae1 k s";
    EXPECT_EQ(addWord(h, line.data()), 1);
    EXPECT_EQ(buildDict(h), 1);
    EXPECT_EQ(speak(h, "I saw a zorblax."), plain);
    EXPECT_EQ(clearUserDict(h), 0);

    // Speed takes effect at once, while the speed field keeps reporting 1.0.
    EXPECT_EQ(setSpeed(h, 1.3f), 1.0f);
    const std::vector<short> fast = speak(h, text);
    EXPECT_EQ(getSpeed(h), 1.0f);
    EXPECT_LT(fast.size(), base.size() * 0.9);
    EXPECT_EQ(setSpeed(h, 1.31f), 1.0f);
    finalize(h);
    sg_log_level = level;
}

}  // namespace
