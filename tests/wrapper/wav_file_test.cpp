// The WAV file that ttsengine-say writes.
#include "wav_file.h"

#include "common/cursor.h"
#include "writers/byte_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

TEST(WavFile, HeaderAndSamples) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tts_wav_" + std::to_string(::getpid()) + ".wav")).string();
    const std::vector<short> samples = {0, 1, -1, 32767, -32768};
    ASSERT_TRUE(tts::say::writeWav(path, samples, 16000));
    std::vector<char> bytes;
    ASSERT_TRUE(tts::tools::readFile(path, bytes));
    std::filesystem::remove(path);
    // The header takes 44 bytes and the five samples two bytes each, 54 in all.
    ASSERT_EQ(bytes.size(), 44u + 10u);
    // Each read moves the cursor on, so the checks below must follow the order of the fields in
    // the file.
    tts::Cursor c(bytes.data(), bytes.size());
    EXPECT_EQ(c.bytes(4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 54 - 8 = 46.
    EXPECT_EQ(c.u32(), 36u + 10u);
    EXPECT_EQ(c.bytes(8), "WAVEfmt ");
    EXPECT_EQ(c.u32(), 16u);
    EXPECT_EQ(c.u16(), 1);      // PCM
    EXPECT_EQ(c.u16(), 1);      // mono
    EXPECT_EQ(c.u32(), 16000u);
    EXPECT_EQ(c.u32(), 32000u);  // bytes per second
    EXPECT_EQ(c.u16(), 2);      // block align
    EXPECT_EQ(c.u16(), 16);     // bits
    EXPECT_EQ(c.bytes(4), "data");
    EXPECT_EQ(c.u32(), 10u);
    for (short s : samples) EXPECT_EQ(c.i16(), s);
    EXPECT_TRUE(c.atEnd());
    EXPECT_FALSE(tts::say::writeWav("/nonexistent-dir-for-tts/x.wav", samples, 16000));

    // The stream form (standard output for -o -) writes the same bytes and leaves the stream open.
    std::unique_ptr<FILE, int (*)(FILE*)> stream(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(tts::say::writeWav(stream.get(), samples, 16000));
    // An empty sample list still writes a full 44-byte header. It lands behind the first file,
    // which shows that the stream was left open and in place.
    ASSERT_TRUE(tts::say::writeWav(stream.get(), {}, 16000));
    std::rewind(stream.get());
    // The extra byte makes room for surplus output: 99 bytes are asked for, and exactly 98 must
    // arrive, 54 from the first write and 44 from the second.
    std::vector<char> streamed(bytes.size() + 44 + 1);
    EXPECT_EQ(std::fread(streamed.data(), 1, streamed.size(), stream.get()), bytes.size() + 44);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), streamed.begin()));
    EXPECT_FALSE(tts::say::writeWav(static_cast<FILE*>(nullptr), samples, 16000));
}

}  // namespace
