// The reading lists of the pronunciation block, read where their codes lie: a run of little-endian
// int16 codes in which -1 closes a list and any other code c is the syllable c / 6 with tone c % 6 + 1
// (codes after the last -1 belong to no list). Only the end of every list is indexed; a syllable is
// decoded when it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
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

// Every list of one run of codes that was checked at load.
class ReadingLists {
public:
    ReadingLists() = default;
    // Indexes the lists of codes (one pass); the bytes must outlive the lists.
    explicit ReadingLists(std::string_view codes) : codes_(codes) {
        const size_t n = codes.size() / 2;
        ends_.resize(closings(codes.data(), n, nullptr));
        closings(codes.data(), n, ends_.data());
    }

    size_t size() const { return ends_.size(); }
    ReadingList operator[](size_t i) const {
        const size_t start = i == 0 ? 0 : size_t{ends_[i - 1]} + 1;
        return ReadingList(codes_.data() + 2 * start, ends_[i] - start);
    }

private:
    // The number of -1 codes among the n at `codes`; with `at`, their indexes are written there too.
    // -1 is 0xffff in either byte order, so the codes are compared bytewise.
    static size_t closings(const char* codes, size_t n, uint32_t* at) {
        size_t found = 0, i = 0;
#if defined(__SSE2__)
        // Eight codes a turn. Counting: the compare's bytes (0xff twice for each -1) summed as ones,
        // two per code. Writing: one mask bit per code (the even bits of the byte mask).
        const __m128i ones = _mm_set1_epi32(-1);
        if (!at) {
            const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
            __m128i sums = zero;
            for (; n - i >= 8; i += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + 2 * i));
                sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi16(v, ones), one), zero));
            }
            alignas(16) uint64_t halves[2];
            _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums);
            found = static_cast<size_t>((halves[0] + halves[1]) / 2);
        } else {
            for (; n - i >= 8; i += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + 2 * i));
                auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, ones))) & 0x5555u;
                for (; mask; mask &= mask - 1) at[found++] = static_cast<uint32_t>(i + (__builtin_ctz(mask) >> 1));
            }
        }
#endif
        for (; i < n; ++i) {
            const auto* b = reinterpret_cast<const unsigned char*>(codes + 2 * i);
            if ((b[0] & b[1]) != 0xff) continue;
            if (at) at[found] = static_cast<uint32_t>(i);
            ++found;
        }
        return found;
    }

    std::string_view codes_;
    std::vector<uint32_t> ends_;  // index of each list's closing -1 in the run
};

}  // namespace g2p
