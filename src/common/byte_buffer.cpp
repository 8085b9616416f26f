#include "common/byte_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tts {

namespace {

constexpr size_t kSmallAlignment = 64;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugeFrom = size_t{4} << 20;

// Copies n bytes to `to` (on a huge-page boundary) with stores that bypass the cache: a model image
// this large is not read again while it is loaded, and the stores then cost no reads of the
// fresh memory they fill.
void copyPastCache(char* to, const char* from, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; n - i >= 64; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
    }
    _mm_sfence();
#endif
    std::memcpy(to + i, from + i, n - i);
}

}  // namespace

void ByteBuffer::Free::operator()(char* p) const noexcept { std::free(p); }

bool ByteBuffer::allocate(size_t n) noexcept {
    reset();
    if (n == 0) return true;
    const bool huge = n >= kHugeFrom;
    const size_t alignment = huge ? kHugePage : kSmallAlignment;
    if (n > static_cast<size_t>(-1) - alignment) return false;
    const size_t rounded = (n + alignment - 1) / alignment * alignment;
    void* p = nullptr;
    if (posix_memalign(&p, alignment, rounded) != 0 || p == nullptr) return false;
    // Only advice: a kernel without huge pages leaves the buffer as it is.
    if (huge) madvise(p, rounded, MADV_HUGEPAGE);
    bytes_.reset(static_cast<char*>(p));
    size_ = n;
    return true;
}

bool ByteBuffer::assign(std::string_view bytes) noexcept {
    if (!allocate(bytes.size())) return false;
    if (bytes.size() >= kHugeFrom) {
        copyPastCache(bytes_.get(), bytes.data(), bytes.size());
    } else if (!bytes.empty()) {
        std::memcpy(bytes_.get(), bytes.data(), bytes.size());
    }
    return true;
}

void ByteBuffer::reset() noexcept {
    bytes_.reset();
    size_ = 0;
}

}  // namespace tts
