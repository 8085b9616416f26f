/*
 * Interprets a program by backtracking. attempt clears the result slots, grants more work and
 * starts run at the first node; run follows the links in a loop and calls itself where a choice
 * may have to be undone or a group position recorded. A recursive call matches the whole rest of
 * the program, so its true result means a finished match. The calls share input_, and a caller
 * that tries again after a failure puts it back first.
 */
#include "front/tn/engine/cmn/regexp_matcher.h"

#include <algorithm>

namespace vyn::RegExp {

namespace {

bool isWordChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};

}  // namespace

executor::executor(const wchar_t* code, const charset_index& lists, int groups, const wchar_t* text,
                   match_result& result)
    : code_(code),
      lists_(lists),
      bol_(text),
      starts_(result.starts_.data()),
      ends_(result.ends_.data()),
      slotsUsed_(std::min(groups + 1, kSlots)) {
    std::fill(starts_, starts_ + kSlots, nullptr);
    std::fill(ends_, ends_ + kSlots, nullptr);
}

bool executor::spend(int64_t steps) {
    steps_ += steps;
    // exhausted_ is never reset, so the larger budget of a later attempt does not revive the
    // search. The first attempt may use 16777216 + 256 steps.
    if (steps_ > budget_) exhausted_ = true;
    return !exhausted_;
}

bool executor::attempt(const wchar_t* s) {
    // Slots past the program's groups stay clear from the constructor on.
    std::fill(starts_, starts_ + slotsUsed_, nullptr);
    // CLOSE writes an end only into an empty slot, so one left from an earlier attempt would
    // stick.
    std::fill(ends_, ends_ + slotsUsed_, nullptr);
    budget_ += kStepsPerAttempt;
    input_ = s;
    depth_ = 0;
    if (!run(code_ + 1)) return false;
    starts_[0] = s;
    ends_[0] = input_;
    return true;
}

ptrdiff_t executor::repeat(const wchar_t* node) const {
    const wchar_t* s = input_;
    const wchar_t* text = operand(node);
    switch (nodeCode(node)) {
    case ANY:
        while (*s) ++s;
        break;
    // Only the literal's first character is compared, which is enough because the compiler gives
    // STAR and PLUS a literal of length one.
    case EXACTLY:
        while (*s && *s == *text) ++s;
        break;
    case ANYOF:
        while (*s && inList(text, *s)) ++s;
        break;
    case ANYBUT:
        while (*s && !inList(text, *s)) ++s;
        break;
    default:
        break;
    }
    return s - input_;
}

bool executor::run(const wchar_t* scan) {
    DepthGuard guard(depth_);
    // Too deep counts as an ordinary mismatch: exhausted_ stays false, so callers still try their
    // other alternatives.
    if (depth_ > kMaxDepth) return false;
    while (scan) {
        if (!spend(1)) return false;
        const wchar_t* next = nextNode(scan);
        const int code = nodeCode(scan);
        switch (code) {
        case END:
            return true;
        case BOL:
            if (input_ != bol_) return false;
            break;
        case EOL:
            if (*input_ != L'\0') return false;
            break;
        case WORDA:
            if (!isWordChar(*input_)) return false;
            if (input_ > bol_ && isWordChar(input_[-1])) return false;
            break;
        case WORDZ:
            if (isWordChar(*input_)) return false;
            break;
        case ANY:
            if (*input_ == L'\0') return false;
            ++input_;
            break;
        case ANYOF:
            if (*input_ == L'\0' || !inList(operand(scan), *input_)) return false;
            ++input_;
            break;
        case ANYBUT:
            // The end test comes first, since the terminating 0 is not in the list and would
            // otherwise count as a match.
            if (*input_ == L'\0' || inList(operand(scan), *input_)) return false;
            ++input_;
            break;
        case EXACTLY: {
            const wchar_t* s = input_;
            // The text's terminating 0 differs from any literal character, so the comparison
            // cannot run past the end.
            for (const wchar_t* lit = operand(scan); *lit; ++lit, ++s)
                if (*s != *lit) return false;
            input_ = s;
            break;
        }
        case NOTHING:
        case BACK:
            break;
        case BRANCH:
            if (!next || nodeCode(next) != BRANCH) {
                next = operand(scan);  // a single alternative needs no backtracking point
                break;
            }
            do {
                const wchar_t* save = input_;
                if (run(operand(scan))) return true;
                if (exhausted_) return false;
                input_ = save;
                scan = nextNode(scan);
            } while (scan && nodeCode(scan) == BRANCH);
            return false;
        case STAR:
        case PLUS: {
            // Greedy: the longest run first, then one fewer at a time. When a literal follows, only
            // counts after which its first character stands are tried.
            const wchar_t follow = next && nodeCode(next) == EXACTLY ? *operand(next) : L'\0';
            const ptrdiff_t least = code == STAR ? 0 : 1;
            const wchar_t* save = input_;
            ptrdiff_t n = repeat(operand(scan));
            if (!spend(n)) return false;
            // For a*ab on aaab, n starts at 3, where 'b' is not the following 'a'; at 2 the rest
            // ab matches. PLUS with n of 0 skips the loop and fails.
            for (; n >= least; --n) {
                input_ = save + n;
                if (follow == L'\0' || *input_ == follow) {
                    if (run(next)) return true;
                    if (exhausted_) return false;
                }
                if (!spend(1)) return false;
            }
            return false;
        }
        default:
            if (code > OPEN && code < OPEN + kSlots) {
                // The start is recorded whatever the outcome, so a group tried on a failed path
                // still reports where it was tried.
                const wchar_t* save = input_;
                const bool ok = run(next);
                starts_[code - OPEN] = save;
                return ok;
            }
            if (code > CLOSE && code < CLOSE + kSlots) {
                const wchar_t* save = input_;
                if (!run(next)) return false;
                // The calls unwind from the end of the match, so for a repeated group the last
                // pass writes first and its end is kept: (ab)* on abab ends at 4.
                if (!ends_[code - CLOSE]) ends_[code - CLOSE] = save;
                return true;
            }
            return false;
        }
        scan = next;
    }
    return false;
}

}  // namespace vyn::RegExp
