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
    vyn::cmn::CTextFile file;
    if (!file.open(path, L"rb", vyn::str::eUTF8)) return false;
    std::wstring text;
    const bool read = file.readString(text);
    file.close();
    if (!read) return false;
    std::wistringstream in(text);
    return initialize(in);
}

bool CNormalizationRules::clear() {
    interpretRules.clear();
    formatRules.clear();
    return true;
}

}  // namespace vyn::tts::Putonghua::NNormalization
