/*
 * Serialises a maximum-entropy classifier in separate passes: features with their values, class
 * labels, class indexes, then all weights as floats. The passes must visit features and weights in
 * the same order, since a weight is tied to its class only by position. A false result can come
 * after bytes were already appended.
 */
#include "writers/maxent_writer.h"

namespace tts::tools {

bool writeMaxentBlob(ByteWriter& out, const MaxentBlob& blob) {
    if (blob.name.size() > 20) return false;
    out.bytes(blob.name);
    out.zeros(20 - blob.name.size());
    out.i64(static_cast<int64_t>(blob.features.size()));
    int64_t pairs = 0;
    for (const MaxentFeature& f : blob.features) {
        // The 41 template names give the indexes 0 to 40; value and weight counts are stored in
        // one byte.
        if (f.templ < 0 || f.templ > 40 || f.value.size() > 127 || f.weights.size() > 127) return false;
        out.u8(static_cast<uint8_t>(f.templ));
        out.u8(static_cast<uint8_t>(f.value.size()));
        out.bytes(f.value);
        pairs += static_cast<int64_t>(f.weights.size());
    }
    out.i64(static_cast<int64_t>(blob.classes.size()));
    for (const std::string& label : blob.classes) {
        out.i64(static_cast<int64_t>(label.size()));
        out.bytes(label);
    }
    for (const MaxentFeature& f : blob.features) {
        out.u8(static_cast<uint8_t>(f.weights.size()));
        for (const auto& [cls, w] : f.weights) {
            (void)w;
            if (cls < 0 || cls > 127) return false;
            out.u8(static_cast<uint8_t>(cls));
        }
    }
    out.i64(pairs);
    for (const MaxentFeature& f : blob.features)
        for (const auto& cw : f.weights) out.f32(cw.second);
    return true;
}

}  // namespace tts::tools
