// Pitch-synchronous waveform generator: per pitch period an all-pole filter, computed from the
// spectrum at the period's first sample, driven by a stored pulse of exactly the period's length
// (voiced) or by the noise table (unvoiced). Periods do not overlap; every sample is written once.
#include <cmath>

#include "front/utils/myblas.h"
#include "htslib/hts_engine_data.h"
#include "htslib/hts_gstream.h"
#include "htslib/hts_vocoder.h"

namespace tts::hts {

// The average is written in place, so rows t-1 and t-2 may already be smoothed. A column 0, 0, 10,
// 0, 0, 0 gives 2 at t = 2 and then 0.4 at t = 3. The two rows at each end keep their values, and
// a second call on the same set smooths again.
void HTS_smooth_spectrum(_HTS_GStreamSet* gss) {
    const int T = gss->total_frame;
    if (T < 5 || gss->nstream < 1) return;
    float** r = gss->gstream[0].par;
    const int n = gss->gstream[0].static_length;
    for (int t = 2; t <= T - 3; ++t)
        for (int j = 0; j < n; ++j) {
            const float sum = r[t - 1][j] + r[t][j] + r[t + 1][j] + r[t - 2][j] + r[t + 2][j];
            r[t][j] = static_cast<float>(0.2 * static_cast<double>(sum));
        }
}

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Growing resets the whole vector, but a large enough one keeps its old values, so callers must
// write each entry before reading it.
template <class T>
void ensure(std::vector<T>& v, size_t n) {
    if (v.size() < n) v.assign(n, T{});
}

// Time tables that only grow; entries already present stay.
void growTimeTables(_HTS_Vocoder& v, int N, int T, int P, float R) {
    const size_t frames = static_cast<size_t>(T > N / P + 2 ? T : N / P + 2);
    const float framePeriod = static_cast<float>(P) / R;
    const float samplePeriod = 1.0f / R;
    for (size_t k = v.frame_time.size(); k < frames; ++k) v.frame_time.push_back(static_cast<float>(k) * framePeriod);
    for (size_t n = v.sample_time.size(); n < static_cast<size_t>(N); ++n)
        v.sample_time.push_back(static_cast<float>(n) * samplePeriod);
    const size_t first = v.next_frame.size();
    if (first < static_cast<size_t>(N)) {
        // Resumes where the table stopped. With P = 80, samples 0 to 79 get frame 1 and sample 80
        // gets frame 2, apart from float rounding at the boundary.
        size_t k = first / static_cast<size_t>(P) + 1;
        for (size_t n = first; n < static_cast<size_t>(N); ++n) {
            if (k < v.frame_time.size() && v.sample_time[n] >= v.frame_time[k]) ++k;
            v.next_frame.push_back(static_cast<int32_t>(k));
        }
    }
}

// Frame after sample n, within 1 .. T - 1.
int frameAfter(const _HTS_Vocoder& v, int n, int T) {
    int k = v.next_frame[n];
    if (k > T - 1) k = T - 1;
    if (k < 1) k = 1;
    return k;
}

// Works on lsp[1..m]; slot 0 is the gain. A narrow or reversed pair is pushed apart equally: for m
// = 10, d is about 0.063 and a gap of 0.02 moves each side by about 0.021. That can crowd a
// neighbour, so passes repeat until nothing moves, up to 1000.
void stabilise(float* lsp, int m) {
    const float d = static_cast<float>(0.6283185307179586 / m);
    const float top = 3.1415927f - d;
    for (int pass = 0; pass < 1000; ++pass) {
        bool moved = false;
        for (int j = 1; j < m; ++j) {
            const float gap = lsp[j + 1] - lsp[j];
            if (gap < d) {
                const float half = 0.5f * (d - gap);
                lsp[j] -= half;
                lsp[j + 1] += half;
                moved = true;
            }
        }
        if (lsp[1] < d) {
            lsp[1] = d;
            moved = true;
        }
        if (lsp[m] > top) {
            lsp[m] = top;
            moved = true;
        }
        if (!moved) break;
    }
}

}  // namespace

void HTS_Vocoder_synthesize_sen_psola(_HTS_GStreamSet* gss, HTS_Global& global, int /*size*/, _HTS_Vocoder& v) {
    const int T = gss->total_frame;
    const int N = gss->total_nsample;
    const int P = global.fperiod;
    const float R = static_cast<float>(global.sampling_rate);
    if (gss->nstream < 2 || T < 2 || N <= 0 || P < 1 || R <= 0.0f) return;
    // Each spectrum row holds the gain in element 0 and m line spectral frequencies after it.
    const int m = gss->gstream[0].static_length - 1;
    if (m < 1 || global.noise_table.size() < static_cast<size_t>(kNoiseTableUse)) return;

    HTS_smooth_spectrum(gss);
    growTimeTables(v, N, T, P, R);

    ensure(v.frame_f0, static_cast<size_t>(T));
    ensure(v.frame_voicing, static_cast<size_t>(T));
    float** lf0 = gss->gstream[1].par;
    for (int k = 0; k < T; ++k) {
        if (lf0[k][0] == kUnvoicedLf0) {
            v.frame_f0[k] = 0.0f;
            v.frame_voicing[k] = 0.0f;
        } else {
            v.frame_f0[k] = std::exp(lf0[k][0]);
            v.frame_voicing[k] = 1.0f;
        }
    }

    // The distances a and b add up to one frame period, so multiplying by R / P makes the two
    // weights sum to 1.
    const float scale = R / static_cast<float>(P);
    ensure(v.sample_voicing, static_cast<size_t>(N));
    ensure(v.sample_f0, static_cast<size_t>(N));
    for (int n = 0; n < N; ++n) {
        const int k = frameAfter(v, n, T);
        const float a = v.sample_time[n] - v.frame_time[k - 1];
        const float b = v.frame_time[k] - v.sample_time[n];
        const float voicing = (a * v.frame_voicing[k] + b * v.frame_voicing[k - 1]) * scale;
        // Between a voiced and an unvoiced frame the decision flips at the midpoint; exactly 0.5
        // counts as unvoiced.
        if (voicing > 0.5f) {
            v.sample_voicing[n] = 1.0f;
            v.sample_f0[n] = (a * v.frame_f0[k] + b * v.frame_f0[k - 1]) * scale;
        } else {
            v.sample_voicing[n] = 0.0f;
            // Unvoiced samples still need a pitch so that the phase wraps and the filter is
            // renewed; at 16000 Hz this gives a mark about every 32 samples.
            v.sample_f0[n] = 500.0f;
        }
    }

    ensure(v.phase, static_cast<size_t>(N));
    const float step = static_cast<float>(kTwoPi / R);
    v.phase[0] = 0.0f;
    for (int n = 1; n < N; ++n) {
        float ph = v.phase[n - 1] + v.sample_f0[n] * step;
        // One subtraction suffices while the pitch stays below the sampling rate.
        if (static_cast<double>(ph) >= kTwoPi) ph = static_cast<float>(static_cast<double>(ph) - kTwoPi);
        v.phase[n] = ph;
    }

    v.pitch_mark.clear();
    // The phase falls only where it wraps, so a mark is the last sample before a wrap.
    for (int n = 0; n + 1 < N; ++n)
        if (v.phase[n + 1] < v.phase[n]) v.pitch_mark.push_back(n);
    if (v.filter_history.size() < static_cast<size_t>(m) + 1) v.filter_history.resize(static_cast<size_t>(m) + 1);
    if (v.lsp.size() < static_cast<size_t>(m) + 1) v.lsp.resize(static_cast<size_t>(m) + 1);
    if (v.lpc.size() < static_cast<size_t>(m) + 1) v.lpc.resize(static_cast<size_t>(m) + 1);
    // The filter memory starts at zero for each call but then carries over from period to period.
    for (float& h : v.filter_history) h = 0.0f;
    if (v.pitch_mark.size() < 2) return;

    float** spectrum = gss->gstream[0].par;
    float* lsp = v.lsp.data();
    float* lpc = v.lpc.data();
    float* hist = v.filter_history.data();
    const float* noise = global.noise_table.data();
    // The last mark only ends a period. Samples before the first mark and from the last one on are
    // not written here.
    for (size_t i = 0; i + 1 < v.pitch_mark.size(); ++i) {
        const int mark = v.pitch_mark[i];
        const int k = frameAfter(v, mark, T);
        const float a = v.sample_time[mark] - v.frame_time[k - 1];
        const float b = v.frame_time[k] - v.sample_time[mark];
        for (int j = 0; j <= m; ++j) lsp[j] = (a * spectrum[k][j] + b * spectrum[k - 1][j]) * scale;
        stabilise(lsp, m);
        HTS_lsp2lpc(&v, lsp + 1, lpc, m);
        // Set after the conversion so that slot 0 holds the gain, while lpc[1..m] hold the
        // predictor coefficients.
        lpc[0] = global.use_log_gain ? std::exp(lsp[0]) : lsp[0];

        const int p = v.pitch_mark[i + 1] - mark;
        const float* pulse = nullptr;
        // A voiced period outside the stored pulse lengths falls back to noise.
        if (v.sample_voicing[mark] == 1.0f && p >= global.exi_lperiod && p <= global.exi_hperiod &&
            p <= kMaxPulsePeriod)
            pulse = global.excitation_pulses[p];
        for (int j = 0; j < p && mark + j < N; ++j) {
            const int n = mark + j;
            // Indexing by absolute sample number lets the noise run on across periods instead of
            // restarting at each mark.
            const float e = pulse ? pulse[j] : noise[n % kNoiseTableUse];
            const float y = lpc[0] * e - myblas::sdot(m, hist, 1, lpc + 1, 1);
            // Shifting from the top down keeps each older output from being overwritten before it
            // is copied.
            for (int h = m; h >= 1; --h) hist[h] = hist[h - 1];
            hist[0] = y;
            gss->speech[n] = y;
        }
    }
}

}  // namespace tts::hts
