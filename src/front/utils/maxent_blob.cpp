#include "front/utils/maxent_blob.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace util::maxent {

namespace {

int64_t readCount(tts::Cursor& c, CountWidth width) {
    const uint64_t raw = c.u64();
    if (width == CountWidth::Low32) return static_cast<int32_t>(static_cast<uint32_t>(raw & 0xffffffffu));
    return static_cast<int64_t>(raw);
}

// Walks one blob, checking every index, count and length against the buffer and the tables; the
// visitor sees each feature (template index, value), each (feature, class index) pair and, last, the
// cursor standing at the pairs' weights (their count given). Name and labels go to the caller.
template <class Visitor>
bool walkBlob(tts::Cursor& c, size_t featureNameCount, const BlobFormat& format, std::string& name,
              std::vector<std::string>& classes, Visitor& visit) {
    const CountWidth width = format.width;
    const size_t earlier = format.earlierClasses ? format.earlierClasses->size() : 0;
    const std::string_view rawName = c.bytes(20);
    name.assign(rawName.data(), std::find(rawName.begin(), rawName.end(), '\0') - rawName.begin());
    const int64_t F = std::max<int64_t>(0, readCount(c, width));
    // Each feature entry takes at least two bytes: a count past the buffer cannot be real.
    if (!c.ok() || static_cast<uint64_t>(F) > c.remaining() / 2) {
        c.fail();
        return false;
    }
    visit.featureCount(static_cast<size_t>(F));
    {
        // Stepped through where the entries lie: (int8 template, int8 n, n bytes of value) each.
        const char* const start = c.here();
        const size_t size = c.remaining();
        size_t at = 0;
        for (int64_t i = 0; i < F; ++i) {
            if (size - at < 2) {
                c.fail();
                return false;
            }
            const int t = static_cast<int8_t>(start[at]);
            const int n = static_cast<int8_t>(start[at + 1]);
            at += 2;
            if (t < 0 || static_cast<size_t>(t) >= featureNameCount || n < 0 || static_cast<size_t>(n) > size - at) {
                c.fail();
                return false;
            }
            visit.feature(static_cast<size_t>(t), std::string_view(start + at, static_cast<size_t>(n)));
            at += static_cast<size_t>(n);
        }
        c.skip(at);
    }
    const int64_t C = std::max<int64_t>(0, readCount(c, width));
    if (!c.ok() || static_cast<uint64_t>(C) > c.remaining() / 8) {
        c.fail();
        return false;
    }
    for (int64_t i = 0; i < C; ++i) {
        const int64_t m = readCount(c, width);
        if (!c.ok() || m < 0 || static_cast<uint64_t>(m) > c.remaining() || static_cast<uint64_t>(m) > format.maxLabelLength) {
            c.fail();
            return false;
        }
        classes.emplace_back(c.bytes(static_cast<size_t>(m)));
    }
    size_t pairs = 0;
    {
        // Per feature an int8 count k (none when not positive), then k int8 class indexes.
        const char* const start = c.here();
        const size_t size = c.remaining();
        const size_t labels = earlier + classes.size();
#if defined(__SSE2__)
        // The largest good index as int8: -1 (none is good) without labels, 127 for 128 or more.
        const __m128i lastLabel = _mm_set1_epi8(static_cast<char>(static_cast<int>(std::min<size_t>(labels, 128)) - 1));
#endif
        size_t at = 0;
        for (int64_t i = 0; i < F; ++i) {
            if (at == size) {
                c.fail();
                return false;
            }
            const int k = static_cast<int8_t>(start[at++]);
            if (k <= 0) continue;
            if (static_cast<size_t>(k) > size - at) {
                c.fail();
                return false;
            }
            bool checked = false;
#if defined(__SSE2__)
            if constexpr (Visitor::kChecksOnly) {
                // Up to sixteen indexes at once, where sixteen bytes can be read: an index is bad when
                // negative or above the last label (every index past 127 is negative as int8).
                if (k <= 16 && size - at >= 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at));
                    const __m128i bad = _mm_or_si128(_mm_cmpgt_epi8(_mm_setzero_si128(), v), _mm_cmpgt_epi8(v, lastLabel));
                    if (static_cast<unsigned>(_mm_movemask_epi8(bad)) & ((1u << k) - 1)) {
                        c.fail();
                        return false;
                    }
                    checked = true;
                }
            }
#endif
            for (int j = 0; !checked && j < k; ++j) {
                const int idx = static_cast<int8_t>(start[at + static_cast<size_t>(j)]);
                if (idx < 0 || static_cast<size_t>(idx) >= labels) {
                    c.fail();
                    return false;
                }
                visit.pair(static_cast<size_t>(i), static_cast<size_t>(idx), earlier);
            }
            at += static_cast<size_t>(k);
            pairs += static_cast<size_t>(k);
        }
        c.skip(at);
    }
    c.u64();  // the number of weights: one is read per pair instead
    if (!c.ok() || pairs > c.remaining() / 4) {
        c.fail();
        return false;
    }
    visit.weights(c, pairs);
    return c.ok();
}

// Builds the blob's weights with their keys.
struct Builder {
    static constexpr bool kChecksOnly = false;
    const std::vector<std::string>& names;
    const std::vector<std::string>* earlierClasses;
    Blob& out;
    std::vector<std::string> features;
    std::vector<std::string> keys;

    void featureCount(size_t n) { features.reserve(n); }
    void feature(size_t t, std::string_view value) { features.push_back(names[t] + "=" + std::string(value)); }
    void pair(size_t f, size_t idx, size_t earlier) {
        const std::string& label = idx < earlier ? (*earlierClasses)[idx] : out.classes[idx - earlier];
        keys.push_back(features[f] + "_" + label);
    }
    void weights(tts::Cursor& c, size_t) {
        out.weights.reserve(keys.size());
        for (std::string& k : keys) out.weights.emplace_back(std::move(k), static_cast<double>(c.f32()));
    }
};

// Only walks: the checks, the name and the labels.
struct Checker {
    static constexpr bool kChecksOnly = true;
    void featureCount(size_t) {}
    void feature(size_t, std::string_view) {}
    void pair(size_t, size_t, size_t) {}
    void weights(tts::Cursor& c, size_t pairs) { c.skip(pairs * 4); }
};

}  // namespace

bool readBlob(tts::Cursor& c, const std::vector<std::string>& featureNames, const BlobFormat& format, Blob& out) {
    out = Blob{};
    Builder builder{featureNames, format.earlierClasses, out, {}, {}};
    return walkBlob(c, featureNames.size(), format, out.name, out.classes, builder);
}

bool checkBlob(tts::Cursor& c, size_t featureNameCount, const BlobFormat& format, std::string& name,
               std::vector<std::string>& classes) {
    name.clear();
    classes.clear();
    Checker checker;
    return walkBlob(c, featureNameCount, format, name, classes, checker);
}

bool DeferredBlob::keep(std::string_view blob, bool bytesStay) {
    if (bytesStay) {
        bytes_ = blob;
        return true;
    }
    if (!copy_.assign(blob)) return false;
    bytes_ = copy_.view();
    return true;
}

std::vector<double> softmax(const std::vector<double>& scores) {
    std::vector<double> p(scores.size());
    if (scores.empty()) return p;
    const double top = *std::max_element(scores.begin(), scores.end());
    double z = 0.0;
    for (size_t i = 0; i < scores.size(); ++i) z += (p[i] = std::exp(scores[i] - top));
    const double inv = 1.0 / z;
    for (double& v : p) v *= inv;
    return p;
}

}  // namespace util::maxent
