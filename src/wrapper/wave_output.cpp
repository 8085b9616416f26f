/*
 * Turns finished float samples into 16-bit output and supplies the signal steps used around that:
 * adding one pitch period into a buffer and smoothing spectral frames. The int form of copyWav
 * passes its call to the windowed form with a window starting at sample 0, so mixing, clipping and
 * conversion exist once. smooth3 applies smoothframe48 frame by frame. No state is held here; what
 * must survive between blocks lives in buffers the caller passes in.
 */
#include "wrapper/wave_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tts {

namespace {

constexpr int kFrameDim = 48;
constexpr int kSpectrumStart = 7;

// A sample that is not a number (a damaged voice can produce one) becomes silence.
short toPcm(float v) {
    // Must come first: both comparisons below are false for NaN, and converting NaN to short is
    // undefined.
    if (std::isnan(v)) return 0;
    if (v > 32767.0f) return 32767;
    if (v < -32768.0f) return -32768;
    return static_cast<short>(v);
}

bool voiced(const float* frame) { return frame[0] > 0.5f; }

}  // namespace

void copyWav(const float* wav, int start, char* out, int n, float volume, int maxDelay,
             const std::vector<int>& delays, const std::vector<float>& gains) {
    copyWav(wav, 0, start, out, n, volume, maxDelay, delays, gains);
}

void copyWav(const float* window, int64_t windowStart, int64_t start, char* out, int n, float volume, int maxDelay,
             const std::vector<int>& delays, const std::vector<float>& gains) {
    // Unpaired entries of the longer vector are ignored.
    const size_t taps = std::min(delays.size(), gains.size());
    for (int j = 0; j < n; ++j) {
        const int64_t i = start + j;
        float v = 0.0f;
        if (maxDelay == 0) {
            v = volume * window[i - windowStart];
        } else {
            float sum = 0.0f;
            for (size_t k = 0; k < taps; ++k) {
                // Positions count from the utterance's start, so a tap reaching before it adds
                // nothing. With windowStart 1000, i 5000 and delay 4000 the tap reads window[0].
                if (delays[k] >= 0 && delays[k] <= i) sum += gains[k] * window[i - delays[k] - windowStart];
            }
            v = volume * sum;
        }
        const short s = toPcm(v);
        // Copied bytewise because out is a char buffer and need not be aligned for short.
        std::memcpy(out + 2 * static_cast<size_t>(j), &s, sizeof s);
    }
}

float getTimeLen(const timeval& begin, const timeval& end) {
    // The microsecond difference may be negative: from 1.9 s to 2.1 s gives 1 - 0.8 = 0.2.
    const double seconds = static_cast<double>(end.tv_sec - begin.tv_sec) +
                           static_cast<double>(end.tv_usec - begin.tv_usec) * 1e-6;
    return static_cast<float>(seconds);
}

int copyPeriodWav(float* out, int center, const std::vector<float>& period, int outLength) {
    const int length = static_cast<int>(period.size());
    const int s = center + 1 - length / 2;
    // Covers a period that adds nothing. With length 8 and center 0, s is -3, so 3 samples are
    // skipped and p = 3 lands on out[0].
    int result = s < 0 ? std::min(-s, length) : 0;
    for (int p = 0; p < length; ++p) {
        const int at = s + p;
        if (at < 0) continue;
        if (at >= outLength) break;
        out[at] += period[p];
        result = p + 1;
    }
    return result;
}

void smoothframe48(float* a, const float* b, const float* c) {
    if (!voiced(a)) return;
    const bool useB = voiced(b);
    const bool useC = voiced(c);
    const float count = 1.0f + (useB ? 1.0f : 0.0f) + (useC ? 1.0f : 0.0f);
    // Elements below 7 stay untouched, so the voicing flag in element 0 still holds for later
    // calls.
    for (int k = kSpectrumStart; k < kFrameDim; ++k) {
        float sum = a[k];
        if (useB) sum += b[k];
        if (useC) sum += c[k];
        a[k] = sum / count;
    }
}

void smooth3(float* history, int continued, float* frames, int n) {
    if (n < 2) return;
    float kept[2 * kFrameDim];
    // Saved before smoothing, since the next block must average with unsmoothed frames.
    std::memcpy(kept, frames + static_cast<size_t>(n - 2) * kFrameDim, sizeof kept);
    // Runs backwards so that both earlier neighbours are still unsmoothed when a frame is averaged
    // in place.
    for (int i = n - 2; i >= 1; --i) {
        smoothframe48(frames + static_cast<size_t>(i + 1) * kFrameDim, frames + static_cast<size_t>(i) * kFrameDim,
                      frames + static_cast<size_t>(i - 1) * kFrameDim);
    }
    if (continued) {
        // Frame 1 goes before frame 0 for the same reason. In a first block both stay as they are.
        smoothframe48(frames + kFrameDim, frames, history + kFrameDim);
        smoothframe48(frames, history + kFrameDim, history);
    }
    std::memcpy(history, kept, sizeof kept);
}

}  // namespace tts
