// Bounded, little-endian reader over a model buffer.
//
// Every model reader in the library takes a Cursor: a view of [begin, end) with a read position and a
// sticky failure flag. A read that would pass the end fails the cursor, leaves the position where it
// was and yields zero / an empty view; every later read fails too, so a reader can read a whole record
// and check ok() once. Values are little-endian and unaligned. The cursor never owns the memory; a
// cursor marked retained() promises that its bytes stay, unchanged, for as long as the readers it feeds
// live, so that they may keep views into the bytes instead of copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace tts {

// The little-endian, unaligned value of type T at p (the caller has checked that sizeof(T) bytes lie
// there): the one decoding of fixed-width fields, shared by the cursor and by tables read in place.
template <class T>
T loadLittle(const void* p) {
    static_assert(std::is_arithmetic_v<T>, "loadLittle takes integers and floats");
    using U = std::conditional_t<sizeof(T) == 1, uint8_t,
              std::conditional_t<sizeof(T) == 2, uint16_t,
              std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    const auto* b = static_cast<const unsigned char*>(p);
    U v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
    T out;
    std::memcpy(&out, &v, sizeof(T));
    return out;
}

// The value of type T at `index` (counted in values) of a table of little-endian values viewed in
// place; the caller keeps index below the table's size() / sizeof(T).
template <class T>
T tableAt(std::string_view table, size_t index) {
    return loadLittle<T>(table.data() + index * sizeof(T));
}

class Cursor {
public:
    Cursor() = default;
    Cursor(const void* data, size_t size)
        : begin_(static_cast<const unsigned char*>(data)), pos_(begin_), end_(begin_ + (data ? size : 0)) {}
    Cursor(const char* begin, const char* end)
        : Cursor(begin, (begin && end >= begin) ? static_cast<size_t>(end - begin) : 0) {}
    explicit Cursor(std::string_view bytes) : Cursor(bytes.data(), bytes.size()) {}

    bool ok() const { return !failed_; }
    bool failed() const { return failed_; }
    explicit operator bool() const { return ok(); }
    // Marks the cursor failed (a reader found an inconsistent field).
    void fail() { failed_ = true; }

    // The bytes outlive every reader fed from this cursor (its owner keeps them): readers may view them
    // in place. Copies and sub-cursors keep the mark; a fresh cursor is not retained.
    Cursor& markRetained() {
        retained_ = true;
        return *this;
    }
    bool retained() const { return retained_; }

    size_t size() const { return static_cast<size_t>(end_ - begin_); }
    size_t position() const { return static_cast<size_t>(pos_ - begin_); }
    size_t remaining() const { return failed_ ? 0 : static_cast<size_t>(end_ - pos_); }
    bool atEnd() const { return pos_ == end_; }
    const char* begin() const { return reinterpret_cast<const char*>(begin_); }
    const char* here() const { return reinterpret_cast<const char*>(pos_); }
    const char* end() const { return reinterpret_cast<const char*>(end_); }

    // True when n more bytes can be read; fails the cursor otherwise.
    bool need(size_t n) {
        if (failed_ || n > static_cast<size_t>(end_ - pos_)) {
            failed_ = true;
            return false;
        }
        return true;
    }
    bool skip(size_t n) {
        if (!need(n)) return false;
        pos_ += n;
        return true;
    }
    // Moves to an absolute offset (at most size()).
    bool seek(size_t offset) {
        if (failed_ || offset > size()) {
            failed_ = true;
            return false;
        }
        pos_ = begin_ + offset;
        return true;
    }

    // Fixed-width little-endian integers and IEEE floats.
    template <class T>
    bool read(T& out) {
        static_assert(std::is_arithmetic_v<T>, "Cursor::read takes integers and floats");
        if (!need(sizeof(T))) {
            out = T{};
            return false;
        }
        out = loadLittle<T>(pos_);
        pos_ += sizeof(T);
        return true;
    }
    template <class T>
    T get() {
        T v{};
        read(v);
        return v;
    }
    uint8_t u8() { return get<uint8_t>(); }
    uint16_t u16() { return get<uint16_t>(); }
    uint32_t u32() { return get<uint32_t>(); }
    uint64_t u64() { return get<uint64_t>(); }
    int8_t i8() { return get<int8_t>(); }
    int16_t i16() { return get<int16_t>(); }
    int32_t i32() { return get<int32_t>(); }
    int64_t i64() { return get<int64_t>(); }
    float f32() { return get<float>(); }
    double f64() { return get<double>(); }

    // count values of T into dst (little-endian each).
    template <class T>
    bool readArray(T* dst, size_t count) {
        if (count > 0 && (count > remaining() / sizeof(T))) {
            failed_ = true;
            return false;
        }
        for (size_t i = 0; i < count; ++i) read(dst[i]);
        return ok();
    }

    // n raw bytes: copied into dst, or viewed in place.
    bool readBytes(void* dst, size_t n) {
        if (!need(n)) return false;
        if (n) std::memcpy(dst, pos_, n);
        pos_ += n;
        return true;
    }
    std::string_view bytes(size_t n) {
        if (!need(n)) return {};
        std::string_view v(reinterpret_cast<const char*>(pos_), n);
        pos_ += n;
        return v;
    }
    // A 32-bit little-endian byte count followed by that many bytes.
    std::string_view block32() {
        const uint32_t n = u32();
        return ok() ? bytes(n) : std::string_view{};
    }
    std::string string32() { return std::string(block32()); }

    // A cursor over the next n bytes; this cursor moves past them. Failure of one does not fail the other.
    Cursor sub(size_t n) {
        std::string_view v = bytes(n);
        Cursor c(v.data(), v.size());
        if (failed_) c.failed_ = true;
        c.retained_ = retained_;
        return c;
    }

private:
    const unsigned char* begin_ = nullptr;
    const unsigned char* pos_ = nullptr;
    const unsigned char* end_ = nullptr;
    bool failed_ = false;
    bool retained_ = false;
};

}  // namespace tts
