/*
 * Serialises a word segmentation network, its vocabulary trie and its lexicon into one
 * length-prefixed block. Everything is collected in a local body, and only a complete body is
 * appended, so a trie that fails to build leaves out untouched. GruCellFloats gives row and column
 * access to a flat array in the order the cell vectors are written.
 */
#include "writers/cws_block_writer.h"

#include <algorithm>

#include "front/utils/darts_image.h"
#include "front/utils/tiny_utf8.h"
#include "writers/trie_image_writer.h"

namespace tts::tools {

// The kernels take (I + H) * 2H and (I + H) * H floats, the biases 2H and H. For H = 2 and I = 3
// that is 30 + 6 = 36.
GruCellFloats::GruCellFloats(int H, int I)
    : hidden(H), input(I), values(static_cast<size_t>(3 * H * (I + H) + 3 * H), 0.0f) {}

float& GruCellFloats::gateKernel(int row, int col) { return values[static_cast<size_t>(row * 2 * hidden + col)]; }
float& GruCellFloats::gateBias(int j) { return values[static_cast<size_t>((input + hidden) * 2 * hidden + j)]; }
float& GruCellFloats::candidateKernel(int row, int col) {
    return values[static_cast<size_t>((input + hidden) * 2 * hidden + 2 * hidden + row * hidden + col)];
}
// Follows the other three parts: for H = 2 and I = 3 it starts at 30 + 4 = 34, leaving the last
// two of 36 floats.
float& GruCellFloats::candidateBias(int j) {
    return values[static_cast<size_t>((input + hidden) * 3 * hidden + 2 * hidden + j)];
}

namespace {

bool writeTrie(ByteWriter& out, std::vector<std::pair<std::string, int>> entries) {
    // Sorting whole pairs puts the keys in ascending order while each value stays with its key.
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> keys;
    std::vector<int> values;
    for (auto& e : entries) {
        keys.push_back(e.first);
        values.push_back(e.second);
    }
    DartsImage trie;
    if (!trie.build(keys, values)) return false;
    writeTrieImage(out, trie.units());
    return true;
}

}  // namespace

bool writeCwsBlock(ByteWriter& out, const CwsBlock& b) {
    ByteWriter body;
    // The arrays below are written without counts of their own, so their sizes must agree with
    // vocabRows, embeddingSize, classes and hidden.
    body.u32(b.vocabRows).i32(b.embeddingSize);
    for (uint8_t c : b.codes) body.u8(c);
    body.array(b.scale).array(b.offset);
    body.i32(b.classes).i32(b.hidden);
    body.array(b.outputWeights).array(b.outputBias);
    body.array(b.forwardCell).array(b.backwardCell);
    if (!writeTrie(body, b.vocab)) return false;

    std::vector<CwsLexiconWord> lex = b.lexicon;
    std::sort(lex.begin(), lex.end(), [](const CwsLexiconWord& x, const CwsLexiconWord& y) { return x.word < y.word; });
    std::vector<std::pair<std::string, int>> keyed;
    // The trie value is the word's place in the sorted lexicon, which is also the place of its
    // length and tag record below. Both loops must therefore run over the same order.
    for (size_t i = 0; i < lex.size(); ++i) keyed.emplace_back(lex[i].word, static_cast<int>(i));
    if (!writeTrie(body, keyed)) return false;
    body.u32(static_cast<uint32_t>(lex.size()));
    for (const CwsLexiconWord& w : lex) {
        const uint8_t len = w.length ? w.length : static_cast<uint8_t>(tiny_utf8::tiny_utf8_len(w.word.c_str()));
        body.u8(len).u8(w.tag);
    }
    body.bytes(b.trailing);
    out.block32(body.str());
    return true;
}

}  // namespace tts::tools
