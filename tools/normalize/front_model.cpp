#include "front_model.h"

#include <zstd.h>

#include <string_view>
#include <vector>

#include "common/cursor.h"
#include "front/cws/rnn_cws.h"
#include "front/prosody/tiny_crf.h"
#include "front/prosody/zh_pl_deep_model.h"

namespace tts::tools {

namespace {

constexpr std::string_view kVersions[] = {"v0.5.0", "v1.0.0", "v2.0.0", "v3.0.0", "v3.1.0"};
// Larger decompressed sizes are refused rather than allocated.
constexpr unsigned long long kMaxContainer = 1ull << 31;

bool unwrap(const std::string& bytes, std::string& plain, std::string& error) {
    if (bytes.size() < 4 || bytes.compare(0, 4, "zstd") != 0) {
        plain = bytes;
        return true;
    }
    const char* frame = bytes.data() + 4;
    const size_t frameSize = bytes.size() - 4;
    const unsigned long long size = ZSTD_getFrameContentSize(frame, frameSize);
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > kMaxContainer) {
        error = "compressed container without a usable size";
        return false;
    }
    plain.resize(static_cast<size_t>(size));
    const size_t got = ZSTD_decompress(plain.data(), plain.size(), frame, frameSize);
    if (ZSTD_isError(got) || got != size) {
        error = "compressed container does not decompress";
        return false;
    }
    return true;
}

}  // namespace

bool readFrontModel(const std::string& bytes, FrontModel& model, std::string& error) {
    std::string plain;
    if (!unwrap(bytes, plain, error)) return false;
    tts::Cursor cursor(plain);

    // The version block exists only when it holds a known version.
    {
        tts::Cursor probe(plain);
        const std::string_view stored = probe.block32();
        const std::string_view text = stored.substr(0, stored.find('\0'));
        for (const std::string_view v : kVersions) {
            if (probe.ok() && text == v) {
                model.version = std::string(v);
                cursor = probe;
            }
        }
    }
    const bool legacy = model.version.empty();
    const char* version = model.version.c_str();

    model.converter = std::make_unique<t2s::t2s_model>(cursor);
    if (!model.converter->ok()) {
        error = "character converter block";
        return false;
    }
    model.normaliser = std::make_unique<tn::tn_model>(legacy ? nullptr : &cursor, version);
    if (!model.normaliser->ok()) {
        error = "normalisation block";
        return false;
    }
    const rnn_cws::cws_model segmenter(cursor);
    if (!segmenter.ok()) {
        error = "word segmentation block";
        return false;
    }
    if (model.version == "v3.0.0" || model.version == "v3.1.0") {
        const std::string name(cursor.block32());
        ZhPlDeepModel prosody;
        if (!cursor.ok() || !prosody.init_from_char_buf(cursor, name.c_str(), version)) {
            error = "prosody block";
            return false;
        }
    } else if (model.version != "v0.5.0") {
        const tiny_crf::tiny_crf_model prosody(cursor);
        if (!prosody.ok() || !cursor.ok()) {
            error = "prosody block";
            return false;
        }
    }
    model.pronunciation = std::make_unique<g2p::g2p_model>(cursor, version);
    if (!model.pronunciation->ok()) {
        error = "pronunciation block";
        return false;
    }
    model.converter->set_dictionary(&model.pronunciation->char_dict());
    return true;
}

}  // namespace tts::tools
