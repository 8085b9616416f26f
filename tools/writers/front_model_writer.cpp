/*
 * Assembles the container in a private buffer first and copies it to the caller's writer last, raw
 * or compressed. The version decides which optional blocks exist, and the trie padding is worked
 * out from the sizes of the blocks around it. Each check that can fail runs before the first write
 * to out, which is what keeps out unchanged on false.
 */
#include "writers/front_model_writer.h"

#include <zstd.h>

#include <vector>

#include "writers/trie_alignment.h"

namespace tts::tools {
namespace {

bool knownVersion(const std::string& v) {
    return v == "v0.5.0" || v == "v1.0.0" || v == "v2.0.0" || v == "v3.0.0" || v == "v3.1.0";
}

}  // namespace

bool writeFrontModel(ByteWriter& out, const FrontModelBlocks& b, bool zstd) {
    const bool legacy = b.version.empty();
    if (!legacy && !knownVersion(b.version)) return false;
    if (legacy && !b.normalisation.empty()) return false;
    const bool noProsody = b.version == "v0.5.0";
    const bool deep = b.version == "v3.0.0" || b.version == "v3.1.0";
    if (noProsody && (!b.prosody.empty() || !b.prosodyName.empty())) return false;

    ByteWriter body;
    if (!legacy) body.block32(b.version);
    // Counts what lies between segmentation and pronunciation, including the name's 4-byte length:
    // a 5-byte name and 100 prosody bytes give 109 for a deep version. It must match the writes
    // below, or the pronunciation padding is computed for the wrong offset.
    const size_t prosodyBytes = (deep ? 4 + b.prosodyName.size() : 0) + (noProsody ? 0 : b.prosody.size());
    const AlignedBlocks aligned =
        alignTries(body.size(), b.t2s, b.normalisation.size(), b.segmentation, prosodyBytes, b.pronunciation);
    body.bytes(aligned.t2s);
    if (!legacy) body.bytes(b.normalisation);
    body.bytes(aligned.segmentation);
    if (deep) body.block32(b.prosodyName);
    if (!noProsody) body.bytes(b.prosody);
    body.bytes(aligned.pronunciation);

    if (!zstd) {
        out.bytes(body.data().data(), body.size());
        return true;
    }
    std::vector<char> frame(ZSTD_compressBound(body.size()));
    const size_t n = ZSTD_compress(frame.data(), frame.size(), body.data().data(), body.size(), 19);
    if (ZSTD_isError(n)) return false;
    out.bytes("zstd", 4);
    out.bytes(frame.data(), n);
    return true;
}

}  // namespace tts::tools
