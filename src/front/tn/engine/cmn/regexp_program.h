// A compiled pattern: the program words and the search hints derived from them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "front/tn/engine/cmn/regexp_charsets.h"
#include "front/tn/engine/cmn/regexp_results.h"

namespace vyn::RegExp {

// Room for the largest program, written by one compile at a time and reused by the next: a reader
// that compiles many patterns hands the same workspace to each of them.
class workspace {
public:
    wchar_t* words();
    // The bracket lists of the program being written, as the writing pass notes them.
    std::vector<charset_index::ListRuns>& lists() { return lists_; }
    std::vector<charset_index::Run>& listRuns() { return listRuns_; }

private:
    std::unique_ptr<wchar_t[]> words_;  // kMaxProgramWords, allocated at the first use
    std::vector<charset_index::ListRuns> lists_;
    std::vector<charset_index::Run> listRuns_;
};

class program {
public:
    program() = default;
    program(const program& other);
    program& operator=(const program& other);
    program(program&&) noexcept = default;
    program& operator=(program&&) noexcept = default;

    // Compiles the pattern; returns 0 or the error kind. On an error the program stays empty.
    int compile(const wchar_t* pattern);
    // The same, written first into the workspace.
    int compile(const wchar_t* pattern, workspace& space);
    bool empty() const { return !code_; }

    // Leftmost match in the NUL-terminated text.
    bool match(const wchar_t* text, match_result& result) const;

    const wchar_t* code() const { return code_.get(); }
    int32_t length() const { return length_; }
    wchar_t firstChar() const { return firstChar_; }
    bool anchored() const { return anchored_; }
    const wchar_t* required() const { return required_; }

private:
    void deriveHints(int flags);

    std::unique_ptr<wchar_t[]> code_;
    int32_t length_ = 0;
    wchar_t firstChar_ = 0;       // every match starts with this character (0: unknown)
    bool anchored_ = false;       // matches only at the start of the text
    const wchar_t* required_ = nullptr;  // a literal every match contains, inside code_
    int32_t requiredLength_ = 0;
    int groups_ = 0;  // number of groups
    charset_index lists_;
};

}  // namespace vyn::RegExp
