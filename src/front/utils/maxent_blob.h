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
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/byte_buffer.h"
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

// A checked blob whose weights are read at their first use (once, on any thread). Neither copied nor
// moved: a model holds it by pointer.
class DeferredBlob {
public:
    DeferredBlob() = default;
    DeferredBlob(const DeferredBlob&) = delete;
    DeferredBlob& operator=(const DeferredBlob&) = delete;

    // Keeps the blob's bytes: viewed where they lie when they stay (they outlive this object,
    // unchanged), else copied. False (nothing kept) when no room is left for the copy.
    bool keep(std::string_view blob, bool bytesStay);
    // Hands the kept bytes to read on the first call from any thread and drops them afterwards; later
    // calls do nothing.
    template <class Read>
    void readOnce(Read&& read) {
        std::call_once(once_, [&] {
            read(bytes_);
            bytes_ = {};
            copy_.reset();
        });
    }

private:
    std::once_flag once_;
    std::string_view bytes_;  // the caller's bytes, or copy_'s
    tts::ByteBuffer copy_;
};

// exp(s - max) / sum: the probabilities of the scores, computed so that large scores cannot overflow.
std::vector<double> softmax(const std::vector<double>& scores);

}  // namespace util::maxent
