/*
 * Fills a list of class labels and a table of feature weights from binary blobs or text lines,
 * then scores feature lists against them. The position of a label in the list matters, because
 * both forms name classes by index. A deferred blob gives its labels at once but its weights only
 * when weights() first runs, so readers go through that method and loaders call it before adding
 * anything. eval_all sums the weights of each class and turns the sums into probabilities; both
 * eval overloads choose from its result.
 */
#include "front/g2p/maxent_model.h"

#include "front/utils/maxent_blob.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

// The binary form refers to these names by position, so reordering them would attach existing
// weights to other features.
const std::array<const char*, kFeatureTemplateCount> feature_str = {
    "default",     "LC-1",        "LC+1",        "LC-2",        "LC+2",
    "LW-1",        "LW+1",        "LW0",         "LW-2",        "LW+2",
    "POS-1",       "POS+1",       "POS0",        "POS-2",       "POS+2",
    "LEN-1",       "LEN+1",       "LEN0",        "LEN-2",       "LEN+2",
    "POSINWORD",   "POSINSEN",    "LW+1,LW+2",   "LW-1,LW-2",   "LC-1,LC+1",
    "POS-1,POS+1", "POS-2,POS+1", "POS-1,POS+2", "POS+1,POS+2", "POS-2,POS-1",
    "POS-1,POS0",  "POS0,POS+1",  "POS-1,POS0,POS+1", "LW-1,POS+1", "LW+1,POS-1",
    "LW+1,POS+2",  "LW-1,POS-2",  "LC-1,POS+1",  "LC+1,POS-1",  "LC+1,POS0",
    "LC-1,POS0",
};

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> fields;
    if (separator.empty()) return fields;
    // With the separator appended, the last field ends like the others: "a b" cut at a space is
    // searched as "a b " and gives a and b.
    const std::string s = text + separator;
    size_t i = 0;
    while (i < s.size()) {
        const size_t p = s.find(separator, i);
        if (p == std::string::npos) break;  // only the appended separator can end the text
        fields.push_back(s.substr(i, p - i));
        i = p + separator.size();
    }
    return fields;
}

namespace {

constexpr int64_t kMaxLabelLength = 4096;

std::string makeKey(const std::string& feature, const std::string& label) {
    std::string key;
    key.reserve(feature.size() + 1 + label.size());
    key += feature;
    key += '_';
    key += label;
    return key;
}

const std::vector<std::string>& templateNames() {
    static const std::vector<std::string> names(feature_str.begin(), feature_str.end());
    return names;
}

util::maxent::BlobFormat blobFormat(const std::vector<std::string>* earlierClasses) {
    util::maxent::BlobFormat format;
    format.width = util::maxent::CountWidth::Full64;
    format.maxLabelLength = kMaxLabelLength;
    format.earlierClasses = earlierClasses;
    return format;
}

void mergeWeights(util::maxent::Blob& blob, std::unordered_map<std::string, double>& weights) {
    weights.reserve(weights.size() + blob.weights.size());
    for (auto& w : blob.weights) weights.insert_or_assign(std::move(w.first), w.second);
}

}  // namespace

bool MaxentModel::load_bin(tts::Cursor& c) {
    // Were the deferred weights merged after this blob, they would overwrite the newer ones for
    // the same keys.
    weights();  // a deferred blob comes first
    util::maxent::Blob blob;
    // Everything is read into a local blob first, so a failure returns before a member has
    // changed.
    if (!util::maxent::readBlob(c, templateNames(), blobFormat(&classes_), blob)) return false;
    name_ = std::move(blob.name);
    classes_.insert(classes_.end(), blob.classes.begin(), blob.classes.end());
    mergeWeights(blob, weights_);
    return true;
}

bool MaxentModel::load_bin_deferred(tts::Cursor& c) {
    // Only one blob can wait, and only in an empty model; in other cases the weights are read at
    // once.
    if (!classes_.empty() || !weights_.empty() || deferred_) return load_bin(c);
    const size_t start = c.position();
    std::string name;
    std::vector<std::string> classes;
    if (!util::maxent::checkBlob(c, templateNames().size(), blobFormat(nullptr), name, classes)) return false;
    auto kept = std::make_unique<util::maxent::DeferredBlob>();
    // checkBlob has moved the cursor to the end of the blob, so the bytes from start to there are
    // exactly what the later read needs. Members are set only after keeping them has worked.
    if (!kept->keep(std::string_view(c.begin() + start, c.position() - start), c.retained())) {
        c.fail();
        return false;
    }
    name_ = std::move(name);
    classes_ = std::move(classes);
    deferred_ = std::move(kept);
    return true;
}

const std::unordered_map<std::string, double>& MaxentModel::weights() const {
    if (deferred_) {
        // Runs from const methods, which is why weights_ is mutable. No earlier classes are
        // passed, because a blob is deferred only while the model is empty and its class indexes
        // refer to its own labels.
        deferred_->readOnce([this](std::string_view bytes) {
            // Checked when it was kept: it reads again as it did then.
            tts::Cursor c(bytes);
            util::maxent::Blob blob;
            if (util::maxent::readBlob(c, templateNames(), blobFormat(nullptr), blob)) mergeWeights(blob, weights_);
        });
    }
    return weights_;
}

// Expects one skipped line, a feature count and the features, a class count and the labels, one
// line of class indexes per feature, a pair count, and then one weight per line. A count that is
// not a number reads as 0, so its loop does not run.
void MaxentModel::loadText(const std::vector<std::string>& lines, size_t at) {
    weights();  // a deferred blob comes first
    // Reading stops where the text ends; whatever was complete by then is kept.
    auto next = [&](std::string& line) {
        if (at >= lines.size()) return false;
        line = lines[at++];
        return true;
    };
    std::string line;
    if (!next(line)) return;  // not interpreted
    if (!next(line)) return;
    const long featureCount = std::strtol(line.c_str(), nullptr, 10);
    std::vector<std::string> features;
    for (long i = 0; i < featureCount; ++i) {
        if (!next(line)) return;
        features.push_back(line);
    }
    if (!next(line)) return;
    const long classCount = std::strtol(line.c_str(), nullptr, 10);
    for (long i = 0; i < classCount; ++i) {
        if (!next(line)) return;
        classes_.push_back(line);
    }
    std::vector<std::string> keys;
    for (const std::string& feature : features) {
        if (!next(line)) return;
        const std::vector<std::string> fields = split(line, " ");
        // The first and last fields are not indexes: "2 0 1 " splits into 2, 0, 1 and an empty
        // field, and only 0 and 1 are used.
        for (size_t f = 1; f + 1 < fields.size(); ++f) {
            const long index = std::strtol(fields[f].c_str(), nullptr, 10);
            if (index < 0 || static_cast<size_t>(index) >= classes_.size()) continue;  // no such class
            keys.push_back(makeKey(feature, classes_[static_cast<size_t>(index)]));
        }
    }
    if (!next(line)) return;  // the pair count, not read
    // Weights carry no names; each belongs to the key at the same place in keys, so the order in
    // which keys were collected must be kept.
    for (const std::string& key : keys) {
        if (!next(line)) return;
        weights_[key] = std::strtod(line.c_str(), nullptr);
    }
}

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t e = text.find('\n', i);
        // A last line without a newline still counts, while a closing newline adds no empty line
        // after it.
        if (e == std::string::npos) e = text.size();
        lines.push_back(text.substr(i, e - i));
        i = e + 1;
    }
    return lines;
}

}  // namespace

bool MaxentModel::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    loadText(linesOf(ss.str()), 0);
    return true;
}

void MaxentModel::load_modelstr(const std::string& text, std::string& firstLine) {
    const std::vector<std::string> lines = linesOf(text);
    firstLine = lines.empty() ? std::string() : lines[0];
    loadText(lines, 1);
}

double MaxentModel::weight(const std::string& feature, const std::string& label) const {
    const auto& table = weights();
    const auto it = table.find(makeKey(feature, label));
    return it == table.end() ? 0.0 : it->second;
}

std::vector<std::pair<std::string, double>> MaxentModel::eval_all(const std::vector<std::string>& features) const {
    std::vector<std::pair<std::string, double>> out;
    if (classes_.empty()) return out;
    const auto& table = weights();
    std::vector<double> sums(classes_.size(), 0.0);
    std::string key;
    for (size_t j = 0; j < classes_.size(); ++j) {
        for (const std::string& f : features) {
            // Has to build the same key as makeKey; reusing one string saves an allocation for
            // each pair of feature and class.
            key.assign(f).append(1, '_').append(classes_[j]);
            const auto it = table.find(key);
            if (it != table.end()) sums[j] += it->second;
        }
    }
    // Shifted by the largest sum: exp stays in range and the probabilities are unchanged.
    const std::vector<double> p = util::maxent::softmax(sums);
    out.reserve(classes_.size());
    for (size_t j = 0; j < classes_.size(); ++j) out.emplace_back(classes_[j], p[j]);
    return out;
}

double MaxentModel::eval(const std::vector<std::string>& features, const std::string& label) const {
    for (const auto& [l, p] : eval_all(features))
        if (l == label) return p;
    return 0.0;
}

std::string MaxentModel::eval(const std::vector<std::string>& features) const {
    std::string result;
    double reference = 0.0;
    for (const auto& [label, p] : eval_all(features)) {
        // The reference moves on at each class, chosen or not: 0.2, 0.5, 0.3 chooses the second
        // label, since 0.3 is below 0.5.
        if (p - reference >= 0.00001) result = label;
        reference = p;
    }
    return result;
}
