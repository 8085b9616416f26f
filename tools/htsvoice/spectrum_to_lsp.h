// Conversion of a mel-cepstral spectral envelope into the gain and line spectral pairs that the HMM
// waveform generator's all-pole filter reads, at another sampling rate.
//
// The mel-cepstrum c[0..M] (all-pass constant alpha) gives the log amplitude at source frequency w as
// sum c[m] cos(m b(w)), b(w) = w + 2 atan(alpha sin w / (1 - alpha cos w)). The target band 0..Fs'/2 is
// sampled on a dense grid (source frequency w = w' Fs'/Fs), its power scaled by Fs'/Fs (a band-limited
// resampling keeps that share of the power of a white excitation), turned into an autocorrelation, and
// fitted by linear prediction of the chosen order (Levinson-Durbin): the filter is G / A(z) with
// A(z) = 1 + a1 z^-1 + ... + ap z^-p, G^2 the prediction error. The result is [ln G, w1 .. wp], the
// LSPs in radians, ascending (w1 a root of A(z) + z^-(p+1) A(1/z)).
#pragma once

#include <cstddef>
#include <vector>

namespace tts::htsvoice {

struct SpectralConversion {
    double alpha = 0.0;        // all-pass constant of the source mel-cepstrum
    double sourceRate = 16000;  // Hz
    double targetRate = 16000;  // Hz
    int order = 24;            // LPC / LSP order
    int gridPoints = 1024;     // frequency samples over 0..pi of the target
};

// Log amplitude of a mel-cepstrum at source frequency w (radians).
double mcepLogAmplitude(const std::vector<double>& mcep, double alpha, double w);

// Autocorrelation r[0..order] -> a[0..order] (a[0] = 1) and the prediction error; false when r is not
// positive definite.
bool levinson(const std::vector<double>& r, int order, std::vector<double>& a, double& error);

// a[0..p] of a minimum-phase A(z) -> p LSPs in radians, ascending; false when p roots are not found or
// the roots of the sum and difference polynomials do not alternate (A(z) is not minimum-phase).
bool lpcToLsp(const std::vector<double>& a, std::vector<double>& lsp);

// The conversion for one configuration and mel-cepstrum length, with its trigonometric tables computed
// once (a voice converts thousands of distributions, each with its Jacobian).
class EnvelopeConverter {
public:
    EnvelopeConverter(const SpectralConversion& cfg, size_t mcepLength);
    bool convert(const std::vector<double>& mcep, std::vector<double>& out) const;
    bool jacobian(const std::vector<double>& mcep, std::vector<std::vector<double>>& jacobian) const;
    // Log of the power of the mel-cepstrum's envelope over the target band (the fit's r[0]).
    double bandLogEnergy(const std::vector<double>& mcep) const;

private:
    // The fitted all-pole filter a[0..order] of a mel-cepstrum and its prediction error.
    bool fit(const std::vector<double>& mcep, std::vector<double>& a, double& error) const;
    bool lsp(const std::vector<double>& a, std::vector<double>& out) const;
    // LSPs of a filter close to one whose LSPs are `near` (the Jacobian's small steps).
    bool lspNear(const std::vector<double>& a, const std::vector<double>& near, std::vector<double>& out) const;

    SpectralConversion cfg_;
    size_t length_;
    int grid_;
    std::vector<double> warpCos_;  // (grid + 1) x length: cos(m b(w_k))
    std::vector<double> lagCos_;   // (order + 1) x (grid + 1): cos(i w_k), trapezoid weights folded in
    int scan_;
    std::vector<double> scanCos_, scanSin_;  // (scan + 1) x (order + 2): cos / sin of k w_s
    std::vector<double> scanHalf_;           // cos, sin of (order + 1) w_s / 2
};

// [ln G, w1 .. wp]; false when the envelope cannot be fitted.
bool mcepToLsp(const std::vector<double>& mcep, const SpectralConversion& cfg, std::vector<double>& out);

// d out / d mcep at the given mcep by central differences: (order + 1) rows of mcep.size() values.
bool mcepToLspJacobian(const std::vector<double>& mcep, const SpectralConversion& cfg,
                       std::vector<std::vector<double>>& jacobian);

}  // namespace tts::htsvoice
