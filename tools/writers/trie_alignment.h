// Places the tries of a front model body on 8-byte boundaries, so that a reader holding the body in
// an aligned buffer searches their units where they lie instead of copying them.
//
// Only room the block formats leave is used: bytes after the character conversion table inside its
// block, bytes after the segmenter's lexicon entries inside its block, and the trailing part (fewer
// than 8 bytes) of the pronunciation block's character dictionary image. Everything else is written
// byte for byte as given.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tts::tools {

// Bytes to add so that `offset` moves to the next multiple of 8 (0 when it is one).
size_t paddingTo8(size_t offset);

// Offset, from the block's first byte, of the vocabulary trie's units in a segmenter block (as
// writeCwsBlock writes it), and whether the lexicon trie's units follow at the same alignment (the
// vocabulary image's byte count a multiple of 8). Nothing for a block that does not parse.
struct CwsTrieOffsets {
    size_t vocabUnits = 0;
    bool lexiconFollows = false;
};
std::optional<CwsTrieOffsets> cwsTrieOffsets(std::string_view block);

// Offsets, from the block's first byte, of the character and word dictionaries' units in a
// pronunciation block (as writeG2pBlock writes it). Nothing for a block that does not parse.
struct G2pTrieOffsets {
    size_t charUnits = 0;
    size_t wordUnits = 0;
};
std::optional<G2pTrieOffsets> g2pTrieOffsets(std::string_view block);

// A block written as a 32-bit byte count and its bytes, with `pad` zero bytes added at its end and
// the count raised to match. Nothing when the count does not match the block's size.
std::optional<std::string> padLengthBlock(std::string_view block, size_t pad);

// A pronunciation block whose character dictionary image carries `pad` (at most 7) more trailing
// bytes, its byte count raised to match. Nothing when the block does not parse or pad exceeds 7.
std::optional<std::string> padCharDictionary(std::string_view block, size_t pad);

// The front model body's blocks in their order, laid out from `start` (the body offset of the first
// of them, the character conversion block). Each block may be padded as above; a block whose layout
// is not recognised is kept as it is.
struct AlignedBlocks {
    std::string t2s;
    std::string segmentation;
    std::string pronunciation;
};
// `between` is the size of what lies between the character conversion block and the segmenter block
// (the normalisation block); `beforePronunciation` between the segmenter block and the pronunciation
// block (the prosody name record and the prosody block).
AlignedBlocks alignTries(size_t start, std::string_view t2s, size_t between, std::string_view segmentation,
                         size_t beforePronunciation, std::string_view pronunciation);

}  // namespace tts::tools
