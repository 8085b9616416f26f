// Compressed weight blocks of the network buffer.
//
// Mode 0 (16-bit codes, one offset and one step per row): rows float32 mins, rows float32 steps,
// then rows x cols uint16 codes, row-major; value = min[r] + step[r] * code, in float.
// Mode 1 (8-bit codes, one scale per row): rows float32 scales, then rows x cols signed bytes,
// copied unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "common/cursor.h"

// Bytes of a block of the given mode (0 for an unknown mode or negative sizes).
uint64_t compressedBlockSize(int rows, int cols, int mode);

// Reads one block at the cursor and moves past it. Mode 0 writes rows x cols floats to dst (row r at
// dst + r * cols); first and second, when given, receive the mins and steps. Mode 1 copies rows x cols
// bytes to dst; first, when given, receives the scales. Any other mode reads nothing. False (cursor
// failed, dst untouched) when the block does not fit in what is left of the buffer.
bool readCompressData(tts::Cursor& cursor, void* dst, int rows, int cols, int mode, std::vector<float>* first,
                      std::vector<float>* second);
