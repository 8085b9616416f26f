/*
 * Aligns two texts by filling a cost table row by row, keeping two rows of costs but the move
 * chosen in every cell, then walks the moves back from the last cell to fill in the indexes. Above
 * the cell limit no table is built and position alone decides.
 */
#include "front/utils/util_edit_distance.h"

#include <cstdint>

namespace util {

namespace {

enum Move : uint8_t { kEqual = 0, kSubstitute = 1, kInsert = 2, kDelete = 3 };

// (rows x cols) moves of 2 bits each.
class MoveTable {
public:
    MoveTable(size_t rows, size_t cols) : cols_(cols), bits_((rows * cols + 3) / 4, 0) {}
    void set(size_t i, size_t j, Move m) {
        const size_t k = i * cols_ + j;
        // Only ORs bits in, so it relies on the zeroed table and on no cell being set twice. Cell
        // k = 6 lies in byte 1, bits 4 and 5.
        bits_[k >> 2] = static_cast<uint8_t>(bits_[k >> 2] | (m << ((k & 3) * 2)));
    }
    Move get(size_t i, size_t j) const {
        const size_t k = i * cols_ + j;
        return static_cast<Move>((bits_[k >> 2] >> ((k & 3) * 2)) & 3);
    }

private:
    size_t cols_;
    std::vector<uint8_t> bits_;
};

std::vector<int> alignByPosition(size_t m, size_t n) {
    std::vector<int> out(n, -2);
    for (size_t k = 0; k < n && k < m; ++k) out[k] = static_cast<int>(k);
    return out;
}

}  // namespace

std::vector<int> edit_distance(std::wstring a, std::wstring b) {
    const size_t m = a.size();
    const size_t n = b.size();
    // Dividing avoids the product of both sizes, which could overflow.
    if (m + 1 > kEditDistanceMaxCells / (n + 1)) return alignByPosition(m, n);

    MoveTable moves(m + 1, n + 1);
    std::vector<int> prev(n + 1), cur(n + 1);
    for (size_t j = 0; j <= n; ++j) {
        prev[j] = static_cast<int>(j);
        if (j > 0) moves.set(0, j, kInsert);
    }
    for (size_t i = 1; i <= m; ++i) {
        cur[0] = static_cast<int>(i);
        moves.set(i, 0, kDelete);
        for (size_t j = 1; j <= n; ++j) {
            const int left = cur[j - 1] + 1;
            const int up = prev[j] + 1;
            const bool same = a[i - 1] == b[j - 1];
            const int diag = prev[j - 1] + (same ? 0 : 1);
            int cost = up;
            Move move = kDelete;
            if (left < up) {
                cost = left;
                move = kInsert;
            }
            // With a = "aa" and b = "a" the last cell ties at 1 between deletion and diagonal; the
            // deletion stays, so b's character maps to index 0, not 1.
            if (diag < cost) {
                cost = diag;
                move = same ? kEqual : kSubstitute;
            }
            cur[j] = cost;
            moves.set(i, j, move);
        }
        prev.swap(cur);
    }

    std::vector<int> out(n, -2);
    size_t i = m, j = n;
    // Row 0 holds insertions and column 0 deletions, so the walk reaches cell (0, 0) without
    // either index passing below zero.
    while (i > 0 || j > 0) {
        switch (moves.get(i, j)) {
        case kEqual:
        case kSubstitute:
            out[j - 1] = static_cast<int>(i) - 1;
            --i;
            --j;
            break;
        case kInsert:
            out[j - 1] = -2;
            --j;
            break;
        case kDelete:
            --i;
            break;
        }
    }
    return out;
}

}  // namespace util
