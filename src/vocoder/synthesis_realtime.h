// Per-pulse synthesis: the synthesizer state, its transforms and the rendering of one pitch pulse.
//
// A pulse's response is N floats (N = 128, 256, 512 or 1024) with the pulse instant at sample N/2: a
// minimum-phase pulse shaped by the interpolated envelope and weighted by the periodic share, plus a
// noise burst shaped by the same envelope and weighted by the aperiodic share.
#pragma once

#include <memory>
#include <vector>

#include "vocoder/real_fft.h"

class WorldSynthesizer {
public:
    // Empty: InitializeSynthesizer sizes the arrays and plans the transform of its size.
    WorldSynthesizer();
    ~WorldSynthesizer();
    WorldSynthesizer(const WorldSynthesizer&) = delete;
    WorldSynthesizer& operator=(const WorldSynthesizer&) = delete;

    int fs = 0;               // sampling rate, Hz
    float frame_period = 0;   // seconds between frames
    int buffer_size = 0;
    int number_of_pointers = 0;
    int fft_size = 0;         // N of this synthesizer

    std::vector<float> impulse_response;  // N floats, the result of the last pulse
    std::vector<float> aperiodicity;      // a[0 .. N/2] of the current pulse
    std::vector<float> cepstrum;          // c[0 .. N/2] of the current pulse
    std::vector<float> time_buffer;       // forward input, inverse output
    std::vector<float> spectrum_buffer;   // forward output, inverse input
    std::vector<float> pulse_spectrum;    // packed spectrum of the current pulse

    // Transforms of 128, 256, 512 and 1024 points; only the one of fft_size is planned (by
    // InitializeSynthesizer), the others stay null, as does a size the FFT could not plan.
    std::unique_ptr<voc::RealFft> fft[4];
};

// Stores the settings (frame period given in ms), allocates the work arrays for fft_size points and
// plans the transform of fft_size points when it is one of the four and not yet planned.
void InitializeSynthesizer(int fs, float frame_period_ms, int fft_size, int buffer_size, int number_of_pointers,
                           WorldSynthesizer* synth);
// Nothing the per-pulse synthesis reads depends on earlier pulses; kept for the calling order.
void RefreshSynthesizer(WorldSynthesizer* synth);
// Releases the work arrays of InitializeSynthesizer.
void DestroySynthesizer(WorldSynthesizer* synth);

// Forward transform of time_buffer into spectrum_buffer / unscaled inverse of spectrum_buffer into
// time_buffer, at the synthesizer's size. Other sizes leave the outputs untouched.
void dofft(WorldSynthesizer* synth);
void doifft(WorldSynthesizer* synth);

inline float getVal(const float* p, int /*step*/) { return *p; }

namespace voc {

// Where a pulse reads its rows: frame position p (in frames from row 0 of the lists).
struct PulseFrames {
    int i0 = 0;
    int i1 = 0;
    float w = 0;  // weight of row i1
};

// Position of a pulse at time t (seconds since the first row) in F rows of period T.
PulseFrames pulseFrames(float t, float frame_period, int frame_count);
// The same for a pulse time counted from an earlier origin, the lists starting at row_offset frames
// after it: rounding then does not depend on where the lists start.
PulseFrames pulseFramesFrom(float t, float frame_period, int frame_count, int row_offset);

// Noise row of a pulse. By default a pseudo-random choice (the C library's generator); tests switch on a
// fixed choice from the pulse's sample index so that threaded output is reproducible.
void setDeterministicNoise(bool on);
int noiseRow(int pulse_index);

// Renders one pulse into synth->impulse_response.
void renderPulse(float voicing, int interval, float* const* spectrum, float* const* aperiodicity,
                 const PulseFrames& at, int noise_row, WorldSynthesizer* synth);

// A sample clipped to [lowest, 32767] and truncated toward zero; a NaN (only from non-finite frames)
// becomes 0.
inline short toPcm16(float y, int lowest) {
    if (y > 32767.0f) return 32767;
    if (y < static_cast<float>(lowest)) return static_cast<short>(lowest);
    if (!(y == y)) return 0;
    return static_cast<short>(y);
}

// Fast approximations of the per-bin amplitude and phase terms.
float fastExp(float x);
float approxCos(float phi);
float approxSinOverPhi(float phi);

}  // namespace voc

// One pulse at time t (seconds from row 0) given the frame rows; the noise row comes from noiseRow(-1).
void synthesizeOnePulse(float voicing, int interval, float* const* spectrum, float* const* aperiodicity,
                        int frame_count, float t, WorldSynthesizer* synth);
