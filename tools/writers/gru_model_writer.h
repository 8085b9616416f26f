// Writer of the Korean break predictor's model part: thirteen float32 arrays, little-endian, no header,
// 509,460 bytes (the layout gru_init reads). Also the weight sets the tests and the built-in Korean
// voice use, since no trained predictor ships.
#pragma once

#include <cstdint>
#include <vector>

namespace tts::tools {

// The arrays in part order; every matrix row-major with the input side first.
struct GruWeights {
    std::vector<float> input_weights;        // 872 x 128
    std::vector<float> input_bias;           // 128
    std::vector<float> update_input;         // 128 x 32
    std::vector<float> reset_input;          // 128 x 32
    std::vector<float> candidate_input;      // 128 x 32
    std::vector<float> update_recurrent;     // 32 x 32
    std::vector<float> reset_recurrent;      // 32 x 32
    std::vector<float> candidate_recurrent;  // 32 x 32
    std::vector<float> update_bias;          // 32
    std::vector<float> reset_bias;           // 32
    std::vector<float> candidate_bias;       // 32
    std::vector<float> output_weights;       // 32 x 5
    std::vector<float> output_bias;          // 5
};

// All arrays at their sizes, all zero.
GruWeights zero_gru_weights();

// Small weights in [-0.25, 0.25), each exact in float32: arrays filled in part order from the 32-bit
// generator x = x * 1664525 + 1013904223 started at `seed`, each value ((x >> 9) - 2^22) / 2^24 taken
// after one step. The NumPy reference of the tests makes the same values.
GruWeights seeded_gru_weights(std::uint32_t seed);

// Zero weights whose output bias is 1 at class `cls` (0 to 4) and 0 elsewhere: the network predicts
// that class for every row.
GruWeights forced_gru_weights(int cls);

// Hand-set weights: the network alone predicts class 0 for a token that holds a comma or is the last
// token (feature column 871) and class 2 for every other token, whatever came before.
GruWeights handset_gru_weights();

// The model part; empty when an array does not have its size.
std::vector<char> write_gru_model(const GruWeights& weights);

}  // namespace tts::tools
