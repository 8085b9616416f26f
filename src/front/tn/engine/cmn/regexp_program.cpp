#include "front/tn/engine/cmn/regexp_program.h"

#include <cwchar>

#include "front/tn/engine/cmn/regexp_compiler.h"
#include "front/tn/engine/cmn/regexp_matcher.h"

namespace vyn::RegExp {

program::program(const program& other)
    : length_(other.length_),
      firstChar_(other.firstChar_),
      anchored_(other.anchored_),
      requiredLength_(other.requiredLength_),
      groups_(other.groups_),
      lists_(other.lists_) {
    if (other.code_) {
        code_.reset(new wchar_t[static_cast<size_t>(length_)]);
        std::wmemcpy(code_.get(), other.code_.get(), static_cast<size_t>(length_));
        if (other.required_) required_ = code_.get() + (other.required_ - other.code_.get());
    }
}

program& program::operator=(const program& other) {
    if (this != &other) *this = program(other);
    return *this;
}

int program::compile(const wchar_t* pattern) {
    *this = program();
    if (!pattern) return kErrNullPattern;
    int flags = 0;
    validator sizing;
    if (!sizing.run(pattern, flags)) return sizing.error();
    if (sizing.size() > kMaxProgramWords) return kErrTooBig;

    const auto words = static_cast<int>(sizing.size());
    // Not cleared: the writing pass fills every word, and a program it did not fill is dropped.
    std::unique_ptr<wchar_t[]> code(new wchar_t[static_cast<size_t>(words)]);
    compiler writer(code.get(), words);
    if (!writer.run(pattern, flags) || writer.size() != words) return writer.error() ? writer.error() : kErrTooBig;
    code_ = std::move(code);
    length_ = words;
    groups_ = writer.groups();
    if (writer.listsExact())
        lists_.build(code_.get(), length_, writer.lists(), writer.listRuns());
    else
        lists_.build(code_.get(), length_);
    deriveHints(flags);
    return 0;
}

// Hints are derived only when the pattern has a single top-level alternative.
void program::deriveHints(int flags) {
    const wchar_t* scan = code_.get() + 1;
    const wchar_t* after = nextNode(scan);
    if (!after || nodeCode(after) != END) return;
    scan = operand(scan);
    if (nodeCode(scan) == EXACTLY)
        firstChar_ = *operand(scan);
    else if (nodeCode(scan) == BOL)
        anchored_ = true;
    if (!(flags & SPSTART)) return;
    // A pattern starting with a repetition: the longest literal of the top-level chain (the later
    // one on a tie) must occur in the text.
    const wchar_t* longest = nullptr;
    size_t longestLength = 0;
    for (; scan; scan = nextNode(scan)) {
        if (nodeCode(scan) != EXACTLY) continue;
        const size_t n = std::wcslen(operand(scan));
        if (n >= longestLength) {
            longest = operand(scan);
            longestLength = n;
        }
    }
    required_ = longest;
    requiredLength_ = static_cast<int32_t>(longestLength);
}

bool program::match(const wchar_t* text, match_result& result) const {
    result.count_ = 0;
    result.text_ = text;
    if (!text || !code_ || code_[0] != kMagic) return false;
    if (required_ && !std::wcsstr(text, required_)) return false;

    executor exec(code_.get(), lists_, groups_, text, result);
    bool found = false;
    if (anchored_) {
        found = exec.attempt(text);
    } else if (firstChar_) {
        for (const wchar_t* s = std::wcschr(text, firstChar_); s && !found && !exec.exhausted();
             s = std::wcschr(s + 1, firstChar_))
            found = exec.attempt(s);
    } else {
        for (const wchar_t* s = text; *s && !found && !exec.exhausted(); ++s) found = exec.attempt(s);
    }
    if (!found) return false;

    // Slots count from 0 while their start is set; an unset end is taken as the start.
    size_t count = 0;
    for (; count < static_cast<size_t>(kSlots) && result.starts_[count]; ++count)
        if (!result.ends_[count]) result.ends_[count] = result.starts_[count];
    result.count_ = static_cast<int32_t>(count);
    return true;
}

}  // namespace vyn::RegExp
