// The filter path of the engine: MLSA filter for mel-cepstra and all-pole filter for LSPs, with
// postfilters that keep the frame's energy, frame-by-frame excitation and coefficient interpolation.
#include <cmath>
#include <cstring>
#include <vector>

#include "htslib/hts_engine_data.h"
#include "htslib/hts_filter.h"
#include "htslib/hts_gstream.h"
#include "htslib/hts_misc.h"
#include "htslib/hts_vocoder.h"

namespace tts::hts {

namespace {

constexpr int kPade = 4;
// Coefficients of a modified Pade approximation of exp(F), applied as N(F) / N(-F), where N(F) is
// the sum of kPadeCoef[l] F^l.
constexpr double kPadeCoef[kPade + 1] = {1.0, 0.4999273, 0.1067005, 0.01170221, 0.0005656279};
constexpr double kTwoPi = 6.283185307179586;

// One warped delay chain: Phi_1 then m - 1 all-pass sections. State: the input of the last sample,
// then w_1 .. w_m.
float advanceChain(float* s, int m, float alpha, const float* b, int first) {
    const float aa = 1.0f - alpha * alpha;
    float old = s[1];
    s[1] = aa * s[0] + alpha * s[1];
    float out = first <= 1 ? b[1] * s[1] : 0.0f;
    for (int k = 2; k <= m; ++k) {
        // Section k needs w_(k-1) of the previous sample, which the step before has overwritten.
        // old carries that value along.
        const float prev = s[k];
        s[k] = old - alpha * s[k - 1] + alpha * s[k];
        old = prev;
        if (k >= first) out += b[k] * s[k];
    }
    return out;
}

// R_L(F) applied to one sample through L chains; chains hold (m + 1) values each.
float padeStage(float x, const float* b, int m, float alpha, float* chains, int first) {
    // u[l] is F applied l times to e. These values come from inputs stored at the last sample, so
    // they are known before e is. The alternating signs form the feedback 1 / N(-F), and the plain
    // signs then add N(F).
    float u[kPade + 1];
    for (int l = 1; l <= kPade; ++l) u[l] = advanceChain(chains + (l - 1) * (m + 1), m, alpha, b, first);
    float e = x;
    for (int l = 1; l <= kPade; ++l) e += ((l & 1) ? 1.0f : -1.0f) * static_cast<float>(kPadeCoef[l]) * u[l];
    float y = e;
    for (int l = 1; l <= kPade; ++l) y += static_cast<float>(kPadeCoef[l]) * u[l];
    // The chain inputs must be written after the outputs are taken, since this order gives F its
    // delay of one sample. Chain 1 is fed by e, chain l by the output of chain l - 1.
    chains[0] = e;
    for (int l = 2; l <= kPade; ++l) chains[(l - 1) * (m + 1)] = u[l - 1];
    return y;
}

// Ensures room for need values and never shrinks the buffer. Old contents are not carried into a
// new buffer, so callers must fill what they read. If allocation fails, null is returned and the
// old buffer and size stay as they were.
template <class T>
T* grow(T*& buf, int32_t& size, int need) {
    if (size < need || !buf) {
        T* n = HTS_calloc_n<T>(static_cast<size_t>(need));
        if (!n) return nullptr;
        HTS_free(buf);
        buf = n;
        size = need;
    }
    return buf;
}

}  // namespace

// Four chains of 2 values serve the first stage and four of m + 1 the second: m = 24 needs 8 + 100
// = 108 floats.
int HTS_mlsadf_delays(int m) { return kPade * 2 + kPade * (m + 1); }

// b[0] is the log gain. exp(F1 + F2) runs as two stages in cascade, so that each approximation
// gets a smaller argument. d must be zeroed before the first sample and kept between samples with
// the same m, because m sets its layout.
float HTS_mlsadf(float x, const float* b, int m, float alpha, float* d) {
    x *= std::exp(b[0]);
    if (m < 1) return x;
    x = padeStage(x, b, 1, alpha, d, 1);                  // F1 = b1 Phi_1
    if (m < 2) return x;
    return padeStage(x, b, m, alpha, d + kPade * 2, 2);  // F2 = sum of b_k Phi_k, k >= 2
}

// b and c must be separate arrays, since b[i + 1] is read after c[i + 1] has been written. With
// alpha = 0.5, b = {1, 2, 4} gives c = {2, 4, 4}.
void HTS_mlsa_to_mcep(const float* b, float* c, int m, float alpha) {
    c[m] = b[m];
    for (int i = m - 1; i >= 0; --i) c[i] = b[i] + alpha * b[i + 1];
}

// Changes the frequency warping by a recursion that takes the input from its highest coefficient
// down. The output has kEnergyOrder + 1 values whatever the input order; alpha = 0 just cuts or
// zero-pads the input. The energy functions pass -alpha to return to the linear axis. If the work
// buffer cannot be had, out is left untouched.
void HTS_warp_cepstrum(double*& work, int32_t& size, const float* in, int order, float* out, float alpha) {
    const int M = kEnergyOrder;
    double* g = grow(work, size, 2 * (M + 1));
    if (!g) return;
    double* d = g + M + 1;
    for (int j = 0; j <= M; ++j) g[j] = 0.0;
    const double a = alpha, aa = 1.0 - a * a;
    for (int i = order; i >= 0; --i) {
        for (int j = 0; j <= M; ++j) d[j] = g[j];
        g[0] = in[i] + a * d[0];
        g[1] = aa * d[0] + a * d[1];
        for (int j = 2; j <= M; ++j) g[j] = d[j - 1] + a * (d[j] - g[j - 1]);
    }
    for (int j = 0; j <= M; ++j) out[j] = static_cast<float>(g[j]);
}

// Converts a gain-normalised generalised cepstrum from gamma to 1, passing the gain in element 0
// through. For gamma = -1, order 1 and in[1] = 0.5, which is 1 / (1 - 0.5 z^-1), c[1] is 0.5 and
// c[2] is (0.25 + 0.25) / 2 = 0.25, as in the impulse response.
void HTS_gcep_convert(double*& work, int32_t& size, const float* in, int order, float gamma, float* out) {
    const int M = kEnergyOrder;
    double* c = grow(work, size, M + 1);
    if (!c) return;
    const double g1 = gamma, g2 = 1.0;
    c[0] = in[0];
    for (int m = 1; m <= M; ++m) {
        double s1 = 0.0, s2 = 0.0;
        const int top = order < m ? order : m - 1;
        for (int k = 1; k <= top; ++k) {
            const double cc = in[k] * c[m - k];
            s2 += k * cc;
            s1 += (m - k) * cc;
        }
        c[m] = (m <= order ? in[m] : 0.0) + (g2 * s2 - g1 * s1) / m;
    }
    for (int m = 0; m <= M; ++m) out[m] = static_cast<float>(c[m]);
}

// The energy is the sum of squares of the impulse response up to sample kEnergyOrder. A failed
// allocation returns 0, which makes the postfilter leave out its gain correction.
float HTS_mlsa_energy(_HTS_Vocoder* v, const float* b, int order, float alpha) {
    float* w = grow(v->energy_work, v->energy_size, order + 1 + 2 * (kEnergyOrder + 1));
    if (!w) return 0.0f;
    float* c = w;
    float* cw = w + order + 1;
    float* h = cw + kEnergyOrder + 1;
    HTS_mlsa_to_mcep(b, c, order, alpha);
    HTS_warp_cepstrum(v->warp_work, v->warp_size, c, order, cw, -alpha);
    // Impulse response of the minimum-phase filter of cepstrum cw.
    h[0] = std::exp(cw[0]);
    // n h[n] equals the sum of k cw[k] h[n - k], so h[n] follows from earlier values alone.
    for (int n = 1; n <= kEnergyOrder; ++n) {
        double s = 0.0;
        for (int k = 1; k <= n; ++k) s += k * static_cast<double>(cw[k]) * h[n - k];
        h[n] = static_cast<float>(s / n);
    }
    double e = 0.0;
    for (int n = 0; n <= kEnergyOrder; ++n) e += static_cast<double>(h[n]) * h[n];
    return static_cast<float>(e);
}

// lsp[0] is the gain, a logarithm when use_log_gain is set, and the frequencies start at lsp[1]. A
// gamma of 0 is replaced by -1 because the formulas divide by g.
float HTS_lsp_energy(_HTS_Vocoder* v, const float* lsp, int order, float alpha) {
    float* w = grow(v->energy_work, v->energy_size, order + 1 + 2 * (kEnergyOrder + 1));
    if (!w) return 0.0f;
    float* a = w;
    float* c = w + order + 1;
    float* c1 = c + kEnergyOrder + 1;
    HTS_lsp2lpc(v, lsp + 1, a, order);
    const float K = v->use_log_gain ? std::exp(lsp[0]) : lsp[0];
    const double g = v->gamma != 0.0f ? v->gamma : -1.0;
    // Normalised generalised cepstrum of the all-pole filter K (1 + g sum c z^-m)^(1/g) = K / A(z)^stage,
    // made unnormalised, warped back to the linear axis, normalised again and taken to gamma 1, whose
    // coefficients are the impulse response divided by the gain.
    std::vector<float> u(static_cast<size_t>(order) + 1);
    const double Kg = std::pow(static_cast<double>(K), g);
    u[0] = static_cast<float>((Kg - 1.0) / g);
    for (int m = 1; m <= order; ++m) u[m] = static_cast<float>(a[m] / g * Kg);
    HTS_warp_cepstrum(v->warp_work, v->warp_size, u.data(), order, c, -alpha);
    // Inverts the form used for u[0]. With g = -1 and K = 2, Kg and u[0] are both 0.5; if the warp
    // kept that value, k0 would be 0.5 and the gain 2 again.
    const double k0 = 1.0 + g * c[0];
    const double gain = std::pow(k0, 1.0 / g);
    for (int m = 1; m <= kEnergyOrder; ++m) c[m] = static_cast<float>(c[m] / k0);
    c[0] = static_cast<float>(gain);
    HTS_gcep_convert(v->gcep_work, v->gcep_size, c, kEnergyOrder, static_cast<float>(g), c1);
    // The normalised response is 1 at sample 0; c1[0] holds the gain, so the sum starts at 1.
    double e = 1.0;
    for (int m = 1; m <= kEnergyOrder; ++m) e += static_cast<double>(c1[m]) * c1[m];
    return static_cast<float>(e * gain * gain);
}

void HTS_Vocoder_postfilter_mcp(_HTS_Vocoder* v, float* mcep, int order, float alpha, float beta) {
    if (!(beta > 0.0f) || order <= 1) return;
    float* b = grow(v->postfilter_work, v->postfilter_size, order + 1);
    if (!b) return;
    HTS_mcep_to_mlsa(mcep, b, order, alpha);
    const float before = HTS_mlsa_energy(v, b, order, alpha);
    // Keeps mel-cepstral coefficient 1, which is b[1] + alpha b[2], unchanged while the higher
    // ones grow by 1 + beta. With alpha = beta = 0.5, b[1] = 1 and b[2] = 0.4 become 0.9 and 0.6,
    // and the coefficient stays 1.2.
    b[1] -= beta * alpha * b[2];
    for (int k = 2; k <= order; ++k) b[k] *= 1.0f + beta;
    const float after = HTS_mlsa_energy(v, b, order, alpha);
    // b[0] is a log amplitude and energy goes with the square, hence the half: an energy that grew
    // fourfold lowers b[0] by 0.69.
    if (before > 0.0f && after > 0.0f) b[0] += 0.5f * std::log(before / after);
    HTS_mlsa_to_mcep(b, mcep, order, alpha);
}

void HTS_Vocoder_postfilter_lsp(_HTS_Vocoder* v, float* lsp, int order, float alpha, float beta) {
    if (!(beta > 0.0f) || order <= 1) return;
    const float before = HTS_lsp_energy(v, lsp, order, alpha);
    // Pulls each inner frequency towards its nearer neighbour, which sharpens the peak between
    // them. With beta = 0.5, the middle one of 0.1, 0.2, 0.5 gets d2 = 0.05 and d1 = 0.15 and
    // moves to 0.1 + 0.05 + 0.02 = 0.17. lsp[i - 1] has already been moved when i is handled.
    for (int i = 2; i < order; ++i) {
        const float d1 = beta * (lsp[i + 1] - lsp[i]);
        const float d2 = beta * (lsp[i] - lsp[i - 1]);
        const float den = d2 * d2 + d1 * d1;
        if (den > 0.0f) lsp[i] = lsp[i - 1] + d2 + (d2 * d2 * ((lsp[i + 1] - lsp[i - 1]) - (d1 + d2))) / den;
    }
    const float after = HTS_lsp_energy(v, lsp, order, alpha);
    if (!(before > 0.0f) || !(after > 0.0f)) return;
    if (v->use_log_gain)
        lsp[0] += 0.5f * std::log(before / after);
    else
        lsp[0] *= std::sqrt(before / after);
}

// Unscaled forward transform in place, for powers of two. The sine table in v is kept for one
// length at a time, so switching lengths rebuilds it.
bool HTS_fft(_HTS_Vocoder& v, float* re, float* im, int n) {
    if (n < 2 || (n & (n - 1)) != 0) return false;
    const int tsize = n - n / 4 + 1;
    if (v.sine_size != tsize || !v.sine_table) {
        float* t = HTS_calloc_n<float>(static_cast<size_t>(tsize));
        if (!t) return false;
        for (int k = 0; k < tsize; ++k) t[k] = static_cast<float>(std::sin(kTwoPi * k / n));
        HTS_free(v.sine_table);
        v.sine_table = t;
        v.sine_size = tsize;
    }
    const float* sn = v.sine_table;
    // j counts with its bits mirrored, the carry running down from the top bit: for n = 8, i = 1
    // pairs with j = 4. i < j swaps a pair once instead of back again.
    for (int i = 1, j = 0; i < n; ++i) {  // bit reversal
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (int len = 2; len <= n; len <<= 1) {
        const int step = n / len;
        for (int i = 0; i < n; i += len) {
            for (int k = 0; k < len / 2; ++k) {
                // e^{-j 2 pi k / len} = cos - j sin, with cos(x) = sin(x + pi / 2).
                const float c = sn[k * step + n / 4], s = sn[k * step];
                const float xr = re[i + k + len / 2], xi = im[i + k + len / 2];
                const float tr = xr * c + xi * s, ti = xi * c - xr * s;
                re[i + k + len / 2] = re[i + k] - tr;
                im[i + k + len / 2] = im[i + k] - ti;
                re[i + k] += tr;
                im[i + k] += ti;
            }
        }
    }
    return true;
}

// On return x and y hold the real and imaginary parts of all n bins, so both need n values. Even
// samples are packed as real parts and odd ones as imaginary parts, which lets a transform of
// length n / 2 do the work.
bool HTS_fftr(float* x, float* y, int n, _HTS_Vocoder& v) {
    if (n < 4 || (n & (n - 1)) != 0) return false;
    const int h = n / 2;
    std::vector<float> re(static_cast<size_t>(h)), im(static_cast<size_t>(h));
    for (int i = 0; i < h; ++i) {
        re[i] = x[2 * i];
        im[i] = x[2 * i + 1];
    }
    if (!HTS_fft(v, re.data(), im.data(), h)) return false;
    // Split the transform of the packed sequence into those of the even and odd samples.
    for (int k = 0; k <= h; ++k) {
        // The packed transform repeats after h bins, so k = h reads bin 0 and yields bin n / 2.
        const int a = k % h, b = (h - k) % h;
        const double er = 0.5 * (re[a] + re[b]), ei = 0.5 * (im[a] - im[b]);
        const double orr = 0.5 * (im[a] + im[b]), oi = -0.5 * (re[a] - re[b]);
        const double w = -kTwoPi * k / n, c = std::cos(w), s = std::sin(w);
        const double xr = er + c * orr - s * oi, xi = ei + c * oi + s * orr;
        x[k] = static_cast<float>(xr);
        y[k] = static_cast<float>(xi);
        if (k > 0 && k < h) {
            x[n - k] = static_cast<float>(xr);
            y[n - k] = static_cast<float>(-xi);
        }
    }
    return true;
}

bool HTS_c2sp(const float* c, int order, float* x, float* y, int l, _HTS_Vocoder& v) {
    if (order + 1 > l) return false;
    for (int i = 0; i < l; ++i) x[i] = i <= order ? c[i] : 0.0f;
    return HTS_fftr(x, y, l, v);
}

namespace {

// The stored pulse for a period: p below 32 takes the 32-sample pulse, above 500 the 500-sample
// one; a missing length takes the nearest stored one; null when the voice stores none.
const float* pulseFor(const HTS_Global& g, int* p) {
    // The caller's period is replaced by the length of the pulse found, so its phase runs over
    // exactly that pulse. When null is returned, the period is unchanged.
    int q = *p < 32 ? 32 : (*p > kMaxPulsePeriod ? kMaxPulsePeriod : *p);
    if (g.exi_hperiod < g.exi_lperiod) return nullptr;
    if (q < g.exi_lperiod) q = g.exi_lperiod;
    if (q > g.exi_hperiod) q = g.exi_hperiod;
    if (q < 1 || !g.excitation_pulses[q]) return nullptr;
    *p = q;
    return g.excitation_pulses[q];
}

}  // namespace

void HTS_Vocoder_synthesize_sen(_HTS_GStreamSet* gss, HTS_Global& global, int /*size*/, _HTS_Vocoder& v) {
    const int T = gss->total_frame, N = gss->total_nsample, P = global.fperiod;
    if (gss->nstream < 2 || N <= 0 || P < 1 || global.noise_table.size() < static_cast<size_t>(kNoiseTableUse)) return;
    const float rate = static_cast<float>(global.sampling_rate);
    for (int t = 0; t < T; ++t) {
        const float lf0 = gss->gstream[1].par[t][0];
        // The limits are log frequencies of about 50 Hz and 665 Hz; a value outside them makes the
        // frame unvoiced.
        const bool voiced = lf0 >= 3.912f && lf0 <= 6.5f;
        int p = voiced ? static_cast<int>(rate / std::exp(lf0)) : 0;
        const float* pulse = voiced ? pulseFor(global, &p) : nullptr;
        for (int j = 0; j < P; ++j) {
            const int n = t * P + j;
            if (n >= N) break;
            if (!pulse) {
                gss->excitation[n] = global.noise_table[(n + 1) % kNoiseTableUse];
                continue;
            }
            // The phase, in radians, is kept in v across frames, so a new period continues the
            // cycle at the same relative place instead of restarting the pulse. The sample is
            // interpolated between two table entries, wrapping at the end.
            const float pos = v.pulse_phase / static_cast<float>(kTwoPi) * static_cast<float>(p);
            int i0 = static_cast<int>(pos);
            if (i0 >= p) i0 = p - 1;
            const float frac = pos - static_cast<float>(i0);
            gss->excitation[n] = pulse[i0] * (1.0f - frac) + pulse[(i0 + 1) % p] * frac;
            v.pulse_phase += static_cast<float>(kTwoPi / p);
            if (v.pulse_phase >= static_cast<float>(kTwoPi)) v.pulse_phase -= static_cast<float>(kTwoPi);
        }
    }
    genWave(v, gss, gss->gstream[0].static_length - 1, global.alpha, global.beta, gss->speech, global);
}

// Filters gss->excitation into out, frame by frame, after smoothing the spectrum. Stage 0 selects
// the MLSA filter, other values the all-pole one. Each frame is copied before postfiltering, so
// that step leaves the stored parameters alone.
void genWave(_HTS_Vocoder& v, _HTS_GStreamSet* gss, int order, float alpha, float beta, float* out,
             HTS_Global& global) {
    const int T = gss->total_frame, N = gss->total_nsample, P = global.fperiod;
    if (order < 1 || N <= 0 || P < 1) return;
    HTS_smooth_spectrum(gss);
    const bool mlsa = v.stage == 0;
    std::vector<float> target(static_cast<size_t>(order) + 1), current(static_cast<size_t>(order) + 1),
        step(static_cast<size_t>(order) + 1), frame(static_cast<size_t>(order) + 1),
        history(static_cast<size_t>(order) + 1, 0.0f);
    const int delays = HTS_mlsadf_delays(order);
    float* d = grow(v.pade_delay, v.pade_size, delays);
    if (!d) return;
    std::memset(d, 0, sizeof(float) * static_cast<size_t>(delays));
    const float dist = static_cast<float>(0.6283185307179586 / order);
    for (int t = 0; t < T; ++t) {
        for (int j = 0; j <= order; ++j) frame[j] = gss->gstream[0].par[t][j];
        if (mlsa) {
            HTS_Vocoder_postfilter_mcp(&v, frame.data(), order, alpha, beta);
            HTS_mcep_to_mlsa(frame.data(), target.data(), order, alpha);
        } else {
            HTS_Vocoder_postfilter_lsp(&v, frame.data(), order, alpha, beta);
            // An all-pole filter needs its line spectral frequencies in rising order between 0 and
            // pi. Pairs closer than dist are pushed apart by half the shortfall each, which can
            // crowd the next pair, so passes repeat until nothing moves, at most 1000 times.
            for (int pass = 0; pass < 1000; ++pass) {
                bool moved = false;
                for (int j = 1; j < order; ++j) {
                    const float gap = frame[j + 1] - frame[j];
                    if (gap < dist) {
                        frame[j] -= 0.5f * (dist - gap);
                        frame[j + 1] += 0.5f * (dist - gap);
                        moved = true;
                    }
                }
                if (frame[1] < dist) frame[1] = dist, moved = true;
                if (frame[order] > 3.1415927f - dist) frame[order] = 3.1415927f - dist, moved = true;
                if (!moved) break;
            }
            HTS_lsp2lpc(&v, frame.data() + 1, target.data(), order);
            target[0] = v.use_log_gain ? std::exp(frame[0]) : frame[0];
        }
        if (t == 0) current = target;
        // The samples of frame t glide from the previous coefficients to those of frame t.
        // Starting from current, not from the old target, keeps rounding errors from building up.
        // At t = 0 both are equal and the step is zero.
        for (int j = 0; j <= order; ++j) step[j] = (target[j] - current[j]) / static_cast<float>(P);
        for (int k = 0; k < P; ++k) {
            const int n = t * P + k;
            if (n >= N) break;
            const float x = gss->excitation[n];
            if (mlsa) {
                out[n] = HTS_mlsadf(x, current.data(), order, alpha, d);
            } else {
                float y = current[0] * x;
                // history[j - 1] is the output j samples back, so it must be shifted after this
                // sum.
                for (int j = 1; j <= order; ++j) y -= current[j] * history[j - 1];
                for (int j = order; j >= 1; --j) history[j] = history[j - 1];
                history[0] = y;
                out[n] = y;
            }
            for (int j = 0; j <= order; ++j) current[j] += step[j];
        }
    }
}

}  // namespace tts::hts
