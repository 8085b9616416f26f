// Arbitrary frame values (NaN, infinities, huge or tiny numbers) and push sizes through the streaming
// vocoder and the per-frame conversions: nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vocoder/frame_conversion.h"
#include "vocoder/mlpg.h"
#include "vocoder/pipevocoder_wrapper.h"

namespace {
constexpr int kDim = 48;

pipevocoder& vocoder() {
    static pipevocoder* pv = [] {
        auto* p = new pipevocoder;
        p->init(32, 2, kDim);
        return p;
    }();
    return *pv;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int block = 1 + data[0] % 40;  // also pushes larger than the block size
    const bool direct = data[1] & 1;
    data += 2;
    size -= 2;
    const size_t frames = std::min<size_t>(size / (kDim * sizeof(float)), 200);
    std::vector<float> f(frames * kDim);
    if (frames) std::memcpy(f.data(), data, f.size() * sizeof(float));

    std::vector<float> row(513);
    for (size_t k = 0; k < frames; ++k) {
        mcep2cep(f.data() + k * kDim + 7, 1024, row.data(), 40, 0.42f);
        dcep2cep(f.data() + k * kDim + 7, 40, row.data(), 513);
    }
    std::vector<float> copy = f;
    do_mlpg(copy.data(), static_cast<int>(frames), kDim);

    pipevocoder& pv = vocoder();
    pv.reset(1.0f, 1.0f, 1.0f, direct, 0, nullptr, nullptr, nullptr);
    std::vector<short> pcm;
    const int n = static_cast<int>(frames);
    int s = 0;
    do {
        const int c = std::min(block, n - s);
        pv.push_and_get(c > 0 ? f.data() + static_cast<size_t>(s) * kDim : nullptr, c, pcm, s + c >= n, true);
        s += c;
    } while (s < n);
    return 0;
}
