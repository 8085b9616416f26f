/*
 * Holds a linear classifier as a map from predicate and outcome to weight, and scores outcomes by
 * summing weights and applying softmax. A model is filled at once by load_bin, or by
 * load_bin_deferred, which sets name and outcomes and leaves the weights in a kept blob.
 * Evaluation goes through weight_table, which builds those weights when needed, so code that reads
 * the weights field directly must call it first.
 */
#include "front/tn/maxent_tn.h"

#include <cstdio>
#include <memory>

#include "common/cursor.h"
#include "common/log.h"
#include "front/tn/gen_feature.h"
#include "front/utils/maxent_blob.h"

namespace {

// Checking and both reads share this format; they must agree, or a blob that passed the check
// could be read differently later.
util::maxent::BlobFormat blobFormat() {
    util::maxent::BlobFormat format;
    format.width = util::maxent::CountWidth::Low32;
    return format;
}

// A key already present takes the new weight, so the blob loaded last wins.
void mergeWeights(util::maxent::Blob& blob, std::map<std::string, double>& weights) {
    for (auto& w : blob.weights) weights.insert_or_assign(std::move(w.first), w.second);
}

}  // namespace

MaxentModel_TN::MaxentModel_TN(const MaxentModel_TN& other)
    : weights(other.weight_table()), outcomes(other.outcomes), name(other.name) {}

MaxentModel_TN& MaxentModel_TN::operator=(const MaxentModel_TN& other) {
    // The copy is complete before the move replaces anything, so an exception while copying leaves
    // this model unchanged.
    if (this != &other) *this = MaxentModel_TN(other);
    return *this;
}

void MaxentModel_TN::load_bin(const char* data, size_t length) {
    // Outcomes of the deferred blob are already listed; dropping it unread would leave them
    // without weights.
    weight_table();  // a deferred blob comes first
    deferred_.reset();
    tts::Cursor c(data, length);
    util::maxent::Blob blob;
    if (!util::maxent::readBlob(c, feature_str2, blobFormat(), blob)) {
        // A failed load also discards what earlier blobs had put in the model.
        weights.clear();
        outcomes.clear();
        name.clear();
        TTS_LOG("number classifier blob of %zu bytes is inconsistent; classifier left empty", length);
        return;
    }
    name = std::move(blob.name);
    // Loads accumulate: outcomes are appended without removing duplicates, while the name is
    // replaced.
    outcomes.insert(outcomes.end(), blob.classes.begin(), blob.classes.end());
    mergeWeights(blob, weights);
}

bool MaxentModel_TN::load_bin_deferred(std::string_view blob, bool bytesStay) {
    if (deferred_ || !weights.empty() || !outcomes.empty() || !name.empty()) {
        load_bin(blob.data(), blob.size());
        // load_bin reports failure only by emptying the model, so the result is judged from its
        // contents.
        return !(name.empty() && outcomes.empty() && weights.empty());
    }
    tts::Cursor c(blob);
    std::string blobName;
    std::vector<std::string> classes;
    if (!util::maxent::checkBlob(c, feature_str2.size(), blobFormat(), blobName, classes)) {
        TTS_LOG("number classifier blob of %zu bytes is inconsistent; classifier left empty", blob.size());
        return false;
    }
    auto deferred = std::make_unique<util::maxent::DeferredBlob>();
    if (!deferred->keep(blob, bytesStay)) {
        // No room for a copy: the weights are built now instead.
        load_bin(blob.data(), blob.size());
        return !(name.empty() && outcomes.empty() && weights.empty());
    }
    // Name and outcomes are set only once the blob is kept. Set earlier, they would still be there
    // when the fallback above calls load_bin, which would append the outcomes a second time.
    name = std::move(blobName);
    outcomes = std::move(classes);
    deferred_ = std::move(deferred);
    return true;
}

const std::map<std::string, double>& MaxentModel_TN::weight_table() const {
    if (deferred_) {
        // deferred_ stays set after the weights are built, so later calls pass through here too
        // and rely on readOnce not to run the reader again.
        deferred_->readOnce([this](std::string_view bytes) {
            // Checked when it was kept: it reads again as it did then.
            tts::Cursor c(bytes);
            util::maxent::Blob blob;
            // Only weights are taken; name and outcomes were stored when the blob was kept.
            if (util::maxent::readBlob(c, feature_str2, blobFormat(), blob)) mergeWeights(blob, weights);
        });
    }
    return weights;
}

void MaxentModel_TN::load_bin_from_file(const char* path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(path ? std::fopen(path, "rb") : nullptr, &std::fclose);
    // A file that cannot be opened, or a read error below, returns before load_bin and leaves the
    // model as it was.
    if (!f) return;
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.append(chunk, n);
    if (std::ferror(f.get())) return;
    load_bin(bytes.data(), bytes.size());
}

std::vector<std::pair<std::string, double>> MaxentModel_TN::eval_all(std::vector<std::string>& predicates) const {
    const std::map<std::string, double>& table = weight_table();
    std::vector<double> scores(outcomes.size(), 0.0);
    std::string key;
    for (size_t o = 0; o < outcomes.size(); ++o) {
        for (const std::string& p : predicates) {
            // The predicate "LEFT_LEN=2" with outcome "time" looks up "LEFT_LEN=2_time". A missing
            // key adds nothing, and a predicate listed twice counts twice.
            key.assign(p).append("_").append(outcomes[o]);
            const auto it = table.find(key);
            if (it != table.end()) scores[o] += it->second;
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
        // Near ties go to the earlier outcome: 0.400004 after 0.4 does not replace it. With no
        // outcomes, the empty name and 0.0 remain.
        if (p.second - top.second >= 0.00001) top = p;
    }
    return top;
}

// Calling this and then get_score scores every outcome twice; eval_all gives names and
// probabilities in one pass.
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
    // A non-space character exists at this point, so the search succeeds. Spaces inside stay: " 3
    // 5 " becomes "3 5".
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, b);
    return s;
}

std::vector<std::string> split_(std::string s, std::string separator) {
    if (separator.empty()) return {s};
    std::vector<std::string> parts;
    // With a closing separator added, the last part ends like the others and needs no case of its
    // own: "3:5" becomes "3:5:" and gives "3" and "5".
    s += separator;
    for (size_t pos = 0; pos < s.size();) {
        const size_t at = s.find(separator, pos);
        parts.push_back(s.substr(pos, at - pos));
        pos = at + separator.size();
    }
    return parts;
}
