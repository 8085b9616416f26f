// Reading a whole model file into memory.
#pragma once

#include <vector>

namespace tts {

// Reads the regular file at `path` whole; false when it cannot be opened, sized or read completely.
bool readModelFile(const char* path, std::vector<char>& bytes);

}  // namespace tts
