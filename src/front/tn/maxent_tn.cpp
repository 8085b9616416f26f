#include "front/tn/maxent_tn.h"

#include <cstdio>
#include <memory>

#include "common/cursor.h"
#include "common/log.h"
#include "front/tn/gen_feature.h"
#include "front/utils/maxent_blob.h"

void MaxentModel_TN::load_bin(const char* data, size_t length) {
    tts::Cursor c(data, length);
    util::maxent::Blob blob;
    util::maxent::BlobFormat format;
    format.width = util::maxent::CountWidth::Low32;
    if (!util::maxent::readBlob(c, feature_str2, format, blob)) {
        weights.clear();
        outcomes.clear();
        name.clear();
        TTS_LOG("number classifier blob of %zu bytes is inconsistent; classifier left empty", length);
        return;
    }
    name = std::move(blob.name);
    outcomes.insert(outcomes.end(), blob.classes.begin(), blob.classes.end());
    for (auto& w : blob.weights) weights[w.first] = w.second;
}

void MaxentModel_TN::load_bin_from_file(const char* path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(path ? std::fopen(path, "rb") : nullptr, &std::fclose);
    if (!f) return;
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.append(chunk, n);
    if (std::ferror(f.get())) return;
    load_bin(bytes.data(), bytes.size());
}

std::vector<std::pair<std::string, double>> MaxentModel_TN::eval_all(std::vector<std::string>& predicates) const {
    std::vector<double> scores(outcomes.size(), 0.0);
    std::string key;
    for (size_t o = 0; o < outcomes.size(); ++o) {
        for (const std::string& p : predicates) {
            key.assign(p).append("_").append(outcomes[o]);
            const auto it = weights.find(key);
            if (it != weights.end()) scores[o] += it->second;
        }
    }
    const std::vector<double> prob = util::maxent::softmax(scores);
    std::vector<std::pair<std::string, double>> out;
    out.reserve(outcomes.size());
    for (size_t o = 0; o < outcomes.size(); ++o) out.emplace_back(outcomes[o], prob[o]);
    return out;
}

std::pair<std::string, double> MaxentModel_TN::best(std::vector<std::string>& predicates) const {
    std::pair<std::string, double> top{"", 0.0};
    for (const auto& p : eval_all(predicates)) {
        if (p.second - top.second >= 0.00001) top = p;
    }
    return top;
}

std::string MaxentModel_TN::eval(std::vector<std::string>& predicates) const { return best(predicates).first; }

double MaxentModel_TN::get_score(std::vector<std::string>& predicates) const { return best(predicates).second; }

double MaxentModel_TN::eval(std::vector<std::string>& predicates, std::string label) const {
    for (const auto& p : eval_all(predicates))
        if (p.first == label) return p.second;
    return 0.0;
}

std::string& trim_(std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        s.clear();
        return s;
    }
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, b);
    return s;
}

std::vector<std::string> split_(std::string s, std::string separator) {
    if (separator.empty()) return {s};
    std::vector<std::string> parts;
    s += separator;
    for (size_t pos = 0; pos < s.size();) {
        const size_t at = s.find(separator, pos);
        parts.push_back(s.substr(pos, at - pos));
        pos = at + separator.size();
    }
    return parts;
}
