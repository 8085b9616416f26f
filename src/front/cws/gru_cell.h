// One layer of gated recurrent units, as the word segmenter runs it over a sentence.
//
// The cell reads its parameters once from the segmenter block and applies the whole recurrence to an
// input sequence per call; it keeps no state between calls, so one cell may serve several threads.
#pragma once

#include <Eigen/Core>

#include "common/cursor.h"

namespace core_rnn_cell {

using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<float, Eigen::Dynamic, 1>;

// 1 / (1 + e^-x): the exponential in single precision, the sum and reciprocal in double.
float sigmoid(float x);

class GRUCell {
public:
    // Reads, for H = hidden and I = input, four little-endian float arrays back to back:
    // gate kernel ((I+H) x 2H, row-major), gate bias (2H), candidate kernel ((I+H) x H), candidate bias (H).
    // On a short buffer or non-positive sizes the cursor is failed and the cell stays empty.
    GRUCell(tts::Cursor& cursor, int hidden, int input);

    // Bytes one serialized cell takes for the given sizes (0 when they are not positive or overflow).
    static size_t serializedBytes(int hidden, int input);

    int hiddenSize() const { return static_cast<int>(candidate_bias.size()); }
    int inputSize() const { return static_cast<int>(gate_kernel.rows()) - hiddenSize(); }
    bool empty() const { return candidate_bias.size() == 0; }

    // inputs: T rows of I values; result: T rows of H values, row t the state after step t (starting
    // from a zero state). The reset gate scales the previous state before the candidate's product.
    Matrix call(Matrix inputs) const;

    // Rows 0..I-1 multiply the input, rows I..I+H-1 the state; gate columns 0..H-1 give the reset gate,
    // H..2H-1 the update gate.
    Matrix gate_kernel;
    Matrix candidate_kernel;
    Vector gate_bias;
    Vector candidate_bias;
};

}  // namespace core_rnn_cell
