/*
 * Supplies small numeric steps for a vocoder: filtering, coefficient conversion, noise, pitch
 * lookup and resampling. They can be called independently; what has to last between calls lives
 * with the caller, in the delay line of poledf and in the noise fields of the vocoder record.
 */
#include "htslib/hts_filter.h"

#include <cmath>
#include <cstring>

#include "htslib/hts_vocoder.h"

namespace tts::hts {

float poledf(float x, const float* a, int m, float* d) {
    float y = x;
    for (int k = 1; k <= m; ++k) y -= a[k] * d[k - 1];
    // Shifts from the oldest value down, so none is overwritten before it is copied. With a[1] =
    // 0.5, a[2] = 0.25, d = {2, 4} and x = 3, y is 1 and d becomes {1, 2}.
    for (int k = m - 1; k >= 1; --k) d[k] = d[k - 1];
    if (m > 0) d[0] = y;
    return y;
}

void HTS_mcep_to_mlsa(const float* in, float* out, int m, float alpha) {
    if (m < 0) return;
    if (alpha == 0.0f) {
        if (in != out) std::memmove(out, in, sizeof(float) * static_cast<size_t>(m + 1));
        return;
    }
    // Runs downwards because each value needs the converted one above it. With alpha 0.5, {1, 0.5,
    // 0.2} becomes {0.8, 0.4, 0.2}.
    out[m] = in[m];
    for (int i = m - 1; i >= 0; --i) out[i] = in[i] - alpha * out[i + 1];
}

float HTS_white_noise(_HTS_Vocoder* v) {
    if (v->gaussian_noise) {
        if (v->noise_pair_ready) {
            v->noise_pair_ready = 0;
            return v->gauss_second * v->gauss_scale;
        }
        auto uniform = [v] {
            v->random_state = v->random_state * 1103515245u + 12345u;
            return static_cast<float>((v->random_state >> 16) & 0x7fff) * (2.0f / 32767.0f) - 1.0f;
        };
        float x, y, r;
        // Points outside the unit circle are drawn again, and so is r = 0, which has no logarithm.
        // Each accepted point yields two samples; the second is kept for the next call.
        do {
            x = uniform();
            y = uniform();
            r = x * x + y * y;
        } while (r > 1.0f || r == 0.0f);
        v->gauss_scale = std::sqrt(-2.0f * std::log(r) / r);
        v->gauss_first = x;
        v->gauss_second = y;
        v->noise_pair_ready = 1;
        return x * v->gauss_scale;
    }
    // Bits 1 to 31 hold the register and must not all be zero, or every sample is -1. From state
    // 2, s is 1, the sample is +1 and the next state is 0x80000001.
    const uint32_t s = static_cast<uint32_t>(v->mseq_state) >> 1;
    const bool out = (s & 1u) != 0;
    const bool b0 = (s & 1u) != 0, b28 = (s & (1u << 28)) != 0;
    const uint32_t next = (b0 != b28) ? (s | 0x80000000u) : (s & 0x7fffffffu);
    v->mseq_state = static_cast<int32_t>(next);
    return out ? 1.0f : -1.0f;
}

float interpol(float** track, float position, int frames) {
    if (frames < 1 || position < 0.0f) return 0.0f;
    const int lo = static_cast<int>(position);
    // Rounds to the nearest frame, so position 3.25 takes frame 3 alone, while 3.75 blends 100 Hz
    // and 120 Hz to 115 Hz.
    const int hi = static_cast<int>(position + 0.5f);
    if (lo >= frames) return 0.0f;
    const float vlo = track[lo][0];
    if (hi == lo || hi >= frames) return vlo < -10000.0f ? 0.0f : std::exp(vlo);
    const float vhi = track[hi][0];
    if (vlo < -10000.0f && vhi < -10000.0f) return 0.0f;
    if (vlo < -10000.0f) return std::exp(vhi);
    if (vhi < -10000.0f) return std::exp(vlo);
    const float w = position - static_cast<float>(lo);
    return (1.0f - w) * std::exp(vlo) + w * std::exp(vhi);
}

// The first matching range wins. Both bounds are exclusive, and an f0 in no range gets 1.
float excitation_filter(const std::vector<Excitation_adjust>& table, float f0) {
    for (const auto& e : table)
        if (f0 > e.low && f0 < e.high) return e.factor;
    return 1.0f;
}

void NormDur2tts(const float* in, int in_frames, float* out, int out_frames, int width) {
    if (in_frames < 1 || out_frames < 1 || width < 1) return;
    if (in_frames == out_frames) {
        std::memcpy(out, in, sizeof(float) * static_cast<size_t>(in_frames) * width);
        return;
    }
    // Maps first frame to first and last to last: 3 frames stretched to 5 give a step of 0.5. A
    // single output frame copies the first input frame.
    const float step = out_frames > 1 ? static_cast<float>(in_frames - 1) / static_cast<float>(out_frames - 1) : 0.0f;
    for (int i = 0; i < out_frames; ++i) {
        const float x = static_cast<float>(i) * step;
        int lo = static_cast<int>(x);
        if (lo > in_frames - 1) lo = in_frames - 1;
        const int hi = lo + 1 < in_frames ? lo + 1 : lo;
        const float w = x - static_cast<float>(lo);
        for (int j = 0; j < width; ++j) {
            const float a = in[static_cast<size_t>(lo) * width + j], b = in[static_cast<size_t>(hi) * width + j];
            // In a log F0 track as interpol reads it, the midpoint of 5 and -20000 would be
            // -9997.5 and pass as voiced.
            if (width == 1 && ((a < 0.0f) != (b < 0.0f)))
                out[i] = w < 0.5f ? a : b;  // never blend across a sign change
            else
                out[static_cast<size_t>(i) * width + j] = a + w * (b - a);
        }
    }
}

}  // namespace tts::hts
