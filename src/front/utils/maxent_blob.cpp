#include "front/utils/maxent_blob.h"

#include <algorithm>
#include <cmath>

namespace util::maxent {

namespace {

int64_t readCount(tts::Cursor& c, CountWidth width) {
    const uint64_t raw = c.u64();
    if (width == CountWidth::Low32) return static_cast<int32_t>(static_cast<uint32_t>(raw & 0xffffffffu));
    return static_cast<int64_t>(raw);
}

}  // namespace

bool readBlob(tts::Cursor& c, const std::vector<std::string>& featureNames, const BlobFormat& format, Blob& out) {
    out = Blob{};
    const CountWidth width = format.width;
    const size_t earlier = format.earlierClasses ? format.earlierClasses->size() : 0;
    const std::string_view rawName = c.bytes(20);
    out.name.assign(rawName.data(), std::find(rawName.begin(), rawName.end(), '\0') - rawName.begin());
    const int64_t F = std::max<int64_t>(0, readCount(c, width));
    // Each feature entry takes at least two bytes: a count past the buffer cannot be real.
    if (!c.ok() || static_cast<uint64_t>(F) > c.remaining() / 2) {
        c.fail();
        return false;
    }
    std::vector<std::string> features;
    features.reserve(static_cast<size_t>(F));
    for (int64_t i = 0; i < F; ++i) {
        const int t = c.i8();
        const int n = c.i8();
        const std::string_view value = c.bytes(n < 0 ? 0 : static_cast<size_t>(n));
        if (!c.ok() || t < 0 || static_cast<size_t>(t) >= featureNames.size() || n < 0) {
            c.fail();
            return false;
        }
        features.push_back(featureNames[static_cast<size_t>(t)] + "=" + std::string(value));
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
        out.classes.emplace_back(c.bytes(static_cast<size_t>(m)));
    }
    std::vector<std::string> keys;
    for (int64_t i = 0; i < F; ++i) {
        const int k = c.i8();
        for (int j = 0; j < k; ++j) {
            const int idx = c.i8();
            if (!c.ok() || idx < 0 || static_cast<size_t>(idx) >= earlier + out.classes.size()) {
                c.fail();
                return false;
            }
            const std::string& label = static_cast<size_t>(idx) < earlier ? (*format.earlierClasses)[static_cast<size_t>(idx)]
                                                                           : out.classes[static_cast<size_t>(idx) - earlier];
            keys.push_back(features[static_cast<size_t>(i)] + "_" + label);
        }
    }
    c.u64();  // the number of weights: one is read per key instead
    if (!c.ok() || keys.size() > c.remaining() / 4) {
        c.fail();
        return false;
    }
    out.weights.reserve(keys.size());
    for (std::string& k : keys) out.weights.emplace_back(std::move(k), static_cast<double>(c.f32()));
    return c.ok();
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
