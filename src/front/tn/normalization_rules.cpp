/*
 * Fills the two rule maps by running a fresh parser over a stream; the path overload loads the
 * file into a string and hands it to the stream overload.
 */
#include "front/tn/normalization_rules.h"

#include <sstream>

#include "front/tn/engine/cmn/cmn_textfile.h"
#include "front/tn/normalization_rule_parser.h"

namespace vyn::tts::Putonghua::NNormalization {

CNormalizationRules::~CNormalizationRules() { clear(); }

bool CNormalizationRules::initialize(std::wistream& in) {
    clear();
    CNormalizationRuleParser parser;
    parser.parseFile(in, interpretRules, formatRules);
    return true;
}

bool CNormalizationRules::initialize(const wchar_t* path) {
    std::wstring text;
    // Nothing is cleared until the file has been read, so a failed load keeps the earlier rules.
    if (!vyn::cmn::readTextFile(path, text)) return false;
    std::wistringstream in(text);
    return initialize(in);
}

bool CNormalizationRules::clear() {
    interpretRules.clear();
    formatRules.clear();
    return true;
}

}  // namespace vyn::tts::Putonghua::NNormalization
