// Two-dimensional float32 arrays in NumPy's .npy format (version 1.0, little-endian, C order), the form
// in which the training tools hand rows and frames to each other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tts::features {

// The whole file: magic, header padded to a multiple of 64 bytes, then rows * cols floats. The caller
// guarantees values.size() == rows * cols.
std::string npyBytes(const std::vector<float>& values, size_t rows, size_t cols);

struct NpyArray {
    size_t rows = 0, cols = 0;
    std::vector<float> values;  // rows * cols, row-major
};

// Reads a file of the form npyBytes writes (format version 1 or 2, '<f4', C order, two dimensions).
// False with a one-line reason for anything else, a damaged header or a size that does not match.
bool parseNpy(std::string_view bytes, NpyArray& out, std::string& error);

}  // namespace tts::features
