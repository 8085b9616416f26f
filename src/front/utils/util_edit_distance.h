// Character alignment of two wide texts by edit distance: maps each character of a normalised text back
// to the character of the text it came from.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace util {

// Largest alignment table, in cells of (a.size() + 1) x (b.size() + 1), that edit_distance fills.
// Each cell keeps its move in 2 bits (4 MB at the cap); costs are kept for two rows only.
constexpr size_t kEditDistanceMaxCells = size_t(1) << 24;

// One entry per character of b: the index in a of the character it is aligned with (equal or
// substituted), or -2 when it is an insertion. Characters of a that are deleted have no entry.
//
// Moves are chosen per cell as: the gap in b (insertion) if strictly cheaper than the gap in a
// (deletion), else the deletion; a diagonal step only if strictly cheaper than that. So on equal costs
// a gap wins over the diagonal and the deletion over the insertion.
//
// Past kEditDistanceMaxCells the texts are aligned position by position over their common length;
// the rest of a longer b is inserted (-2) and the rest of a longer a is deleted.
std::vector<int> edit_distance(std::wstring a, std::wstring b);

}  // namespace util
