// Decoding of a dictionary container: one zstd frame whose content is a header of little-endian 32-bit
// part lengths followed by the parts back to back.
//
// The frame is decoded straight into the part buffers: the header first, then each part into its own
// 8-byte aligned slot of one block sized from the header, so that the decoded data exists once. Whatever
// follows the last part inside the frame is decoded and dropped. A frame that gives its content size is
// decoded in one call when it is in memory; one written without it (by a streaming writer) is decoded
// piece by piece, its parts' lengths giving the block. Nothing is replaced or installed here; the caller
// builds the image set from the parts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jtalk {

struct ContainerParts {
  std::shared_ptr<const void> owner;   // the block every part lives in
  std::vector<std::string_view> parts;  // in header order; each starts 8-byte aligned
};

// Parts of a Japanese container (char.bin, matrix.bin, sys.dic, unk.dic) and of a Korean one (the same
// and the break predictor's model).
constexpr std::size_t kJapaneseParts = 4;
constexpr std::size_t kKoreanParts = 5;

// The most bytes a container's frame may decode to (the built Japanese container decodes to about
// 102 MiB): a frame that announces more, whose parts reach past it, or that goes on producing past it
// is refused before it can take that much memory.
constexpr unsigned long long kMaxContainerBytes = 512ull << 20;

// Decodes `size` bytes at `data`. Fails (false, one line in *error, *out untouched) on an empty input,
// a zstd error (its error name in the line), a negative part length, parts reaching past the decoded
// content, a frame decoding to more than kMaxContainerBytes, a truncated frame, bytes after the frame,
// or a failed allocation.
bool decode_container(const char* data, std::size_t size, std::size_t part_count, ContainerParts* out,
                      std::string* error);

// The same from a file, read piece by piece.
bool decode_container_file(const char* path, std::size_t part_count, ContainerParts* out,
                           std::string* error);

}  // namespace jtalk
