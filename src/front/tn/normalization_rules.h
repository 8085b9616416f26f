// The parsed normalisation rules: interpret sections by piece type and format sections by name.
// Built once by initialize and only read afterwards.
#pragma once

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "front/tn/engine/cmn/regexp.h"
#include "front/tn/normalization_conditions.h"

namespace vyn::tts::Putonghua::NNormalization {

// One rule line. Copies share the condition.
struct TNormalizationRule {
    std::shared_ptr<const CNormalizationCondition> condition;  // never null in a stored rule
    int kind = 0;               // 3: read in an interpret section, 4: in a format section
    std::wstring result;        // a format name (interpret) or a template (format); never empty when stored
    std::wstring alternative;   // the text after '/', used when the condition is false; may be empty
};

// One format section.
struct TNormalizationRuleWithName {
    std::wstring pattern;                  // the section's regular expression, references expanded
    std::vector<TNormalizationRule> rules; // in line order
    // "^" + pattern + "$", compiled when the section is stored; never null in a stored section.
    std::shared_ptr<const vyn::RegExp::regexp> wholeMatch;
};

using InterpretRuleMap = std::map<std::wstring, std::vector<TNormalizationRule>>;
using FormatRuleMap = std::map<std::wstring, std::vector<TNormalizationRuleWithName>>;

class CNormalizationRules {
public:
    CNormalizationRules() = default;
    CNormalizationRules(const CNormalizationRules&) = delete;
    CNormalizationRules& operator=(const CNormalizationRules&) = delete;
    virtual ~CNormalizationRules();

    // Replaces the rules by those of the text. Problems are reported on standard error; the rules
    // that could be read stay. Always true.
    bool initialize(std::wistream& in);
    // Reads a UTF-8 rule file; false when it cannot be opened or read.
    bool initialize(const wchar_t* path);
    // Removes every rule. Always true.
    bool clear();

    InterpretRuleMap interpretRules;  // by piece type, rules in line order
    FormatRuleMap formatRules;        // by format name, sections in text order
};

}  // namespace vyn::tts::Putonghua::NNormalization
