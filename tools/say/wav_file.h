// Writing 16-bit mono PCM as a standard WAV file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tts::say {

// Writes a RIFF/WAVE file (PCM, 16 bits, one channel) at `rate` Hz; false on any failure.
bool writeWav(const std::string& path, const std::vector<short>& samples, int rate);
// The same into an open stream (standard output, say), which stays open and is flushed.
bool writeWav(FILE* stream, const std::vector<short>& samples, int rate);

}  // namespace tts::say
