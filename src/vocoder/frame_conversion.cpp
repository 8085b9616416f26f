/*
 * Converts compact per-frame vocoder parameters into longer rows that the caller provides. Two of
 * the conversions are weighted sums over constant tables, while the mel-cepstrum one runs a
 * frequency-warping recursion. They keep no state between calls.
 */
#include "vocoder/frame_conversion.h"

#include <algorithm>
#include <vector>

#include "vocoder/vocoder_tables.h"

namespace voc {
const int cep_opt[41] = {126, 123, 121, 118, 115, 113, 110, 107, 105, 102, 99, 97, 94, 91,
                         89,  86,  83,  80,  78,  75,  72,  69,  67,  64,  61, 58, 55, 53,
                         50,  47,  44,  41,  38,  35,  32,  29,  25,  22,  18, 14, 0};
}  // namespace voc

void pap2ap(int, const float* bap, int, float* row, int fft_size) {
    // At most 513 entries are written: an fft_size of 2048 still stops at k = 512.
    const int h = std::min(fft_size / 2, 512);
    for (int k = 0; k <= h; ++k) {
        row[k] = (voc::ap_coeff[0][k] * bap[0] + voc::ap_coeff[1][k] * bap[1] + voc::ap_average[k]) +
                 voc::ap_coeff[2][k] * bap[2];
    }
}

void freqt_mcep2cep(const float* c1, int, float* c2, int m2, float a, int order) {
    const int n = m2 + 1;
    if (n <= 0) return;
    std::vector<float> d(static_cast<size_t>(n), 0.0f);
    std::vector<float> g(static_cast<size_t>(n), 0.0f);
    const float b = 1.0f - a * a;
    order = std::min(order, voc::kMaxCepOptIndex);
    for (int i = order; i >= 0; --i) {
        d = g;
        g[0] = c1[i] + a * d[0];
        if (n > 1) g[1] = b * d[0] + a * d[1];
        for (int j = 2; j < n; ++j) g[j] = d[j - 1];
        // Only entries up to top get the full recursion, in rising order because each uses the new
        // g[j - 1]; those above keep the plain shift. The limit grows from 0 at i = 40 to 126 at i
        // = 0.
        const int top = std::min(voc::cep_opt[i], n - 1);
        for (int j = 2; j <= top; ++j) g[j] = d[j - 1] + a * (d[j] - g[j - 1]);
    }
    std::copy(g.begin(), g.end(), c2);
}

void mcep2cep(const float* mc, int fft_size, float* row, int order, float alpha) {
    const int h = fft_size / 2;
    order = std::min(order, std::min(h, voc::kMaxCepOptIndex));
    std::vector<float> b(static_cast<size_t>(h + 1), 0.0f);
    for (int k = 0; k <= order; ++k) b[static_cast<size_t>(k)] = mc[k];
    // Halved here and doubled after the warp, so with alpha = 0 row[0] comes back as mc[0].
    b[0] = b[0] * 0.5f;
    freqt_mcep2cep(b.data(), h, row, h, -alpha, order);
    row[0] = 2.0f * row[0];
    row[h] = 2.0f * row[h];
}

void dcep2cep(const float* c, int order, float* row, int count) {
    // Entries of row from 513 on are left untouched.
    const int n = std::min(count, 513);
    const int m = std::min(order, 40);
    for (int k = 0; k < n; ++k) row[k] = voc::dcep_bias[k];
    for (int i = 0; i <= m; ++i) {
        const float ci = c[i];
        const float* w = voc::dcep_weight[i];
        for (int k = 0; k < n; ++k) row[k] += ci * w[k];
    }
}
