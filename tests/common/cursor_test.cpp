/*
 * Checks the bounded binary reader against buffers built with ByteWriter or by hand. The writer
 * tests read back what was written, so both sides must agree on widths, byte order and the length
 * prefix of block32. The remaining tests pin down the failure rule: a read that does not fit marks
 * the cursor failed, yields zero or empty, and leaves it failed. They also fix how sub-cursors
 * relate to their parent.
 */
#include "common/cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "writers/byte_writer.h"

namespace {

TEST(Cursor, RoundTripsEveryFixedWidthTypeThroughTheWriter) {
    tts::tools::ByteWriter w;
    // The leading single byte puts the u16 at offset 1, the u32 at 3 and the u64 at 7, so the
    // round trip also covers misaligned values.
    w.u8(0xfe).u16(0xbeef).u32(0xdeadbeefu).u64(0x0123456789abcdefull).i16(-2).i32(-123456).i64(-5)
        .f32(1.5f).f64(-0.25).block32("abc").f32(std::numeric_limits<float>::infinity());
    const std::vector<char> buf = w.take();
    tts::Cursor c(buf.data(), buf.size());
    EXPECT_EQ(c.u8(), 0xfe);
    EXPECT_EQ(c.u16(), 0xbeef);
    EXPECT_EQ(c.u32(), 0xdeadbeefu);
    EXPECT_EQ(c.u64(), 0x0123456789abcdefull);
    EXPECT_EQ(c.i16(), -2);
    EXPECT_EQ(c.i32(), -123456);
    EXPECT_EQ(c.i64(), -5);
    EXPECT_EQ(c.f32(), 1.5f);
    EXPECT_EQ(c.f64(), -0.25);
    EXPECT_EQ(c.block32(), "abc");
    EXPECT_TRUE(std::isinf(c.f32()));
    EXPECT_TRUE(c.ok());
    EXPECT_TRUE(c.atEnd());
}

TEST(Cursor, LittleEndianRegardlessOfAlignment) {
    const unsigned char raw[] = {0x00, 0x01, 0x02, 0x03, 0x04};
    tts::Cursor c(raw, sizeof raw);
    c.skip(1);
    // The bytes 01 02 03 04 are read lowest first, from an odd offset.
    EXPECT_EQ(c.u32(), 0x04030201u);
}

TEST(Cursor, ShortReadsFailStickyAndKeepPosition) {
    const char raw[3] = {1, 2, 3};
    struct Case {
        const char* name;
        // Returns true if the operation seemed to succeed, so every case must return false.
        bool (*op)(tts::Cursor&);
    };
    const Case cases[] = {
        {"u32 past end", [](tts::Cursor& c) { return c.u32() != 0 || c.ok(); }},
        {"skip past end", [](tts::Cursor& c) { return c.skip(4); }},
        {"bytes past end", [](tts::Cursor& c) { return !c.bytes(4).empty(); }},
        {"block32 with huge length", [](tts::Cursor& c) { return !c.block32().empty(); }},
        {"array count overflowing", [](tts::Cursor& c) {
             float f[1];
             // This count times the size of a float does not fit in size_t. The request must be
             // refused before anything is written, as f holds one element.
             return c.readArray(f, std::numeric_limits<size_t>::max() / 2);
         }},
        {"seek past end", [](tts::Cursor& c) { return c.seek(4); }},
    };
    for (const Case& k : cases) {
        // A fresh cursor for each case, because failure is sticky and would hide the result of the
        // next operation.
        tts::Cursor c(raw, sizeof raw);
        EXPECT_FALSE(k.op(c)) << k.name;
        EXPECT_TRUE(c.failed()) << k.name;
        // Zero even though the three bytes were never consumed, so code that loops on remaining()
        // stops after a failure.
        EXPECT_EQ(c.remaining(), 0u) << k.name;
        EXPECT_EQ(c.u8(), 0) << k.name << ": reads after a failure yield zero";
    }
}

TEST(Cursor, SubCursorIsBoundedAndAdvancesParent) {
    tts::tools::ByteWriter w;
    w.u32(7).u32(8).u32(9);
    const auto buf = w.take();
    tts::Cursor c(buf.data(), buf.size());
    tts::Cursor inner = c.sub(4);
    EXPECT_EQ(inner.u32(), 7u);
    // The next four bytes exist in the buffer (the 8) but lie outside the sub-cursor. Its failure
    // does not reach the parent, which already stands at offset 4.
    EXPECT_EQ(inner.u32(), 0u);
    EXPECT_TRUE(inner.failed());
    EXPECT_TRUE(c.ok());
    EXPECT_EQ(c.u32(), 8u);
    // Only 4 of the 12 bytes are left here. Asking for too much fails the parent as well as the
    // new sub-cursor.
    tts::Cursor tooLong = c.sub(5);
    EXPECT_TRUE(tooLong.failed());
    EXPECT_TRUE(c.failed());
}

// The retained mark travels with copies and sub-cursors (readers keep views of what they read) and
// never appears on a fresh cursor over the same bytes.
TEST(Cursor, RetainedMarkFollowsSubCursorsOnly) {
    tts::tools::ByteWriter w;
    w.u32(4).u32(5);
    const auto buf = w.take();
    tts::Cursor c(buf.data(), buf.size());
    EXPECT_FALSE(c.retained());
    // This temporary also advances c past the 4, which is why the later sub-cursor reads 5.
    EXPECT_FALSE(c.sub(4).retained());
    c.markRetained();
    const tts::Cursor copy = c;
    EXPECT_TRUE(copy.retained());
    tts::Cursor inner = c.sub(4);
    EXPECT_TRUE(inner.retained());
    EXPECT_EQ(inner.u32(), 5u);
    EXPECT_FALSE(tts::Cursor(buf.data(), buf.size()).retained());
}

TEST(Cursor, NullAndEmptyBuffersAreEmpty) {
    // A null pointer makes the size 0 whatever length is given.
    tts::Cursor a(nullptr, 10);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.u8(), 0);
    EXPECT_TRUE(a.failed());
    const char x = 0;
    tts::Cursor b(&x, &x - 1);  // end before begin
    EXPECT_EQ(b.size(), 0u);
}

TEST(ByteWriter, PatchFillsReservedLength) {
    tts::tools::ByteWriter w;
    const size_t at = w.reserve32();
    w.bytes("hello");
    // The length excludes the reserved field itself: 9 bytes written, minus offset 0, minus 4,
    // gives 5.
    w.patch32(at, static_cast<uint32_t>(w.size() - at - 4));
    const auto buf = w.take();
    tts::Cursor c(buf.data(), buf.size());
    EXPECT_EQ(c.block32(), "hello");
}

}  // namespace
