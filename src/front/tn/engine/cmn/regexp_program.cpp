/*
 * Owns a compiled program and searches texts with it. compile has the compiler write into a
 * workspace of the largest size, copies out the words used, builds the index of the bracket lists
 * and then derives hints from the finished nodes. match uses the hints to reject a text or choose
 * start positions, lets one executor try them until one succeeds or the work allowance is gone,
 * and turns the filled slots into a count.
 */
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
        // required_ points into the program's own words, so the copy needs the same place in its
        // own buffer.
        if (other.required_) required_ = code_.get() + (other.required_ - other.code_.get());
    }
}

program& program::operator=(const program& other) {
    // The copy is complete before this object changes, so a failed allocation leaves the old
    // program in place.
    if (this != &other) *this = program(other);
    return *this;
}

wchar_t* workspace::words() {
    if (!words_) words_.reset(new wchar_t[static_cast<size_t>(kMaxProgramWords)]);
    return words_.get();
}

int program::compile(const wchar_t* pattern) {
    workspace space;
    return compile(pattern, space);
}

// On failure the object is left without a program, and match then returns false.
int program::compile(const wchar_t* pattern, workspace& space) {
    *this = program();
    if (!pattern) return kErrNullPattern;
    int flags = 0;
    compiler writer(space.words(), kMaxProgramWords, space.lists(), space.listRuns());
    if (!writer.run(pattern, flags)) {
        if (!writer.full()) return writer.error();
        // The room ran out: the first parse error of the whole pattern, if it has one, else too big.
        validator sizing;
        int sizingFlags = 0;
        return sizing.run(pattern, sizingFlags) ? kErrTooBig : sizing.error();
    }
    const int words = writer.size();
    code_.reset(new wchar_t[static_cast<size_t>(words)]);
    std::wmemcpy(code_.get(), space.words(), static_cast<size_t>(words));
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
    // With one alternative the first BRANCH links straight to END; for a|b it links to another
    // BRANCH and no hint is set.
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
    // Literals inside groups, alternatives and repetitions are off this chain, so what it meets
    // must occur in a match. a*bc.*de has bc and de, both of length 2, and de is taken.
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
    // For (a)|(b) on b, the failed try of group 1 recorded its start, so the count reaches 3, with
    // group 1 empty at 0 and group 2 from 0 to 1.
    for (; count < static_cast<size_t>(kSlots) && result.starts_[count]; ++count)
        if (!result.ends_[count]) result.ends_[count] = result.starts_[count];
    result.count_ = static_cast<int32_t>(count);
    return true;
}

}  // namespace vyn::RegExp
