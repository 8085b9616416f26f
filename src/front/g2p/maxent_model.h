// Maximum-entropy (log-linear, softmax-normalised) classifier over string features.
//
// A weight belongs to a (feature text, class label) pair and is stored under the key
// feature + "_" + label; a pair without an entry weighs 0. The binary form names each feature by a
// template index into feature_str and a value text; the text form spells features out in full.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/cursor.h"
#include "front/utils/maxent_blob.h"

// The 41 feature-template names of the pronunciation classifiers, by template index.
constexpr size_t kFeatureTemplateCount = 41;
extern const std::array<const char*, kFeatureTemplateCount> feature_str;

// Cuts text at every whole occurrence of separator. Adjacent separators give an empty field between
// them, a trailing separator an empty last field, an empty text one empty field. An empty separator
// is refused: the result is then empty.
std::vector<std::string> split(const std::string& text, const std::string& separator);

class MaxentModel {
public:
    // Reads one blob of the binary form and merges it into the model: the name is replaced, labels
    // are appended, class indexes refer to the whole label list and weights overwrite earlier ones.
    // The blob is checked as it is read (template indexes, lengths, class indexes, counts against the
    // bytes left); a blob that fails leaves the model as it was, fails the cursor and gives false.
    bool load_bin(tts::Cursor& cursor);
    // The same for a model that holds nothing yet, with the weights taken in at their first use: the
    // blob is checked as load_bin checks it and its name and labels are read now; its bytes are kept
    // (viewed where they lie when the cursor is retained, else copied).
    bool load_bin_deferred(tts::Cursor& cursor);

    // The text form from a file; a file that cannot be opened leaves the model unchanged (false).
    bool load(const std::string& path);
    // The text form preceded by one line, which goes to firstLine.
    void load_modelstr(const std::string& text, std::string& firstLine);

    // One (label, probability) pair per class, in class order; empty without classes.
    std::vector<std::pair<std::string, double>> eval_all(const std::vector<std::string>& features) const;
    // Probability of the class with this label; 0 when there is none.
    double eval(const std::vector<std::string>& features, const std::string& label) const;
    // The label chosen by comparing each probability with the one of the class before it (a label
    // wins when it is at least 0.00001 above it); "" when none is chosen.
    std::string eval(const std::vector<std::string>& features) const;

    const std::string& name() const { return name_; }
    const std::vector<std::string>& classes() const { return classes_; }
    // Weight of feature + "_" + label, or 0.
    double weight(const std::string& feature, const std::string& label) const;
    bool empty() const { return classes_.empty(); }

private:
    void loadText(const std::vector<std::string>& lines, size_t first);
    // The weights of the deferred blob, read on the first call that needs them (once, on any thread).
    const std::unordered_map<std::string, double>& weights() const;

    mutable std::unordered_map<std::string, double> weights_;
    // A deferred blob until its weights are read.
    std::unique_ptr<util::maxent::DeferredBlob> deferred_;
    std::vector<std::string> classes_;
    std::string name_;
};
