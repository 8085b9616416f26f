// The variances of the converted spectrum stream: carried through the conversion's Jacobian, and
// scaled per static dimension before 8-bit quantisation.
//
// A source distribution with diagonal covariance S maps, at its mean, onto the covariance J S J' of the
// converted coefficients; the stream keeps one variance per coefficient. The marginal projection keeps
// the diagonal of J S J'; the conditional one keeps 1 / diag((J S J')^-1), the variance of each
// coefficient with the others held, which is smaller where neighbouring coefficients move together
// (line spectral pairs of one formant).
//
// Parameter generation solves each static dimension on its own, from the means and inverse variances
// of its static, delta and delta-delta features; multiplying all variances of one dimension (every
// window, every distribution of the stream) by one factor leaves its solution unchanged. The quantiser
// codes x - lo + 1 logarithmically (lo the column minimum), so values far below 1, as the variances of
// line spectral pairs are, fall on a grid of fixed steps that loses most of their ratios; scaled so that
// the smallest is well above 1, they keep a relative precision of a few percent.
#pragma once

#include <vector>

#include "writers/hts_voice_writer.h"

namespace tts::htsvoice {

enum class VarianceProjection { marginal, conditional };

// J: rows of output coefficients over source coefficients; var: the source variances. False when the
// conditional projection meets a singular J S J'.
bool projectVariances(const std::vector<std::vector<double>>& J, const std::vector<double>& var,
                      VarianceProjection projection, std::vector<double>& out);

// Rows of `pdfs` hold windows x dims means, then windows x dims variances (and possibly more values,
// left alone). Scales dimension i's variances so that its smallest positive one becomes `target`;
// returns the factors (1 for a dimension without a positive variance).
std::vector<double> scaleVariances(std::vector<tts::tools::HtsMatrix>& pdfs, int dims, int windows, double target);

}  // namespace tts::htsvoice
