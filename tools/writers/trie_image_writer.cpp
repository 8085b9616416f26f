/*
 * Appends trie units to the writer in vector order.
 */
#include "writers/trie_image_writer.h"

namespace tts::tools {

void writeTrieImage(ByteWriter& out, const std::vector<std::pair<int32_t, uint32_t>>& units) {
    // Eight bytes per unit: three units give 24.
    out.u32(static_cast<uint32_t>(units.size() * 8));
    for (const auto& [base, check] : units) out.i32(base).u32(check);
}

}  // namespace tts::tools
