/*
 * Renders single pitch pulses from rows of cepstra and aperiodicity. synthesizeOnePulse turns a
 * time into two rows and a weight, picks a noise row and calls renderPulse, which interpolates the
 * rows, builds a minimum-phase spectrum through dofft, mixes in noise and returns to time through
 * doifft. The work arrays in the synthesizer are overwritten by each rendered pulse, so
 * impulse_response has to be consumed before the next one, and threads need separate synthesizers.
 * InitializeSynthesizer must come first; without a plan and buffers of matching size the
 * transforms and renderPulse return without writing.
 */
#include "vocoder/synthesis_realtime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "front/utils/myblas.h"
#include "vocoder/vocoder_tables.h"

namespace {

// Slot of fft[] for a transform of n points; -1 for a size the synthesizer has no transform for.
int transformSlot(int n) {
    switch (n) {
        case 128: return 0;
        case 256: return 1;
        case 512: return 2;
        case 1024: return 3;
        default: return -1;
    }
}

}  // namespace

WorldSynthesizer::WorldSynthesizer() = default;

WorldSynthesizer::~WorldSynthesizer() = default;

void InitializeSynthesizer(int fs, float frame_period_ms, int fft_size, int buffer_size, int number_of_pointers,
                           WorldSynthesizer* synth) {
    synth->fs = fs;
    synth->frame_period = static_cast<float>(frame_period_ms * 0.001);
    synth->buffer_size = buffer_size;
    synth->number_of_pointers = number_of_pointers;
    synth->fft_size = fft_size;
    const size_t n = fft_size > 0 ? static_cast<size_t>(fft_size) : 0;
    synth->impulse_response.assign(n, 0.0f);
    synth->aperiodicity.assign(n, 0.0f);
    synth->cepstrum.assign(n, 0.0f);
    synth->time_buffer.assign(n, 0.0f);
    synth->spectrum_buffer.assign(n, 0.0f);
    synth->pulse_spectrum.assign(n, 0.0f);
    // Only the transform of this size is planned (a plan's tables cost more than the arrays above).
    const int slot = transformSlot(fft_size);
    // A plan from an earlier initialization at this size is reused. If planning fails the slot
    // stays null, which ready() reports.
    if (slot >= 0 && !synth->fft[slot]) {
        auto f = std::make_unique<voc::RealFft>(fft_size);
        if (f->valid()) synth->fft[slot] = std::move(f);
    }
    RefreshSynthesizer(synth);
}

void RefreshSynthesizer(WorldSynthesizer*) {}

void DestroySynthesizer(WorldSynthesizer* synth) {
    RefreshSynthesizer(synth);
    // Plans and settings survive; the emptied time_buffer no longer matches fft_size, so ready()
    // turns false until the arrays are allocated again.
    for (auto* v : {&synth->impulse_response, &synth->aperiodicity, &synth->cepstrum, &synth->time_buffer,
                    &synth->spectrum_buffer, &synth->pulse_spectrum}) {
        std::vector<float>().swap(*v);
    }
}

namespace {

voc::RealFft* transformFor(WorldSynthesizer* s) {
    const int slot = transformSlot(s->fft_size);
    return slot < 0 ? nullptr : s->fft[slot].get();
}

bool ready(WorldSynthesizer* s) {
    // time_buffer stands for all the work arrays, since they are sized and released together.
    return transformFor(s) && s->time_buffer.size() == static_cast<size_t>(s->fft_size);
}

}  // namespace

void dofft(WorldSynthesizer* synth) {
    if (!ready(synth)) return;
    transformFor(synth)->forward(synth->time_buffer.data(), synth->spectrum_buffer.data());
}

void doifft(WorldSynthesizer* synth) {
    if (!ready(synth)) return;
    transformFor(synth)->inverse(synth->spectrum_buffer.data(), synth->time_buffer.data());
}

namespace voc {

namespace {
std::atomic<bool> g_deterministicNoise{false};
}  // namespace

// Relaxed order is enough because the flag publishes no other data.
void setDeterministicNoise(bool on) { g_deterministicNoise.store(on, std::memory_order_relaxed); }

int noiseRow(int pulse_index) {
    if (g_deterministicNoise.load(std::memory_order_relaxed)) {
        // A fixed mix of the sample index: the same pulse gets the same row on every path and thread.
        uint32_t h = static_cast<uint32_t>(pulse_index) * 2654435761u;
        // Brings the high bits down into the low ones before the remainder is taken.
        h ^= h >> 16;
        return static_cast<int>(h % static_cast<uint32_t>(noise_sp_buf_size));
    }
    return std::rand() % noise_sp_buf_size;
}

// Builds the bits of a float whose exponent and mantissa fields hold x / ln 2 plus the bias 127,
// then corrects the mantissa m in [1, 2) with a polynomial close to 2^(m - 1). x = 0 gives e = 1,
// m = 1 and a result of about 1. Above about 88.7 the cap yields infinity; below about -87.3 the
// exponent field is 0 and so is the result.
float fastExp(float x) {
    float y = x * 12102203.0f + 1065353216.0f;
    y = std::min(y, 2139095040.0f);
    y = y > 0.0f ? y : 0.0f;  // also takes a NaN to 0 before the integer conversion
    const int32_t i = static_cast<int32_t>(y);
    const uint32_t mb = (static_cast<uint32_t>(i) & 0x7FFFFFu) | 0x3F800000u;
    const uint32_t eb = static_cast<uint32_t>(i) & 0x7F800000u;
    float m, e;
    std::memcpy(&m, &mb, sizeof m);
    std::memcpy(&e, &eb, sizeof e);
    return e * ((((0.0135557475f * m - 0.00219061994f) * m + 0.16661714f) * m + 0.312146723f) * m + 0.509871006f);
}

// An even polynomial fitted for |phi| up to pi, where it gives about -0.99995; the caller wraps
// the phase first.
float approxCos(float phi) {
    const float q = phi * phi;
    return (((1.89298644e-05f * q - 0.00134229474f) * q + 0.0415180363f) * q - 0.499851584f) * q + 1.0f;
}

// Approximates sin(phi) / phi, so the caller multiplies by phi and nothing divides by zero at phi
// = 0.
float approxSinOverPhi(float phi) {
    const float q = phi * phi;
    return (((2.14784018e-06f * q - 0.000192649182f) * q + 0.00830897875f) * q - 0.166624367f) * q + 0.999979377f;
}

PulseFrames pulseFrames(float t, float frame_period, int frame_count) {
    return pulseFramesFrom(t, frame_period, frame_count, 0);
}

// Needs at least one row. For t = 0.0125 and a period of 0.005, p = 2.5 gives rows 2 and 3 with w
// = 0.5. With three rows both clamp to row 2, and renderPulse then ignores w. The offset is
// subtracted after rounding, so w does not depend on it.
PulseFrames pulseFramesFrom(float t, float frame_period, int frame_count, int row_offset) {
    const float p = t / frame_period;
    const float fl = std::floor(p);
    const float ce = std::ceil(p);
    PulseFrames at;
    const int last = frame_count - 1;
    at.i0 = std::max(0, std::min(static_cast<int>(fl) - row_offset, last));
    at.i1 = std::max(0, std::min(static_cast<int>(ce) - row_offset, last));
    at.w = p - fl;
    return at;
}

void renderPulse(float voicing, int interval, float* const* spectrum, float* const* aperiodicity,
                 const PulseFrames& at, int noise_row, WorldSynthesizer* s) {
    const int n = s->fft_size;
    if (!ready(s)) return;
    const int h = n / 2;
    // Aperiodicity rows are laid out for 1024 points whatever n is: with n = 256 the step is 4 and
    // bin 128 reads entry 512.
    const int step = 1024 / n;
    float* out = s->impulse_response.data();
    float* c = s->cepstrum.data();
    float* a = s->aperiodicity.data();
    float* time = s->time_buffer.data();
    float* S = s->spectrum_buffer.data();
    float* P = s->pulse_spectrum.data();

    const float* c0 = spectrum[at.i0];
    // The lower row alone decides on silence, even when the pulse lies between two rows.
    if (static_cast<double>(c0[0]) < 0.3) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    const float* ap0 = aperiodicity[at.i0];
    if (at.i0 == at.i1) {
        for (int k = 0; k <= h; ++k) {
            c[k] = c0[k];
            const float v = getVal(ap0 + k * step, step);
            a[k] = static_cast<float>(static_cast<double>(v) * v);
        }
    } else {
        const float* c1 = spectrum[at.i1];
        const float* ap1 = aperiodicity[at.i1];
        const float w = at.w;
        const float w0 = 1.0f - w;
        for (int k = 0; k <= h; ++k) {
            c[k] = c0[k] * w0 + c1[k] * w;
            // Interpolation comes before squaring: 0.2 and 0.6 at equal weight give 0.4, then
            // 0.16.
            const float v = getVal(ap0 + k * step, step) * w0 + getVal(ap1 + k * step, step) * w;
            a[k] = static_cast<float>(static_cast<double>(v) * v);
        }
    }

    const bool voiced = voicing > 0.5f;
    if (voiced && static_cast<double>(a[0]) < 0.999) {
        for (int k = 0; k <= h; ++k) {
            // Raises the noise share of voiced pulses within 0.05 .. 1: 0.25 becomes 0.7, 0.01 is
            // lifted to 0.05, and 0.4 is capped at 1.
            const float x = static_cast<float>(static_cast<double>(a[k]) * 2.8);
            a[k] = x > 1.0f ? 1.0f : (static_cast<double>(x) < 0.05 ? 0.05f : x);
        }
    }

    // Folded cepstrum -> log amplitude (real part) and minimum phase (imaginary slots).
    std::fill(time, time + n, 0.0f);
    // Entries 0 and h are their own mirrors and count once; the others stand for two equal terms.
    time[0] = c[0];
    time[h] = c[h];
    for (int k = 1; k < h; ++k) time[k] = 2.0f * c[k];
    dofft(s);

    constexpr float kPi = 3.14159274f;
    constexpr float kTwoPi = 6.28318548f;
    // With h = 512 this is bin 307; amplitudes above it are capped at 8000.
    const int cutBin = 3 * h / 5;
    P[0] = fastExp(S[0]);
    // Besides clearing bin h, this slot is read as P[h + k] at k = 0 in the loops below, where it
    // acts as the sine part of bin 0.
    P[h] = 0.0f;
    for (int k = 1; k < h; ++k) {
        float amp = fastExp(S[k]);
        if (k > cutBin) amp = std::min(amp, 8000.0f);
        float phi = S[h + k];
        // A wildly large phase (only from a non-finite or absurd envelope) is reduced at once rather than
        // stepped down 2 pi at a time, which would not terminate.
        if (!(std::fabs(phi) <= 64.0f * kPi)) phi = std::isfinite(phi) ? std::remainder(phi, kTwoPi) : 0.0f;
        while (phi > kPi) phi = phi - kTwoPi;
        while (phi < -kPi) phi = phi + kTwoPi;
        P[k] = amp * approxCos(phi);
        P[h + k] = (phi * amp) * approxSinOverPhi(phi);
    }

    // Aperiodic part: noise bin times pulse bin, weighted by the aperiodic share.
    const float* noise = voc::noise_sp_buf[noise_row];
    // The factor is 1/230, so noise amplitude grows with the square root of the interval: 230
    // gives 1 and 920 gives 2.
    const float g = static_cast<float>(std::sqrt(interval * 0.004347826086956522));
    for (int k = 0; k < h; ++k) {
        const float nr = noise[2 * k];
        const float ni = noise[2 * k + 1];
        S[k] = (nr * P[k] - ni * P[h + k]) * a[k];
        S[h + k] = (nr * P[h + k] + ni * P[k]) * a[k];
    }
    // The 1/n makes up for the unscaled inverse transform.
    myblas::sscal(n, g / static_cast<float>(n), S);

    // Tests a[0] after the raise above: a value of 0.4 has become 1 by now, so that pulse gets no
    // periodic part at all.
    if (voiced && static_cast<double>(a[0]) < 0.999) {
        // Overwrites the aperiodic share with the periodic one, so it has to follow the noise
        // weighting.
        for (int k = 0; k <= h; ++k) a[k] = 1.0f - a[k];
        for (int k = 0; k < h; ++k) {
            P[k] = P[k] * a[k];
            P[h + k] = P[h + k] * a[k];
        }
        // Includes its own 1/n, because P is added after S was scaled.
        const float sc = static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(interval))) / n);
        myblas::saxpy(n, sc, P, S);
    }

    doifft(s);
    // Rotates by half the length so that time 0 of the inverse lands at sample h.
    for (int j = 0; j < h; ++j) out[j] = time[j + h];
    for (int j = h; j < n; ++j) out[j] = time[j - h];
}

}  // namespace voc

void synthesizeOnePulse(float voicing, int interval, float* const* spectrum, float* const* aperiodicity,
                        int frame_count, float t, WorldSynthesizer* synth) {
    // t must be in seconds, like the stored frame period. The constant index -1 means that with
    // the deterministic switch on, every call here gets the same noise row.
    voc::renderPulse(voicing, interval, spectrum, aperiodicity,
                     voc::pulseFrames(t, synth->frame_period, frame_count), voc::noiseRow(-1), synth);
}
