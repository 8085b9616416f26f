// The patterns compiled while one rule text is read, by their text: a pattern written (or expanded) the
// same way in several places is compiled once and its compiled form shared. A compiled pattern is only
// read afterwards, so sharing it changes no match.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

    // A pattern that is not compiled, the same one every call.
    const Pattern& notCompiled() {
        if (!notCompiled_) notCompiled_ = std::make_shared<const vyn::RegExp::regexp>();
        return notCompiled_;
    }

    // The patterns of one list, compiled in order. The list is known by its address: it must stay
    // where it is, unchanged, while this object lives (an entry of a map that only grows).
    const std::vector<Pattern>& getAll(const std::vector<std::wstring>& texts) {
        std::vector<Pattern>& slot = byList_[&texts];
        if (slot.size() != texts.size()) {
            slot.clear();
            slot.reserve(texts.size());
            for (const std::wstring& t : texts) slot.push_back(get(t));
        }
        return slot;
    }

private:
    std::unordered_map<std::wstring, Pattern> byText_;
    std::unordered_map<const std::vector<std::wstring>*, std::vector<Pattern>> byList_;
    Pattern notCompiled_;
    vyn::RegExp::workspace space_;  // where every pattern of this text is written first
};

}  // namespace vyn::tts::Putonghua
