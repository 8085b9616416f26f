/*
 * Prepares and releases the buffers that one voice's waveform generation reuses, and turns a row
 * of line spectral pairs into LPC coefficients. Initialisation resets the scalars, nulls the
 * pointers and only then allocates, so a failed allocation can go through the same clearing
 * routine as a normal release. The LSP conversion keeps its work array in the record, enlarges it
 * on demand and leaves it to that routine to free.
 */
#include "htslib/hts_vocoder.h"

#include <cmath>
#include <vector>

#include "htslib/hts_misc.h"

namespace tts::hts {

unsigned long HTS_srnd(unsigned long seed) { return seed; }

namespace {
// Only forgets the pointers and frees nothing, so owned buffers must be released first, as
// HTS_exciation_clear does.
void zeroFilterPath(_HTS_Vocoder* v) {
    v->coef = v->coef_current = v->coef_increment = v->filter_delay = nullptr;
    v->lsp2lpc_work = nullptr;
    v->lsp2lpc_size = 0;
    v->coef_size = 0;
    v->warp_work = nullptr;
    v->warp_size = 0;
    v->energy_work = nullptr;
    v->energy_size = 0;
    v->gauss_first = v->gauss_second = v->gauss_scale = 0.0f;
    v->postfilter_work = nullptr;
    v->postfilter_size = 0;
    v->gcep_work = nullptr;
    v->gcep_size = 0;
    v->sine_table = nullptr;
    v->sine_size = 0;
    v->pulse_phase = 0.0f;
    v->pade_delay = nullptr;
    v->pade_size = 0;
}
}  // namespace

bool HTS_Vocoder_initialize(_HTS_Vocoder* v, int m, int stage, bool use_log_gain, int rate, int fperiod) {
    v->stage = stage;
    // Stage 3 gives -1/3; stage 0 is kept out of the division and gets 0.
    v->gamma = stage != 0 ? static_cast<float>(-1.0 / stage) : 0.0f;
    v->use_log_gain = use_log_gain;
    v->fperiod = fperiod;
    v->rate = static_cast<float>(rate);
    v->interpolation_period = 1;
    v->noise_seed = 1;
    v->random_state = 1;
    v->gaussian_noise = true;
    v->noise_pair_ready = 0;
    v->mseq_state = 0x55555555;
    v->order = m;
    v->utterance_frames = 0;
    v->utterance_segments = 0;
    zeroFilterPath(v);
    // The pointers are already null here, so a record refused for a negative order can still be
    // cleared.
    if (m < 0) return false;
    // Computed in 64 bits so that a large order does not overflow int. With m = 24 and stage 0
    // this is 194 floats, of which the four vectors set below take the first 100.
    const long long size = stage != 0 ? static_cast<long long>(stage + 3) * (m + 1) : 7LL * m + 26;
    v->coef = HTS_calloc_n<float>(static_cast<size_t>(size));
    if (!v->coef) {
        HTS_exciation_clear(v);
        return false;
    }
    v->coef_size = static_cast<int32_t>(size);
    // These three point into the coef buffer; only coef itself may be freed.
    v->coef_current = v->coef + (m + 1);
    v->coef_increment = v->coef + 2 * (m + 1);
    v->filter_delay = v->coef + 3 * (m + 1);
    if (v->noise_seed != 1 && v->gaussian_noise) v->random_state = HTS_srnd(static_cast<unsigned long>(v->noise_seed));
    v->filter_history.assign(static_cast<size_t>(m) + 1, 0.0f);
    v->lpc.assign(static_cast<size_t>(m) + 1, 0.0f);
    v->lsp.assign(static_cast<size_t>(m) + 1, 0.0f);
    return true;
}

void HTS_exciation_clear(_HTS_Vocoder* v) {
    if (!v) return;
    HTS_free(v->coef);
    HTS_free(v->lsp2lpc_work);
    HTS_free(v->warp_work);
    HTS_free(v->energy_work);
    HTS_free(v->postfilter_work);
    HTS_free(v->gcep_work);
    HTS_free(v->sine_table);
    HTS_free(v->pade_delay);
    zeroFilterPath(v);
    // Swapping with an empty vector gives the capacity back, which clear() would not do.
    std::vector<float>().swap(v->filter_history);
    std::vector<float>().swap(v->lsp);
    std::vector<float>().swap(v->lpc);
    std::vector<float>().swap(v->sample_time);
    std::vector<float>().swap(v->frame_time);
    std::vector<int32_t>().swap(v->next_frame);
    std::vector<float>().swap(v->frame_f0);
    std::vector<float>().swap(v->frame_voicing);
    std::vector<float>().swap(v->sample_voicing);
    std::vector<float>().swap(v->sample_f0);
    std::vector<float>().swap(v->phase);
    std::vector<int32_t>().swap(v->pitch_mark);
}

bool HTS_lsp2lpc(_HTS_Vocoder* v, const float* lsp, float* a, int m) {
    if (m <= 0) {
        a[0] = 1.0f;
        return true;
    }
    // The LSPs are split by even and odd index: m = 4 gives 2 and 2, m = 5 gives 3 and 2.
    const int h1 = (m % 2 == 0) ? m / 2 : (m + 1) / 2;
    const int h2 = (m % 2 == 0) ? m / 2 : (m - 1) / 2;
    if (m > v->lsp2lpc_size || !v->lsp2lpc_work) {
        // The new array is obtained before the old one goes, so a failure leaves the record
        // usable. lsp2lpc_size holds the order served, not the number of doubles.
        double* w = HTS_calloc_n<double>(5 * static_cast<size_t>(m) + 6);
        if (!w) return false;
        HTS_free(v->lsp2lpc_work);
        v->lsp2lpc_work = w;
        v->lsp2lpc_size = m;
    }
    double* P = v->lsp2lpc_work;       // h1 values
    double* Q = P + h1;                // h2 values
    double* A1 = Q + h2;               // h1 + 1
    double* A2 = A1 + h1 + 1;          // h1 + 1
    double* B1 = A2 + h1 + 1;          // h2 + 1
    double* B2 = B1 + h2 + 1;          // h2 + 1
    double* A = B2 + h2 + 1;           // h1 + 1
    double* B = A + h1 + 1;            // h2 + 1; 4m + 6 values in all
    // Each LSP w becomes the middle coefficient of a section 1 - 2cos(w)z^-1 + z^-2; even indexes
    // feed the A cascade, odd ones the B cascade.
    for (int i = 0; i < h1; ++i) P[i] = -2.0 * std::cos(static_cast<double>(lsp[2 * i]));
    for (int i = 0; i < h2; ++i) Q[i] = -2.0 * std::cos(static_cast<double>(lsp[2 * i + 1]));
    for (int i = 0; i <= h1; ++i) A1[i] = A2[i] = 0.0;
    for (int i = 0; i <= h2; ++i) B1[i] = B2[i] = 0.0;
    double xm1 = 0.0, xm2 = 0.0;  // x_(k-1), x_(k-2)
    // Feeds a unit impulse through both cascades; half the sum of their outputs at step k is a[k].
    // For m = 2 and LSPs pi/3 and pi/2, P is -1 and Q is 0, and the result is 1, -0.5, 0.5.
    for (int k = 0; k <= m; ++k) {
        const double x = (k == 0) ? 1.0 : 0.0;
        if (m % 2 == 0) {
            A[0] = x + xm1;
            B[0] = x - xm1;
        } else {
            A[0] = x;
            B[0] = x - xm2;
        }
        for (int i = 0; i < h1; ++i) {
            A[i + 1] = A[i] + P[i] * A1[i] + A2[i];
            // A1 and A2 hold this section's inputs of one and two steps ago, so the older value
            // must move on before A1 is overwritten.
            A2[i] = A1[i];
            A1[i] = A[i];
        }
        for (int i = 0; i < h2; ++i) {
            B[i + 1] = B[i] + Q[i] * B1[i] + B2[i];
            B2[i] = B1[i];
            B1[i] = B[i];
        }
        if (k >= 1) a[k] = static_cast<float>(0.5 * (A[h1] + B[h2]));
        xm2 = xm1;
        xm1 = x;
    }
    a[0] = 1.0f;
    return true;
}

}  // namespace tts::hts
