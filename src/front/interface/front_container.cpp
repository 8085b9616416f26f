// Unwrapping the front model container and reading its version block.
#include "front/interface/front_container.h"

#include <zstd.h>


#include "common/log.h"

namespace front {

// The match is exact, so a version has to be added here before its container is read as anything
// but a legacy one.
bool is_known_front_version(std::string_view v) {
    return v == "v0.5.0" || v == "v1.0.0" || v == "v2.0.0" || v == "v3.0.0" || v == "v3.1.0";
}

// A null pointer is given length 0, whatever len says, and is then refused as an empty model.
bool FrontContainer::open(const char* buf, size_t len) { return open(tts::Cursor(buf, buf ? len : 0)); }

bool FrontContainer::open(tts::Cursor bytes) {
    const char* buf = bytes.begin();
    const size_t len = bytes.size();
    // All state is reset first, so a container can be opened again and a failed open keeps no
    // version or bytes of the previous model.
    owned_.reset();
    body_ = {};
    kept_ = true;
    first_block_ = 0;
    version_.clear();
    compressed_ = false;
    if (buf == nullptr || len == 0) {
        TTS_LOG("Empty front model");
        return false;
    }
    // The four marker bytes are not part of the zstd frame, which starts at buf + 4.
    if (len >= 4 && std::string_view(buf, 4) == "zstd") {
        const unsigned long long size = ZSTD_getFrameContentSize(buf + 4, len - 4);
        // The announced size is checked before memory is requested, so a damaged header cannot ask
        // for more than kMaxFrontModelBytes.
        if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR || size > kMaxFrontModelBytes ||
            !owned_.allocate(static_cast<size_t>(size))) {
            TTS_LOG("Open zst front model failed");
            return false;
        }
        const size_t got = ZSTD_decompress(owned_.data(), owned_.size(), buf + 4, len - 4);
        if (ZSTD_isError(got) || got != size) {
            // A short or damaged frame would leave the sub-models reading zeros: refuse it.
            TTS_LOG("Decompress zst front model failed");
            owned_.reset();
            return false;
        }
        compressed_ = true;
        // The body now views memory the container owns, so kept_ stays true even if the caller's
        // bytes were not retained.
        body_ = owned_.view();
    } else {
        // Read where it lies: retained bytes outlive the models, and readers of bytes that are not
        // retained copy what they keep.
        body_ = std::string_view(buf, len);
        kept_ = bytes.retained();
    }

    // For length 6 and "v3.1.0" the blocks start at byte 10. In a legacy container these four
    // bytes are model data and may give any length, so it is compared with the bytes left before
    // it is used. When no known version is found, first_block_ stays 0 and the open still
    // succeeds.
    tts::Cursor c(body_.data(), body_.size());
    const uint32_t n = c.u32();
    if (c.ok() && n <= c.remaining()) {
        std::string_view text = c.bytes(n);
        const size_t nul = text.find('\0');
        if (nul != std::string_view::npos) text = text.substr(0, nul);
        if (is_known_front_version(text)) {
            version_ = std::string(text);
            first_block_ = c.position();
        }
    }
    return true;
}

ProsodyBlock FrontContainer::prosody_block() const {
    if (version_ == "v0.5.0") return ProsodyBlock::kNone;
    if (version_ == "v3.0.0" || version_ == "v3.1.0") return ProsodyBlock::kDeep;
    // Reached by "v1.0.0", "v2.0.0" and the empty version of a legacy container.
    return ProsodyBlock::kCrf;
}

tts::Cursor FrontContainer::blocks() const {
    tts::Cursor c(body_.data(), body_.size());
    c.seek(first_block_);
    return c;
}

// Only the retained mark differs from blocks(); without it the models must copy what they keep.
tts::Cursor FrontContainer::retained_blocks() const {
    tts::Cursor c = blocks();
    if (kept_) c.markRetained();
    return c;
}

bool read_model_name(tts::Cursor& cursor, std::string& name) {
    const uint32_t n = cursor.u32();
    const std::string_view bytes = cursor.bytes(n);
    // One test covers both reads, and name is left untouched on failure. On success the cursor has
    // passed all n bytes, including those after a NUL.
    if (!cursor.ok()) return false;
    const size_t nul = bytes.find('\0');
    name = std::string(nul == std::string_view::npos ? bytes : bytes.substr(0, nul));
    return true;
}

}  // namespace front
