/*
 * Turns a label sequence and a model set into per-state statistics for one segment: durations in
 * frames, means and variances per stream, delta windows and global-variance switches.
 * HTS_SStreamSet_create does the work in a fixed order, checking weights, allocating, choosing
 * durations, fetching parameters and copying windows; a failure once allocation has begun clears
 * the set again. All per-state arrays share one index, label times nstate plus the state within
 * the label. The accessors at the end index these arrays directly, so callers must stay within the
 * sizes the set reports.
 */
#include "htslib/hts_sstream.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "htslib/hts_engine_data.h"
#include "htslib/hts_label.h"
#include "htslib/hts_misc.h"
#include "htslib/hts_model.h"

namespace tts::hts {

// Overwrites the pointers without freeing them, so a set that owns memory must go through
// HTS_SStreamSet_clear instead.
void HTS_SStreamSet_initialize(_HTS_SStreamSet* sss) {
    sss->sstream = nullptr;
    sss->nstream = 0;
    sss->nstate = 0;
    sss->duration = nullptr;
    sss->total_state = 0;
    sss->total_frame = 0;
}

// Also runs on partly built sets, hence the tests before anything is read through a row or window
// array.
void HTS_SStreamSet_clear(_HTS_SStreamSet* sss) {
    if (sss->sstream) {
        for (int k = 0; k < sss->nstream; ++k) {
            _HTS_SStream& s = sss->sstream[k];
            // All rows lie in one block made by rows(), so freeing row 0 frees them all.
            if (s.mean) HTS_free(s.mean[0]);
            HTS_free(s.mean);
            if (s.vari) HTS_free(s.vari[0]);
            HTS_free(s.vari);
            HTS_free(s.msd);
            // The stored pointers are shifted by minus the left width; adding that width back
            // gives the address that was allocated.
            if (s.win_coefficient)
                for (int w = 0; w < s.win_size; ++w)
                    if (s.win_coefficient[w]) HTS_free(s.win_coefficient[w] + s.win_l_width[w]);
            HTS_free(s.win_coefficient);
            HTS_free(s.win_l_width);
            HTS_free(s.win_r_width);
            HTS_free(s.gv_mean);
            HTS_free(s.gv_vari);
            HTS_free(s.gv_switch);
        }
        HTS_free(sss->sstream);
    }
    HTS_free(sss->duration);
    // Nulls the freed pointers, which also lets HTS_SStreamSet_create accept the set again.
    HTS_SStreamSet_initialize(sss);
}

namespace {

// Longest state the engine makes; keeps the frame sums far from overflowing.
constexpr double kMaxStateFrames = 1 << 20;

// Rounds half up with a minimum of one frame: 2.5 gives 3 and 0.2 gives 1.
int roundedDuration(float mean) {
    const double v = static_cast<double>(mean) + 0.5;
    if (!(v >= 1.0)) return 1;  // also NaN
    // The cap is applied before the cast, since converting a double beyond the range of int is
    // undefined.
    return static_cast<int>(v < kMaxStateFrames ? v : kMaxStateFrames);
}

// Divides every nonzero weight by their sum; false when they sum to 0.
bool normalise(std::vector<float>& w) {
    // Weights 1 and 3 become 0.25 and 0.75. An empty vector sums to 0 and is reported as false; on
    // false nothing is changed.
    float sum = 0.0f;
    for (float v : w) sum += v;
    if (sum == 0.0f) return false;
    const float inv = 1.0f / sum;
    for (float& v : w)
        if (v != 0.0f) v *= inv;
    return true;
}

// Row-pointer array over one zeroed block; null on failure.
float** rows(int count, int width) {
    float** r = HTS_calloc_n<float*>(count);
    // A width of 0 still requests one element per row, so the size is not zero merely because the
    // vectors are empty.
    float* block = HTS_calloc_n<float>(static_cast<size_t>(count) * (width > 0 ? width : 1));
    if (!r || !block) {
        HTS_free(r);
        HTS_free(block);
        return nullptr;
    }
    r[0] = block;
    for (int s = 0; s < count; ++s) r[s] = block + static_cast<size_t>(s) * width;
    return r;
}

}  // namespace

// Spreads frame_length over the states and returns the frames really assigned, which can differ
// from the request. A length of 0 means no target: each state gets its own rounded mean. With
// means 2 and 3, variances 1 and 1 and length 7, rho is (7 - 5) / 2 = 1 and the durations are 3
// and 4.
float HTS_set_duration(int* duration, const float* mean, const float* vari, int size, float frame_length) {
    if (frame_length == 0.0f) {
        int sum = 0;
        for (int i = 0; i < size; ++i) sum += duration[i] = roundedDuration(mean[i]);
        return static_cast<float>(sum);
    }
    const double rounded = static_cast<double>(frame_length) + 0.5;
    // At most the longest states: the fitting below then always reaches the target.
    const double most = std::min(1e9, kMaxStateFrames * size);
    // A negative or NaN length becomes 0 and so takes the short branch below.
    const int target = !(rounded >= 0.0) ? 0 : static_cast<int>(rounded < most ? rounded : most);
    // Every state needs at least one frame, so a target below size cannot be met and the result is
    // size frames.
    if (target <= size) {
        if (target < size) HTS_error(-1, "HTS_set_duration: Specified frame length is too short.\n");
        for (int i = 0; i < size; ++i) duration[i] = 1;
        return static_cast<float>(size);
    }
    float M = 0.0f, V = 0.0f;
    for (int i = 0; i < size; ++i) {
        M += mean[i];
        V += vari[i];
    }
    // Chosen so that mean + rho * vari summed over the states equals target; only rounding and the
    // limits in roundedDuration can leave a difference.
    const float rho = (static_cast<float>(target) - M) / V;
    int sum = 0;
    for (int i = 0; i < size; ++i) sum += duration[i] = roundedDuration(mean[i] + rho * vari[i]);
    // Adjust one frame at a time where the estimate deviates most; stored voices rely on this choice.
    while (sum != target) {
        // Each pass moves sum one frame towards target, so the loop ends. On equal values the
        // lowest state index wins, because the comparison is strict.
        int best = -1;
        float bestValue = 0.0f;
        if (sum < target) {
            for (int j = 0; j < size; ++j) {
                const float v = std::fabs(rho - (static_cast<float>(duration[j]) + 1.0f - mean[j]) / vari[j]);
                if (best < 0 || v > bestValue) {
                    best = j;
                    bestValue = v;
                }
            }
            if (best < 0) break;
            ++duration[best];
            ++sum;
        } else {
            for (int j = 0; j < size; ++j) {
                // States with one frame cannot shrink. As sum is above target and target is above
                // size, some state still has two or more.
                if (duration[j] < 2) continue;
                const float v = std::fabs(rho + 1.0f + mean[j] - static_cast<float>(duration[j]));
                if (best < 0 || v > bestValue) {
                    best = j;
                    bestValue = v;
                }
            }
            if (best < 0) break;
            --duration[best];
            --sum;
        }
    }
    return static_cast<float>(target);
}

// Requires a clear set. The weight vectors are the caller's own and are normalised in place once
// allocation has succeeded.
bool HTS_SStreamSet_create(_HTS_SStreamSet* sss, const _HTS_ModelSet* ms, _HTS_Label* label,
                           std::vector<float>& duration_weights, std::vector<std::vector<float>>& parameter_weights,
                           std::vector<std::vector<float>>& gv_weights, HTS_Global& global) {
    if (sss->sstream || sss->duration) {
        HTS_error(1, "HTS_SStreamSet_create: HTS_SStreamSet should be clear.\n");
        return false;
    }
    {
        // All sums are checked before anything is allocated or scaled, so a rejected call leaves
        // both the set and the weights as they were.
        float sum = 0.0f;
        for (float w : duration_weights) sum += w;
        if (sum == 0.0f) return false;
    }
    for (int k = 0; k < ms->nstream; ++k) {
        if (k >= static_cast<int>(parameter_weights.size())) return false;
        float sum = 0.0f;
        for (float w : parameter_weights[k]) sum += w;
        if (sum == 0.0f) {
            HTS_error(1, "HTS_SStreamSet_create: the parameter weights of stream %d sum to 0.\n", k);
            return false;
        }
    }
    const int nlabel = HTS_Label_get_size(label);
    sss->nstate = ms->nstate;
    sss->nstream = ms->nstream;
    sss->total_frame = 0;
    // With 5 states per label, 3 labels give 15 states, and state 1 of label 2 is entry 11.
    sss->total_state = nlabel * sss->nstate;
    const int S = sss->total_state;
    sss->duration = HTS_calloc_n<int>(S);
    sss->sstream = HTS_calloc_n<_HTS_SStream>(sss->nstream);
    if (!sss->duration || !sss->sstream) {
        HTS_SStreamSet_clear(sss);
        return false;
    }
    for (int k = 0; k < sss->nstream; ++k) {
        _HTS_SStream& st = sss->sstream[k];
        st.vector_length = HTS_ModelSet_get_vector_length(ms, k);
        st.mean = rows(S, st.vector_length);
        st.vari = rows(S, st.vector_length);
        // Left null for other streams; HTS_SStreamSet_is_msd relies on that.
        st.msd = HTS_ModelSet_is_msd(ms, k) ? HTS_calloc_n<float>(S) : nullptr;
        st.gv_switch = HTS_calloc_n<bool>(S);
        if (!st.mean || !st.vari || (HTS_ModelSet_is_msd(ms, k) && !st.msd) || !st.gv_switch) {
            HTS_SStreamSet_clear(sss);
            return false;
        }
        // Starts as on everywhere; only the switch model at the end turns entries off.
        for (int s = 0; s < S; ++s) st.gv_switch[s] = true;
    }

    normalise(duration_weights);
    // Cannot fail, as zero sums were refused above. The GV weights below were not checked, and a
    // zero sum leaves them unchanged.
    for (int k = 0; k < sss->nstream; ++k) normalise(parameter_weights[k]);
    for (int k = 0; k < sss->nstream; ++k)
        if (HTS_ModelSet_use_gv(ms, k) && k < static_cast<int>(gv_weights.size())) normalise(gv_weights[k]);

    bool ok = true;
    long long frames_total = 0;
    std::vector<float> dmean(static_cast<size_t>(S)), dvari(static_cast<size_t>(S));
    for (int i = 0; i < nlabel && ok; ++i)
        ok = HTS_ModelSet_get_duration(ms, HTS_Label_get_string(label, i), &dmean[i * sss->nstate],
                                       &dvari[i * sss->nstate], duration_weights);
    // Without label times, durations come from the model means, scaled by speech speed; with them,
    // the states are fitted to the given end frames.
    if (ok && !HTS_Label_get_frame_specified_flag(label)) {
        const float speed = HTS_Label_get_speech_speed(label);
        if (speed == 1.0f) {
            for (int s = 0; s < S; ++s) sss->duration[s] = roundedDuration(dmean[s]);
        } else {
            // Each label is fitted separately: means adding up to 30 at speed 2 give a target of
            // 15 frames for that label.
            for (int i = 0; i < nlabel; ++i) {
                float M = 0.0f;
                for (int j = 0; j < sss->nstate; ++j) M += dmean[i * sss->nstate + j];
                HTS_set_duration(&sss->duration[i * sss->nstate], &dmean[i * sss->nstate], &dvari[i * sss->nstate],
                                 sss->nstate, M / speed);
            }
        }
    } else if (ok) {
        // first is the earliest state still without a duration, and frames is the number of frames
        // handed out so far.
        int first = 0;
        float frames = 0.0f;
        for (int i = 0; i < nlabel; ++i) {
            const int last = (i + 1) * sss->nstate;
            const float end = HTS_Label_get_end_frame(label, i);
            // A negative end means no time was given. Such a label's states stay pending and share
            // the next given end: with 5 states per label and ends -1 and 40, one call fits 10
            // states to 40 frames.
            if (end >= 0.0f) {
                // The target is measured from the frames really assigned, so an overrun in one
                // group is taken off the next instead of adding up.
                const float got = HTS_set_duration(&sss->duration[first], &dmean[first], &dvari[first], last - first,
                                                   end - frames);
                frames += static_cast<float>(static_cast<int>(got));
                first = last;
            } else if (i + 1 == nlabel) {
                HTS_error(-1, "HTS_SStreamSet_create: The time of final label is not specified.\n");
                // No later end can cover the pending states, so they fall back to their rounded
                // means.
                for (int s = first; s < last; ++s) sss->duration[s] = roundedDuration(dmean[s]);
            }
        }
    }

    for (int i = 0; i < nlabel && ok; ++i) {
        const char* name = HTS_Label_get_string(label, i);
        for (int j = 0; j < sss->nstate && ok; ++j) {
            const int s = i * sss->nstate + j;
            // Summed in a long long because 2048 states at the longest duration would already
            // exceed an int.
            frames_total += sss->duration[s];
            for (int k = 0; k < sss->nstream && ok; ++k) {
                _HTS_SStream& st = sss->sstream[k];
                // The model numbers its states from 2, so j = 0 asks for state 2.
                ok = HTS_ModelSet_get_parameter(ms, name, st.mean[s], st.vari[s], st.msd ? &st.msd[s] : nullptr, k,
                                                j + 2, parameter_weights[k], global);
            }
        }
    }
    // Tested before total_frame is narrowed to int, and before any window memory is allocated.
    if (ok && frames_total > kMaxSegmentFrames) {
        HTS_error(1, "HTS_SStreamSet_create: %lld frames are too many for one segment.\n", frames_total);
        ok = false;
    }
    if (!ok) {
        HTS_SStreamSet_clear(sss);
        return false;
    }
    sss->total_frame = static_cast<int>(frames_total);

    for (int k = 0; k < sss->nstream; ++k) {
        _HTS_SStream& st = sss->sstream[k];
        const int W = HTS_ModelSet_get_window_size(ms, k);
        st.win_max_width = HTS_ModelSet_get_window_max_width(ms, k);
        st.win_l_width = HTS_calloc_n<int>(W);
        st.win_r_width = HTS_calloc_n<int>(W);
        st.win_coefficient = HTS_calloc_n<float*>(W);
        if (!st.win_l_width || !st.win_r_width || !st.win_coefficient) {
            HTS_SStreamSet_clear(sss);
            return false;
        }
        // Set only once all three arrays exist, because HTS_SStreamSet_clear uses it to bound its
        // loop over them.
        st.win_size = W;
        for (int w = 0; w < W; ++w) {
            const int l = HTS_ModelSet_get_window_left_width(ms, k, w);
            const int r = HTS_ModelSet_get_window_right_width(ms, k, w);
            // Widths -1 and 1 need 3 entries; an uneven window such as -2 to 1 needs 4, twice its
            // left width.
            const int n = (l + r == 0) ? 2 * std::abs(l) + 1 : 2 * std::abs(l);
            float* block = HTS_calloc_n<float>(n);
            if (!block) {
                HTS_SStreamSet_clear(sss);
                return false;
            }
            st.win_l_width[w] = l;
            st.win_r_width[w] = r;
            // Shifted so that offsets index it directly: with l = -1, index -1 is the first
            // element of the block.
            st.win_coefficient[w] = block - l;
            for (int c = l; c <= r; ++c) st.win_coefficient[w][c] = HTS_ModelSet_get_window_coefficient(ms, k, w, c);
        }
        st.gv_mean = nullptr;
        st.gv_vari = nullptr;
    }

    if (HTS_ModelSet_have_gv_switch(ms)) {
        for (int i = 0; i < nlabel; ++i) {
            // A label switched off loses the flag for all its states in every stream; the other
            // labels keep the default.
            if (HTS_ModelSet_get_gv_switch(ms, HTS_Label_get_string(label, i))) continue;
            for (int k = 0; k < sss->nstream; ++k)
                for (int j = 0; j < sss->nstate; ++j) sss->sstream[k].gv_switch[i * sss->nstate + j] = false;
        }
    }
    return true;
}

int HTS_SStreamSet_get_nstream(const _HTS_SStreamSet* sss) { return sss->nstream; }
int HTS_SStreamSet_get_vector_length(const _HTS_SStreamSet* sss, int k) { return sss->sstream[k].vector_length; }
bool HTS_SStreamSet_is_msd(const _HTS_SStreamSet* sss, int k) { return sss->sstream[k].msd != nullptr; }
int HTS_SStreamSet_get_total_state(const _HTS_SStreamSet* sss) { return sss->total_state; }
int HTS_SStreamSet_get_total_frame(const _HTS_SStreamSet* sss) { return sss->total_frame; }
// Valid only where HTS_SStreamSet_is_msd is true, as the array is null otherwise.
float HTS_SStreamSet_get_msd(const _HTS_SStreamSet* sss, int k, int s) { return sss->sstream[k].msd[s]; }
int HTS_SStreamSet_get_window_size(const _HTS_SStreamSet* sss, int k) { return sss->sstream[k].win_size; }
int HTS_SStreamSet_get_window_left_width(const _HTS_SStreamSet* sss, int k, int w) {
    return sss->sstream[k].win_l_width[w];
}
int HTS_SStreamSet_get_window_right_width(const _HTS_SStreamSet* sss, int k, int w) {
    return sss->sstream[k].win_r_width[w];
}
// c is an offset from the left width to the right width, so it may be negative.
float HTS_SStreamSet_get_window_coefficient(const _HTS_SStreamSet* sss, int k, int w, int c) {
    return sss->sstream[k].win_coefficient[w][c];
}
int HTS_SStreamSet_get_window_max_width(const _HTS_SStreamSet* sss, int k) { return sss->sstream[k].win_max_width; }
// Check this before reading GV means or variances, which are reached through pointers that may be
// null.
bool HTS_SStreamSet_use_gv(const _HTS_SStreamSet* sss, int k) { return sss->sstream[k].gv_mean != nullptr; }
int HTS_SStreamSet_get_duration(const _HTS_SStreamSet* sss, int s) { return sss->duration[s]; }
float HTS_SStreamSet_get_mean(const _HTS_SStreamSet* sss, int k, int s, int i) { return sss->sstream[k].mean[s][i]; }
// Changes the stored statistics in place; the new value lasts until it is set again or the set is
// cleared.
void HTS_SStreamSet_set_mean(_HTS_SStreamSet* sss, int k, int s, int i, float f) { sss->sstream[k].mean[s][i] = f; }
float HTS_SStreamSet_get_vari(const _HTS_SStreamSet* sss, int k, int s, int i) { return sss->sstream[k].vari[s][i]; }
void HTS_SStreamSet_set_vari(_HTS_SStreamSet* sss, int k, int s, int i, float f) { sss->sstream[k].vari[s][i] = f; }
float HTS_SStreamSet_get_gv_mean(const _HTS_SStreamSet* sss, int k, int i) { return sss->sstream[k].gv_mean[i]; }
float HTS_SStreamSet_get_gv_vari(const _HTS_SStreamSet* sss, int k, int i) { return sss->sstream[k].gv_vari[i]; }
void HTS_SStreamSet_set_gv_switch(_HTS_SStreamSet* sss, int k, int s, bool f) { sss->sstream[k].gv_switch[s] = f; }
bool HTS_SStreamSet_get_gv_switch(const _HTS_SStreamSet* sss, int k, int s) { return sss->sstream[k].gv_switch[s]; }

}  // namespace tts::hts
