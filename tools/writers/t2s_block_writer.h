// Writes the character converter's block (what t2s::t2s_model reads).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "writers/byte_writer.h"

namespace tts::tools {

// The built-in conversion pairs {source character, replacement entry}: ASCII to full-width forms, then
// traditional to simplified characters (generated with the replacement list).
const std::vector<std::pair<std::string, int>>& builtinT2sSources();

// Appends the block for the given pairs (any order, distinct sources); extra bytes go after the units.
bool writeT2sBlock(ByteWriter& out, std::vector<std::pair<std::string, int>> pairs, std::string_view extra = {});

}  // namespace tts::tools
