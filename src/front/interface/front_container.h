// The front model container: an optional zstd wrapper, an optional version block, then the
// sub-model blocks (character conversion, normalisation, word segmentation, prosody, pronunciation),
// each read by its own model from one moving cursor.
//
// Version block: uint32 L, then L bytes of version text, compared up to its first NUL. Only the five
// known versions make it a version block; anything else is the first byte of a legacy container,
// whose blocks start at offset 0 and which has no normalisation block.
//
// The container keeps the decompressed frame of a compressed container, so that sub-models whose
// owner also keeps the container may read their tables in place. A plain container is read where it
// lies: on a retained cursor (kept by its owner for as long as the models live) its tables too are
// read in place; otherwise the caller's bytes go away after the load, and each sub-model copies what
// it keeps (retained_blocks() is then not retained).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_buffer.h"
#include "common/cursor.h"

namespace front {

enum class ProsodyBlock {
    kCrf,   // legacy, "v1.0.0", "v2.0.0"
    kDeep,  // "v3.0.0", "v3.1.0": a name record (uint32 N, N bytes), then the model data
    kNone,  // "v0.5.0"
};

// Largest decompressed container accepted; a frame header claiming more is refused.
constexpr size_t kMaxFrontModelBytes = size_t{1} << 30;

class FrontContainer {
public:
    FrontContainer() = default;
    FrontContainer(const FrontContainer&) = delete;
    FrontContainer& operator=(const FrontContainer&) = delete;

    // Unwraps and reads the version block. False when the zstd frame's size is unknown, invalid or
    // too large, when decompression fails or yields another size than the frame announced, when the
    // buffer is empty, or when no memory is left for the decompressed frame; a message names the
    // failure. A plain buffer is viewed, not copied: it must outlive the reading of the blocks.
    bool open(const char* buf, size_t len);
    // The same for the bytes the cursor spans.
    bool open(tts::Cursor bytes);

    // "" for a legacy container.
    const std::string& version() const { return version_; }
    bool compressed() const { return compressed_; }
    bool has_normalisation_block() const { return !version_.empty(); }
    ProsodyBlock prosody_block() const;

    // A cursor over the whole body, standing at the first sub-model block.
    tts::Cursor blocks() const;
    // The same, marked retained when the body outlives the reading (the decompressed frame, or a plain
    // container that came retained): for models that the container outlives (they may keep views into
    // it).
    tts::Cursor retained_blocks() const;
    // False for a plain container on bytes that were not retained: the view is only good while the
    // blocks are read.
    bool keeps_body() const { return kept_; }

private:
    tts::ByteBuffer owned_;  // the decompressed frame
    std::string_view body_;  // owned_, or the caller's bytes
    bool kept_ = true;       // body_ outlives the reading of the blocks
    size_t first_block_ = 0;
    std::string version_;
    bool compressed_ = false;
};

// The known version texts.
bool is_known_front_version(std::string_view version);

// Reads the deep prosody model's name record; false (cursor failed) when it runs past the buffer.
bool read_model_name(tts::Cursor& cursor, std::string& name);

}  // namespace front
