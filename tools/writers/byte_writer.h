// Little-endian byte writer shared by every model writer in tools/ (the mirror of tts::Cursor).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tts::tools {

class ByteWriter {
public:
    template <class T>
    ByteWriter& put(T v) {
        static_assert(std::is_arithmetic_v<T>, "ByteWriter::put takes integers and floats");
        using U = std::conditional_t<sizeof(T) == 1, uint8_t,
                  std::conditional_t<sizeof(T) == 2, uint16_t,
                  std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
        U u;
        std::memcpy(&u, &v, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) buf_.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
        return *this;
    }
    ByteWriter& u8(uint8_t v) { return put(v); }
    ByteWriter& u16(uint16_t v) { return put(v); }
    ByteWriter& u32(uint32_t v) { return put(v); }
    ByteWriter& u64(uint64_t v) { return put(v); }
    ByteWriter& i16(int16_t v) { return put(v); }
    ByteWriter& i32(int32_t v) { return put(v); }
    ByteWriter& i64(int64_t v) { return put(v); }
    ByteWriter& f32(float v) { return put(v); }
    ByteWriter& f64(double v) { return put(v); }

    template <class T>
    ByteWriter& array(const T* p, size_t n) {
        for (size_t i = 0; i < n; ++i) put(p[i]);
        return *this;
    }
    template <class T>
    ByteWriter& array(const std::vector<T>& v) { return array(v.data(), v.size()); }

    ByteWriter& bytes(const void* p, size_t n) {
        const char* c = static_cast<const char*>(p);
        buf_.insert(buf_.end(), c, c + n);
        return *this;
    }
    ByteWriter& bytes(std::string_view s) { return bytes(s.data(), s.size()); }
    ByteWriter& zeros(size_t n) {
        buf_.insert(buf_.end(), n, '\0');
        return *this;
    }
    // A 32-bit byte count, then the bytes (what Cursor::block32 reads).
    ByteWriter& block32(std::string_view s) {
        u32(static_cast<uint32_t>(s.size()));
        return bytes(s);
    }

    // Reserves a 32-bit field to be filled in later with patch32 (for lengths known only afterwards).
    size_t reserve32() {
        const size_t at = buf_.size();
        u32(0);
        return at;
    }
    void patch32(size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) buf_[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    }

    size_t size() const { return buf_.size(); }
    const std::vector<char>& data() const { return buf_; }
    std::vector<char> take() { return std::move(buf_); }
    std::string str() const { return std::string(buf_.begin(), buf_.end()); }

private:
    std::vector<char> buf_;
};

// Writes bytes to a file; false on any failure.
bool writeFile(const std::string& path, const std::vector<char>& bytes);
bool readFile(const std::string& path, std::vector<char>& bytes);

// Writes every file or none: each to PATH.tmp first, renamed into place only when all were written; on
// failure no temporary file is left and *error names the file that failed.
bool writeAllOrNone(const std::vector<std::pair<std::string, std::string>>& files, std::string* error);

}  // namespace tts::tools
