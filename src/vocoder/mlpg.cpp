/*
 * Smooths the log F0 of the voiced frames by solving one weighted least-squares system over their
 * static, delta and delta-delta means. do_mlpg packs the voiced frames into consecutive rows,
 * builds the symmetric band matrix and right side, factors the band, substitutes forward and back,
 * and writes the solution over field 1. The helpers in voc wrap calloc and free for zero-filled
 * blocks and row matrices.
 */
#include "vocoder/mlpg.h"

#include <cstdlib>
#include <vector>

namespace voc {

void* HTS_calloc(unsigned long count, unsigned long size) { return std::calloc(count, size); }

void HTS_free(void* p) { std::free(p); }

// Zero rows or columns still allocate one element, so a null result means failure. When a row
// fails, the ones before it are freed.
float** HTS_alloc_matrix(int rows, int cols) {
    const unsigned long r = rows > 0 ? static_cast<unsigned long>(rows) : 0;
    auto** m = static_cast<float**>(HTS_calloc(r > 0 ? r : 1, sizeof(float*)));
    if (!m) return nullptr;
    for (unsigned long i = 0; i < r; ++i) {
        m[i] = static_cast<float*>(HTS_calloc(cols > 0 ? static_cast<unsigned long>(cols) : 1, sizeof(float)));
        if (!m[i]) {
            HTS_free_matrix(m, static_cast<int>(i));
            return nullptr;
        }
    }
    return m;
}

void HTS_free_matrix(float** m, int rows) {
    if (!m) return;
    for (int i = rows - 1; i >= 0; --i) HTS_free(m[i]);
    HTS_free(m);
}

}  // namespace voc

namespace {

constexpr float kStaticPrec = 3.3389373f;
constexpr float kDeltaPrec = 26.454327f;
constexpr float kDelta2Prec = 13.389103f;

// Window coefficients at offsets -1, 0, +1, with their extents.
constexpr float kWin[3][3] = {{0.0f, 1.0f, 0.0f}, {-0.5f, 0.0f, 0.5f}, {1.0f, -2.0f, 1.0f}};
constexpr int kLeft[3] = {0, -1, -1};
constexpr int kRight[3] = {0, 1, 1};

float coef(int win, int off) {
    if (off < kLeft[win] || off > kRight[win]) return 0.0f;
    return kWin[win][off + 1];
}

bool voicedAt(const float* frames, int k, int dim) { return frames[static_cast<long>(k) * dim] >= 0.5f; }

}  // namespace

void do_mlpg(float* frames, int count, int dim) {
    if (count <= 0 || dim <= 0 || static_cast<long>(count) * dim <= 0) return;
    int T = 0;
    for (int k = 0; k < count; ++k) T += voicedAt(frames, k, dim) ? 1 : 0;

    struct Row {
        float mean[3];
        float prec[3];
        float band[3];
    };
    std::vector<Row> rows(static_cast<size_t>(T), Row{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    std::vector<float> rhs(static_cast<size_t>(T), 0.0f), g(static_cast<size_t>(T), 0.0f),
        par(static_cast<size_t>(T), 0.0f);

    int t = 0;
    for (int k = 0; k < count; ++k) {
        if (!voicedAt(frames, k, dim)) continue;
        const float* f = frames + static_cast<long>(k) * dim;
        Row& r = rows[static_cast<size_t>(t)];
        r.mean[0] = f[1];
        r.mean[1] = f[2];
        r.mean[2] = f[3];
        // Delta terms count only where both neighbours are voiced and inside the buffer. A window
        // centred on the edge of a run thus has weight zero, and no term joins two runs although
        // they are adjacent in rows.
        const bool inner = k > 0 && k < count - 1 && voicedAt(frames, k - 1, dim) && voicedAt(frames, k + 1, dim);
        r.prec[0] = kStaticPrec;
        r.prec[1] = inner ? kDeltaPrec : 0.0f;
        r.prec[2] = inner ? kDelta2Prec : 0.0f;
        ++t;
    }

    if (T > 0) {
        for (t = 0; t < T; ++t) {
            float& b = rhs[static_cast<size_t>(t)];
            float* band = rows[static_cast<size_t>(t)].band;
            b = 0.0f;
            band[0] = band[1] = band[2] = 0.0f;
            for (int i = 0; i < 3; ++i) {
                for (int s = kLeft[i]; s <= kRight[i]; ++s) {
                    // Row t enters the window centred on tau at offset -s, row t + j at j - s. In
                    // a run of three frames the middle diagonal becomes 3.3389 + 4 * 13.3891 =
                    // 56.8953, the outer ones 3.3389 + 0.25 * 26.4543 + 13.3891 = 23.3416.
                    const int tau = t + s;
                    if (tau < 0 || tau >= T || coef(i, -s) == 0.0f) continue;
                    const float w = coef(i, -s) * rows[static_cast<size_t>(tau)].prec[i];
                    b += w * rows[static_cast<size_t>(tau)].mean[i];
                    for (int j = 0; j < 3 && t + j < T; ++j) {
                        if (j - s <= kRight[i] && coef(i, j - s) != 0.0f) band[j] += w * coef(i, j - s);
                    }
                }
            }
        }
        // Square-root-free Cholesky of the band, in place.
        for (t = 0; t < T; ++t) {
            // Afterwards band[0] holds the pivot and band[1], band[2] the factors linking row t to
            // rows t + 1 and t + 2. Ascending order is needed because each row uses the finished
            // bands of the two before it.
            float* band = rows[static_cast<size_t>(t)].band;
            for (int i = 1; i < 3 && i <= t; ++i) {
                const float* p = rows[static_cast<size_t>(t - i)].band;
                band[0] -= p[i] * p[i] * p[0];
            }
            for (int i = 1; i < 3; ++i) {
                for (int j = 1; i + j < 3 && j <= t; ++j) {
                    const float* p = rows[static_cast<size_t>(t - j)].band;
                    band[i] -= p[j] * p[i + j] * p[0];
                }
                band[i] /= band[0];
            }
        }
        for (t = 0; t < T; ++t) {
            float v = rhs[static_cast<size_t>(t)];
            for (int i = 1; i < 3 && i <= t; ++i) v -= rows[static_cast<size_t>(t - i)].band[i] * g[static_cast<size_t>(t - i)];
            g[static_cast<size_t>(t)] = v;
        }
        // Runs from the last row, since par[t] needs par[t + 1] and par[t + 2]. A voiced frame
        // without voiced neighbours gets its static mean back.
        for (t = T - 1; t >= 0; --t) {
            const float* band = rows[static_cast<size_t>(t)].band;
            float v = g[static_cast<size_t>(t)] / band[0];
            for (int i = 1; i < 3 && t + i < T; ++i) v -= band[i] * par[static_cast<size_t>(t + i)];
            par[static_cast<size_t>(t)] = v;
        }
    }

    t = 0;
    for (int k = 0; k < count; ++k) {
        float* f = frames + static_cast<long>(k) * dim;
        // Field 0 is unchanged since the packing, so this test meets the same frames and t picks
        // the matching solution.
        if (f[0] >= 0.5f) {
            f[1] = par[static_cast<size_t>(t)];
            ++t;
        } else {
            f[1] = voc::kLogZero;
        }
    }
}
