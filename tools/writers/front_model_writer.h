// Writes the front model container: the version block, then the sub-model blocks in reading order
// (character conversion, normalisation, word segmentation, prosody, pronunciation), stored as they
// are or wrapped in one zstd frame behind the tag "zstd".
//
// Each block is given as the bytes its own writer produced (writeT2sBlock, writeCwsBlock, ...). Where
// their formats leave room, the conversion, segmenter and pronunciation blocks are padded so that
// every trie but the conversion table's starts 8-aligned in the body (writers/trie_alignment.h).
#pragma once

#include <string>

#include "writers/byte_writer.h"

namespace tts::tools {

struct FrontModelBlocks {
    // "" writes a legacy container: no version block and no normalisation block.
    std::string version;
    std::string t2s;
    std::string normalisation;  // versioned containers only
    std::string segmentation;
    // CRF model for legacy, "v1.0.0" and "v2.0.0"; deep model data for "v3.0.0" and "v3.1.0" (after
    // a name record holding prosodyName); "v0.5.0" has none.
    std::string prosodyName;
    std::string prosody;
    std::string pronunciation;
};

// Appends the container. False, writing nothing, for an unknown version, a normalisation block in a
// legacy container, a prosody block in a "v0.5.0" one, or a failed compression.
bool writeFrontModel(ByteWriter& out, const FrontModelBlocks& blocks, bool zstd);

}  // namespace tts::tools
