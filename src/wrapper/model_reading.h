// Model-reading helpers over the bounded cursor: raw byte copies and length-prefixed blocks.
//
// Each helper either reads its whole field and moves the cursor behind it, or fails the cursor, leaves
// the destination empty and reports failure: a short or inconsistent field never reads past the end.
#pragma once

#include "common/cursor.h"

#include <cstdint>
#include <memory>

namespace tts {

// Copies n bytes (n >= 0) from the cursor into dst. False (cursor failed) when fewer remain or n < 0.
bool readBinaryData(char* dst, Cursor& cursor, int n);

// Reads a 32-bit byte count N and then the N bytes into a new array owned by dst (an empty array for
// N = 0). Returns N, or -1 on failure (dst reset).
long readBinaryFile(std::unique_ptr<char[]>& dst, Cursor& cursor);

// Reads a 32-bit byte count N and then N / 4 floats into a new array owned by dst; the trailing bytes of
// an N that is not a multiple of 4 are skipped. Returns N / 4, or -1 on failure (dst reset).
long readBinaryFile(std::unique_ptr<float[]>& dst, Cursor& cursor);

}  // namespace tts
