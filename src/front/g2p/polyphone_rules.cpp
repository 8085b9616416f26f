#include "front/g2p/polyphone_rules.h"

#include <string>

#include "front/g2p/polyphone_rule_parser.h"
#include "front/tn/engine/cmn/str_utf8.h"

namespace vyn::tts::Putonghua::NPolyphone {

bool CPolyphoneRules::initialize(std::wistream& input, const std::vector<std::string>& inventory) {
    clear();
    CPolyphoneRuleParser parser;
    parser.parseFile(input, charRules_, wordRules_, inventory);
    return true;
}

bool CPolyphoneRules::initialize(std::string_view text, const std::vector<std::string>& inventory) {
    clear();
    // Read as vyn::str::mbstowcs reads a string: up to the first sequence that is not UTF-8 or the
    // first NUL, a leading byte-order mark dropped.
    const std::wstring wide = vyn::str::widenUtf8(text);
    CPolyphoneRuleParser parser;
    parser.parseText(wide, charRules_, wordRules_, inventory);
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
