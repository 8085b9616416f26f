// Double-array tries read from model images, and the user dictionary built at run time.
//
// A trie image is a uint32 byte count N followed by N bytes: N / 8 units of (int32 base, uint32
// check), little-endian, unit 0 the root; a trailing part shorter than a unit belongs to the block
// but to no unit. Keys are byte strings (UTF-8 text), values non-negative ints. The units are
// validated once, so that no lookup can leave them: every unit with a negative base must be checked
// by its own index, every non-negative base b must leave room for all 256 byte steps (b + 257 <=
// units), and the root's base must not be negative. An image that fails this fails its load. A trie
// with no units answers "absent" to every lookup.
//
// Where the image lies: a trie read from a retained cursor (whose bytes outlive the trie) searches the
// units where they lie when they are aligned for their type on a little-endian host; otherwise it
// searches its own copy of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/cursor.h"

namespace tts {

// The validation above, for units that stay where they lie (count units of 8 bytes at `units`, read
// little-endian and unaligned): true when every search from the root stays inside them. No units
// (count 0) cannot be searched and give false.
bool validDoubleArrayUnits(const void* units, size_t count);

class DartsImage {
public:
    // Result slots the front end's prefix searches use.
    static constexpr size_t kPrefixSlots = 20;

    // Values of the stored keys that are prefixes of a text, shortest first. count is the number of
    // matching keys and may exceed the slots; only written() values are set.
    struct PrefixMatches {
        std::array<int, kPrefixSlots> values{};
        size_t count = 0;
        size_t written() const { return count < kPrefixSlots ? count : kPrefixSlots; }
        // The value of the longest matching key among the written ones, -1 when none.
        int longest() const { return written() ? values[written() - 1] : -1; }
    };

    DartsImage();
    ~DartsImage();
    DartsImage(DartsImage&&) noexcept;
    DartsImage& operator=(DartsImage&&) noexcept;
    DartsImage(const DartsImage&) = delete;
    DartsImage& operator=(const DartsImage&) = delete;

    // Reads an image block (uint32 N, then N bytes) and moves the cursor past it. On a short block
    // or units that fail validation the trie is left empty, the cursor failed, and false returned.
    bool load(Cursor& cursor);
    // The same for units whose byte count the caller has read from its own block.
    bool loadUnits(Cursor& cursor, uint32_t byteCount);

    // Builds from distinct keys in ascending byte order; each key's value is its index. A key ends
    // at its first NUL byte. No keys: an empty trie. False (and an empty trie) for keys out of order.
    bool build(const std::vector<std::string>& sortedKeys);
    // The same with given values, one non-negative value per key (for model writers).
    bool build(const std::vector<std::string>& sortedKeys, const std::vector<int>& values);

    void clear();
    // Units in use (0 for an empty trie).
    size_t size() const;
    bool empty() const { return size() == 0; }
    // The largest value stored (of any unit that ends a key), -1 for a trie without one.
    int64_t maxValue() const;
    // True when the trie searches the units of its image where they lie, without a copy.
    bool inPlace() const;

    // Value stored for exactly this key (up to its NUL), or -1.
    int exactMatchSearch(const char* key) const;
    int exactMatchSearch(std::string_view key) const;
    // Writes the values of the stored prefixes of key, shortest first, into at most slots results
    // and returns how many prefixes there are (possibly more than slots).
    size_t commonPrefixSearch(const char* key, int* results, size_t slots = kPrefixSlots) const;
    size_t commonPrefixSearch(std::string_view key, int* results, size_t slots = kPrefixSlots) const;
    PrefixMatches commonPrefixSearch(std::string_view key) const;

    // The units as (base, check) pairs, for writers and tests.
    std::vector<std::pair<int32_t, uint32_t>> units() const;

private:
    bool buildWith(const std::vector<std::string>& sortedKeys, const int* values);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tts
