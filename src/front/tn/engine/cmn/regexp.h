// Wide-character regular expressions: a small backtracking engine over NUL-terminated UTF-32 text.
//
// Syntax: ^ $ . [list] [^list] (group) | * + ? \< \> and \ before any other character for that
// character. Up to 78 groups. Matching finds the leftmost match; repetitions are greedy.
//
// Group positions follow the interpreter's recording: a group repeated by a complex repetition spans
// its first to its last iteration; a group tried on a failed path and absent from the successful one
// reports an empty substring where it was tried (and counts in substrings()); a group never tried ends
// the count.
#pragma once

#include <cstdint>

#include "front/tn/engine/cmn/regexp_program.h"
#include "front/tn/engine/cmn/regexp_results.h"

namespace vyn::RegExp {

class regexp {
public:
    // Not compiled.
    regexp() : error_(kErrNullPattern) {}
    // Compiles the pattern; never throws for a bad one (see compiled()). With ignoreCase every ASCII
    // letter outside brackets matches both cases.
    explicit regexp(const wchar_t* pattern, bool ignoreCase = false);
    // Compiles the pattern (letter case significant) through the workspace.
    regexp(const wchar_t* pattern, workspace& space);
    // Copies are independent of their source; the error kind is not copied.
    regexp(const regexp& other) : compiled_(other.compiled_), program_(other.program_) {}
    regexp& operator=(const regexp& other);
    regexp(regexp&&) noexcept = default;
    regexp& operator=(regexp&&) noexcept = default;
    ~regexp() = default;

    bool compiled() const { return compiled_; }
    // Error kind of the compilation, 0 when it succeeded.
    int error() const { return error_; }

    // Searches the NUL-terminated text for the leftmost match and fills result (may be null). False
    // for a null text, a regexp that did not compile, no match, or a search past its work allowance.
    bool match(const wchar_t* text, match_result* result = nullptr) const;

    const program& code() const { return program_; }

private:
    int32_t error_ = 0;
    bool compiled_ = false;
    program program_;
};

}  // namespace vyn::RegExp

namespace vyn::cmn {
using CRegexp = vyn::RegExp::regexp;
}  // namespace vyn::cmn
