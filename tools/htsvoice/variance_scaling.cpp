/*
 * Reduces a covariance carried through a Jacobian to one variance per output row, and rescales
 * variance columns in place. The two functions share no state. Scaling takes two passes over all
 * matrices, because a dimension's factor depends on its minimum over every row and window.
 */
#include "variance_scaling.h"

#include <Eigen/Dense>
#include <limits>

namespace tts::htsvoice {

bool projectVariances(const std::vector<std::vector<double>>& J, const std::vector<double>& var,
                      VarianceProjection projection, std::vector<double>& out) {
    const size_t P = J.size(), M = var.size();
    Eigen::MatrixXd C = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(P), static_cast<Eigen::Index>(P));
    // The product is symmetric, so only the lower triangle is summed and then mirrored.
    for (size_t i = 0; i < P; ++i)
        for (size_t k = 0; k <= i; ++k) {
            double s = 0.0;
            for (size_t j = 0; j < M; ++j) s += J[i][j] * var[j] * J[k][j];
            C(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(k)) = s;
            C(static_cast<Eigen::Index>(k), static_cast<Eigen::Index>(i)) = s;
        }
    out.assign(P, 0.0);
    if (projection == VarianceProjection::marginal) {
        for (size_t i = 0; i < P; ++i) out[i] = C(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i));
        return true;
    }
    // The Cholesky factorisation needs a positive definite C; with more rows than source
    // coefficients the rank falls short. For C = [[2,1],[1,2]] the inverse's diagonal is 2/3,
    // giving 1.5 where marginal gives 2.
    const Eigen::LLT<Eigen::MatrixXd> llt(C);
    if (llt.info() != Eigen::Success) return false;
    const Eigen::MatrixXd inverse = llt.solve(Eigen::MatrixXd::Identity(C.rows(), C.cols()));
    for (size_t i = 0; i < P; ++i) {
        const double d = inverse(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i));
        // Written negated so that NaN is rejected too; out may then be partly filled.
        if (!(d > 0.0)) return false;
        out[i] = 1.0 / d;
    }
    return true;
}

std::vector<double> scaleVariances(std::vector<tts::tools::HtsMatrix>& pdfs, int dims, int windows, double target) {
    const size_t D = static_cast<size_t>(dims), W = static_cast<size_t>(windows);
    std::vector<double> smallest(D, std::numeric_limits<double>::infinity());
    for (const auto& m : pdfs)
        for (const auto& row : m)
            for (size_t w = 0; w < W; ++w)
                for (size_t i = 0; i < D; ++i) {
                    // Skips the W * D means: with D = 3, W = 2, the last variance (w = 1, i = 2)
                    // is column 6 + 3 + 2 = 11.
                    const size_t c = W * D + w * D + i;
                    if (c < row.size() && row[c] > 0.0f && row[c] < smallest[i]) smallest[i] = row[c];
                }
    std::vector<double> factor(D, 1.0);
    for (size_t i = 0; i < D; ++i)
        if (smallest[i] < std::numeric_limits<double>::infinity()) factor[i] = target / smallest[i];
    for (auto& m : pdfs)
        for (auto& row : m)
            for (size_t w = 0; w < W; ++w)
                for (size_t i = 0; i < D; ++i) {
                    const size_t c = W * D + w * D + i;
                    // One factor serves all windows of a dimension; zero variances stay zero.
                    if (c < row.size()) row[c] = static_cast<float>(row[c] * factor[i]);
                }
    return factor;
}

}  // namespace tts::htsvoice
