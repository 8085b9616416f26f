// Writes the pronunciation block of the front model (what g2p::g2p_model reads): the character and
// word dictionaries with their reading codes and, for blocks that carry them, the polyphone rule
// text and the classifier blobs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "writers/byte_writer.h"
#include "writers/maxent_blob_writer.h"

namespace tts::tools {

// One syllable: index of the toneless pinyin in the inventory and the tone (1 to 6).
using G2pSyllable = std::pair<uint16_t, uint8_t>;
using G2pReading = std::vector<G2pSyllable>;

struct G2pBlock {
    std::map<std::string, G2pReading> chars;  // character -> its candidate syllables, default first
    std::map<std::string, G2pReading> words;               // word -> one syllable per character
    std::optional<std::string> ruleText;                   // written with classifiers: the full block form
    std::vector<MaxentBlob> classifiers;
};

// Reading code of a syllable: pinyin * 6 + tone - 1.
int16_t g2pReadingCode(const G2pSyllable& s);

// Parses readings such as "hang2" or "yin2 hang2" / "yin2-hang2" against an inventory. False for a
// syllable not in it or without a tone digit 1 to 6.
bool parseG2pReading(const std::string& text, const std::vector<std::string>& inventory, G2pReading& out);

// Appends the block. The rule text and classifiers are written exactly when ruleText is set.
bool writeG2pBlock(ByteWriter& out, const G2pBlock& block);

}  // namespace tts::tools
