/*
 * Tests for reading raw bytes and length-prefixed blocks through a cursor. The images are built in
 * memory field by field, so the expected cursor positions follow from the field sizes. A block is
 * a 32-bit byte count followed by that many bytes, and a failed read returns false or -1.
 */
#include "wrapper/model_reading.h"

#include "writers/byte_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadBinaryData, CopiesAndStopsAtTheEnd) {
    const std::string bytes = "abcdef";
    tts::Cursor c(bytes);
    char dst[8] = {};
    EXPECT_TRUE(tts::readBinaryData(dst, c, 4));
    EXPECT_EQ(std::string(dst, 4), "abcd");
    EXPECT_EQ(c.position(), 4u);
    EXPECT_FALSE(tts::readBinaryData(dst, c, 3));
    EXPECT_TRUE(c.failed());
    // A fresh cursor, because the first has already failed and would hide the effect of the
    // negative count.
    tts::Cursor d(bytes);
    EXPECT_FALSE(tts::readBinaryData(dst, d, -1));
}

TEST(ReadBinaryFile, BlocksOfBytesAndFloats) {
    tts::tools::ByteWriter w;
    w.u32(0).u32(10).f32(1.5f).f32(-2.0f).bytes("xy").u32(3).bytes("abc");
    const std::string image = w.str();
    tts::Cursor c(image);

    std::unique_ptr<char[]> empty;
    EXPECT_EQ(tts::readBinaryFile(empty, c), 0);
    // An empty block still yields an allocated buffer, which tells it apart from a failed read.
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(c.position(), 4u);

    // N = 10: two whole floats, the cursor moves by 14.
    std::unique_ptr<float[]> floats;
    EXPECT_EQ(tts::readBinaryFile(floats, c), 2);
    EXPECT_FLOAT_EQ(floats[0], 1.5f);
    EXPECT_FLOAT_EQ(floats[1], -2.0f);
    EXPECT_EQ(c.position(), 18u);

    std::unique_ptr<char[]> text;
    EXPECT_EQ(tts::readBinaryFile(text, c), 3);
    EXPECT_EQ(std::string(text.get(), 3), "abc");
    EXPECT_TRUE(c.atEnd());
}

TEST(ReadBinaryFile, ACountPastTheEndFailsCleanly) {
    tts::tools::ByteWriter w;
    // The count promises 100 bytes but only 5 follow.
    w.u32(100).bytes("short");
    const std::string image = w.str();
    for (int asFloats = 0; asFloats < 2; ++asFloats) {
        tts::Cursor c(image);
        std::unique_ptr<char[]> bytes;
        std::unique_ptr<float[]> floats;
        const long r = asFloats ? tts::readBinaryFile(floats, c) : tts::readBinaryFile(bytes, c);
        EXPECT_EQ(r, -1);
        EXPECT_TRUE(c.failed());
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(floats, nullptr);
    }
    // Two bytes are too few even for the count itself.
    tts::Cursor tiny(image.data(), 2);
    std::unique_ptr<char[]> none;
    EXPECT_EQ(tts::readBinaryFile(none, tiny), -1);
}

}  // namespace
