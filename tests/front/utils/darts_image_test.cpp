#include "front/utils/darts_image.h"

#include <darts.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "front/tn/engine/cmn/str.h"
#include "writers/trie_image_writer.h"

namespace {

using tts::Cursor;
using tts::DartsImage;
using Reference = Darts::DoubleArrayImpl<char, unsigned char, int, unsigned int, Darts::Length<char>>;

// A trie built by the library itself, and its image: the byte count, then the library's own unit
// array as it lies in memory.
struct Built {
    std::unique_ptr<Reference> ref = std::make_unique<Reference>();
    std::string image;
};

Built buildReference(const std::vector<std::string>& sortedKeys, const std::vector<int>* values = nullptr) {
    Built b;
    std::vector<const char*> keys;
    for (const auto& k : sortedKeys) keys.push_back(k.c_str());
    EXPECT_EQ(b.ref->build(keys.size(), keys.data(), nullptr, values ? values->data() : nullptr), 0);
    const uint32_t n = static_cast<uint32_t>(b.ref->size() * b.ref->unit_size());
    b.image.resize(4 + n);
    for (int i = 0; i < 4; ++i) b.image[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    std::memcpy(&b.image[4], b.ref->array(), n);
    return b;
}

std::vector<std::string> sortedUnique(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Keys, their prefixes and extensions, unrelated strings and the empty string.
std::vector<std::string> probesFor(const std::vector<std::string>& keys, std::mt19937& rng) {
    std::set<std::string> probes{""};
    std::string bytes;
    for (const auto& k : keys) {
        probes.insert(k);
        for (size_t i = 0; i < k.size(); ++i) probes.insert(k.substr(0, i));
        probes.insert(k + "a");
        probes.insert(k + "\xe4\xb8\xad");
        probes.insert(k + k);
        bytes += k;
    }
    bytes += "\x01\x7f\x80\xff";
    for (int i = 0; i < 500; ++i) {
        std::string s;
        const int len = 1 + static_cast<int>(rng() % 12);
        for (int j = 0; j < len; ++j) s += bytes[rng() % bytes.size()];
        probes.insert(s);
    }
    return {probes.begin(), probes.end()};
}

void expectSameAnswers(const DartsImage& ours, const Reference& ref, const std::vector<std::string>& probes) {
    for (const auto& p : probes) {
        ASSERT_EQ(ours.exactMatchSearch(p.c_str()), ref.exactMatchSearch<int>(p.c_str())) << p;
        ASSERT_EQ(ours.exactMatchSearch(std::string_view(p)), ref.exactMatchSearch<int>(p.c_str())) << p;
        int want[DartsImage::kPrefixSlots];
        const size_t wantCount = ref.commonPrefixSearch<int>(p.c_str(), want, DartsImage::kPrefixSlots);
        const DartsImage::PrefixMatches got = ours.commonPrefixSearch(std::string_view(p));
        ASSERT_EQ(got.count, wantCount) << p;
        for (size_t i = 0; i < got.written(); ++i) ASSERT_EQ(got.values[i], want[i]) << p << " slot " << i;
    }
}

std::vector<std::string> asciiKeys(std::mt19937& rng) {
    std::vector<std::string> keys = {"a", "an", "and", "ant", "b", "be", "bee", "zoo", "Z", "~"};
    for (int i = 0; i < 1500; ++i) {
        std::string k;
        const int len = 1 + static_cast<int>(rng() % 10);
        for (int j = 0; j < len; ++j) k += static_cast<char>('a' + rng() % 26);
        keys.push_back(k);
    }
    return sortedUnique(keys);
}

std::string utf8(char32_t c) { return vyn::str::wcstombs(std::wstring(1, static_cast<wchar_t>(c)), vyn::str::eUTF8); }

std::vector<std::string> utf8Keys(std::mt19937& rng) {
    std::vector<std::string> keys = {"中", "中国", "中国人", "中华", "银行", "行", "行人", "𠀀", "é", "ü", "über"};
    for (int i = 0; i < 1500; ++i) {
        std::string k;
        const int len = 1 + static_cast<int>(rng() % 4);
        for (int j = 0; j < len; ++j) k += utf8(0x4E00 + rng() % 300);  // a narrow range shares prefixes
        keys.push_back(k);
    }
    return sortedUnique(keys);
}

std::vector<std::string> nestedPrefixes(size_t n) {
    std::vector<std::string> keys;
    for (size_t i = 1; i <= n; ++i) keys.push_back(std::string(i, 'p'));
    return keys;
}

TEST(DartsImage, LoadedImagesAnswerLikeTheLibraryThatBuiltThem) {
    std::mt19937 rng(7);
    const std::vector<std::vector<std::string>> keySets = {
        asciiKeys(rng), utf8Keys(rng), nestedPrefixes(25), {"a", "ab", "abc"}, {"\x01", "\x7f", "\x80", "\xff\xff"},
        {"", "x"},  // the empty key is stored at the root
    };
    for (const auto& keys : keySets) {
        Built b = buildReference(keys);
        Cursor cur(b.image);
        DartsImage ours;
        ASSERT_TRUE(ours.load(cur));
        EXPECT_TRUE(cur.ok());
        EXPECT_EQ(cur.position(), b.image.size());
        EXPECT_EQ(ours.size(), b.ref->size());
        expectSameAnswers(ours, *b.ref, probesFor(keys, rng));
    }
}

TEST(DartsImage, PrefixAndExactSearches) {
    DartsImage trie;
    ASSERT_TRUE(trie.build({"a", "ab", "abc"}));
    int results[DartsImage::kPrefixSlots];
    EXPECT_EQ(trie.commonPrefixSearch("abcd", results), 3u);
    EXPECT_EQ(std::vector<int>(results, results + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(trie.exactMatchSearch("abcd"), -1);
    EXPECT_EQ(trie.exactMatchSearch("ab"), 1);
    EXPECT_EQ(trie.exactMatchSearch(""), -1);
    EXPECT_EQ(trie.exactMatchSearch(std::string_view("abc", 2)), 1);  // a view ends at its length
    EXPECT_EQ(trie.commonPrefixSearch("b", results), 0u);
    EXPECT_EQ(trie.commonPrefixSearch("ab").longest(), 1);
    EXPECT_EQ(trie.commonPrefixSearch("zz").longest(), -1);

    // More matching prefixes than slots: the count is not capped, the slots are never passed.
    ASSERT_TRUE(trie.build(nestedPrefixes(25)));
    int guarded[DartsImage::kPrefixSlots + 5];
    std::fill(std::begin(guarded), std::end(guarded), -7);
    EXPECT_EQ(trie.commonPrefixSearch(std::string(30, 'p').c_str(), guarded), 25u);
    EXPECT_EQ(guarded[19], 19);
    EXPECT_EQ(guarded[20], -7);
    const DartsImage::PrefixMatches m = trie.commonPrefixSearch(std::string(30, 'p'));
    EXPECT_EQ(m.count, 25u);
    EXPECT_EQ(m.written(), 20u);
    EXPECT_EQ(m.longest(), 19);
    EXPECT_EQ(trie.commonPrefixSearch("ppp", guarded, 2), 3u);
    EXPECT_EQ(trie.commonPrefixSearch("ppp", nullptr, 5), 3u);
}

TEST(DartsImage, BuildGivesIndexValuesAndRejectsBadKeyLists) {
    DartsImage trie;
    ASSERT_TRUE(trie.build({"x", "y", "z"}));
    EXPECT_EQ(trie.exactMatchSearch("x"), 0);
    EXPECT_EQ(trie.exactMatchSearch("y"), 1);
    EXPECT_EQ(trie.exactMatchSearch("z"), 2);

    ASSERT_TRUE(trie.build({"k1", "k2"}, {40, 2147483647}));
    EXPECT_EQ(trie.exactMatchSearch("k1"), 40);
    EXPECT_EQ(trie.exactMatchSearch("k2"), 2147483647);

    for (const auto& bad : std::vector<std::vector<std::string>>{{"b", "a"}, {"a", "a"}}) {
        EXPECT_FALSE(trie.build(bad));
        EXPECT_TRUE(trie.empty());
        EXPECT_TRUE(trie.build({"ok"}));  // a failed build leaves nothing behind
        EXPECT_EQ(trie.exactMatchSearch("ok"), 0);
    }
    EXPECT_FALSE(trie.build({"a", "b"}, {1}));
    EXPECT_FALSE(trie.build({"a"}, {-1}));
    EXPECT_TRUE(trie.empty());

    EXPECT_TRUE(trie.build({}));
    EXPECT_EQ(trie.size(), 0u);
    EXPECT_EQ(trie.exactMatchSearch("x"), -1);
}

TEST(DartsImage, WriterRoundTripAndMoves) {
    std::mt19937 rng(3);
    const auto keys = utf8Keys(rng);
    std::vector<int> values;
    for (size_t i = 0; i < keys.size(); ++i) values.push_back(static_cast<int>(i * 3 + 1));
    DartsImage built;
    ASSERT_TRUE(built.build(keys, values));
    Built ref = buildReference(keys, &values);

    tts::tools::ByteWriter w;
    tts::tools::writeTrieImage(w, built.units());
    EXPECT_EQ(w.str(), ref.image);  // the same bytes as the library's own array
    w.u8(0x5A);
    const std::string bytes = w.str();
    Cursor cur(bytes);
    DartsImage loaded;
    ASSERT_TRUE(loaded.load(cur));
    EXPECT_EQ(cur.u8(), 0x5A);  // the cursor stopped right behind the image
    EXPECT_EQ(loaded.units(), built.units());
    expectSameAnswers(loaded, *ref.ref, probesFor(keys, rng));

    DartsImage moved(std::move(loaded));
    EXPECT_EQ(moved.exactMatchSearch(keys[5].c_str()), values[5]);
    DartsImage assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.exactMatchSearch(keys[6]), values[6]);
    EXPECT_EQ(moved.exactMatchSearch(keys[6]), -1);  // a moved-from trie is empty
    moved.clear();
    EXPECT_TRUE(moved.build({"again"}));
    EXPECT_EQ(moved.exactMatchSearch("again"), 0);
}

TEST(DartsImage, ImagesMadeByTheCommandLineBuilderLoad) {
    if (access("/usr/bin/mkdarts", X_OK) != 0) GTEST_SKIP() << "needs mkdarts (Debian package darts)";
    std::mt19937 rng(5);
    const auto keys = utf8Keys(rng);
    char dir[] = "/tmp/darts_image_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string keyFile = std::string(dir) + "/keys.txt", trieFile = std::string(dir) + "/keys.da";
    {
        std::ofstream out(keyFile, std::ios::binary);
        for (const auto& k : keys) out << k << '\n';
    }
    const std::string cmd = "/usr/bin/mkdarts '" + keyFile + "' '" + trieFile + "' >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(trieFile, std::ios::binary);
    const std::string units((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(keyFile.c_str());
    std::remove(trieFile.c_str());
    rmdir(dir);
    ASSERT_EQ(rc, 0);
    ASSERT_FALSE(units.empty());

    tts::tools::ByteWriter w;
    w.u32(static_cast<uint32_t>(units.size())).bytes(units);
    const std::string image = w.str();
    Cursor cur(image);
    DartsImage loaded;
    ASSERT_TRUE(loaded.load(cur));
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(loaded.exactMatchSearch(keys[i]), static_cast<int>(i)) << keys[i];
    DartsImage built;
    ASSERT_TRUE(built.build(keys));
    EXPECT_EQ(loaded.units(), built.units());
}

std::string imageOf(const std::vector<std::pair<int32_t, uint32_t>>& units, size_t extraBytes = 0) {
    tts::tools::ByteWriter w;
    tts::tools::writeTrieImage(w, units);
    std::string s = w.str();
    const uint32_t n = static_cast<uint32_t>(units.size() * 8 + extraBytes);
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    s.append(extraBytes, '\x33');
    return s;
}

TEST(DartsImage, BlockSizesAndTrailingBytes) {
    DartsImage abc;
    ASSERT_TRUE(abc.build({"a", "ab", "abc"}));
    const auto units = abc.units();

    // N not a multiple of 8: the tail belongs to the block but to no unit.
    const std::string padded = imageOf(units, 4) + "Z";
    Cursor cur(padded);
    DartsImage t;
    ASSERT_TRUE(t.load(cur));
    EXPECT_EQ(cur.position(), padded.size() - 1);
    EXPECT_EQ(t.size(), units.size());
    EXPECT_EQ(t.exactMatchSearch("abc"), 2);

    // No unit at all: an empty trie that answers absent everywhere.
    for (uint32_t n : {0u, 4u, 7u}) {
        std::string block(4 + n + 1, '\x11');
        for (int i = 0; i < 4; ++i) block[i] = static_cast<char>((n >> (8 * i)) & 0xff);
        Cursor c(block);
        DartsImage e;
        ASSERT_TRUE(e.load(c)) << n;
        EXPECT_EQ(c.position(), 4u + n);
        EXPECT_EQ(e.size(), 0u);
        EXPECT_EQ(e.exactMatchSearch(""), -1);
        EXPECT_EQ(e.exactMatchSearch("a"), -1);
        int r[DartsImage::kPrefixSlots];
        EXPECT_EQ(e.commonPrefixSearch("abc", r), 0u);
    }

    // Two units (N = 16, or 20 with a tail) cannot hold the root's steps.
    for (size_t extra : {0u, 4u}) {
        const std::string two = imageOf({{1, 0}, {0, 0}}, extra);
        Cursor c(two);
        DartsImage small;
        EXPECT_FALSE(small.load(c));
        EXPECT_TRUE(c.failed());
        EXPECT_TRUE(small.empty());
    }

    // A block longer than the buffer, or a missing count.
    std::string truncated = imageOf(units);
    truncated.resize(truncated.size() - 1);
    Cursor c1(truncated);
    EXPECT_FALSE(t.load(c1));
    EXPECT_TRUE(c1.failed());
    EXPECT_TRUE(t.empty());
    Cursor c2("\x08\x00", 2);
    EXPECT_FALSE(t.load(c2));

    // loadUnits takes the count from the caller.
    const std::string raw = imageOf(units).substr(4);
    Cursor c3(raw);
    ASSERT_TRUE(t.loadUnits(c3, static_cast<uint32_t>(raw.size())));
    EXPECT_EQ(t.exactMatchSearch("ab"), 1);
    EXPECT_TRUE(c3.atEnd());
}

TEST(DartsImage, CorruptedImagesAreRejectedOrStayInsideTheirUnits) {
    std::mt19937 rng(11);
    const auto keys = asciiKeys(rng);
    DartsImage good;
    ASSERT_TRUE(good.build(keys));
    const auto units = good.units();
    const auto probes = probesFor(std::vector<std::string>(keys.begin(), keys.begin() + 50), rng);

    auto rejected = [](const std::vector<std::pair<int32_t, uint32_t>>& u) {
        const std::string img = imageOf(u);
        Cursor c(img);
        DartsImage t;
        const bool ok = t.load(c);
        return !ok && c.failed() && t.empty();
    };
    {
        auto u = units;
        u[0].first = -1;  // a negative root base would step before the array
        u[0].second = 0;
        EXPECT_TRUE(rejected(u));
    }
    {
        auto u = units;
        u[5].first = static_cast<int32_t>(u.size()) - 256;  // one step short of the end
        EXPECT_TRUE(rejected(u));
        u[5].first = static_cast<int32_t>(u.size()) - 257;  // just fits
        EXPECT_FALSE(rejected(u));
        u[5].first = 2147483647;
        EXPECT_TRUE(rejected(u));
    }
    {
        auto u = units;
        size_t leaf = 0;
        while (u[leaf].first >= 0) ++leaf;
        u[leaf].second = static_cast<uint32_t>(leaf + 1);  // a value unit not checked by itself
        EXPECT_TRUE(rejected(u));
    }

    // Random damage: every image is either refused or answers without leaving its units (the
    // sanitizer build checks the reads).
    size_t accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        auto u = units;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            auto& unit = u[rng() % u.size()];
            switch (rng() % 4) {
                case 0: unit.first = static_cast<int32_t>(rng()); break;
                case 1: unit.second = static_cast<uint32_t>(rng() % u.size()); break;
                case 2: unit.first = static_cast<int32_t>(rng() % u.size()) - 2; break;
                default: unit.first = -static_cast<int32_t>(rng() % 1000) - 1; break;
            }
        }
        const std::string img = imageOf(u);
        Cursor c(img);
        DartsImage t;
        if (!t.load(c)) continue;
        ++accepted;
        for (const auto& p : probes) {
            (void)t.exactMatchSearch(p);
            (void)t.commonPrefixSearch(p);
        }
    }
    EXPECT_GT(accepted, 0u);
}

// A trie read from a retained cursor searches the image where it lies when its units are aligned for
// their type, and a copy otherwise; it answers the same either way, and the load-time checks run over
// the bytes in place just as over a copy.
TEST(DartsImage, RetainedImagesAreSearchedInPlaceWhenAligned) {
    std::mt19937 rng(5);
    const auto keys = utf8Keys(rng);
    Built b = buildReference(keys);
    const auto probes = probesFor(std::vector<std::string>(keys.begin(), keys.begin() + 40), rng);
    std::vector<uint64_t> storage(b.image.size() / 8 + 2);  // 8-byte aligned room for every shift
    char* const base = reinterpret_cast<char*>(storage.data());
    for (size_t shift = 0; shift < 8; ++shift) {
        // The units start 4 bytes after the byte count: aligned for the units when shift % 4 == 0.
        std::memcpy(base + shift, b.image.data(), b.image.size());
        for (const bool retained : {false, true}) {
            Cursor cur(base + shift, b.image.size());
            if (retained) cur.markRetained();
            DartsImage ours;
            ASSERT_TRUE(ours.load(cur)) << shift;
            EXPECT_EQ(ours.inPlace(), retained && shift % 4 == 0) << shift;
            EXPECT_EQ(ours.maxValue(), static_cast<int64_t>(keys.size()) - 1);
            expectSameAnswers(ours, *b.ref, probes);
        }
    }

    // A damaged unit in a retained, aligned image fails the load there too.
    std::string img = b.image;
    int32_t root = -1;
    std::memcpy(&img[4], &root, 4);
    std::memcpy(base, img.data(), img.size());
    Cursor cur(base, img.size());
    cur.markRetained();
    DartsImage damaged;
    EXPECT_FALSE(damaged.load(cur));
    EXPECT_TRUE(cur.failed());
    EXPECT_TRUE(damaged.empty());
    EXPECT_FALSE(damaged.inPlace());
}

}  // namespace

// The checks take several units a turn and the last few one by one, and a copied image is checked
// in the pass that copies it: a fault or the largest value is found at every position, whatever the
// number of units left over, in place and in a copy, and a copy holds every unit as it was.
TEST(DartsImage, ChecksFindFaultsAndValuesAtEveryPosition) {
    std::mt19937 rng(5);
    DartsImage good;
    ASSERT_TRUE(good.build(asciiKeys(rng)));
    constexpr size_t kRange = 16384;  // units of a large trie, checked and copied in long vector runs
    for (const size_t pad : {size_t{0}, 2 * kRange}) {
        for (size_t extra = 0; extra < 4; ++extra) {
            auto units = good.units();
            // Inner units at the end that step nowhere a search goes, so the image stays valid.
            units.resize(std::max(units.size(), pad) + extra, {0, 0});
            const size_t n = units.size();
            SCOPED_TRACE("units " + std::to_string(n));
            auto loads = [](const std::vector<std::pair<int32_t, uint32_t>>& u, int64_t* top = nullptr) {
                const std::string img = imageOf(u);
                // Units 8-aligned (read in place when retained) behind the 4-byte count.
                std::vector<uint64_t> storage(img.size() / 8 + 2);
                char* at = reinterpret_cast<char*>(storage.data()) + 4;
                std::memcpy(at, img.data(), img.size());
                bool agreed = true, ok = false;
                for (const bool retained : {false, true}) {
                    Cursor c(at, img.size());
                    if (retained) c.markRetained();
                    DartsImage t;
                    const bool loaded = t.load(c);
                    EXPECT_EQ(t.inPlace(), retained && loaded);
                    if (!retained) {
                        ok = loaded;
                        if (loaded) {
                            EXPECT_EQ(t.units(), u);
                        }
                        if (top) *top = t.maxValue();
                    } else {
                        agreed = loaded == ok && (!top || t.maxValue() == *top);
                    }
                }
                EXPECT_TRUE(agreed);
                return ok;
            };
            ASSERT_TRUE(loads(units));
            std::vector<size_t> positions;
            for (size_t p = 0; p < 9; ++p) positions.push_back(p);
            for (size_t p = n - 9; p < n; ++p) positions.push_back(p);
            if (pad) {
                for (size_t p = kRange - 3; p < kRange + 3; ++p) positions.push_back(p);
                for (size_t p = 2 * kRange - 3; p < 2 * kRange + 3 && p < n; ++p) positions.push_back(p);
            }
            for (size_t p : positions) {
                auto leaf = units;
                leaf[p] = {-1, static_cast<uint32_t>(p + 1)};  // a leaf not checked by its own index
                EXPECT_FALSE(loads(leaf)) << p;
                auto inner = units;
                inner[p] = {static_cast<int32_t>(n) - 256, inner[p].second};  // one step past the end
                EXPECT_FALSE(loads(inner)) << p;
                if (p == 0) continue;  // the root cannot end a key
                auto value = units;
                value[p] = {-2000000000 - 1, static_cast<uint32_t>(p)};
                int64_t top = -1;
                EXPECT_TRUE(loads(value, &top)) << p;
                EXPECT_EQ(top, 2000000000) << p;
            }
        }
    }
}
