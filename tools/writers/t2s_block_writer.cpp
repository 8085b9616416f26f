/*
 * Turns source-to-entry pairs into a trie image and appends it, with optional extra bytes, as one
 * block. The built-in pairs come from a generated table and can be passed straight to the writer.
 */
#include "writers/t2s_block_writer.h"

#include <algorithm>

#include "front/utils/darts_image.h"
#include "writers/trie_image_writer.h"

namespace tts::tools {

namespace {

struct Source {
    const char* ch;
    int entry;
};

const Source kSources[] = {
#include "writers/t2s_sources.inc"
};

}  // namespace

const std::vector<std::pair<std::string, int>>& builtinT2sSources() {
    // Built once on the first call; later calls return a reference to the same list.
    static const std::vector<std::pair<std::string, int>> list = [] {
        std::vector<std::pair<std::string, int>> v;
        for (const Source& s : kSources) v.emplace_back(s.ch, s.entry);
        return v;
    }();
    return list;
}

bool writeT2sBlock(ByteWriter& out, std::vector<std::pair<std::string, int>> pairs, std::string_view extra) {
    // Double-array tries are built from keys in byte order; sorting whole pairs keeps each entry
    // with its key.
    std::sort(pairs.begin(), pairs.end());
    std::vector<std::string> keys;
    std::vector<int> values;
    for (auto& p : pairs) {
        keys.push_back(p.first);
        values.push_back(p.second);
    }
    DartsImage trie;
    if (!trie.build(keys, values)) return false;
    // Gathered in a separate writer so that one block32 record spans both the units and the extra
    // bytes.
    ByteWriter body;
    writeTrieImage(body, trie.units());
    body.bytes(extra);
    out.block32(body.str());
    return true;
}

}  // namespace tts::tools
