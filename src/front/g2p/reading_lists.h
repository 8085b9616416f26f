// The reading lists of the pronunciation block, read where their codes lie: a run of little-endian
// int16 codes in which -1 closes a list and any other code c is the syllable c / 6 with tone c % 6 + 1
// (codes after the last -1 belong to no list). Only the end of every list is indexed; a syllable is
// decoded when it is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/cursor.h"
#include "front/utils/core_types.h"

namespace g2p {

// One entry's readings: a view of its codes, valid while the block's bytes are.
class ReadingList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = core_type::syllable;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = core_type::syllable;

        iterator() = default;
        explicit iterator(const char* at) : at_(at) {}
        core_type::syllable operator*() const { return decode(tts::loadLittle<int16_t>(at_)); }
        iterator& operator++() {
            at_ += 2;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            at_ += 2;
            return was;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }
        bool operator!=(const iterator& o) const { return at_ != o.at_; }

    private:
        const char* at_ = nullptr;
    };

    ReadingList() = default;
    ReadingList(const char* codes, size_t count) : codes_(codes), count_(count) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    core_type::syllable operator[](size_t i) const { return decode(tts::loadLittle<int16_t>(codes_ + 2 * i)); }
    core_type::syllable front() const { return (*this)[0]; }
    iterator begin() const { return iterator(codes_); }
    iterator end() const { return iterator(codes_ + 2 * count_); }
    std::vector<core_type::syllable> toVector() const { return {begin(), end()}; }

    static core_type::syllable decode(int16_t code) {
        core_type::syllable s;
        s.pinyin = static_cast<uint16_t>(code / 6);
        s.tone = static_cast<uint8_t>(code % 6 + 1);
        return s;
    }

private:
    const char* codes_ = nullptr;
    size_t count_ = 0;
};

namespace detail {

// For each set of closing codes among eight (bit j: code j closes a list), their places in order and
// their number.
struct Closings {
    uint8_t at[8];
    uint8_t count;
};

constexpr std::array<Closings, 256> makeClosings() {
    std::array<Closings, 256> table{};
    for (unsigned m = 0; m < 256; ++m) {
        Closings& c = table[m];
        for (uint8_t j = 0; j < 8; ++j)
            if (m & (1u << j)) c.at[c.count++] = j;
    }
    return table;
}

inline constexpr std::array<Closings, 256> kClosings = makeClosings();

}  // namespace detail

// Every list of one run of codes.
class ReadingLists {
public:
    ReadingLists() = default;
    // Indexes the lists of codes, taking every code as it is; the bytes must outlive the lists.
    explicit ReadingLists(std::string_view codes) { assign(codes, 0xfffe); }

    // True when every code of the run is -1 or 0..maxCode.
    static bool inRange(std::string_view codes, uint16_t maxCode) {
        size_t lists = 0;
        return scan(codes.data(), codes.size() / 2, maxCode, lists);
    }

    // Checks every code (-1 or 0..maxCode) and indexes the lists: one pass counts them and checks the
    // codes, a second writes the end of every list. With copy (room for the codes' bytes), the second
    // pass also copies the codes there and the lists are read from the copy. False, and no
    // lists, when a code is out of range; the bytes read must outlive the lists.
    bool assign(std::string_view codes, uint16_t maxCode, char* copy = nullptr) {
        ends_.reset();
        count_ = 0;
        const size_t n = codes.size() / 2;
        size_t lists = 0;
        if (!scan(codes.data(), n, maxCode, lists)) return false;
        // Eight more: the second pass writes eight places a turn and keeps those that close a list.
        ends_.reset(new uint32_t[lists + 8]);
        count_ = lists;
        if (copy) {
            index<true>(codes.data(), n, copy);
            codes_ = std::string_view(copy, 2 * n);
        } else {
            index<false>(codes.data(), n, nullptr);
            codes_ = codes;
        }
        return true;
    }

    size_t size() const { return count_; }
    ReadingList operator[](size_t i) const {
        const size_t start = i == 0 ? 0 : size_t{ends_[i - 1]} + 1;
        return ReadingList(codes_.data() + 2 * start, ends_[i] - start);
    }

private:
    // Checks the n codes at `codes` against maxCode and counts the -1 among them. -1 is 0xffff in
    // either byte order, so the codes are compared bytewise.
    static bool scan(const char* codes, size_t n, uint16_t maxCode, size_t& found) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(codes);
        const auto limit = static_cast<uint16_t>(maxCode + 1);
        bool inRange = true;
        found = 0;
        size_t i = 0;
#if defined(__SSE2__)
        if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
            // Eight codes a turn. In range: (code + 1) minus maxCode + 1, saturated at 0, is 0 (-1 wraps
            // to 0). Counting: the compare's bytes (0xff twice for each -1) summed as ones, two per code.
            const __m128i one16 = _mm_set1_epi16(1), top = _mm_set1_epi16(static_cast<int16_t>(limit));
            const __m128i ones = _mm_set1_epi32(-1), one8 = _mm_set1_epi8(1), zero = _mm_setzero_si128();
            __m128i over = zero, sums = zero;
            for (; n - i >= 8; i += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i));
                over = _mm_or_si128(over, _mm_subs_epu16(_mm_add_epi16(v, one16), top));
                sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi16(v, ones), one8), zero));
            }
            inRange = _mm_movemask_epi8(_mm_cmpeq_epi16(over, zero)) == 0xffff;
            alignas(16) uint64_t halves[2];
            _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums);
            found = static_cast<size_t>((halves[0] + halves[1]) / 2);
        }
#endif
        for (; i < n; ++i) {
            const auto code = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
            inRange &= static_cast<uint16_t>(code + 1) <= limit;
            found += (bytes[2 * i] & bytes[2 * i + 1]) == 0xff;
        }
        return inRange;
    }

    // Writes the index of every -1 among the n codes into ends_ (room for their number and eight
    // more); with Copy, the codes go to copy as well.
    template <bool Copy>
    void index(const char* codes, size_t n, char* copy) {
        uint32_t* const at = ends_.get();
        size_t found = 0, i = 0;
#if defined(__SSE2__)
        // Eight codes a turn: the byte mask of the -1 codes, narrowed to one bit per code, picks their
        // places from the table; all eight are written and the count moves past those kept.
        const __m128i ones = _mm_set1_epi32(-1), zero = _mm_setzero_si128();
        for (; n - i >= 8; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + 2 * i));
            if constexpr (Copy) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + 2 * i), v);
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(v, ones), zero)));
            const detail::Closings& c = detail::kClosings[mask & 0xffu];
            const __m128i places = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c.at)), zero);
            const __m128i base = _mm_set1_epi32(static_cast<int>(i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + found), _mm_add_epi32(_mm_unpacklo_epi16(places, zero), base));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + found + 4), _mm_add_epi32(_mm_unpackhi_epi16(places, zero), base));
            found += c.count;
        }
#endif
        for (; i < n; ++i) {
            const auto* b = reinterpret_cast<const unsigned char*>(codes + 2 * i);
            if constexpr (Copy) {
                copy[2 * i] = codes[2 * i];
                copy[2 * i + 1] = codes[2 * i + 1];
            }
            at[found] = static_cast<uint32_t>(i);
            found += (b[0] & b[1]) == 0xff;
        }
    }

    std::string_view codes_;
    std::unique_ptr<uint32_t[]> ends_;  // index of each list's closing -1 in the run
    size_t count_ = 0;
};

}  // namespace g2p
