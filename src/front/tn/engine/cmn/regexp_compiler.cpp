/*
 * Turns a pattern into a program of linked nodes by recursive descent: parse splits alternatives,
 * branch chains pieces, piece applies a repetition operator, and atom hands over to bracket,
 * literal or a nested parse. The parsing functions share the position parse_ and return the first
 * node of what they emitted, or null on a syntax error. Output goes through the Emitter's
 * operations, so the same grammar either counts words or writes them. In the writing pass a node
 * starts with a zero link, and tail or optail later hooks the end of its chain to what follows.
 */
#include "front/tn/engine/cmn/regexp_compiler.h"

#include <cstring>

#include "front/tn/engine/cmn/regexp_opcodes.h"

namespace vyn::RegExp {

namespace {

bool isRepeat(wchar_t c) { return c == L'*' || c == L'+' || c == L'?'; }

// Characters that end a literal run.
bool endsLiteral(wchar_t c) {
    switch (c) {
    case L'\0':
    case L'\n':
    case L'$':
    case L'(':
    case L')':
    case L'.':
    case L'[':
    case L'^':
    case L'|':
        return true;
    default:
        return false;
    }
}

}  // namespace

template <class Emitter>
bool compilerbase<Emitter>::run(const wchar_t* pattern, int& flags) {
    parse_ = pattern;
    nextGroup_ = 1;
    flags = WORST;
    out().emitcode(kMagic);
    // Running out of capacity does not stop the parse, which can then still return a non-null
    // node, so the error kind has to be checked too.
    return parse(false, flags) != nullptr && error() == 0;
}

// A pattern or a group: branches separated by '|', all ending in one closing node.
template <class Emitter>
wchar_t* compilerbase<Emitter>::parse(bool parenthesised, int& flags) {
    flags = HASWIDTH;
    wchar_t* ret = nullptr;
    int group = 0;
    if (parenthesised) {
        if (nextGroup_ >= kSlots) {
            fail(kErrTooManyGroups);
            return nullptr;
        }
        // The number is taken before the content is parsed, so groups count by their opening
        // parenthesis: in ((a)b) the outer one is 1 and the inner one 2.
        group = nextGroup_++;
        ret = out().emitnode(OPEN + group);
    }

    // The branches are chained from ret; `last` is the chain's last node (a BRANCH keeps a zero link
    // until the next one is hooked to it), so hooking the next one needs no walk along the chain.
    int branchFlags = 0;
    wchar_t* br = branch(branchFlags);
    if (!br) return nullptr;
    if (ret)
        out().tail(ret, br);
    else
        ret = br;
    wchar_t* last = br;
    if (!(branchFlags & HASWIDTH)) flags &= ~HASWIDTH;
    flags |= branchFlags & SPSTART;
    while (*parse_ == L'|') {
        ++parse_;
        br = branch(branchFlags);
        if (!br) return nullptr;
        out().tail(last, br);
        last = br;
        if (!(branchFlags & HASWIDTH)) flags &= ~HASWIDTH;
        flags |= branchFlags & SPSTART;
    }

    wchar_t* ender = out().emitnode(parenthesised ? CLOSE + group : END);
    out().tail(last, ender);
    // The operand chain of each alternative is led to the closing node; an OPEN at the head is
    // passed over by optail. For a|b the program is BRANCH at word 1, EXACTLY a at 4, BRANCH at 9,
    // EXACTLY b at 12 and END at 17, and both EXACTLY nodes end up linked to 17.
    for (wchar_t* b = ret; b; b = nextNode(b)) out().optail(b, ender);

    if (parenthesised) {
        if (*parse_ != L')') {
            fail(kErrMissingClose);
            return nullptr;
        }
        ++parse_;
    } else if (*parse_ != L'\0') {
        fail(*parse_ == L')' ? kErrUnmatchedClose : kErrTrailing);
        return nullptr;
    }
    return ret;
}

// One alternative: a BRANCH node followed by its pieces (a NOTHING node when it has none).
template <class Emitter>
wchar_t* compilerbase<Emitter>::branch(int& flags) {
    flags = WORST;
    wchar_t* ret = out().emitnode(BRANCH);
    wchar_t* chain = nullptr;
    while (*parse_ != L'\0' && *parse_ != L'|' && *parse_ != L')') {
        int pieceFlags = 0;
        wchar_t* latest = piece(pieceFlags);
        if (!latest) return nullptr;
        flags |= pieceFlags & HASWIDTH;
        if (!chain)
            flags |= pieceFlags & SPSTART;
        else
            out().tail(chain, latest);
        chain = latest;
    }
    // The matcher goes on at the word behind a BRANCH, so a node has to stand there even for an
    // empty alternative, as in (a|).
    if (!chain) out().emitnode(NOTHING);
    return ret;
}

// An atom with at most one repetition operator.
template <class Emitter>
wchar_t* compilerbase<Emitter>::piece(int& flags) {
    int atomFlags = 0;
    wchar_t* ret = atom(atomFlags);
    if (!ret) return nullptr;
    const wchar_t op = *parse_;
    if (!isRepeat(op)) {
        flags = atomFlags;
        return ret;
    }
    // An operand that can match nothing would let the loop come back to the same text position
    // without progress, so (a*)* is refused; with '?' there is no loop.
    if (!(atomFlags & HASWIDTH) && op != L'?') {
        fail(kErrEmptyRepeat);
        return nullptr;
    }
    flags = op == L'*' ? SPSTART : op == L'+' ? (HASWIDTH | SPSTART) : WORST;

    // insert moves the atom up by one node and puts the operator in its place, so ret then names
    // the operator and the atom is its operand.
    if (op == L'*' && (atomFlags & SIMPLE)) {
        out().insert(STAR, ret);
    } else if (op == L'*') {
        // BRANCH(x, BACK to the branch) BRANCH(NOTHING)
        out().insert(BRANCH, ret);
        // BACK has to be the end of the operand chain before the next call, since that call puts
        // the backward link on the chain's last node.
        out().optail(ret, out().emitnode(BACK));
        out().optail(ret, ret);
        out().tail(ret, out().emitnode(BRANCH));
        out().tail(ret, out().emitnode(NOTHING));
    } else if (op == L'+' && (atomFlags & SIMPLE)) {
        out().insert(PLUS, ret);
    } else if (op == L'+') {
        // x BRANCH(BACK to x) BRANCH(NOTHING)
        wchar_t* loop = out().emitnode(BRANCH);
        out().tail(ret, loop);
        out().tail(out().emitnode(BACK), ret);
        out().tail(loop, out().emitnode(BRANCH));
        out().tail(ret, out().emitnode(NOTHING));
    } else {
        // BRANCH(x) BRANCH(NOTHING)
        out().insert(BRANCH, ret);
        out().tail(ret, out().emitnode(BRANCH));
        wchar_t* empty = out().emitnode(NOTHING);
        out().tail(ret, empty);
        out().optail(ret, empty);
    }
    ++parse_;
    if (isRepeat(*parse_)) {
        fail(kErrNestedRepeat);
        return nullptr;
    }
    return ret;
}

template <class Emitter>
wchar_t* compilerbase<Emitter>::atom(int& flags) {
    flags = WORST;
    switch (*parse_) {
    case L'^':
        ++parse_;
        return out().emitnode(BOL);
    case L'$':
        ++parse_;
        return out().emitnode(EOL);
    case L'.':
        ++parse_;
        flags |= HASWIDTH | SIMPLE;
        return out().emitnode(ANY);
    case L'[':
        ++parse_;
        return bracket(flags);
    case L'(': {
        ++parse_;
        int groupFlags = 0;
        wchar_t* ret = parse(true, groupFlags);
        if (!ret) return nullptr;
        // SIMPLE is held back even for (a), because the matcher's repeat handles single-character
        // nodes and a group is a sequence from OPEN to CLOSE.
        flags |= groupFlags & (HASWIDTH | SPSTART);
        return ret;
    }
    case L'\0':
    case L'|':
    case L')':
        fail(kErrMissingItem);
        return nullptr;
    case L'*':
    case L'+':
    case L'?':
        fail(kErrRepeatNothing);
        return nullptr;
    case L'\\':
        switch (parse_[1]) {
        case L'\0':
            fail(kErrTrailingBackslash);
            return nullptr;
        case L'<':
            parse_ += 2;
            return out().emitnode(WORDA);
        case L'>':
            parse_ += 2;
            return out().emitnode(WORDZ);
        default:
            return literal(flags);
        }
    default:
        return literal(flags);
    }
}

// A bracket list after its '['. Ranges are stored as every character they hold.
template <class Emitter>
wchar_t* compilerbase<Emitter>::bracket(int& flags) {
    int code = ANYOF;
    if (*parse_ == L'^') {
        code = ANYBUT;
        ++parse_;
    }
    wchar_t* ret = out().emitnode(code);
    // A ']' or '-' in first place stands for itself, so []a] lists ']' and 'a'.
    if (*parse_ == L']' || *parse_ == L'-') out().emitcode(*parse_++);
    while (*parse_ != L'\0' && *parse_ != L']') {
        if (*parse_ != L'-') {
            out().emitcode(*parse_++);
            continue;
        }
        ++parse_;
        if (*parse_ == L']' || *parse_ == L'\0') {
            out().emitcode(L'-');
            continue;
        }
        // The range starts at the character written before the '-', which is already in the list.
        const int64_t from = static_cast<int64_t>(static_cast<int32_t>(parse_[-2])) + 1;
        const int64_t to = static_cast<int32_t>(*parse_);
        // For a-c, 'a' is already stored, from is 'b' and to is 'c'. For a-a, from is one past to,
        // which is allowed and adds nothing; c-a gives 100 against 97 and fails.
        if (from > to + 1) {
            fail(kErrBadRange);
            return nullptr;
        }
        if (from <= to) out().emitrange(from, to);
        ++parse_;
    }
    out().emitcode(0);
    if (*parse_ != L']') {
        fail(kErrMissingBracket);
        return nullptr;
    }
    ++parse_;
    flags |= HASWIDTH | SIMPLE;
    return ret;
}

// A run of ordinary (or escaped) characters as one EXACTLY node. When a repetition operator follows,
// the run gives up its last character so that the operator applies to it alone.
template <class Emitter>
wchar_t* compilerbase<Emitter>::literal(int& flags) {
    wchar_t* ret = out().emitnode(EXACTLY);
    int count = 0;
    for (;;) {
        const wchar_t c = *parse_;
        // The first character is taken unchecked, since atom has already sorted out the special
        // ones; the run therefore holds at least one.
        if (count > 0 && endsLiteral(c)) break;
        wchar_t ch = c;
        int width = 1;
        if (c == L'\\') {
            const wchar_t escaped = parse_[1];
            if (escaped == L'\0' || escaped == L'<' || escaped == L'>') break;
            ch = escaped;
            width = 2;
        }
        const bool repeated = isRepeat(parse_[width]);
        // In abc* the run stops before c, giving EXACTLY ab; the next call takes c alone, ends
        // behind it and marks it SIMPLE.
        if (repeated && count > 0) break;
        out().emitcode(ch);
        parse_ += width;
        ++count;
        if (repeated) break;
    }
    out().emitcode(0);
    flags |= HASWIDTH;
    if (count == 1) flags |= SIMPLE;
    return ret;
}

inline wchar_t* validator::emitnode(int) {
    size_ += 3;
    return dummy_;
}

inline void compiler::noteList(int64_t from, int64_t to) {
    if (from <= 0 && to >= 0) listsExact_ = false;
    charset_index::ListRuns& list = lists_.back();
    list.length += to - from + 1;
    // The count test keeps a list from extending the last run of the list before it. For [a-c],
    // 'a' opens the run a..a and the range b..c lengthens it to a..c. The sum is made in 64 bits
    // because hi may be the largest 32-bit value.
    if (list.count > 0 && from == static_cast<int64_t>(listRuns_.back().hi) + 1) {
        listRuns_.back().hi = static_cast<int32_t>(to);
        return;
    }
    listRuns_.push_back({static_cast<int32_t>(from), static_cast<int32_t>(to)});
    ++list.count;
}

void compiler::overflow() {
    full_ = true;
    fail(kErrTooBig);
}

inline void compiler::emitcode(int c) {
    if (full_) return;
    if (size_ >= capacity_) {
        overflow();
        return;
    }
    code_[size_++] = static_cast<wchar_t>(c);
    if (inList_) {
        if (c == 0)
            inList_ = false;  // the list's terminator
        else
            noteList(static_cast<int32_t>(static_cast<wchar_t>(c)), static_cast<int32_t>(static_cast<wchar_t>(c)));
    }
}

void compiler::emitrange(int64_t from, int64_t to) {
    if (full_) return;
    const int64_t room = capacity_ - size_;
    const int64_t n = to - from + 1;
    // A range can hold far more characters than the program has room for, so the writing is cut at
    // the room left: 26 characters with 10 words free write 10 and then report overflow.
    const int64_t fits = n < room ? n : room;
    wchar_t* out = code_ + size_;
    for (int64_t i = 0; i < fits; ++i) out[i] = static_cast<wchar_t>(static_cast<int>(from + i));
    size_ += static_cast<int>(fits > 0 ? fits : 0);
    if (n > fits) {
        overflow();
        return;
    }
    if (inList_) noteList(static_cast<int32_t>(from), static_cast<int32_t>(to));
}

inline wchar_t* compiler::emitnode(int code) {
    if (full_) return spare_;
    if (size_ + kNodeWords > capacity_) {
        overflow();
        return spare_;
    }
    wchar_t* node = code_ + size_;
    node[0] = static_cast<wchar_t>(code);
    node[1] = 0;
    node[2] = 0;
    size_ += kNodeWords;
    if (code == ANYOF || code == ANYBUT) {
        if (lists_.capacity() == 0) {
            lists_.reserve(16);
            listRuns_.reserve(128);
        }
        // size_ is already past the node here, so it is the offset of the list's first character.
        lists_.push_back({static_cast<uint32_t>(listRuns_.size()), 0, 0, size_});
        inList_ = true;
    }
    return node;
}

void compiler::insert(wchar_t code, wchar_t* before) {
    if (full_) return;
    if (size_ + kNodeWords > capacity_ || before < code_ || before > code_ + size_) {
        overflow();
        return;
    }
    // The regions overlap, hence memmove. Links are relative, so those between moved nodes stay
    // right, and no link from outside leads into the moved part yet.
    std::memmove(before + kNodeWords, before, static_cast<size_t>(code_ + size_ - before) * sizeof(wchar_t));
    // The lists behind the new node move with the words.
    const auto at = static_cast<int32_t>(before - code_);
    // Offsets grow along the vector, so the walk from the back can stop at the first list in front
    // of the new node. For [ab]* at word 4, the list's offset goes from 7 to 10.
    for (auto list = lists_.rbegin(); list != lists_.rend() && list->offset > at; ++list) list->offset += kNodeWords;
    before[0] = code;
    before[1] = 0;
    before[2] = 0;
    size_ += kNodeWords;
}

inline void compiler::tail(wchar_t* node, wchar_t* target) {
    if (full_ || node == spare_ || target == spare_) return;
    wchar_t* last = node;
    // The link goes on the last node of the chain, so earlier links are kept and the chain grows
    // at its end.
    for (wchar_t* n = nextNode(last); n; n = nextNode(last)) last = n;
    setLink(last, static_cast<int>(target - last));
}

inline void compiler::optail(wchar_t* node, wchar_t* target) {
    if (full_ || node == spare_ || nodeCode(node) != BRANCH) return;
    tail(operand(node), target);
}

template class compilerbase<validator>;
template class compilerbase<compiler>;

}  // namespace vyn::RegExp
