// The CRF block's double-array builder: the same keys give the same units as the builder always has
// (stored models and their readers depend on the layout), and every key is found again with its value.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "writers/crf_block_writer.h"

namespace {

using Units = std::vector<std::pair<int32_t, uint32_t>>;
using Keys = std::vector<std::pair<std::string, int>>;

// Distinct feature-like keys (a template prefix, one to four pieces of ASCII and three-byte
// characters, sometimes a number), each with a value; the first occurrence of a key keeps its value.
Keys featureLikeKeys(size_t count, uint32_t seed) {
    static const char* const kPieces[] = {"的", "是", "在", "n", "v", "B1", "_B+1", "/", "1", "2", "数", "据", "库",
                                          "中", "文", "ab", "x", "件", "系", "统", "w", "u", "m", "配", "置"};
    const size_t kinds = sizeof kPieces / sizeof kPieces[0];
    uint32_t s = seed;
    auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    std::map<std::string, int> unique;
    for (size_t made = 0; made < count; ++made) {
        std::string k = "U0" + std::to_string(next() % 10) + ":";
        const uint32_t n = 1 + next() % 4;
        for (uint32_t i = 0; i < n; ++i) k += kPieces[next() % kinds];
        if (next() % 3 == 0) k += std::to_string(next() % 1000);
        unique.emplace(k, static_cast<int>(made) * 5);
    }
    return Keys(unique.begin(), unique.end());
}

uint64_t unitsHash(const Units& units) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    for (const auto& u : units) {
        mix(static_cast<uint32_t>(u.first));
        mix(u.second);
    }
    return h;
}

// The key's value by the layout the reader walks, or -1 when the key is not there.
int lookup(const Units& units, const std::string& key) {
    size_t node = 0;
    for (const unsigned char c : key) {
        const int32_t base = units[node].first;
        if (base < 0) return -1;
        const size_t next = static_cast<size_t>(base) + c + 1;
        if (next >= units.size() || units[next].second != static_cast<uint32_t>(base)) return -1;
        node = next;
    }
    const int32_t base = units[node].first;
    if (base < 0 || static_cast<size_t>(base) >= units.size()) return -1;
    const auto& end = units[static_cast<size_t>(base)];
    if (end.second != static_cast<uint32_t>(base) || end.first >= 0) return -1;
    return -end.first - 1;
}

TEST(CrfDoubleArray, LayoutIsTheOneStoredModelsWereBuiltWith) {
    // Unit counts and hashes of the builder before its base search kept a free list.
    struct Case {
        size_t count;
        uint32_t seed;
        size_t keys, units;
        uint64_t hash;
    };
    const Case cases[] = {{200, 7, 198, 1504, 0x2c9c54ba5798a76aull}, {6000, 11, 5110, 27675, 0x599be8c534eb40d9ull},
                          {20000, 13, 16104, 79139, 0x5f1a8c979b2ef999ull}};
    for (const Case& c : cases) {
        const Keys keys = featureLikeKeys(c.count, c.seed);
        ASSERT_EQ(keys.size(), c.keys);
        const Units units = tts::tools::buildCrfDoubleArray(keys);
        EXPECT_EQ(units.size(), c.units) << c.count;
        EXPECT_EQ(unitsHash(units), c.hash) << c.count;
    }
}

TEST(CrfDoubleArray, EveryKeyOfALargeSetIsFoundWithItsValue) {
    const Keys keys = featureLikeKeys(150000, 3);
    ASSERT_GT(keys.size(), 100000u);
    const Units units = tts::tools::buildCrfDoubleArray(keys);
    size_t wrong = 0;
    for (const auto& [key, value] : keys)
        if (lookup(units, key) != value) ++wrong;
    EXPECT_EQ(wrong, 0u);
    // Prefixes that are no key are absent, and the order of the input does not matter.
    EXPECT_EQ(lookup(units, "U0"), -1);
    EXPECT_EQ(lookup(units, "U05:"), -1);
    Keys reversed(keys.rbegin(), keys.rend());
    EXPECT_EQ(tts::tools::buildCrfDoubleArray(reversed), units);
}

TEST(CrfDoubleArray, EdgeSets) {
    EXPECT_EQ(tts::tools::buildCrfDoubleArray({}).size(), 1u);
    // One-byte keys, a key that is a prefix of another, and the highest byte.
    const Keys keys = {{"a", 0}, {"ab", 7}, {"b", 3}, {std::string(1, '\xff'), 9}, {"abc\xff", 12}};
    const Units units = tts::tools::buildCrfDoubleArray(keys);
    for (const auto& [key, value] : keys) EXPECT_EQ(lookup(units, key), value) << key;
    EXPECT_EQ(lookup(units, "abc"), -1);
}

}  // namespace
