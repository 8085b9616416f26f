/*
 * Writes the two rule texts and, for versions that carry classifiers, a reserved word, a count and
 * the classifier blobs. All checks come before the first write, so a refused call leaves the
 * writer untouched.
 */
#include "writers/normalization_block_writer.h"

namespace tts::tools {

bool normalizationBlockHasClassifiers(std::string_view version) {
    return version == "v2.0.0" || version == "v3.0.0" || version == "v3.1.0";
}

bool writeNormalizationBlock(ByteWriter& out, const NormalizationBlock& block, std::string_view version) {
    const bool withClassifiers = normalizationBlockHasClassifiers(version);
    if (!withClassifiers && version != "v0.5.0" && version != "v1.0.0") return false;
    if (!withClassifiers && (!block.classifiers.empty() || block.count)) return false;
    out.block32(block.symbolRules);
    out.block32(block.normalizationRules);
    if (!withClassifiers) return true;
    out.u32(block.reserved);
    // An explicit count is stored as given, even if it differs from the number of blobs written
    // below.
    out.i32(block.count ? *block.count : static_cast<int32_t>(block.classifiers.size()));
    for (const std::string& blob : block.classifiers) out.block32(blob);
    return true;
}

}  // namespace tts::tools
