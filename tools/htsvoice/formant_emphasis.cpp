/*
 * Scales one distribution's cepstral coefficients in place, then moves its first static mean to
 * undo the change in band energy.
 */
#include "formant_emphasis.h"

#include <cmath>

namespace tts::htsvoice {

bool emphasiseFormants(std::vector<float>& row, int M, double beta, const EnvelopeConverter& converter) {
    if (beta == 0.0) return true;
    if (M < 3 || row.size() < static_cast<size_t>(6 * M)) return false;
    const std::vector<double> before(row.begin(), row.begin() + M);
    const double scale = 1.0 + beta;
    for (int w = 0; w < 3; ++w)
        for (int m = 2; m < M; ++m) {
            // Variances grow with the square of the factor: with beta 0.5 a mean is multiplied by
            // 1.5 and its variance by 2.25.
            row[static_cast<size_t>(w * M + m)] = static_cast<float>(row[static_cast<size_t>(w * M + m)] * scale);
            row[static_cast<size_t>(3 * M + w * M + m)] =
                static_cast<float>(row[static_cast<size_t>(3 * M + w * M + m)] * scale * scale);
        }
    std::vector<double> after(row.begin(), row.begin() + M);
    // c0 enters the log power twice, hence half the difference.
    const double shift = 0.5 * (converter.bandLogEnergy(before) - converter.bandLogEnergy(after));
    if (!std::isfinite(shift)) return false;
    row[0] = static_cast<float>(row[0] + shift);
    return true;
}

}  // namespace tts::htsvoice
