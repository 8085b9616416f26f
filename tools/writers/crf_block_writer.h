// Writes a CRF phrasing model block (what tiny_crf::tiny_crf_model reads), with the feature trie built
// by a small double-array builder of the same layout.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "writers/byte_writer.h"

namespace tts::tools {

struct CrfModelParts {
    uint32_t version = 100;
    uint32_t type = 0;
    double cost_factor = 1.0;
    uint32_t columns = 3;
    std::vector<std::string> classes;    // class names in index order
    std::vector<std::string> templates;  // unigram ("U...") and any other templates, in order
    // Feature strings and the index of their first class weight.
    std::vector<std::pair<std::string, int>> features;
    // Y * Y transition weights (from i to j at i * Y + j), then the feature weights.
    std::vector<float> weights;
    size_t template_padding = 0;  // NUL bytes after the templates
};

// Units (base, check) of a double array holding the keys (distinct, non-empty, without NUL), each
// with its non-negative value: from base b, byte c steps to unit b + c + 1, whose check is b; the
// key's end is unit b itself, checked by b, with base -value - 1. Unit 0 is the root.
std::vector<std::pair<int32_t, uint32_t>> buildCrfDoubleArray(std::vector<std::pair<std::string, int>> keys);

// Appends the whole block: the 32-bit length, then the model.
void writeCrfBlock(ByteWriter& out, const CrfModelParts& parts);

}  // namespace tts::tools
