// Maximum-entropy classifier that settles the reading of ambiguous number-like pieces ("time",
// "fraction", "number1", "number2"), over predicates named by the templates of feature_str2.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class MaxentModel_TN {
public:
    // Reads one binary blob of `length` bytes. A blob that is short or inconsistent (an index past its
    // table, a count past its bytes) leaves the model empty and prints one line.
    void load_bin(const char* data, size_t length);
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

    std::map<std::string, double> weights;  // predicate + "_" + outcome
    std::vector<std::string> outcomes;
    std::string name;

private:
    std::pair<std::string, double> best(std::vector<std::string>& predicates) const;
};

// Removes U+0020 spaces (and nothing else) from both ends of s, in place; returns s.
std::string& trim_(std::string& s);
// The stretches of s between separators, empty ones included ("a:" gives "a" and ""; "" gives one
// empty part). An empty separator gives s as one part.
std::vector<std::string> split_(std::string s, std::string separator);
