#include "writers/maxent_blob_writer.h"

#include <algorithm>
#include <map>

namespace tts::tools {

bool writeMaxentBlob(ByteWriter& out, const std::string& name, const std::vector<std::string>& featureNames,
                     const std::vector<std::string>& classes, const std::vector<MaxentWeight>& weights) {
    struct Feature {
        int tmpl;
        std::string value;
        std::vector<std::pair<int, float>> params;
    };
    if (classes.size() > 127) return false;  // class indices are signed bytes
    std::vector<Feature> features;
    std::map<std::string, size_t> byPredicate;
    for (const MaxentWeight& w : weights) {
        const auto cls = std::find(classes.begin(), classes.end(), w.label);
        if (cls == classes.end()) return false;
        auto it = byPredicate.find(w.predicate);
        if (it == byPredicate.end()) {
            const size_t eq = w.predicate.find('=');
            if (eq == std::string::npos) return false;
            const auto t = std::find(featureNames.begin(), featureNames.end(), w.predicate.substr(0, eq));
            const std::string value = w.predicate.substr(eq + 1);
            if (t == featureNames.end() || value.size() > 127) return false;
            it = byPredicate.emplace(w.predicate, features.size()).first;
            features.push_back({static_cast<int>(t - featureNames.begin()), value, {}});
        }
        Feature& f = features[it->second];
        if (f.params.size() >= 127) return false;
        f.params.emplace_back(static_cast<int>(cls - classes.begin()), w.weight);
    }
    std::string fixedName = name.substr(0, 20);
    out.bytes(fixedName).zeros(20 - fixedName.size());
    out.u64(features.size());
    for (const Feature& f : features) out.u8(static_cast<uint8_t>(f.tmpl)).u8(static_cast<uint8_t>(f.value.size())).bytes(f.value);
    out.u64(classes.size());
    for (const std::string& c : classes) out.u64(c.size()).bytes(c);
    size_t count = 0;
    for (const Feature& f : features) {
        out.u8(static_cast<uint8_t>(f.params.size()));
        for (const auto& p : f.params) out.u8(static_cast<uint8_t>(p.first));
        count += f.params.size();
    }
    out.u64(count);
    for (const Feature& f : features)
        for (const auto& p : f.params) out.f32(p.second);
    return true;
}

}  // namespace tts::tools
