// Writing 16-bit mono PCM as a standard WAV file.
#pragma once

#include <string>
#include <vector>

namespace tts::say {

// Writes a RIFF/WAVE file (PCM, 16 bits, one channel) at `rate` Hz; false on any failure.
bool writeWav(const std::string& path, const std::vector<short>& samples, int rate);

}  // namespace tts::say
