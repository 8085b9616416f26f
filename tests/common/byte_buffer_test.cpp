#include "common/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Copies are whole and exact on both sides of the size where large buffers move to huge pages and
// are copied past the cache, whatever the tail after the last whole 64-byte stride.
TEST(ByteBuffer, CopiesAreExactAtEverySizeAndTail) {
    constexpr size_t kLarge = size_t{4} << 20;
    std::string source(kLarge + 200, '\0');
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    for (const size_t base : {size_t{0}, size_t{1000}, kLarge - 64, kLarge}) {
        for (const size_t tail : {size_t{0}, size_t{1}, size_t{15}, size_t{63}, size_t{64}, size_t{65}, size_t{127}}) {
            const size_t n = base + tail;
            // An unaligned source, as a host's buffer may be.
            const std::string_view from(source.data() + 3, n);
            tts::ByteBuffer buffer;
            ASSERT_TRUE(buffer.assign(from)) << n;
            ASSERT_EQ(buffer.size(), n);
            if (n == 0) continue;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % 64, 0u) << n;
            EXPECT_TRUE(buffer.view() == from) << n;
        }
    }
}

TEST(ByteBuffer, MovesAndResets) {
    tts::ByteBuffer a;
    ASSERT_TRUE(a.assign("model"));
    tts::ByteBuffer b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.view(), "model");
    a = std::move(b);
    EXPECT_EQ(a.view(), "model");
    a.reset();
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.assign(std::string_view()));
    EXPECT_TRUE(a.empty());
}

}  // namespace
