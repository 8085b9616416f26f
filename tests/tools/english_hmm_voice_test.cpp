// The English HMM voice converted at build time: a good container that the HMM engine loads.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

}  // namespace
