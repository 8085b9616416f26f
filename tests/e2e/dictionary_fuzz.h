// The body of the two dictionary-container fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace e2efuzz {

// `data` is the decompressed content of a dictionary container of `language` ('j' or 'k'): the part
// lengths, then the parts. It is compressed into one zstd frame, opened as a voice's front model and,
// when it opens, `text` is analysed; a front end that opened must give labels.
int dictionaryContentInput(const std::uint8_t* data, std::size_t size, char language, const char* text);

}  // namespace e2efuzz
