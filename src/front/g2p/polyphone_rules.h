// The polyphone rule table: char sections keyed by one character, word sections keyed by a word,
// each a list of rules in the order of the rule text.
#pragma once

#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "front/g2p/polyphone_condition.h"
#include "front/utils/core_types.h"

namespace vyn::tts::Putonghua::NPolyphone {

constexpr int kCharRule = 1;
constexpr int kWordRule = 2;

struct TPolyphoneRule {
    ConditionPtr condition;
    int type = 0;  // kCharRule, kWordRule; 0 while a rule fails to parse
    std::vector<core_type::syllable> pinyin;       // never empty in a stored rule
    std::vector<core_type::syllable> alternative;  // taken when the condition fails; may be empty
};

using RuleMap = std::map<std::wstring, std::vector<TPolyphoneRule>>;

class CPolyphoneRules {
public:
    virtual ~CPolyphoneRules() = default;

    // Replaces both tables with the rules read from input; problems in the text are reported on
    // standard error and drop only the rules or sections concerned. Always true.
    bool initialize(std::wistream& input, const std::vector<std::string>& inventory);
    // The same from UTF-8 text, read as far as it converts (as vyn::str::mbstowcs converts it).
    bool initialize(std::string_view text, const std::vector<std::string>& inventory);
    bool clear();

    const RuleMap& charRules() const { return charRules_; }
    const RuleMap& wordRules() const { return wordRules_; }
    size_t ruleCount() const;

private:
    RuleMap charRules_;
    RuleMap wordRules_;
};

}  // namespace vyn::tts::Putonghua::NPolyphone
