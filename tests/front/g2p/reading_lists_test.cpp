// The reading lists found in a run of codes against a plain split of the same run: -1 at every
// position of the eight-code steps, lists of every length around them, codes behind the last -1.
#include "front/g2p/reading_lists.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string runOf(const std::vector<int16_t>& codes) {
    std::string bytes;
    for (int16_t c : codes) {
        const auto u = static_cast<uint16_t>(c);
        bytes += static_cast<char>(u & 0xff);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

std::vector<std::vector<int16_t>> split(const std::vector<int16_t>& codes) {
    std::vector<std::vector<int16_t>> lists;
    std::vector<int16_t> current;
    for (int16_t c : codes) {
        if (c != -1) {
            current.push_back(c);
            continue;
        }
        lists.push_back(current);
        current.clear();
    }
    return lists;  // codes after the last -1 belong to no list
}

void expectLists(const g2p::ReadingLists& lists, const std::vector<int16_t>& codes) {
    const auto want = split(codes);
    ASSERT_EQ(lists.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const g2p::ReadingList list = lists[i];
        ASSERT_EQ(list.size(), want[i].size()) << i;
        size_t k = 0;
        for (const core_type::syllable s : list) {
            EXPECT_EQ(s.pinyin, want[i][k] / 6) << i;
            EXPECT_EQ(s.tone, want[i][k] % 6 + 1) << i;
            ++k;
        }
    }
}

void expectSame(const std::vector<int16_t>& codes) {
    const std::string bytes = runOf(codes);
    expectLists(g2p::ReadingLists(bytes), codes);
    // Checked, and copied in the same pass: the lists read the copy.
    g2p::ReadingLists checked;
    ASSERT_TRUE(checked.assign(bytes, 2465));
    expectLists(checked, codes);
    std::string source = bytes, copy(bytes.size(), '\0');
    g2p::ReadingLists copied;
    ASSERT_TRUE(copied.assign(source, 2465, copy.data()));
    source.assign(source.size(), '\x11');
    EXPECT_EQ(copy, bytes);
    expectLists(copied, codes);
}

TEST(ReadingLists, EndsAtEveryPositionAndLength) {
    // One -1 at each position of runs of 0 to 40 codes; the others have a byte 0xff each, which ends
    // nothing.
    for (size_t n = 0; n <= 40; ++n)
        for (size_t at = 0; at <= n; ++at) {
            std::vector<int16_t> codes(n, int16_t{0x00ff});
            for (size_t i = 0; i < n; ++i)
                if (i % 3 == 1) codes[i] = int16_t{0x06ff};
            if (at < n) codes[at] = -1;
            SCOPED_TRACE("n " + std::to_string(n) + " at " + std::to_string(at));
            expectSame(codes);
        }
    // Dense and sparse ends over a long run.
    std::mt19937 rng(3);
    for (int every : {1, 2, 7, 40}) {
        std::vector<int16_t> codes(5000);
        for (int16_t& c : codes)
            c = rng() % every == 0 ? int16_t{-1} : static_cast<int16_t>(rng() % 2466);
        SCOPED_TRACE(every);
        expectSame(codes);
    }
}

// A code out of range anywhere in a run (in the eight-code steps or the rest) fails the check and
// leaves no lists; the largest code and -1 pass.
TEST(ReadingLists, CodesOutOfRangeFailAtEveryPosition) {
    constexpr uint16_t kMax = 2465;
    for (const int16_t bad : {int16_t{kMax + 1}, int16_t{-2}, int16_t{0x7fff}, int16_t{-32768}})
        for (size_t n = 1; n <= 27; ++n)
            for (size_t at = 0; at < n; ++at) {
                std::vector<int16_t> codes(n, int16_t{kMax});
                for (size_t i = 0; i < n; i += 3) codes[i] = -1;
                const std::string good = runOf(codes);
                EXPECT_TRUE(g2p::ReadingLists::inRange(good, kMax));
                codes[at] = bad;
                const std::string bytes = runOf(codes);
                SCOPED_TRACE("bad " + std::to_string(bad) + " n " + std::to_string(n) + " at " + std::to_string(at));
                EXPECT_FALSE(g2p::ReadingLists::inRange(bytes, kMax));
                g2p::ReadingLists lists;
                std::string copy(bytes.size(), '\0');
                EXPECT_FALSE(lists.assign(bytes, kMax, copy.data()));
                EXPECT_EQ(lists.size(), 0u);
            }
}

}  // namespace
