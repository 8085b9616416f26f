// The binary form shared by the front end's maximum-entropy classifiers (number disambiguation and
// polyphones), and their softmax. Each classifier names its feature templates by index into its own
// table, so the reader takes the table.
//
// Blob layout, little-endian: 20-byte name (up to its first NUL); F, then F feature entries (int8
// template index, int8 value length n in 0..127, n bytes of value); C, then C class entries (64-bit
// length, label bytes); F class lists (int8 count k, then k int8 class indices; k <= 0: empty); the
// number of weights (not used); one float32 per (feature, class) pair of the lists, in list order.
// F and C are 64-bit fields; a count of 0 or less means none.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/cursor.h"

namespace util::maxent {

struct Blob {
    std::string name;
    std::vector<std::string> classes;
    // (feature text + "_" + class label, weight), in the blob's order (a later key overrides).
    std::vector<std::pair<std::string, double>> weights;
};

// How the 64-bit count and length fields are read.
enum class CountWidth {
    Low32,  // only the low 32 bits, as a signed int
    Full64,
};

struct BlobFormat {
    CountWidth width = CountWidth::Full64;
    size_t maxLabelLength = static_cast<size_t>(-1);
    // Labels a model already holds: class indexes of the blob count them first (a model that merges
    // several blobs); the blob's own labels still come back alone in Blob::classes.
    const std::vector<std::string>* earlierClasses = nullptr;
};

// Reads one blob at the cursor. Every index, count and length is checked against the table and the
// buffer: on any inconsistency the cursor is failed and false returned.
bool readBlob(tts::Cursor& cursor, const std::vector<std::string>& featureNames, const BlobFormat& format, Blob& out);

// The same checks as readBlob, without building the weights: only the name and the labels come back.
// A blob that passes here reads with readBlob (same names and format) without a failure.
bool checkBlob(tts::Cursor& cursor, size_t featureNameCount, const BlobFormat& format, std::string& name,
               std::vector<std::string>& classes);

// exp(s - max) / sum: the probabilities of the scores, computed so that large scores cannot overflow.
std::vector<double> softmax(const std::vector<double>& scores);

}  // namespace util::maxent
