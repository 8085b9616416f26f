// An owned, uninitialised byte buffer for model images that a reader keeps for the life of a voice.
//
// The bytes start on a 64-byte boundary, so every fixed-width field at an aligned offset of the image
// is aligned in memory too. Large buffers (4 MB and more) start on a 2 MB boundary and are offered to
// the kernel's transparent huge pages: filling one then takes a few page faults instead of one per
// 4 KB, which is most of the cost of copying a model image into fresh memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace tts {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(ByteBuffer&& other) noexcept : bytes_(std::move(other.bytes_)), size_(other.size_) { other.size_ = 0; }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        other.size_ = 0;
        return *this;
    }

    // Replaces the buffer with n uninitialised bytes; false (and an empty buffer) when they cannot be
    // had.
    bool allocate(size_t n) noexcept;
    // Replaces the buffer with a copy of bytes; false (and an empty buffer) when it cannot be had. A
    // large copy (4 MB and more) is written past the cache.
    bool assign(std::string_view bytes) noexcept;
    void reset() noexcept;

    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {bytes_.get(), size_}; }

private:
    struct Free {
        void operator()(char* p) const noexcept;
    };
    std::unique_ptr<char, Free> bytes_;
    size_t size_ = 0;
};

}  // namespace tts
