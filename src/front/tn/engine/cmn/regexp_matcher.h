// One search's matching state: interprets a compiled program at successive start positions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "front/tn/engine/cmn/regexp_charsets.h"
#include "front/tn/engine/cmn/regexp_results.h"

namespace vyn::RegExp {

class executor {
public:
    // Deepest nesting of the interpreter; an attempt that would go deeper fails as no match.
    static constexpr int kMaxDepth = 8000;
    // Work allowed to one search, in interpreted nodes and repetition steps: kBaseSteps plus
    // kStepsPerAttempt for every start position tried. Past it the search ends as no match.
    static constexpr int64_t kBaseSteps = int64_t(1) << 24;
    static constexpr int64_t kStepsPerAttempt = 256;

    // groups: the highest group number of the program; only slots up to it are ever written.
    executor(const wchar_t* code, const charset_index& lists, int groups, const wchar_t* text,
             match_result& result);

    // Runs the program once from position s; on success slot 0 spans the match.
    bool attempt(const wchar_t* s);
    // True once the search's work allowance is used up.
    bool exhausted() const { return exhausted_; }

private:
    bool run(const wchar_t* node);
    // How many times the single-character operand matches in a row at the current position.
    ptrdiff_t repeat(const wchar_t* node) const;
    bool spend(int64_t steps);

    bool inList(const wchar_t* list, wchar_t c) const { return lists_.contains(code_, list, c); }

    const wchar_t* code_;
    const charset_index& lists_;
    const wchar_t* bol_;
    const wchar_t* input_ = nullptr;
    const wchar_t** starts_;
    const wchar_t** ends_;
    int slotsUsed_;
    int depth_ = 0;
    int64_t steps_ = 0;
    int64_t budget_ = kBaseSteps;
    bool exhausted_ = false;
};

}  // namespace vyn::RegExp
