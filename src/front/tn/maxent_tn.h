// Maximum-entropy classifier that settles the reading of ambiguous number-like pieces ("time",
// "fraction", "number1", "number2"), over predicates named by the templates of feature_str2.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "front/utils/maxent_blob.h"

class MaxentModel_TN {
public:
    MaxentModel_TN() = default;
    // A copy holds the weights (those of a deferred blob are built first) and no deferred blob.
    MaxentModel_TN(const MaxentModel_TN& other);
    MaxentModel_TN& operator=(const MaxentModel_TN& other);
    MaxentModel_TN(MaxentModel_TN&&) noexcept = default;
    MaxentModel_TN& operator=(MaxentModel_TN&&) noexcept = default;
    ~MaxentModel_TN() = default;

    // Reads one binary blob of `length` bytes. A blob that is short or inconsistent (an index past its
    // table, a count past its bytes) leaves the model empty and prints one line.
    void load_bin(const char* data, size_t length);
    // The same for a model that holds nothing yet, with the weights built at their first use (once,
    // on any thread): the blob is checked now as load_bin checks it, and its name and outcomes are
    // read now. Its bytes are viewed where they lie when bytesStay (they outlive the model, unchanged),
    // else copied. False for a blob that fails the checks (the model is then empty, as load_bin leaves
    // it). On a model that already holds something this is load_bin.
    bool load_bin_deferred(std::string_view blob, bool bytesStay);
    // The same from a file; an unreadable file leaves the model empty.
    void load_bin_from_file(const char* path);

    // Every outcome with its probability, in model order (empty for an empty model).
    std::vector<std::pair<std::string, double>> eval_all(std::vector<std::string>& predicates) const;
    // The most probable outcome: a later outcome must beat the best so far by at least 0.00001.
    std::string eval(std::vector<std::string>& predicates) const;
    // The probability of that outcome (0.0 for an empty model).
    double get_score(std::vector<std::string>& predicates) const;
    // The probability of the first outcome equal to label, 0.0 when there is none.
    double eval(std::vector<std::string>& predicates, std::string label) const;

    // The weights, built first when a deferred blob still holds them.
    const std::map<std::string, double>& weight_table() const;

    // predicate + "_" + outcome. Filled by load_bin; after load_bin_deferred, by the first evaluation
    // (or weight_table()).
    mutable std::map<std::string, double> weights;
    std::vector<std::string> outcomes;
    std::string name;

private:
    std::pair<std::string, double> best(std::vector<std::string>& predicates) const;

    // A checked blob whose weights are not built yet.
    std::unique_ptr<util::maxent::DeferredBlob> deferred_;
};

// Removes U+0020 spaces (and nothing else) from both ends of s, in place; returns s.
std::string& trim_(std::string& s);
// The stretches of s between separators, empty ones included ("a:" gives "a" and ""; "" gives one
// empty part). An empty separator gives s as one part.
std::vector<std::string> split_(std::string s, std::string separator);
