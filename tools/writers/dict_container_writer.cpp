/*
 * Packs parts behind a table of their lengths and compresses the whole as a single zstd frame.
 * writeDictContainer checks the sizes, then hands the buffer from dictContainerContent to
 * zstdFrame. On failure *out keeps its old content and *error, which must not be null, gets the
 * reason.
 */
#include "writers/dict_container_writer.h"

#include <zstd.h>

#include <cstdint>
#include <limits>

#include "writers/byte_writer.h"

namespace tts::tools {

// Two passes put all lengths before the first part: with parts of 3 and 5 bytes the header takes 8
// bytes and the second part starts at offset 11. The number of parts is not stored.
std::string dictContainerContent(const std::vector<std::string_view>& parts) {
    ByteWriter w;
    for (const std::string_view part : parts) w.u32(static_cast<uint32_t>(part.size()));
    for (const std::string_view part : parts) w.bytes(part);
    return w.str();
}

bool zstdFrame(std::string_view content, std::vector<char>* out, std::string* error, int level) {
    // ZSTD_compressBound is the worst-case size, so the output always has room; the buffer is cut
    // to the real size afterwards.
    std::vector<char> frame(ZSTD_compressBound(content.size()));
    const size_t written = ZSTD_compress(frame.data(), frame.size(), content.data(), content.size(), level);
    if (ZSTD_isError(written)) {
        *error = std::string("zstd compression failed: ") + ZSTD_getErrorName(written);
        return false;
    }
    frame.resize(written);
    *out = std::move(frame);
    return true;
}

bool writeDictContainer(const std::vector<std::string_view>& parts, std::vector<char>* out, std::string* error,
                        int level) {
    for (size_t i = 0; i < parts.size(); ++i) {
        // Must come before dictContainerContent, which narrows each size to 32 bits.
        if (parts[i].size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            *error = "part " + std::to_string(i + 1) + " is longer than 2^31 - 1 bytes";
            return false;
        }
    }
    return zstdFrame(dictContainerContent(parts), out, error, level);
}

}  // namespace tts::tools
