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
        // -1 is 0xffff in either byte order: the ends are found bytewise, the count first.
        const auto* bytes = reinterpret_cast<const unsigned char*>(codes.data());
        const size_t n = codes.size() / 2;
        size_t lists = 0;
        for (size_t i = 0; i < n; ++i) lists += (bytes[2 * i] & bytes[2 * i + 1]) == 0xff;
        ends_.resize(lists);
        size_t k = 0;
        for (size_t i = 0; i < n && k < lists; ++i) {
            ends_[k] = static_cast<uint32_t>(i);
            k += (bytes[2 * i] & bytes[2 * i + 1]) == 0xff;
        }
    }

    size_t size() const { return ends_.size(); }
    ReadingList operator[](size_t i) const {
        const size_t start = i == 0 ? 0 : size_t{ends_[i - 1]} + 1;
        return ReadingList(codes_.data() + 2 * start, ends_[i] - start);
    }

private:
    std::string_view codes_;
    std::vector<uint32_t> ends_;  // index of each list's closing -1 in the run
};

}  // namespace g2p
