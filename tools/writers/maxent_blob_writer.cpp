/*
 * Serialises a maximum-entropy classifier as a 20-byte name, a feature table, the class labels,
 * the class indexes of the weights and finally the weights. The second overload groups a flat
 * weight list into a MaxentBlob and passes it to the first, which writes the bytes. Field limits
 * are checked during writing, so a false result can leave a partial blob in the writer.
 */
#include "writers/maxent_blob_writer.h"

#include <algorithm>
#include <map>

namespace tts::tools {

bool writeMaxentBlob(ByteWriter& out, const MaxentBlob& blob) {
    if (blob.name.size() > 20 || blob.classes.size() > 127) return false;
    out.bytes(blob.name);
    out.zeros(20 - blob.name.size());
    out.i64(static_cast<int64_t>(blob.features.size()));
    // Summed in the first pass because the total is stored ahead of the floats.
    int64_t pairs = 0;
    for (const MaxentFeature& f : blob.features) {
        if (f.templ < 0 || f.templ > 127 || f.value.size() > 127 || f.weights.size() > 127) return false;
        out.u8(static_cast<uint8_t>(f.templ)).u8(static_cast<uint8_t>(f.value.size())).bytes(f.value);
        pairs += static_cast<int64_t>(f.weights.size());
    }
    out.i64(static_cast<int64_t>(blob.classes.size()));
    for (const std::string& label : blob.classes) out.i64(static_cast<int64_t>(label.size())).bytes(label);
    // Indexes and values are stored apart: weights (2, 0.5) and (0, -1) give the bytes 2, 2, 0
    // here, and 0.5 and -1 follow the pair total.
    for (const MaxentFeature& f : blob.features) {
        out.u8(static_cast<uint8_t>(f.weights.size()));
        for (const auto& cw : f.weights) {
            if (cw.first < 0 || cw.first > 127) return false;
            out.u8(static_cast<uint8_t>(cw.first));
        }
    }
    out.i64(pairs);
    for (const MaxentFeature& f : blob.features)
        for (const auto& cw : f.weights) out.f32(cw.second);
    return true;
}

bool writeMaxentBlob(ByteWriter& out, const std::string& name, const std::vector<std::string>& featureNames,
                     const std::vector<std::string>& classes, const std::vector<MaxentWeight>& weights) {
    MaxentBlob blob;
    blob.name = name.substr(0, 20);
    blob.classes = classes;
    // Holds indexes into blob.features, which stay valid when push_back reallocates the vector.
    std::map<std::string, size_t> byPredicate;
    for (const MaxentWeight& w : weights) {
        const auto cls = std::find(classes.begin(), classes.end(), w.label);
        if (cls == classes.end()) return false;
        auto it = byPredicate.find(w.predicate);
        if (it == byPredicate.end()) {
            // Splits at the first '=', so the value itself may contain further ones.
            const size_t eq = w.predicate.find('=');
            if (eq == std::string::npos) return false;
            const auto t = std::find(featureNames.begin(), featureNames.end(), w.predicate.substr(0, eq));
            if (t == featureNames.end()) return false;
            it = byPredicate.emplace(w.predicate, blob.features.size()).first;
            blob.features.push_back({static_cast<int>(t - featureNames.begin()), w.predicate.substr(eq + 1), {}});
        }
        blob.features[it->second].weights.emplace_back(static_cast<int>(cls - classes.begin()), w.weight);
    }
    return writeMaxentBlob(out, blob);
}

}  // namespace tts::tools
