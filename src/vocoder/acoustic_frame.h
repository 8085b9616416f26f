// The acoustic frame as the vocoder reads it: dim floats per 5 ms frame (48 by default), laid end to end
// with stride dim.
#pragma once

struct AcousticFrame {
    static constexpr int kVoicing = 0;      // voicing probability; voiced at 0.5 or more
    static constexpr int kLogF0 = 1;        // natural-log F0 in Hz
    static constexpr int kDeltaLogF0 = 2;   // its delta
    static constexpr int kDelta2LogF0 = 3;  // its delta-delta
    static constexpr int kBandAp = 4;       // three band aperiodicities, fields 4 .. 6
    static constexpr int kBands = 3;
    static constexpr int kSpectrum = 7;     // spectral coefficients, fields 7 .. dim-1 (c0 first)
    static constexpr int kDefaultDim = 48;
    static constexpr int kMaxMcepOrder = 40;  // highest mel-cepstrum order the conversion supports

    const float* data;  // dim floats

    float voicing() const { return data[kVoicing]; }
    float logF0() const { return data[kLogF0]; }
    float c0() const { return data[kSpectrum]; }
};
