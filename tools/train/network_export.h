// Trained networks as the engine reads them: a folder per network with a layer list and float32 .npy
// tensors, written by the trainer, turned into the network buffer by the project's network writer
// (16-bit fully connected weights and biases, 8-bit LSTM gate columns: the engine's quantisation).
//
// The layer list (layers.txt), one layer per line, in order:
//   input DIM
//   fc|fcrelu WEIGHTS.npy BIAS.npy     weights [in][out], bias [1][out]
//   lstm WEIGHTS.npy BIAS.npy          weights [in + h][4h] in the engine's gate order (input, cell
//                                      candidate, forget, output; the engine adds 1 to the forget gate),
//                                      bias [1][4h]
//   add|mul VECTOR.npy                 [1][in]: added to / multiplied into every row
#pragma once

#include <string>
#include <vector>

namespace tts::train {

// The network buffer of the folder's network; false with a one-line reason for a missing or damaged
// file, a shape that does not chain, or a value that is not finite.
bool exportNetwork(const std::string& folder, std::vector<char>& buffer, std::string& error);

// The neural model data: no header records, then the duration and the acoustic network.
std::vector<char> neuralModelData(const std::vector<char>& duration, const std::vector<char>& acoustic);

}  // namespace tts::train
