// Writes the normaliser's block of the front model (what tn::tn_model reads), in the shape of a
// container version: the two rule texts for "v0.5.0" and "v1.0.0", and for "v2.0.0", "v3.0.0" and
// "v3.1.0" also the classifier part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "writers/byte_writer.h"

namespace tts::tools {

struct NormalizationBlock {
    std::string symbolRules;         // UTF-8 symbol-detection rule text
    std::string normalizationRules;  // UTF-8 normalisation rule text
    std::vector<std::string> classifiers;  // classifier blobs (see writeMaxentBlob), in order
    uint32_t reserved = 0;                 // the unused word ahead of the classifier count
    std::optional<int32_t> count;          // the stored count; the number of blobs when not set
};

// True for the versions whose block carries classifiers.
bool normalizationBlockHasClassifiers(std::string_view version);

// Appends the block for version. False (nothing written) for a version without a block (an empty
// one: a container without a version header) or for classifiers given to a version that cannot
// carry them.
bool writeNormalizationBlock(ByteWriter& out, const NormalizationBlock& block, std::string_view version);

}  // namespace tts::tools
