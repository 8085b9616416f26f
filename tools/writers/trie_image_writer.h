// Writes a double-array trie image: a uint32 byte count, then each unit as int32 base and uint32
// check (what tts::DartsImage::load reads). The units come from DartsImage::units() of a built trie.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "writers/byte_writer.h"

namespace tts::tools {

void writeTrieImage(ByteWriter& out, const std::vector<std::pair<int32_t, uint32_t>>& units);

}  // namespace tts::tools
