// Writes a maximum-entropy classifier in its binary form (what MaxentModel::load_bin reads).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "writers/byte_writer.h"

namespace tts::tools {

struct MaxentFeature {
    int templ = 0;       // index into the 41 template names
    std::string value;   // value text, at most 127 bytes
    std::vector<std::pair<int, float>> weights;  // (class index, weight), in stored order
};

struct MaxentBlob {
    std::string name;  // at most 20 bytes; padded with zeros
    std::vector<MaxentFeature> features;
    std::vector<std::string> classes;
};

// Appends the blob (without a length prefix). False when a field does not fit its format.
bool writeMaxentBlob(ByteWriter& out, const MaxentBlob& blob);

}  // namespace tts::tools
