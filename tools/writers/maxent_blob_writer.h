// Writes classifier blobs of the front end's maximum-entropy classifiers (what util::maxent::readBlob
// reads): number disambiguation and polyphones share the layout, each with its own template table.
#pragma once

#include <string>
#include <vector>

#include "writers/byte_writer.h"

namespace tts::tools {

struct MaxentFeature {
    int templ = 0;      // index into the reader's template table
    std::string value;  // value text, at most 127 bytes
    std::vector<std::pair<int, float>> weights;  // (class index, weight), in stored order
};

struct MaxentBlob {
    std::string name;  // at most 20 bytes; padded with zeros
    std::vector<MaxentFeature> features;
    std::vector<std::string> classes;
};

// Appends the blob (without a length prefix). False when a field does not fit its format.
bool writeMaxentBlob(ByteWriter& out, const MaxentBlob& blob);

struct MaxentWeight {
    std::string predicate;  // template name "=" value, e.g. "C-1=今"
    std::string label;      // class label
    float weight = 0.f;
};

// The same from weights of predicate texts: classes are written in the given order, features in order
// of first appearance among the weights.
// False when a predicate's template is not in featureNames, a value is longer than 127 bytes, a label
// is unknown or a feature has more than 127 weights.
bool writeMaxentBlob(ByteWriter& out, const std::string& name, const std::vector<std::string>& featureNames,
                     const std::vector<std::string>& classes, const std::vector<MaxentWeight>& weights);

}  // namespace tts::tools
