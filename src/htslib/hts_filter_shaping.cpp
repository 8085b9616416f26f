// Excitation and loudness shaping of the filter path: harmonic excitation from a pulse train and a
// per-label loudness normaliser.
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "htslib/hts_filter.h"
#include "htslib/hts_label.h"
#include "htslib/hts_sstream.h"

namespace tts::hts {

// The input holds one value per sample. A value above 5 marks a pulse, and its square is the pitch
// period in samples. The period that starts there is overwritten in place with a sum of sine
// harmonics plus a little table noise. The tables array must hold ten rows of table_length values,
// or be null for no noise.
void pulse2sin(float* pulses, int n, const float* tables, int table_length, _HTS_GStreamSet* /*gss*/) {
    if (!pulses || n <= 0) return;
    constexpr double kRate = 16000.0;
    bool lastWasPulse = false;
    int i = 0;
    while (i < n) {
        const float v = pulses[i];
        if (!(v > 5.0f)) {
            lastWasPulse = false;
            ++i;
            continue;
        }
        lastWasPulse = true;
        // v = 10 gives a period of 100 samples and f0 = 160 Hz. 8000 / 160 is 50, so top becomes
        // 49.
        const int period = static_cast<int>(static_cast<double>(v) * v);
        const double f0 = kRate / period;
        int top = static_cast<int>(std::ceil(8000.0 / f0)) - 1;  // highest harmonic below 8000 Hz
        const int least = static_cast<int>(std::ceil(3000.0 / f0));
        if (top < least) top = least;
        if (top < 1) top = 1;
        const double topHz = top * f0;
        int table = 0;
        for (double th = 3500.0; th <= 7500.0 && topHz >= th; th += 500.0) ++table;
        if (table > 9) table = 9;
        // A sum of top unit sines has a mean square of top / 2, so this scales it to a power of
        // 0.97. The noise factor below squares to 0.03, which makes 1 in total for table values of
        // unit power.
        const double norm = 1.0 / std::sqrt(0.5 * top * 1.0309278);
        const int offset = (tables && table_length > 0) ? std::rand() % table_length : 0;
        for (int j = 0; j < period && i + j < n; ++j) {
            double s = 0.0;
            for (int k = 1; k <= top; ++k) s += std::sin(2.0 * M_PI * k * j / period);
            double noise = 0.0;
            if (tables && table_length > 0)
                noise = 0.17320507 * tables[static_cast<size_t>(table) * table_length + (offset + j) % table_length];
            pulses[i + j] = static_cast<float>(s * norm + noise);
        }
        // Jumping over the whole period keeps the rewritten samples, which can exceed 5, from
        // being read as pulses.
        i += period > 0 ? period : 1;
    }
    if (!lastWasPulse)
        for (int k = 0; k < n; ++k) pulses[k] *= 1.0f / 12.0f;
}

namespace {

bool startsWith(const char* s, const char* p) { return std::strncmp(s, p, std::strlen(p)) == 0; }

}  // namespace

// Walks the labels along the state durations, S states to a label and P samples to a frame.
// previous_gain carries the gain across labels and calls, so the caller must set it before the
// first one.
void HTS_GStreamSet_norm_energy(float* wave, const _HTS_SStreamSet* sss, const _HTS_Label* label, int S,
                                int P, float* previous_gain) {
    if (!wave || !sss || !label || S < 1 || P < 1 || !previous_gain) return;
    const long long samples = sss->total_frame > 1 ? static_cast<long long>(P) * (sss->total_frame - 1) : 0;
    long long frame = 0;
    for (int i = 0; i < HTS_Label_get_size(label) && (i + 1) * S <= sss->total_state; ++i) {
        const char* name = HTS_Label_get_string(label, i);
        int frames = 0;
        for (int s = i * S; s < (i + 1) * S; ++s) frames += sss->duration[s];
        const long long begin = frame * P;
        const long long end = std::min(samples, (frame + frames) * static_cast<long long>(P));
        frame += frames;
        if (begin >= end) continue;
        float gain = 1.0f;
        if (!startsWith(name, "-sil+") && !startsWith(name, "-pau+")) {
            double loudest = 0.0, peak = 0.0;
            for (long long f = begin; f < end; f += P) {
                double e = 0.0;
                for (long long n = f; n < f + P && n < end; ++n) {
                    e += static_cast<double>(wave[n]) * wave[n];
                    peak = std::max(peak, static_cast<double>(std::fabs(wave[n])));
                }
                loudest = std::max(loudest, e);
            }
            // The loudest frame is brought to an RMS of 10000: an RMS of 2500 gives a gain of 4.
            // An all-zero label keeps a gain of 1.
            if (loudest > 0.0) gain = static_cast<float>(10000.0 / std::sqrt(loudest / P));
            if (std::strstr(name, "+5#")) {
                const bool soft = (startsWith(name, "-ya+") || startsWith(name, "-o+") || startsWith(name, "-a+")) &&
                                  std::strstr(name, "+0^") && !std::strstr(name, "+0!");
                gain *= soft ? 0.7f : 0.9f;
            }
            // A peak of 10000 with a gain of 3.6 would reach 36000, so the gain drops to 3.27.
            if (peak * gain > 32700.0) gain = static_cast<float>(32700.0 / peak);
        }
        // The gain moves from the previous label's over the first frames (at most 8).
        const long long ramp = std::min<long long>(8, frames) * P;
        for (long long n = begin; n < end; ++n) {
            const long long k = n - begin;
            // k + 1 makes the last ramp sample land exactly on the new gain.
            const float g = k < ramp ? *previous_gain + (gain - *previous_gain) * static_cast<float>(k + 1) / ramp : gain;
            wave[n] *= g;
        }
        *previous_gain = gain;
    }
}

}  // namespace tts::hts
