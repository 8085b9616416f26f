// The patterns compiled while one rule text is read, by their text: a pattern written (or expanded) the
// same way in several places is compiled once and its compiled form shared. A compiled pattern is only
// read afterwards, so sharing it changes no match.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "front/tn/engine/cmn/regexp.h"

namespace vyn::tts::Putonghua {

class CompiledPatterns {
public:
    using Pattern = std::shared_ptr<const vyn::RegExp::regexp>;

    // The pattern compiled (letter case significant); never null, not compiled when the text is not
    // a valid pattern.
    const Pattern& get(const std::wstring& text) {
        Pattern& slot = byText_[text];
        if (!slot) slot = std::make_shared<const vyn::RegExp::regexp>(text.c_str(), space_);
        return slot;
    }

private:
    std::unordered_map<std::wstring, Pattern> byText_;
    vyn::RegExp::workspace space_;  // where every pattern of this text is written first
};

}  // namespace vyn::tts::Putonghua
