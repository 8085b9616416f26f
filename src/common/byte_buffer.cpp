#include "common/byte_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace tts {

namespace {

constexpr size_t kSmallAlignment = 64;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugeFrom = size_t{4} << 20;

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
    if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
    return true;
}

void ByteBuffer::reset() noexcept {
    bytes_.reset();
    size_ = 0;
}

}  // namespace tts
