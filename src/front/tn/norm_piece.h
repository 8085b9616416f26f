// What normalisation made of one text piece: the piece's source text and its spoken form. The
// normaliser appends one record per piece, in input order; the driver later fills in the syllable
// count of the spoken form.
#pragma once

#include <string>

namespace core_type {

struct norm_piece {
    // The piece's characters as they stood in the input (UTF-8), before any rewrite for a classifier.
    std::string text;
    // The spoken form (UTF-8): equal to text for plain text; empty when the piece has no reading, in
    // which case the output text carries the piece's source characters.
    std::string norm_text;
    // Syllables of norm_text; 0 until the driver counts them.
    int num_syllables = 0;
};

inline bool operator==(const norm_piece& a, const norm_piece& b) {
    return a.text == b.text && a.norm_text == b.norm_text && a.num_syllables == b.num_syllables;
}

}  // namespace core_type
