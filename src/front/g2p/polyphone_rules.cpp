#include "front/g2p/polyphone_rules.h"

#include "front/g2p/polyphone_rule_parser.h"

namespace vyn::tts::Putonghua::NPolyphone {

bool CPolyphoneRules::initialize(std::wistream& input, const std::vector<std::string>& inventory) {
    clear();
    CPolyphoneRuleParser parser;
    parser.parseFile(input, charRules_, wordRules_, inventory);
    return true;
}

bool CPolyphoneRules::clear() {
    charRules_.clear();
    wordRules_.clear();
    return true;
}

size_t CPolyphoneRules::ruleCount() const {
    size_t n = 0;
    for (const auto& e : charRules_) n += e.second.size();
    for (const auto& e : wordRules_) n += e.second.size();
    return n;
}

}  // namespace vyn::tts::Putonghua::NPolyphone
