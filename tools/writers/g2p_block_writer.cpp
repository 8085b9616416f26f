/*
 * Turns pinyin readings into 16-bit codes and packs them into the pronunciation block. Each
 * dictionary becomes a trie whose values are positions in one shared code array, where every list
 * ends with -1. Rule text and classifier blobs follow only when the rule text is set.
 */
#include "writers/g2p_block_writer.h"

#include <algorithm>

#include "front/utils/darts_image.h"
#include "writers/trie_image_writer.h"

namespace tts::tools {

// Index 10 with tone 3 gives 62. Codes from valid tones are never negative, which leaves -1 free
// as the list end; indices up to 5460 fit int16_t with all six tones.
int16_t g2pReadingCode(const G2pSyllable& s) { return static_cast<int16_t>(s.first * 6 + s.second - 1); }

bool parseG2pReading(const std::string& text, const std::vector<std::string>& inventory, G2pReading& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        // Separators are optional and may repeat, so empty text gives an empty reading and true,
        // and "yin2hang2" parses like "yin2 hang2".
        if (text[i] == ' ' || text[i] == '-' || text[i] == '\t') {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < text.size() && text[e] >= 'a' && text[e] <= 'z') ++e;
        // The digit is what ends a syllable, so bare letters, a lone digit or an upper-case letter
        // fail here. Syllables parsed before the failure stay in out.
        if (e == i || e >= text.size() || text[e] < '1' || text[e] > '6') return false;
        const auto it = std::find(inventory.begin(), inventory.end(), text.substr(i, e - i));
        if (it == inventory.end()) return false;
        out.emplace_back(static_cast<uint16_t>(it - inventory.begin()), static_cast<uint8_t>(text[e] - '0'));
        i = e + 1;
    }
    return true;
}

namespace {

template <class Value, class Codes>
bool writeDictionary(ByteWriter& out, const std::map<std::string, Value>& entries, Codes codesOf) {
    std::vector<std::string> keys;
    std::vector<int> values;
    std::vector<int16_t> codes;
    for (const auto& [key, value] : entries) {
        keys.push_back(key);
        // The value is the array length before this key's codes go in, that is, the position of
        // its first code. If the first key has two syllables, its list takes three slots with the
        // -1, and the second key's value is 3.
        values.push_back(static_cast<int>(values.size()));
        codesOf(value, codes);
    }
    DartsImage trie;
    if (!trie.build(keys, values)) return false;
    writeTrieImage(out, trie.units());
    out.i32(static_cast<int32_t>(codes.size()));
    out.array(codes);
    return true;
}

void appendReading(const G2pReading& r, std::vector<int16_t>& codes) {
    for (const G2pSyllable& s : r) codes.push_back(g2pReadingCode(s));
}

}  // namespace

bool writeG2pBlock(ByteWriter& out, const G2pBlock& block) {
    out.u32(0);
    // One code list per key, closed by -1: a character's candidates, a word's syllables.
    auto codesOf = [](const G2pReading& r, std::vector<int16_t>& codes) {
        appendReading(r, codes);
        codes.push_back(-1);
    };
    if (!writeDictionary(out, block.chars, codesOf) || !writeDictionary(out, block.words, codesOf)) return false;
    if (!block.ruleText) return true;
    out.block32(*block.ruleText);
    out.i32(static_cast<int32_t>(block.classifiers.size()));
    for (const MaxentBlob& blob : block.classifiers) {
        // Each blob is built in its own writer because block32 puts the length ahead of the bytes.
        ByteWriter b;
        if (!writeMaxentBlob(b, blob)) return false;
        out.block32(b.str());
    }
    return true;
}

}  // namespace tts::tools
