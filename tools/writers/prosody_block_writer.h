// Writes the deep phrasing model's block and its layer records (what ZhPlDeepModel and the layer
// family read): vocabulary and label texts, an embedding table, four projection LSTMs and two fully
// connected layers, optionally the phrase threshold. Weights are seeded random values, so a test can
// make a full-size model at run time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "writers/byte_writer.h"

namespace tts::tools {

// Per-row minimum, range and codes round((v - min) / range * 255) of a rows x cols float matrix.
void writeMinRangeBlock(ByteWriter& out, const std::vector<float>& values, int rows, int cols);
// One scale per row (largest magnitude / 127, at least the smallest normal float) and codes
// truncate(v / scale) of a rows x cols matrix.
void writeScaleBlock(ByteWriter& out, const std::vector<float>& values, int rows, int cols);

// A fully connected record: weights in_dim x out_dim (row = input unit), then out_dim biases.
void writeFullyConnected(ByteWriter& out, const std::vector<float>& weights, const std::vector<float>& bias,
                         int in_dim, int out_dim, bool compressed);
// A projection LSTM record from float weights K x 4c (row = input position), 4c biases and the c x c/2
// projection; compressed writes the gate weights as an int8 scale block (one row per gate unit).
void writeLstmProjection(ByteWriter& out, const std::vector<float>& weights, const std::vector<float>& bias,
                         const std::vector<float>& projection, int K, int c, bool compressed);
// A plain LSTM record (K x 4c weights, 4c biases); compressed quantises the bias as a 1 x 4c min-range block.
void writeLstm(ByteWriter& out, const std::vector<float>& weights, const std::vector<float>& bias, int K, int c,
               bool compressed);

struct ProsodyModelParts {
    uint32_t seed = 1;
    bool compressed = true;  // the name then begins with "emb"
    bool with_threshold = false;  // the v3.1.0 form
    float threshold = 0.7f;
    float weight_scale = 0.08f;  // weights uniform in [-scale, scale]
    std::vector<std::pair<std::string, int>> vocab;  // token -> embedding row
    std::vector<std::pair<int, std::string>> labels;  // class -> label
};

// Sizes fixed by the model's topology.
constexpr int kProsodyVocabRows = 6854;
constexpr int kProsodyEmbed = 128;
constexpr int kProsodyCells = 256;

// The model name: it begins with "emb" when the layers are written compressed.
std::string prosodyModelName(const ProsodyModelParts& parts);
// The block from the vocabulary length on (the container holds the name record before it).
std::vector<char> writeProsodyBlock(const ProsodyModelParts& parts);

}  // namespace tts::tools
