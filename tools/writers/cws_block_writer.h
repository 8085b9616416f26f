// Writes the word segmenter's block of the front model (what rnn_cws::cws_model reads).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "writers/byte_writer.h"

namespace tts::tools {

struct CwsLexiconWord {
    std::string word;
    uint8_t length = 0;  // characters; 0 means "count the word's characters"
    uint8_t tag = 0;     // index into the 65 tags
};

struct CwsBlock {
    uint32_t vocabRows = 0;            // V
    int32_t embeddingSize = 0;         // C
    std::vector<uint8_t> codes;        // V x C, row-major
    std::vector<float> scale;          // C
    std::vector<float> offset;         // C
    int32_t classes = 0;               // D
    int32_t hidden = 0;                // H
    std::vector<float> outputWeights;  // 2H x D, row-major
    std::vector<float> outputBias;     // D
    std::vector<float> forwardCell;    // gate kernel, gate bias, candidate kernel, candidate bias
    std::vector<float> backwardCell;
    std::vector<std::pair<std::string, int>> vocab;  // unit -> embedding row
    std::vector<CwsLexiconWord> lexicon;             // any order; entries are written in key order
    std::string trailing;                            // extra bytes inside the block after the entries
};

// Floats of one GRU cell in block order for hidden size H and input width I (all zero), to be edited.
struct GruCellFloats {
    int hidden = 0, input = 0;
    std::vector<float> values;
    GruCellFloats(int H, int I);
    float& gateKernel(int row, int col);       // (I+H) x 2H
    float& gateBias(int j);                    // 2H
    float& candidateKernel(int row, int col);  // (I+H) x H
    float& candidateBias(int j);               // H
};

// Appends the block (its length first). False when the tries cannot be built (duplicate keys).
bool writeCwsBlock(ByteWriter& out, const CwsBlock& block);

}  // namespace tts::tools
