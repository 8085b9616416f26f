// Reading a whole model file into memory.
#pragma once

#include <vector>

#include "common/byte_buffer.h"

namespace tts {

// Reads the regular file at `path` whole; false when it cannot be opened, sized or read completely.
bool readModelFile(const char* path, std::vector<char>& bytes);
// The same into an uninitialised buffer (no pass that zeroes it before the file's bytes land).
bool readModelFile(const char* path, ByteBuffer& bytes);

}  // namespace tts
