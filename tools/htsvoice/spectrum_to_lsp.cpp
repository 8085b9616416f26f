#include "spectrum_to_lsp.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace tts::htsvoice {

double mcepLogAmplitude(const std::vector<double>& mcep, double alpha, double w) {
    const double b = w + 2.0 * std::atan2(alpha * std::sin(w), 1.0 - alpha * std::cos(w));
    double s = 0.0;
    for (size_t m = 0; m < mcep.size(); ++m) s += mcep[m] * std::cos(static_cast<double>(m) * b);
    return s;
}

bool levinson(const std::vector<double>& r, int order, std::vector<double>& a, double& error) {
    if (order < 0 || r.size() < static_cast<size_t>(order) + 1 || !(r[0] > 0.0)) return false;
    a.assign(static_cast<size_t>(order) + 1, 0.0);
    a[0] = 1.0;
    error = r[0];
    std::vector<double> prev(a.size());
    for (int i = 1; i <= order; ++i) {
        double acc = r[static_cast<size_t>(i)];
        for (int j = 1; j < i; ++j) acc += a[static_cast<size_t>(j)] * r[static_cast<size_t>(i - j)];
        const double k = -acc / error;
        if (!(std::fabs(k) < 1.0)) return false;
        prev = a;
        for (int j = 1; j < i; ++j) a[static_cast<size_t>(j)] = prev[static_cast<size_t>(j)] + k * prev[static_cast<size_t>(i - j)];
        a[static_cast<size_t>(i)] = k;
        error *= 1.0 - k * k;
    }
    return error > 0.0;
}

namespace {

// e^{jw(p+1)/2} A(e^{jw}) = |A| e^{j theta}: its real part vanishes at the roots of the sum polynomial,
// its imaginary part at those of the difference polynomial.
// The powers of e^{-jw} by Horner's rule on the reversed coefficients (one sine and cosine per call).
std::complex<double> rotated(const std::vector<double>& a, double w) {
    const std::complex<double> z = std::polar(1.0, -w);
    std::complex<double> s = 0.0;
    for (size_t k = a.size(); k-- > 0;) s = s * z + a[k];
    return s * std::polar(1.0, w * static_cast<double>(a.size()) / 2.0);
}

// The root of f in [lo, hi], where f changes sign: a dozen halvings, then the secant of the last bracket.
template <class F>
double bisect(F f, double lo, double hi) {
    double flo = f(lo), fhi = f(hi);
    for (int it = 0; it < 12; ++it) {
        const double mid = 0.5 * (lo + hi);
        const double fm = f(mid);
        if ((fm < 0) == (flo < 0)) {
            lo = mid;
            flo = fm;
        } else {
            hi = mid;
            fhi = fm;
        }
    }
    return flo == fhi ? 0.5 * (lo + hi) : lo - flo * (hi - lo) / (fhi - flo);
}

// The root of f in a narrow bracket [lo, hi] with f(lo) = flo and f(hi) = fhi of opposite signs: false
// position with the Illinois step, a handful of evaluations to the double's precision.
template <class F>
double falsePosition(F f, double lo, double hi, double flo, double fhi) {
    int side = 0;
    double x = lo;
    for (int it = 0; it < 30 && hi - lo > 1e-15; ++it) {
        x = (lo * fhi - hi * flo) / (fhi - flo);
        const double fx = f(x);
        if (fx == 0.0) return x;
        if ((fx < 0) == (flo < 0)) {
            lo = x;
            flo = fx;
            if (side == -1) fhi *= 0.5;
            side = -1;
        } else {
            hi = x;
            fhi = fx;
            if (side == 1) flo *= 0.5;
            side = 1;
        }
        if (std::fabs(fx) < 1e-15) break;
    }
    return x;
}

// Roots found by the scan, each marked true for the sum polynomial: the LSPs in ascending order, when
// there are p of them and they alternate starting with a root of the sum polynomial, as those of a
// minimum-phase A(z) do (otherwise the LSPs would describe an unstable filter).
bool interlacedLsp(std::vector<std::pair<double, bool>>& roots, int p, std::vector<double>& lsp) {
    std::sort(roots.begin(), roots.end());
    lsp.clear();
    if (static_cast<int>(roots.size()) != p) return false;
    for (size_t i = 0; i < roots.size(); ++i) {
        if (roots[i].second != (i % 2 == 0)) return false;
        lsp.push_back(roots[i].first);
    }
    return true;
}

}  // namespace

bool lpcToLsp(const std::vector<double>& a, std::vector<double>& lsp) {
    const int p = static_cast<int>(a.size()) - 1;
    lsp.clear();
    if (p < 1) return false;
    const int steps = 64 * (p + 1);
    const double pi = std::acos(-1.0);
    auto re = [&](double w) { return rotated(a, w).real(); };
    auto im = [&](double w) { return rotated(a, w).imag(); };
    const double eps = 1e-9;
    std::vector<std::pair<double, bool>> roots;
    double w0 = eps, r0 = re(w0), i0 = im(w0);
    for (int s = 1; s <= steps; ++s) {
        const double w1 = s == steps ? pi - eps : pi * s / steps;
        const double r1 = re(w1), i1 = im(w1);
        if ((r0 < 0) != (r1 < 0)) roots.emplace_back(bisect(re, w0, w1), true);
        if ((i0 < 0) != (i1 < 0)) roots.emplace_back(bisect(im, w0, w1), false);
        w0 = w1;
        r0 = r1;
        i0 = i1;
    }
    return interlacedLsp(roots, p, lsp);
}

EnvelopeConverter::EnvelopeConverter(const SpectralConversion& cfg, size_t mcepLength)
    : cfg_(cfg), length_(mcepLength), grid_(std::max(cfg.gridPoints, 4 * (cfg.order + 1))) {
    const double pi = std::acos(-1.0);
    const double scale = cfg.targetRate / cfg.sourceRate;
    warpCos_.resize(static_cast<size_t>(grid_ + 1) * length_);
    for (int k = 0; k <= grid_; ++k) {
        const double w = pi * k / grid_ * scale;
        const double b = w + 2.0 * std::atan2(cfg.alpha * std::sin(w), 1.0 - cfg.alpha * std::cos(w));
        for (size_t m = 0; m < length_; ++m) warpCos_[static_cast<size_t>(k) * length_ + m] = std::cos(static_cast<double>(m) * b);
    }
    const int P = cfg.order;
    lagCos_.resize(static_cast<size_t>(P + 1) * static_cast<size_t>(grid_ + 1));
    for (int i = 0; i <= P; ++i)
        for (int k = 0; k <= grid_; ++k) {
            const double weight = (k == 0 || k == grid_) ? 0.5 : 1.0;
            lagCos_[static_cast<size_t>(i) * static_cast<size_t>(grid_ + 1) + static_cast<size_t>(k)] =
                weight * std::cos(i * pi * k / grid_) / grid_ * scale;
        }
    scan_ = 64 * (P + 1);
    scanCos_.resize(static_cast<size_t>(scan_ + 1) * static_cast<size_t>(P + 2));
    scanSin_.resize(scanCos_.size());
    for (int s2 = 0; s2 <= scan_; ++s2) {
        const double w = s2 == 0 ? 1e-9 : (s2 == scan_ ? pi - 1e-9 : pi * s2 / scan_);
        for (int k = 0; k <= P + 1; ++k) {
            scanCos_[static_cast<size_t>(s2) * static_cast<size_t>(P + 2) + static_cast<size_t>(k)] = std::cos(w * k);
            scanSin_[static_cast<size_t>(s2) * static_cast<size_t>(P + 2) + static_cast<size_t>(k)] = std::sin(w * k);
        }
        scanHalf_.push_back(std::cos(w * (P + 1) / 2.0));
        scanHalf_.push_back(std::sin(w * (P + 1) / 2.0));
    }
}

bool EnvelopeConverter::lsp(const std::vector<double>& a, std::vector<double>& out) const {
    // theta(w) of e^{jw(p+1)/2} A(e^{jw}), scanned on the precomputed grid, then bisected.
    const int P = static_cast<int>(a.size()) - 1;
    const double pi = std::acos(-1.0);
    const size_t stride = static_cast<size_t>(P + 2);
    auto gridValue = [&](int s2, double& re, double& im) {
        const double* c = &scanCos_[static_cast<size_t>(s2) * stride];
        const double* sn = &scanSin_[static_cast<size_t>(s2) * stride];
        // sum a_k e^{-jwk}, rotated by e^{jw(p+1)/2}: use half-angle terms via cos/sin of (p+1)/2 - k.
        double r = 0, i = 0;
        for (int k = 0; k <= P; ++k) {
            r += a[static_cast<size_t>(k)] * c[k];
            i -= a[static_cast<size_t>(k)] * sn[k];
        }
        // the rotation by e^{jw(p+1)/2}: cos and sin of (p+1) w / 2 from the table of the doubled angle
        const double ch = scanHalf_[2 * static_cast<size_t>(s2)];
        const double sh = scanHalf_[2 * static_cast<size_t>(s2) + 1];
        re = r * ch - i * sh;
        im = r * sh + i * ch;
    };
    auto re = [&](double w) { return rotated(a, w).real(); };
    auto im = [&](double w) { return rotated(a, w).imag(); };
    std::vector<std::pair<double, bool>> roots;
    double r0, i0;
    gridValue(0, r0, i0);
    for (int s2 = 1; s2 <= scan_; ++s2) {
        double r1, i1;
        gridValue(s2, r1, i1);
        const double w0 = s2 == 1 ? 1e-9 : pi * (s2 - 1) / scan_;
        const double w1 = s2 == scan_ ? pi - 1e-9 : pi * s2 / scan_;
        if ((r0 < 0) != (r1 < 0)) roots.emplace_back(bisect(re, w0, w1), true);
        if ((i0 < 0) != (i1 < 0)) roots.emplace_back(bisect(im, w0, w1), false);
        r0 = r1;
        i0 = i1;
    }
    return interlacedLsp(roots, P, out);
}

bool EnvelopeConverter::fit(const std::vector<double>& mcep, std::vector<double>& a, double& error) const {
    if (mcep.size() != length_) return false;
    const size_t G = static_cast<size_t>(grid_ + 1);
    std::vector<double> power(G);
    for (size_t k = 0; k < G; ++k) {
        const double* c = &warpCos_[k * length_];
        double s = 0.0;
        for (size_t m = 0; m < length_; ++m) s += mcep[m] * c[m];
        power[k] = std::exp(2.0 * s);
    }
    std::vector<double> r(static_cast<size_t>(cfg_.order) + 1, 0.0);
    for (size_t i = 0; i < r.size(); ++i) {
        const double* w = &lagCos_[i * G];
        double acc = 0.0;
        for (size_t k = 0; k < G; ++k) acc += w[k] * power[k];
        r[i] = acc;
    }
    return levinson(r, cfg_.order, a, error);
}

double EnvelopeConverter::bandLogEnergy(const std::vector<double>& mcep) const {
    const size_t G = static_cast<size_t>(grid_ + 1);
    double acc = 0.0;
    for (size_t k = 0; k < G && mcep.size() == length_; ++k) {
        const double* c = &warpCos_[k * length_];
        double s = 0.0;
        for (size_t m = 0; m < length_; ++m) s += mcep[m] * c[m];
        acc += lagCos_[k] * std::exp(2.0 * s);
    }
    return std::log(acc);
}

bool EnvelopeConverter::convert(const std::vector<double>& mcep, std::vector<double>& out) const {
    std::vector<double> a, l;
    double error = 0.0;
    if (!fit(mcep, a, error) || !lsp(a, l)) return false;
    out.assign(1, 0.5 * std::log(error));
    out.insert(out.end(), l.begin(), l.end());
    return true;
}

bool EnvelopeConverter::lspNear(const std::vector<double>& a, const std::vector<double>& near,
                                std::vector<double>& out) const {
    // Each root is looked for in a bracket around the nearby one that reaches a quarter of the way to
    // its neighbours, where no other root of the same polynomial lies; the full scan when a bracket
    // holds no sign change.
    const double pi = std::acos(-1.0);
    auto re = [&](double w) { return rotated(a, w).real(); };
    auto im = [&](double w) { return rotated(a, w).imag(); };
    const size_t p = near.size();
    out.resize(p);
    for (size_t i = 0; i < p; ++i) {
        const double below = i == 0 ? near[i] : near[i] - near[i - 1];
        const double above = (i + 1 == p ? pi : near[i + 1]) - near[i];
        const double d = 0.25 * std::min(below, above);
        const double lo = near[i] - d, hi = near[i] + d;
        const bool sum = i % 2 == 0;
        const double flo = sum ? re(lo) : im(lo), fhi = sum ? re(hi) : im(hi);
        if (!(d > 0.0) || (flo < 0) == (fhi < 0)) return lsp(a, out);
        out[i] = sum ? falsePosition(re, lo, hi, flo, fhi) : falsePosition(im, lo, hi, flo, fhi);
    }
    return true;
}

bool EnvelopeConverter::jacobian(const std::vector<double>& mcep, std::vector<std::vector<double>>& J) const {
    const double h = 1e-4;
    std::vector<double> a, base;
    double error = 0.0;
    if (!fit(mcep, a, error) || !lsp(a, base)) return false;
    J.assign(static_cast<size_t>(cfg_.order) + 1, std::vector<double>(mcep.size(), 0.0));
    std::vector<double> up, down, x = mcep;
    std::vector<double> l;
    const auto near = [&](std::vector<double>& out) {
        double e = 0.0;
        if (!fit(x, a, e) || !lspNear(a, base, l)) return false;
        out.assign(1, 0.5 * std::log(e));
        out.insert(out.end(), l.begin(), l.end());
        return true;
    };
    for (size_t j = 0; j < mcep.size(); ++j) {
        x[j] = mcep[j] + h;
        if (!near(up)) return false;
        x[j] = mcep[j] - h;
        if (!near(down)) return false;
        x[j] = mcep[j];
        for (size_t i = 0; i < J.size(); ++i) J[i][j] = (up[i] - down[i]) / (2 * h);
    }
    return true;
}

bool mcepToLsp(const std::vector<double>& mcep, const SpectralConversion& cfg, std::vector<double>& out) {
    return EnvelopeConverter(cfg, mcep.size()).convert(mcep, out);
}

bool mcepToLspJacobian(const std::vector<double>& mcep, const SpectralConversion& cfg,
                       std::vector<std::vector<double>>& jacobian) {
    return EnvelopeConverter(cfg, mcep.size()).jacobian(mcep, jacobian);
}

}  // namespace tts::htsvoice
