// Synthetic acoustic frames for the vocoder tests.
#pragma once

#include <cmath>
#include <vector>

namespace voctest {

constexpr int kDim = 48;

struct FrameShape {
    int count = 100;
    float f0 = 120.0f;           // Hz of voiced frames
    int voicedRun = 2;           // voiced frames per run (0: all unvoiced, -1: all voiced)
    int unvoicedGap = 1;         // unvoiced frames between runs
    float c0 = 5.0f;             // mel-cepstrum c0
    float bap = -20.0f;          // band aperiodicities (dB-like units, negative: mostly periodic)
};

// Frames with voiced runs of shape.voicedRun frames separated by shape.unvoicedGap unvoiced frames, a
// slowly moving envelope and F0 contour.
inline std::vector<float> makeFrames(const FrameShape& s) {
    std::vector<float> f(static_cast<size_t>(s.count) * kDim, 0.0f);
    const int period = s.voicedRun > 0 ? s.voicedRun + s.unvoicedGap : 1;
    for (int k = 0; k < s.count; ++k) {
        float* p = f.data() + static_cast<size_t>(k) * kDim;
        bool voiced = s.voicedRun < 0 || (s.voicedRun > 0 && (k % period) < s.voicedRun);
        p[0] = voiced ? 0.9f : 0.1f;
        p[1] = std::log(s.f0 * (1.0f + 0.1f * std::sin(0.05f * k)));
        p[2] = 0.0f;
        p[3] = 0.0f;
        p[4] = s.bap * 0.001f;
        p[5] = s.bap * 0.002f;
        p[6] = s.bap * 0.003f;
        p[7] = s.c0 + 0.3f * std::sin(0.11f * k);
        for (int i = 1; i <= 40; ++i) p[7 + i] = 0.3f * std::cos(0.07f * k + i) / static_cast<float>(i);
    }
    return f;
}

}  // namespace voctest
