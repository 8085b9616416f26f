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
std::complex<double> rotated(const std::vector<double>& a, double w) {
    std::complex<double> s = 0.0;
    for (size_t k = 0; k < a.size(); ++k) s += a[k] * std::polar(1.0, -w * static_cast<double>(k));
    return s * std::polar(1.0, w * static_cast<double>(a.size()) / 2.0);
}

template <class F>
double bisect(F f, double lo, double hi) {
    double flo = f(lo);
    for (int it = 0; it < 60; ++it) {
        const double mid = 0.5 * (lo + hi);
        const double fm = f(mid);
        if ((fm < 0) == (flo < 0)) {
            lo = mid;
            flo = fm;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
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
    double w0 = eps, r0 = re(w0), i0 = im(w0);
    for (int s = 1; s <= steps; ++s) {
        const double w1 = s == steps ? pi - eps : pi * s / steps;
        const double r1 = re(w1), i1 = im(w1);
        if ((r0 < 0) != (r1 < 0)) lsp.push_back(bisect(re, w0, w1));
        if ((i0 < 0) != (i1 < 0)) lsp.push_back(bisect(im, w0, w1));
        w0 = w1;
        r0 = r1;
        i0 = i1;
    }
    std::sort(lsp.begin(), lsp.end());
    return static_cast<int>(lsp.size()) == p;
}

bool mcepToLsp(const std::vector<double>& mcep, const SpectralConversion& cfg, std::vector<double>& out) {
    const int K = std::max(cfg.gridPoints, 4 * (cfg.order + 1));
    const double pi = std::acos(-1.0);
    const double scale = cfg.targetRate / cfg.sourceRate;
    std::vector<double> power(static_cast<size_t>(K) + 1);
    for (int k = 0; k <= K; ++k) {
        const double wt = pi * k / K;
        power[static_cast<size_t>(k)] = std::exp(2.0 * mcepLogAmplitude(mcep, cfg.alpha, wt * scale)) * scale;
    }
    std::vector<double> r(static_cast<size_t>(cfg.order) + 1, 0.0);
    for (int i = 0; i <= cfg.order; ++i) {
        double acc = 0.0;
        for (int k = 0; k <= K; ++k) {
            const double weight = (k == 0 || k == K) ? 0.5 : 1.0;
            acc += weight * power[static_cast<size_t>(k)] * std::cos(i * pi * k / K);
        }
        r[static_cast<size_t>(i)] = acc / K;
    }
    std::vector<double> a, lsp;
    double error = 0.0;
    if (!levinson(r, cfg.order, a, error) || !lpcToLsp(a, lsp)) return false;
    out.assign(1, 0.5 * std::log(error));
    out.insert(out.end(), lsp.begin(), lsp.end());
    return true;
}

bool mcepToLspJacobian(const std::vector<double>& mcep, const SpectralConversion& cfg,
                       std::vector<std::vector<double>>& jacobian) {
    const double h = 1e-4;
    jacobian.assign(static_cast<size_t>(cfg.order) + 1, std::vector<double>(mcep.size(), 0.0));
    std::vector<double> up, down, x = mcep;
    for (size_t j = 0; j < mcep.size(); ++j) {
        x[j] = mcep[j] + h;
        if (!mcepToLsp(x, cfg, up)) return false;
        x[j] = mcep[j] - h;
        if (!mcepToLsp(x, cfg, down)) return false;
        x[j] = mcep[j];
        for (size_t i = 0; i < jacobian.size(); ++i) jacobian[i][j] = (up[i] - down[i]) / (2 * h);
    }
    return true;
}

}  // namespace tts::htsvoice
