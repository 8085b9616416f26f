// Two-dimensional float32 arrays in NumPy's .npy format (version 1.0, little-endian, C order), the form
// in which the feature tool hands rows to the training scripts.
#pragma once

#include <string>
#include <vector>

namespace tts::features {

// The whole file: magic, header padded to a multiple of 64 bytes, then rows * cols floats. The caller
// guarantees values.size() == rows * cols.
std::string npyBytes(const std::vector<float>& values, size_t rows, size_t cols);

}  // namespace tts::features
