/*
 * Turns per-state means and variances into smooth parameter tracks, one stream at a time.
 * Durations spread the state statistics over frames, and for each static dimension a banded linear
 * system is built, factorised and solved, so that the track fits both its static and its windowed
 * dynamic statistics. Where global variance is in use, the solved track is then widened and
 * refined in a few iterations. In streams with voicing flags the rows hold only voiced frames,
 * packed together, so row and frame numbers differ. The set must be clear before creation, and
 * clearing it releases all the buffers.
 */
#include "htslib/hts_pstream.h"

#include <cmath>

#include "htslib/hts_misc.h"
#include "htslib/hts_sstream.h"

namespace tts::hts {

void HTS_PStreamSet_initialize(_HTS_PStreamSet* pss) {
    pss->pstream = nullptr;
    pss->nstream = 0;
    pss->total_frame = 0;
}

// Inverse with limits, so that extreme variances stay finite: zero gives 1.0e37 and magnitudes of
// 1.0e18 or more give 0, which removes the value's weight.
float HTS_finv(float x) {
    if (x >= 1.0e18f || x <= -1.0e18f) return 0.0f;
    if (x >= 0.0f && x <= 1.0e-18f) return 1.0e37f;
    if (x < 0.0f && x >= -1.0e-18f) return -1.0e37f;
    return 1.0f / x;
}

namespace {

// False means no contribution, either because j lies outside window k or because the coefficient
// is zero. Callers use c only after true.
bool coefficientAt(const _HTS_PStream* p, int k, int j, float* c) {
    if (j < p->win_l_width[k] || j > p->win_r_width[k]) return false;
    *c = p->win_coefficient[k][j];
    return *c != 0.0f;
}

// Sums, for dimension m, the weighted normal equations over all windows. Entry [t][q] couples rows
// t and t + q; the matrix is symmetric, so the lower half is not stored.
void buildBand(_HTS_PStream* p, int m) {
    const int sl = p->static_length;
    for (int t = 0; t < p->length; ++t) {
        p->band_vector[t] = 0.0f;
        for (int q = 0; q < p->width; ++q) p->band_matrix[t][q] = 0.0f;
    }
    for (int t = 0; t < p->length; ++t) {
        for (int k = 0; k < p->win_size; ++k) {
            for (int j = p->win_l_width[k]; j <= p->win_r_width[k]; ++j) {
                float c;
                // The statistic at row t + j sees row t at window offset -j. For a delta window
                // -0.5, 0, 0.5 with weight u, each neighbour adds 0.25u to entry [t][0], and row t
                // + 1 adds -0.25u to entry [t][2].
                if (t + j < 0 || t + j >= p->length || !coefficientAt(p, k, -j, &c)) continue;
                const float u = c * p->ivar[t + j][k * sl + m];
                p->band_vector[t] += u * p->mean[t + j][k * sl + m];
                for (int q = 0; q < p->width && t + q < p->length; ++q) {
                    float c2;
                    if (coefficientAt(p, k, q - j, &c2)) p->band_matrix[t][q] += u * c2;
                }
            }
        }
    }
}

// LDL factorisation in place: column 0 becomes the diagonal D, the other columns the unit
// triangular factor. Rows go upwards because each one uses finished earlier rows. For diagonal 4,
// 5 and coupling 2, the factor is 0.5 and the second pivot 5 - 0.5 * 0.5 * 4 = 4.
void factorise(_HTS_PStream* p) {
    float** b = p->band_matrix;
    for (int t = 0; t < p->length; ++t) {
        for (int i = 1; i < p->width && i <= t; ++i) b[t][0] -= b[t - i][i] * b[t - i][i] * b[t - i][0];
        for (int i = 1; i < p->width; ++i) {
            for (int j = 1; i + j < p->width && j <= t; ++j) b[t][i] -= b[t - j][j] * b[t - j][i + j] * b[t - j][0];
            b[t][i] /= b[t][0];
        }
    }
}

// Needs the output of factorise. The forward pass removes the lower factor; the backward pass
// divides by D and removes the upper one. With the factors above and band_vector 8, 9, work
// becomes 8, 5 and the track 1.375, 1.25.
void substitute(_HTS_PStream* p, int m) {
    float** b = p->band_matrix;
    for (int t = 0; t < p->length; ++t) {
        p->work[t] = p->band_vector[t];
        for (int i = 1; i < p->width && i <= t; ++i) p->work[t] -= b[t - i][i] * p->work[t - i];
    }
    for (int t = p->length - 1; t >= 0; --t) {
        p->par[t][m] = p->work[t] / b[t][0];
        for (int i = 1; i < p->width && t + i < p->length; ++i) p->par[t][m] -= b[t][i] * p->par[t + i][m];
    }
}

// Counts only rows whose GV switch is on and divides by gv_length, so that must be above zero;
// buildStream checks it before the call.
void gvMeanVariance(const _HTS_PStream* p, int m, float* mean, float* vari) {
    float mu = 0.0f;
    for (int t = 0; t < p->length; ++t)
        if (p->gv_switch[t]) mu += p->par[t][m];
    mu /= static_cast<float>(p->gv_length);
    float v = 0.0f;
    for (int t = 0; t < p->length; ++t)
        if (p->gv_switch[t]) v += (p->par[t][m] - mu) * (p->par[t][m] - mu);
    *mean = mu;
    *vari = v / static_cast<float>(p->gv_length);
}

void globalVariance(_HTS_PStream* p, int m) {
    float mu, v;
    gvMeanVariance(p, m, &mu, &v);
    // Stretching the deviations by this ratio brings the variance to the target at once: target 4
    // and current 1 double them. The mean stays.
    const float ratio = std::sqrt(p->gv_mean[m] / v);
    for (int t = 0; t < p->length; ++t)
        if (p->gv_switch[t]) p->par[t][m] = mu + (p->par[t][m] - mu) * ratio;
    // factorise overwrote the band matrix, and the iterations need the original one.
    buildBand(p, m);
    float** b = p->band_matrix;
    const float L = static_cast<float>(p->length);
    const float w = 1.0f / (static_cast<float>(p->win_size) * L);
    float step = 0.1f, prev = 1.0e10f;
    for (int iter = 0; iter < 5; ++iter) {
        gvMeanVariance(p, m, &mu, &v);
        // For a positive gv_vari this term peaks where the variance v equals gv_mean; gv_vari acts
        // as its weight.
        const float gvobj = -0.5f * p->gv_vari[m] * v * (v - 2.0f * p->gv_mean[m]);
        const float dv = -2.0f * p->gv_vari[m] * (v - p->gv_mean[m]) / L;
        for (int t = 0; t < p->length; ++t) {
            // Product of the symmetric band matrix with the track. Couplings to later rows come
            // from row t, those to earlier rows from the rows t - i.
            float s = b[t][0] * p->par[t][m];
            for (int i = 1; i < p->width; ++i) {
                if (t + i < p->length) s += b[t][i] * p->par[t + i][m];
                if (i <= t) s += b[t - i][i] * p->par[t - i][m];
            }
            p->work[t] = s;
        }
        float hmmobj = 0.0f;
        for (int t = 0; t < p->length; ++t) {
            const float x = p->par[t][m];
            hmmobj += w * x * (p->band_vector[t] - 0.5f * p->work[t]);
            // Only the diagonal of the second derivative is estimated, so each row gets its own
            // divisor and no further system has to be solved.
            const float h = -w * b[t][0] -
                            (2.0f / (L * L)) * ((L - 1.0f) * p->gv_vari[m] * (v - p->gv_mean[m]) +
                                                2.0f * p->gv_vari[m] * (x - mu) * (x - mu));
            if (p->gv_switch[t])
                p->work[t] = (w * (p->band_vector[t] - p->work[t]) + dv * (x - mu)) / h;
            else
                p->work[t] = w * (p->band_vector[t] - p->work[t]) / h;
        }
        const float obj = -(hmmobj + gvobj);
        // A rise in obj halves the step and a fall lengthens it by a fifth. The huge starting prev
        // makes the first pass count as a fall, so it uses 0.12. The update is applied in both
        // cases.
        if (obj > prev) step *= 0.5f;
        if (obj < prev) step *= 1.2f;
        for (int t = 0; t < p->length; ++t) p->par[t][m] += step * p->work[t];
        prev = obj;
    }
}

// Fills one zeroed stream record. On false it may be partly filled, and the caller releases it.
bool buildStream(_HTS_PStream* p, int i, _HTS_SStreamSet* sss, const std::vector<float>& msd_threshold,
                 const std::vector<float>& gv_weight, int total_frame) {
    const int nstate = HTS_SStreamSet_get_total_state(sss);
    const bool msd = HTS_SStreamSet_is_msd(sss, i);
    // A stream without its own threshold uses 0.5; a state exactly at the threshold is unvoiced.
    const float threshold = i < static_cast<int>(msd_threshold.size()) ? msd_threshold[i] : 0.5f;
    if (msd) {
        p->length = 0;
        p->msd_flag = HTS_calloc_n<uint8_t>(total_frame);
        if (!p->msd_flag) return false;
        int frame = 0;
        for (int s = 0; s < nstate; ++s) {
            const bool voiced = HTS_SStreamSet_get_msd(sss, i, s) > threshold;
            const int d = HTS_SStreamSet_get_duration(sss, s);
            // The flags cover all frames while length counts voiced ones. The state durations must
            // add up to total_frame, the size of this buffer.
            for (int f = 0; f < d; ++f) p->msd_flag[frame++] = voiced ? 1 : 0;
            if (voiced) p->length += d;
        }
    } else {
        p->length = total_frame;
        p->msd_flag = nullptr;
    }
    p->vector_length = HTS_SStreamSet_get_vector_length(sss, i);
    // Two rows can share a statistic when they are up to twice the widest window reach apart; a
    // reach of 1 needs offsets 0, 1 and 2, so width 3.
    p->width = 2 * HTS_SStreamSet_get_window_max_width(sss, i) + 1;
    p->win_size = HTS_SStreamSet_get_window_size(sss, i);
    if (p->win_size < 1) return false;
    // Vectors hold one block of static_length values per window, so element m of window k sits at
    // k * static_length + m.
    p->static_length = p->vector_length / p->win_size;
    p->mean = HTS_alloc_matrix(p->length, p->vector_length);
    p->ivar = HTS_alloc_matrix(p->length, p->vector_length);
    p->band_vector = HTS_calloc_n<float>(p->length);
    p->work = HTS_calloc_n<float>(p->length);
    p->band_matrix = HTS_alloc_matrix(p->length, p->width);
    p->par = HTS_alloc_matrix(p->length, p->static_length);
    p->win_l_width = HTS_calloc_n<int32_t>(p->win_size);
    p->win_r_width = HTS_calloc_n<int32_t>(p->win_size);
    p->win_coefficient = HTS_calloc_n<float*>(p->win_size);
    if (!p->mean || !p->ivar || !p->band_vector || !p->work || !p->band_matrix || !p->par || !p->win_l_width ||
        !p->win_r_width || !p->win_coefficient)
        return false;
    for (int k = 0; k < p->win_size; ++k) {
        const int l = HTS_SStreamSet_get_window_left_width(sss, i, k);
        const int r = HTS_SStreamSet_get_window_right_width(sss, i, k);
        float* block = HTS_calloc_n<float>(r >= l ? static_cast<size_t>(r - l + 1) : 1);
        if (!block) return false;
        p->win_l_width[k] = l;
        p->win_r_width[k] = r;
        // Shifts the pointer so that offsets index it directly: for l = -1, index -1 is the first
        // element. The left width is stored beforehand because clearing needs it to find the
        // block's start.
        p->win_coefficient[k] = block - l;
        for (int s = l; s <= r; ++s) p->win_coefficient[k][s] = HTS_SStreamSet_get_window_coefficient(sss, i, k, s);
    }

    // A missing or non-positive weight turns global variance off for the stream; otherwise it
    // scales the target variance.
    const float gw = i < static_cast<int>(gv_weight.size()) ? gv_weight[i] : 0.0f;
    if (HTS_SStreamSet_use_gv(sss, i) && gw > 0.0f) {
        p->gv_mean = HTS_calloc_n<float>(p->static_length);
        p->gv_vari = HTS_calloc_n<float>(p->static_length);
        p->gv_switch = HTS_calloc_n<uint8_t>(p->length);
        if (!p->gv_mean || !p->gv_vari || !p->gv_switch) return false;
        for (int j = 0; j < p->static_length; ++j) {
            p->gv_mean[j] = HTS_SStreamSet_get_gv_mean(sss, i, j) * gw;
            p->gv_vari[j] = HTS_SStreamSet_get_gv_vari(sss, i, j);
        }
        int row = 0, frame = 0;
        for (int s = 0; s < nstate; ++s) {
            const int d = HTS_SStreamSet_get_duration(sss, s);
            for (int f = 0; f < d; ++f, ++frame) {
                if (msd && !p->msd_flag[frame]) continue;
                // Packed by row like the parameters, so that gv_switch[t] belongs to par[t].
                p->gv_switch[row++] = HTS_SStreamSet_get_gv_switch(sss, i, s) ? 1 : 0;
            }
        }
        p->gv_length = 0;
        for (int t = 0; t < p->length; ++t) p->gv_length += p->gv_switch[t];
    } else {
        p->gv_mean = p->gv_vari = nullptr;
        p->gv_switch = nullptr;
        p->gv_length = 0;
    }

    // Frame statistics; a dynamic row whose window leaves the valid frames carries no weight.
    const int sl = p->static_length;
    int row = 0, frame = 0;
    for (int s = 0; s < nstate; ++s) {
        const int d = HTS_SStreamSet_get_duration(sss, s);
        for (int f = 0; f < d; ++f, ++frame) {
            if (msd && !p->msd_flag[frame]) continue;
            for (int k = 0; k < p->win_size; ++k) {
                bool inside = true;
                for (int sh = p->win_l_width[k]; sh <= p->win_r_width[k]; ++sh) {
                    const int at = frame + sh;
                    // Neighbours are tested by real frame. If frames 10 to 19 and 30 to 39 are
                    // voiced, 19 and 30 become adjacent rows, and a delta across that gap would
                    // tie together frames that are not neighbours in time.
                    if (at < 0 || at >= total_frame || (msd && !p->msd_flag[at])) {
                        inside = false;
                        break;
                    }
                }
                for (int l = 0; l < sl; ++l) {
                    const int m = k * sl + l;
                    p->mean[row][m] = HTS_SStreamSet_get_mean(sss, i, s, m);
                    // Window 0 keeps its weight even at the edges, so each row still has its
                    // static statistic to hold it.
                    p->ivar[row][m] = (inside || k == 0) ? HTS_finv(HTS_SStreamSet_get_vari(sss, i, s, m)) : 0.0f;
                }
            }
            ++row;
        }
    }
    // A stream with no voiced frame has nothing to solve and still succeeds.
    if (p->length == 0) return true;
    for (int m = 0; m < sl; ++m) {
        buildBand(p, m);
        factorise(p);
        substitute(p, m);
        // In streams with several dimensions, element 0 is left as solved, without global
        // variance.
        if (p->gv_length > 0 && (sl == 1 || m > 0)) globalVariance(p, m);
    }
    return true;
}

}  // namespace

// Returns 1 on success. On 0 after a failed stream the set is empty again; if it was not clear to
// begin with, its contents are left alone.
int HTS_PStreamSet_create(_HTS_PStreamSet* pss, _HTS_SStreamSet* sss, std::vector<float>& msd_threshold,
                          std::vector<float>& gv_weight) {
    if (pss->nstream != 0) {
        HTS_error(1, "HTS_PstreamSet_create: HTS_PStreamSet should be clear.\n");
        return 0;
    }
    const int nstream = HTS_SStreamSet_get_nstream(sss);
    pss->pstream = HTS_calloc_n<_HTS_PStream>(nstream);
    if (!pss->pstream) return 0;
    // Set before the streams are built, so that a failure halfway lets the clear visit all the
    // zeroed or partly filled records.
    pss->nstream = nstream;
    pss->total_frame = HTS_SStreamSet_get_total_frame(sss);
    for (int i = 0; i < nstream; ++i) {
        if (!buildStream(&pss->pstream[i], i, sss, msd_threshold, gv_weight, pss->total_frame)) {
            HTS_PStreamSet_clear(pss);
            return 0;
        }
    }
    return 1;
}

int HTS_PStreamSet_get_nstream(const _HTS_PStreamSet* pss) { return pss->nstream; }
int HTS_PStreamSet_get_static_length(const _HTS_PStreamSet* pss, int s) { return pss->pstream[s].static_length; }
int HTS_PStreamSet_get_total_frame(const _HTS_PStreamSet* pss) { return pss->total_frame; }
// In a stream with voicing flags, frame is a packed row number: the count of voiced frames before
// the wanted one. No range is checked.
float HTS_PStreamSet_get_parameter(const _HTS_PStreamSet* pss, int s, int frame, int i) {
    return pss->pstream[s].par[frame][i];
}
// The row still belongs to the set, so the pointer ends with HTS_PStreamSet_clear, and writes
// through it change the track.
float* HTS_PStreamSet_get_parameter_vector(const _HTS_PStreamSet* pss, int s, int frame) {
    return pss->pstream[s].par[frame];
}
// Takes a real frame number, and only for streams where HTS_PStreamSet_is_msd is true; others have
// no flag array.
bool HTS_PStreamSet_get_msd_flag(const _HTS_PStreamSet* pss, int s, int frame) {
    return pss->pstream[s].msd_flag[frame] != 0;
}
bool HTS_PStreamSet_is_msd(const _HTS_PStreamSet* pss, int s) { return pss->pstream[s].msd_flag != nullptr; }

void HTS_PStreamSet_clear(_HTS_PStreamSet* pss) {
    if (pss->pstream) {
        for (int i = 0; i < pss->nstream; ++i) {
            _HTS_PStream& p = pss->pstream[i];
            HTS_free(p.band_vector);
            HTS_free(p.work);
            // The matrices are released by row count, so length must still be the value they were
            // allocated with.
            HTS_free_matrix(p.band_matrix, p.length);
            HTS_free_matrix(p.ivar, p.length);
            HTS_free_matrix(p.mean, p.length);
            HTS_free_matrix(p.par, p.length);
            HTS_free(p.msd_flag);
            if (p.win_coefficient)
                for (int k = p.win_size - 1; k >= 0; --k)
                    if (p.win_coefficient[k]) HTS_free(p.win_coefficient[k] + p.win_l_width[k]);
            HTS_free(p.gv_mean);
            HTS_free(p.gv_vari);
            HTS_free(p.win_coefficient);
            HTS_free(p.win_l_width);
            HTS_free(p.win_r_width);
            HTS_free(p.gv_switch);
        }
        HTS_free(pss->pstream);
    }
    // Leaves the set empty, so it can be created again and a second clear does nothing.
    HTS_PStreamSet_initialize(pss);
}

}  // namespace tts::hts
