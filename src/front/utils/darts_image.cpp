#include "front/utils/darts_image.h"

#include <darts.h>

#include "common/byte_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tts {

namespace {

using Trie = Darts::DoubleArrayImpl<char, unsigned char, int, unsigned int, Darts::Length<char>>;

// The trie's unit layout, handed to the library as its array.
struct Unit {
    int32_t base;
    uint32_t check;
};
static_assert(sizeof(Unit) == 8, "a trie unit is 8 bytes");

constexpr int64_t kByteSteps = 257;  // a base b steps to b + 1 .. b + 256, and b itself ends a key

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The validation of the header, in one pass over the units. The pass has no branch on
// the units: leaves and inner units alternate without pattern in a large trie, so each unit's faults
// and value are folded in by masks instead.
class UnitChecks {
public:
    // For a trie of n units (n at most 2^32 - 1: checks are 32-bit, and an image's byte count is a
    // uint32, far below that).
    explicit UnitChecks(uint32_t n) : room_(static_cast<int64_t>(n) - kByteSteps) {}

    // Folds in units 0 .. count - 1, read (8 bytes each, little-endian, unaligned) at `at`.
    void add(const char* at, uint32_t count) { scan<false>(at, nullptr, count); }
    // The same while each unit is written on to `to` (16-byte aligned) as it is read: the copy and
    // its check take one pass over the source. The copy is written past the cache:
    // a large trie is not read again at load, and its lookups come much later.
    void copy(const char* from, char* to, uint32_t count) { scan<true>(from, to, count); }

    bool passed() const { return faults_ == 0; }
    // The largest value a unit ending a key holds, -1 when none.
    int64_t top() const { return largest_; }

private:
    template <bool Copy>
    void scan(const char* at, char* to, uint32_t count) {
        uint32_t i = 0;
#if defined(__SSE2__)
        if constexpr (kLittleEndian) {
            // Four units a turn: their bases and checks gathered into one lane each.
            const __m128i limit = _mm_set1_epi32(static_cast<int32_t>(std::clamp<int64_t>(room_, -1, INT32_MAX)));
            const __m128i zero = _mm_setzero_si128();
            __m128i index = _mm_setr_epi32(0, 1, 2, 3);
            __m128i faultLanes = zero;
            __m128i top4 = _mm_set1_epi32(-1);
            for (; count - i >= 4; i += 4) {
                const char* unit = at + static_cast<size_t>(i) * sizeof(Unit);
                const __m128 lo = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(unit)));
                const __m128 hi = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(unit + 16)));
                if constexpr (Copy) {
                    char* out = to + static_cast<size_t>(i) * sizeof(Unit);
                    _mm_stream_ps(reinterpret_cast<float*>(out), lo);
                    _mm_stream_ps(reinterpret_cast<float*>(out + 16), hi);
                }
                const __m128i base = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
                const __m128i check = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
                const __m128i leaf = _mm_srai_epi32(base, 31);
                const __m128i leafFault = _mm_or_si128(_mm_xor_si128(check, index), _mm_cmpeq_epi32(index, zero));
                const __m128i innerFault = _mm_cmpgt_epi32(base, limit);
                faultLanes = _mm_or_si128(
                    faultLanes, _mm_or_si128(_mm_and_si128(leaf, leafFault), _mm_andnot_si128(leaf, innerFault)));
                const __m128i value = _mm_xor_si128(base, _mm_set1_epi32(-1));
                const __m128i higher = _mm_cmpgt_epi32(value, top4);
                top4 = _mm_or_si128(_mm_and_si128(higher, value), _mm_andnot_si128(higher, top4));
                index = _mm_add_epi32(index, _mm_set1_epi32(4));
            }
            if constexpr (Copy) _mm_sfence();
            alignas(16) int32_t lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), faultLanes);
            for (int32_t f : lanes) faults_ |= static_cast<uint32_t>(f);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), top4);
            for (int32_t v : lanes) largest_ = std::max(largest_, v);
        }
#endif
        for (; i < count; ++i) {
            const char* unit = at + static_cast<size_t>(i) * sizeof(Unit);
            const uint32_t index = i;
            if constexpr (Copy) std::memcpy(to + static_cast<size_t>(i) * sizeof(Unit), unit, sizeof(Unit));
            Unit u;
            if constexpr (kLittleEndian) {
                std::memcpy(&u, unit, sizeof(Unit));
            } else {
                Cursor one(unit, sizeof(Unit));
                u.base = one.i32();
                u.check = one.u32();
            }
            // All ones for a unit that ends a key (negative base), else zero.
            const uint32_t leaf = static_cast<uint32_t>(u.base >> 31);
            // A leaf must be checked by its own index and cannot be the root; an inner unit must leave
            // room for every byte step.
            const uint32_t leafFault = (u.check ^ index) | static_cast<uint32_t>(index == 0);
            const uint32_t innerFault = static_cast<uint32_t>(static_cast<int64_t>(u.base) > room_);
            faults_ |= (leaf & leafFault) | (~leaf & innerFault);
            // ~base is the stored value of a leaf and negative for an inner unit, which max then ignores.
            largest_ = std::max(largest_, ~u.base);
        }
    }

    int64_t room_;  // an inner unit's base may be at most n - 257 (no inner unit fits below 257 units)
    uint32_t faults_ = 0;
    int32_t largest_ = -1;
};

// The validation of `bytes` (8 bytes a unit; a shorter tail belongs to no unit) in one pass where they
// lie; `top` receives the largest value that a unit ending a key holds (-1 when none).
bool checkUnits(std::string_view bytes, int64_t& top) {
    top = -1;
    const size_t count = bytes.size() / sizeof(Unit);
    if (bytes.data() == nullptr || count == 0 || count > UINT32_MAX) return false;
    UnitChecks checks(static_cast<uint32_t>(count));
    checks.add(bytes.data(), static_cast<uint32_t>(count));
    top = checks.top();
    return checks.passed();
}

// The same validation while the units are copied to `to` (16-byte aligned), in the one pass that reads
// them.
bool copyCheckedUnits(std::string_view bytes, char* to, int64_t& top) {
    top = -1;
    const size_t count = bytes.size() / sizeof(Unit);
    if (bytes.data() == nullptr || count == 0 || count > UINT32_MAX) return false;
    UnitChecks checks(static_cast<uint32_t>(count));
    checks.copy(bytes.data(), to, static_cast<uint32_t>(count));
    top = checks.top();
    return checks.passed();
}

int64_t largestValue(const Unit* units, size_t count) {
    int64_t top = -1;
    for (size_t i = 0; i < count; ++i)
        if (units[i].base < 0) top = std::max<int64_t>(top, -static_cast<int64_t>(units[i].base) - 1);
    return top;
}

}  // namespace

bool validDoubleArrayUnits(const void* units, size_t count) {
    int64_t top = -1;
    if (!units || count > static_cast<size_t>(-1) / sizeof(Unit)) return false;
    return checkUnits(std::string_view(static_cast<const char*>(units), count * sizeof(Unit)), top);
}

struct DartsImage::Impl {
    // A copy of a loaded image's units, when they are not searched in place (a large one on huge pages).
    ByteBuffer owned;
    bool inPlace = false;
    int64_t maxValue = -1;
    std::unique_ptr<Trie> trie = std::make_unique<Trie>();
};

DartsImage::DartsImage() : impl_(std::make_unique<Impl>()) {}
DartsImage::~DartsImage() = default;
DartsImage::DartsImage(DartsImage&&) noexcept = default;
DartsImage& DartsImage::operator=(DartsImage&&) noexcept = default;

void DartsImage::clear() {
    if (!impl_) impl_ = std::make_unique<Impl>();
    impl_->trie->clear();
    impl_->owned.reset();
    impl_->inPlace = false;
    impl_->maxValue = -1;
}

size_t DartsImage::size() const { return impl_ ? impl_->trie->size() : 0; }
int64_t DartsImage::maxValue() const { return impl_ ? impl_->maxValue : -1; }
bool DartsImage::inPlace() const { return impl_ && impl_->inPlace; }

bool DartsImage::load(Cursor& cursor) {
    const uint32_t n = cursor.u32();
    if (!cursor.ok()) {
        clear();
        return false;
    }
    return loadUnits(cursor, n);
}

bool DartsImage::loadUnits(Cursor& cursor, uint32_t byteCount) {
    clear();
    const std::string_view bytes = cursor.bytes(byteCount);
    if (!cursor.ok()) return false;
    const size_t count = bytes.size() / sizeof(Unit);
    if (count == 0) return true;  // no units: an empty trie

    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    int64_t top = -1;
    Unit* units = nullptr;
    if (kLittleEndian && cursor.retained() && reinterpret_cast<uintptr_t>(raw) % alignof(Unit) == 0) {
        if (!checkUnits(bytes, top)) {
            cursor.fail();
            return false;
        }
        // The trie only reads its array: the const is the image's, never written through.
        units = reinterpret_cast<Unit*>(const_cast<unsigned char*>(raw));
        impl_->inPlace = true;
    } else {
        if (!impl_->owned.allocate(count * sizeof(Unit))) {
            cursor.fail();
            return false;
        }
        units = reinterpret_cast<Unit*>(impl_->owned.data());
        bool passed = false;
        if (kLittleEndian) {
            passed = copyCheckedUnits(bytes, impl_->owned.data(), top);
        } else {
            passed = checkUnits(bytes, top);
            Cursor c(bytes);
            for (size_t i = 0; i < count; ++i) {
                units[i].base = c.i32();
                units[i].check = c.u32();
            }
        }
        if (!passed) {
            impl_->owned.reset();
            cursor.fail();
            return false;
        }
    }
    impl_->trie->set_array(units, count);
    impl_->maxValue = top;
    return true;
}

bool DartsImage::build(const std::vector<std::string>& sortedKeys) { return buildWith(sortedKeys, nullptr); }

bool DartsImage::build(const std::vector<std::string>& sortedKeys, const std::vector<int>& values) {
    if (values.size() != sortedKeys.size()) {
        clear();
        return false;
    }
    for (int v : values)
        if (v < 0) {
            clear();
            return false;
        }
    return buildWith(sortedKeys, values.data());
}

bool DartsImage::buildWith(const std::vector<std::string>& sortedKeys, const int* values) {
    clear();
    if (sortedKeys.empty()) return true;
    std::vector<const char*> keys;
    keys.reserve(sortedKeys.size());
    for (const std::string& k : sortedKeys) keys.push_back(k.c_str());
    for (size_t i = 1; i < keys.size(); ++i)
        if (std::strcmp(keys[i - 1], keys[i]) >= 0) return false;
    // A fresh trie for every build: the library keeps a failed build's error state.
    auto fresh = std::make_unique<Trie>();
    if (fresh->build(keys.size(), keys.data(), nullptr, values) != 0) return false;
    impl_->trie = std::move(fresh);
    impl_->maxValue = largestValue(static_cast<const Unit*>(impl_->trie->array()), impl_->trie->size());
    return true;
}

int DartsImage::exactMatchSearch(const char* key) const {
    if (!key) return -1;
    return exactMatchSearch(std::string_view(key));
}

int DartsImage::exactMatchSearch(std::string_view key) const {
    if (empty()) return -1;
    // The library takes a zero length as "up to the NUL", so the empty key goes in as "".
    if (key.empty()) return impl_->trie->exactMatchSearch<int>("", 0);
    return impl_->trie->exactMatchSearch<int>(key.data(), key.size());
}

size_t DartsImage::commonPrefixSearch(const char* key, int* results, size_t slots) const {
    if (!key) return 0;
    return commonPrefixSearch(std::string_view(key), results, slots);
}

size_t DartsImage::commonPrefixSearch(std::string_view key, int* results, size_t slots) const {
    if (empty()) return 0;
    if (!results) slots = 0;
    int dummy = 0;
    int* out = results ? results : &dummy;
    if (key.empty()) return impl_->trie->commonPrefixSearch<int>("", out, slots, 0);
    return impl_->trie->commonPrefixSearch<int>(key.data(), out, slots, key.size());
}

DartsImage::PrefixMatches DartsImage::commonPrefixSearch(std::string_view key) const {
    PrefixMatches m;
    m.count = commonPrefixSearch(key, m.values.data(), m.values.size());
    return m;
}

std::vector<std::pair<int32_t, uint32_t>> DartsImage::units() const {
    std::vector<std::pair<int32_t, uint32_t>> out;
    if (empty()) return out;
    const auto* u = static_cast<const Unit*>(impl_->trie->array());
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i) out.emplace_back(u[i].base, u[i].check);
    return out;
}

}  // namespace tts
