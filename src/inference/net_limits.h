// Limits a network must respect to load. They are far above any real voice and keep a damaged or
// hostile network buffer from asking for absurd amounts of memory or threads.
#pragma once

#include <cstdint>

namespace tts::inference {

// Largest layer dimension (features per row, hidden size). Keeps every int8 gate sum inside 32 bits.
constexpr int kMaxDim = 32768;
// Largest number of floats of output tensors and noise tables of one network, whose sizes the buffer
// does not pay for with weight data (weights themselves are bounded by the buffer's length).
constexpr uint64_t kMaxUnbackedFloats = uint64_t(1) << 26;

}  // namespace tts::inference
