// Positions of a match: slot 0 the whole match, slots 1..78 the groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "front/tn/engine/cmn/regexp_opcodes.h"

namespace vyn::RegExp {

class program;
class executor;

class match_result {
public:
    match_result();

    // Number of filled slots: consecutive slots from 0 whose start is set.
    int substrings() const { return count_; }
    // Start of slot i as an offset from the start of the searched text; -1 for a slot not filled.
    int substart(int i) const;
    // Length of slot i in characters; 0 for a slot not filled.
    int sublength(int i) const;

private:
    friend class program;
    friend class executor;

    std::vector<const wchar_t*> starts_;
    std::vector<const wchar_t*> ends_;
    int32_t count_ = 0;
    const wchar_t* text_ = nullptr;
};

}  // namespace vyn::RegExp
