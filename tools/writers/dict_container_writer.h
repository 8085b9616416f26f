// Writes dictionary containers of Japanese and Korean voices: a header of little-endian 32-bit part
// lengths, then the parts back to back, compressed as one zstd frame that records its content size.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tts::tools {

// The parts in container order: char.bin, matrix.bin, sys.dic, unk.dic (and, for Korean, the break
// predictor's model). Fails (false, one line in *error) when a part is longer than 2^31 - 1 bytes or
// zstd fails.
bool writeDictContainer(const std::vector<std::string_view>& parts, std::vector<char>* out, std::string* error,
                        int level = 6);

// The decompressed content (header and parts), as the writer compresses it.
std::string dictContainerContent(const std::vector<std::string_view>& parts);

// Compresses `content` as one zstd frame with its content size.
bool zstdFrame(std::string_view content, std::vector<char>* out, std::string* error, int level = 6);

}  // namespace tts::tools
