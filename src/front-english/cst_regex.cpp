/*
 * Compiles byte-string patterns into compact node programs and runs them with a backtracking
 * matcher. hs_regcomp sends the pattern through Compiler twice, first without a buffer to learn
 * the size, then to fill a block of that size, and derives search hints from the result.
 * hs_regexec uses the hints to reject a text early or choose start positions, and runs Matcher
 * from the first branch at each one. Matcher keeps its progress in the cst_regex_state that a
 * successful search returns. Malformed patterns and damaged programs end in rxFail, while a plain
 * non-match gives null.
 */
#include "front-english/cst_regex.h"

#include <cstring>

#include "front-english/cst_alloc.h"

namespace {

[[noreturn]] void rxFail(const char* what) { cst_fatal("regexp failure: %s\n", what); }

// Node layout helpers over a program of `size` bytes.
constexpr int kNodeHeader = 3;
inline int opOf(const uint8_t* prog, int p) { return prog[p]; }
inline int linkOf(const uint8_t* prog, int p) { return (prog[p + 1] << 8) | prog[p + 2]; }
inline int operandOf(int p) { return p + kNodeHeader; }

// Next node of p, or 0 when p has no link.
int nextOf(const uint8_t* prog, int p) {
    const int off = linkOf(prog, p);
    // 0 can stand for "no node" because byte 0 of a program holds the tag, so nodes start at
    // offset 1.
    if (off == 0) return 0;
    return opOf(prog, p) == CST_RX_BACK ? p - off : p + off;
}

// ---------------------------------------------------------------------------------------------------
// Compiler: two passes over the pattern, the first measuring the program, the second writing it.

enum { kWorst = 0, kHasWidth = 1, kSimple = 2, kSpStart = 4 };

// Bytes that end a run of literal text; atom() has a case for each. A ']' is not among them, so
// outside a set it is an ordinary byte.
const char kMeta[] = "^$.[()|?+*\\\n";

bool isRepeat(char c) { return c == '*' || c == '+' || c == '?'; }

// Recursive descent: alternation() calls branch(), which calls piece(), which calls atom(), which
// re-enters alternation() for a group. Both passes must emit the same number of bytes, so no
// decision about what to emit may depend on the contents of code.
struct Compiler {
    const char* parse = nullptr;
    int groups = 1;
    uint8_t* code = nullptr;  // null while measuring
    int pos = 0;              // next byte to write (or the size so far)

    void byte(int b) {
        if (code) code[pos] = static_cast<uint8_t>(b);
        ++pos;
    }
    int node(int op) {
        const int at = pos;
        byte(op);
        byte(0);
        byte(0);
        return at;
    }
    // Puts a node of operation op in front of the operand starting at `at`.
    void insert(int op, int at) {
        // Links are relative, so the operand can move up three bytes unrepaired as long as nothing
        // outside links into it. That holds because piece() inserts before branch() chains the
        // piece to its predecessor.
        if (code) {
            std::memmove(code + at + kNodeHeader, code + at, static_cast<size_t>(pos - at));
            code[at] = static_cast<uint8_t>(op);
            code[at + 1] = code[at + 2] = 0;
        }
        pos += kNodeHeader;
    }
    // Links the last node of the chain that starts at p to val.
    void tail(int p, int val) {
        if (!code) return;
        int scan = p;
        for (int next; (next = nextOf(code, scan)) != 0;) scan = next;
        // A BACK node stores its distance as a positive number too; nextOf() subtracts it.
        const int off = opOf(code, scan) == CST_RX_BACK ? scan - val : val - scan;
        code[scan + 1] = static_cast<uint8_t>((off >> 8) & 0xFF);
        code[scan + 2] = static_cast<uint8_t>(off & 0xFF);
    }
    // tail() on the operand of a branch node (other nodes are left alone).
    void opTail(int p, int val) {
        if (!code || opOf(code, p) != CST_RX_BRANCH) return;
        tail(operandOf(p), val);
    }

    // Flags report upwards: kHasWidth means the part cannot match the empty string, kSimple that
    // it matches exactly one byte and may be the operand of STAR or PLUS, kSpStart that it begins
    // with a * or ? piece.
    int alternation(bool paren, int* flags);
    int branch(int* flags);
    int piece(int* flags);
    int atom(int* flags);
};

int Compiler::alternation(bool paren, int* flags) {
    *flags = kHasWidth;
    int ret = -1;
    int group = 0;
    if (paren) {
        // Groups are numbered 1 to 9; slot 0 of the state is kept for the whole match.
        if (groups >= CST_NSUBEXP) rxFail("too many ()");
        group = groups++;
        ret = node(CST_RX_OPEN + group);
    }
    int f;
    int br = branch(&f);
    if (ret >= 0) tail(ret, br);
    else ret = br;
    // One alternative that can be empty is enough to make the whole alternation possibly empty.
    if (!(f & kHasWidth)) *flags &= ~kHasWidth;
    *flags |= f & kSpStart;
    while (*parse == '|' || *parse == '\n') {
        ++parse;
        br = branch(&f);
        tail(ret, br);
        if (!(f & kHasWidth)) *flags &= ~kHasWidth;
        *flags |= f & kSpStart;
    }
    const int ender = node(paren ? CST_RX_CLOSE + group : CST_RX_END);
    tail(ret, ender);
    // Branches link to one another, but the text inside each must jump past the others to the
    // shared end. For "a|b" the branches at 1 and 9 link on to the end node at 17, and the
    // literals at 4 and 12 both link straight to 17.
    if (code)
        for (int b = ret; b != 0; b = nextOf(code, b)) opTail(b, ender);
    if (paren && *parse++ != ')') rxFail("unmatched ()");
    if (!paren && *parse != '\0') {
        if (*parse == ')') rxFail("unmatched ()");
        rxFail("junk on end");
    }
    return ret;
}

int Compiler::branch(int* flags) {
    *flags = kWorst;
    const int ret = node(CST_RX_BRANCH);
    int chain = -1;
    while (*parse != '\0' && *parse != '|' && *parse != '\n' && *parse != ')') {
        int f;
        const int latest = piece(&f);
        *flags |= f & kHasWidth;
        if (chain < 0) *flags |= f & kSpStart;
        else tail(chain, latest);
        chain = latest;
    }
    // An empty alternative, as in "a|", still needs an operand node for the matcher to step into.
    if (chain < 0) node(CST_RX_NOTHING);
    return ret;
}

int Compiler::piece(int* flags) {
    int f;
    const int ret = atom(&f);
    const char op = *parse;
    if (!isRepeat(op)) {
        *flags = f;
        return ret;
    }
    // Repeating something that can match nothing would loop without consuming text. "?" runs its
    // operand at most once, so it is exempt.
    if (!(f & kHasWidth) && op != '?') rxFail("*+ operand could be empty");
    *flags = op != '+' ? (kWorst | kSpStart) : (kWorst | kHasWidth);
    if (op == '*' && (f & kSimple)) {
        insert(CST_RX_STAR, ret);
    } else if (op == '*') {
        // x*: a branch whose alternative is x looping back to it, then an empty branch.
        insert(CST_RX_BRANCH, ret);
        // The order matters: the operand's last node is linked to BACK, then BACK, now the last
        // one, is linked to the branch at ret. The second branch is followed directly by NOTHING,
        // which is both its operand and the exit of the loop.
        opTail(ret, node(CST_RX_BACK));
        opTail(ret, ret);
        tail(ret, node(CST_RX_BRANCH));
        tail(ret, node(CST_RX_NOTHING));
    } else if (op == '+' && (f & kSimple)) {
        insert(CST_RX_PLUS, ret);
    } else if (op == '+') {
        // x+: x, then a branch that loops back to x, then an empty branch.
        const int next = node(CST_RX_BRANCH);
        // BACK is written right behind this branch and so becomes its operand: taking the branch
        // repeats x, and the second branch leaves the loop.
        tail(ret, next);
        tail(node(CST_RX_BACK), ret);
        tail(next, node(CST_RX_BRANCH));
        tail(ret, node(CST_RX_NOTHING));
    } else {
        // x?: a branch holding x, then an empty branch.
        insert(CST_RX_BRANCH, ret);
        tail(ret, node(CST_RX_BRANCH));
        // This node serves as the empty branch's operand and as the point where both choices meet,
        // hence the extra opTail() for x.
        const int next = node(CST_RX_NOTHING);
        tail(ret, next);
        opTail(ret, next);
    }
    ++parse;
    if (isRepeat(*parse)) rxFail("nested *?+");
    return ret;
}

int Compiler::atom(int* flags) {
    *flags = kWorst;
    int ret;
    const char c = *parse++;
    switch (c) {
        case '^': ret = node(CST_RX_BOL); break;
        case '$': ret = node(CST_RX_EOL); break;
        case '.':
            ret = node(CST_RX_ANY);
            *flags |= kHasWidth | kSimple;
            break;
        case '[': {
            if (*parse == '^') {
                ret = node(CST_RX_ANYBUT);
                ++parse;
            } else {
                ret = node(CST_RX_ANYOF);
            }
            // Directly after the opening, ']' and '-' are members of the set, not its end or a
            // range.
            if (*parse == ']' || *parse == '-') byte(*parse++);
            while (*parse != '\0' && *parse != ']') {
                if (*parse == '-') {
                    ++parse;
                    if (*parse == ']' || *parse == '\0') {
                        byte('-');
                    } else {
                        // The lower bound was already written as a plain member, so the range
                        // continues one past it: "[0-9]" stores '0', then '1' to '9'. "a-a" adds
                        // nothing, while a reversed range fails.
                        int from = static_cast<unsigned char>(parse[-2]) + 1;
                        const int to = static_cast<unsigned char>(*parse);
                        if (from > to + 1) rxFail("invalid [] range");
                        for (; from <= to; ++from) byte(from);
                        ++parse;
                    }
                } else {
                    byte(*parse++);
                }
            }
            byte('\0');
            if (*parse != ']') rxFail("unmatched []");
            ++parse;
            *flags |= kHasWidth | kSimple;
            break;
        }
        case '(': {
            int f;
            ret = alternation(true, &f);
            *flags |= f & (kHasWidth | kSpStart);
            break;
        }
        case '\0':
        case '|':
        case '\n':
        case ')': rxFail("internal urp");
        case '?':
        case '+':
        case '*': rxFail("?+* follows nothing");
        case '\\':
            if (*parse == '\0') rxFail("trailing \\");
            if (*parse == '<') {
                ret = node(CST_RX_WORDA);
            } else if (*parse == '>') {
                ret = node(CST_RX_WORDZ);
            } else {
                ret = node(CST_RX_EXACTLY);
                byte(*parse);
                byte('\0');
                *flags |= kHasWidth | kSimple;
            }
            ++parse;
            break;
        default: {
            --parse;
            size_t len = std::strcspn(parse, kMeta);
            if (len == 0) rxFail("internal urp");
            // In "abc*" the star applies to 'c' alone, so this run is cut to "ab" and the next
            // atom() call reads 'c'.
            if (len > 1 && isRepeat(parse[len])) --len;  // the repeated byte is an atom of its own
            *flags |= kHasWidth;
            if (len == 1) *flags |= kSimple;
            ret = node(CST_RX_EXACTLY);
            for (size_t i = 0; i < len; ++i) byte(*parse++);
            byte('\0');
            break;
        }
    }
    return ret;
}

// ---------------------------------------------------------------------------------------------------
// Matcher.

constexpr int kMaxDepth = 4000;  // a few hundred kilobytes of stack at most

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Walks a program against the text at st->cursor. A successful match() leaves the cursor at the
// end of the match; a failed one may leave it moved, so callers that try again must reset it.
struct Matcher {
    const uint8_t* prog;
    int size;
    cst_regex_state* st;
    int depth = 0;
    bool tooDeep = false;

    const char* operandText(int p) const {
        const int o = operandOf(p);
        // The operand is read as a C string, so its terminator must lie inside the program.
        if (o >= size || !std::memchr(prog + o, 0, static_cast<size_t>(size - o))) rxFail("corrupted pointers");
        return reinterpret_cast<const char*>(prog + o);
    }
    int next(int p) const {
        const int n = nextOf(prog, p);
        if (n != 0 && (n < 1 || n + kNodeHeader > size)) rxFail("corrupted pointers");
        return n;
    }
    int repeat(int p);
    bool match(int p);
};

int Matcher::repeat(int p) {
    const char* scan = st->cursor;
    int count = 0;
    switch (opOf(prog, p)) {
        // Takes as many bytes as possible; match() gives them back one at a time. '.' accepts any
        // byte but the terminator, hence the rest of the text.
        case CST_RX_ANY: count = static_cast<int>(std::strlen(scan)); scan += count; break;
        case CST_RX_EXACTLY: {
            const char c = operandText(p)[0];
            while (*scan == c && c != '\0') ++count, ++scan;
            break;
        }
        case CST_RX_ANYOF: {
            const char* set = operandText(p);
            while (*scan != '\0' && std::strchr(set, *scan)) ++count, ++scan;
            break;
        }
        case CST_RX_ANYBUT: {
            const char* set = operandText(p);
            while (*scan != '\0' && !std::strchr(set, *scan)) ++count, ++scan;
            break;
        }
        default: rxFail("internal foulup");
    }
    st->cursor = scan;
    return count;
}

bool Matcher::match(int p) {
    if (tooDeep) return false;
    // Following links is a loop; only choices, repeats and group marks recurse. Once the bound is
    // hit, tooDeep makes all the pending calls give up instead of trying further alternatives.
    if (++depth > kMaxDepth) {
        tooDeep = true;
        --depth;
        return false;
    }
    struct DepthGuard {
        int& d;
        ~DepthGuard() { --d; }
    } guard{depth};

    int scan = p;
    while (scan != 0) {
        if (scan < 1 || scan + kNodeHeader > size) rxFail("corrupted pointers");
        const int op = opOf(prog, scan);
        // These are the gaps between the operations. Rejecting them also keeps the group number in
        // the default case within 1 to 9.
        if (op > 39 || (op >= 14 && op <= 20) || op == 30) rxFail("memory corruption");
        const int nxt = next(scan);
        const char* cur = st->cursor;
        switch (op) {
            case CST_RX_END: return true;
            case CST_RX_BOL:
                if (cur != st->text_start) return false;
                break;
            case CST_RX_EOL:
                if (*cur != '\0') return false;
                break;
            case CST_RX_ANY:
                if (*cur == '\0') return false;
                ++st->cursor;
                break;
            case CST_RX_ANYOF:
                if (*cur == '\0' || !std::strchr(operandText(scan), *cur)) return false;
                ++st->cursor;
                break;
            case CST_RX_ANYBUT:
                if (*cur == '\0' || std::strchr(operandText(scan), *cur)) return false;
                ++st->cursor;
                break;
            case CST_RX_EXACTLY: {
                const char* lit = operandText(scan);
                const size_t len = std::strlen(lit);
                if (std::strncmp(lit, cur, len) != 0) return false;
                st->cursor += len;
                break;
            }
            case CST_RX_NOTHING:
            case CST_RX_BACK: break;
            case CST_RX_WORDA:
                if (!isWordChar(*cur) || (cur != st->text_start && isWordChar(cur[-1]))) return false;
                break;
            case CST_RX_WORDZ:
                if (isWordChar(*cur)) return false;
                break;
            case CST_RX_BRANCH: {
                if (nxt == 0 || opOf(prog, nxt) != CST_RX_BRANCH) {
                    scan = operandOf(scan);  // a single alternative: no choice to remember
                    continue;
                }
                // An alternative's chain runs on through the rest of the pattern, so true here
                // means everything after it matched as well. On failure the cursor is put back
                // before the next one.
                for (int b = scan; b != 0 && opOf(prog, b) == CST_RX_BRANCH; b = next(b)) {
                    if (match(operandOf(b))) return true;
                    st->cursor = cur;
                    if (tooDeep) return false;
                }
                return false;
            }
            case CST_RX_STAR:
            case CST_RX_PLUS: {
                if (nxt == 0) rxFail("corrupted pointers");
                // When a literal follows, its first byte filters the retries. For "[0-9]*5" on
                // "1254" the repeat takes 4 bytes; counts 4 and 3 are skipped without recursion
                // because no '5' follows, and count 2 matches "125".
                const char nextCh = opOf(prog, nxt) == CST_RX_EXACTLY ? operandText(nxt)[0] : '\0';
                const int min = op == CST_RX_STAR ? 0 : 1;
                int n = repeat(operandOf(scan));
                while (n >= min) {
                    st->cursor = cur + n;
                    if (nextCh == '\0' || *st->cursor == nextCh)
                        if (match(nxt)) return true;
                    if (tooDeep) return false;
                    --n;
                }
                return false;
            }
            default: {
                // open n / close n
                const bool open = op < CST_RX_CLOSE;
                const int n = open ? op - CST_RX_OPEN : op - CST_RX_CLOSE;
                // The slot is filled only after the rest has matched, so backtracking has nothing
                // to undo. Later rounds of a loop return first and keep the slot: "(ab)*" on
                // "abab" leaves group 1 on the second "ab".
                if (!match(nxt)) return false;
                const char** slot = open ? &st->group_start[n] : &st->group_end[n];
                if (!*slot) *slot = cur;
                return true;
            }
        }
        scan = nxt;
    }
    rxFail("corrupted pointers");
}

// Slots must start out null, since match() fills only empty ones.
void clearGroups(cst_regex_state* st) {
    for (int i = 0; i < CST_NSUBEXP; ++i) st->group_start[i] = st->group_end[i] = nullptr;
}

}  // namespace

cst_regex* hs_regcomp(const char* pattern) {
    if (!pattern) rxFail("NULL argument");
    Compiler measure;
    measure.parse = pattern;
    measure.byte(CST_RX_MAGIC);
    int flags;
    measure.alternation(false, &flags);
    // Keeps link distances within their two bytes.
    if (measure.pos >= 32767) rxFail("regexp too big");

    cst_regex* r = static_cast<cst_regex*>(cst_safe_alloc(sizeof(cst_regex)));
    cst_block_holder holdRecord(r);
    r->program = static_cast<uint8_t*>(cst_safe_alloc(measure.pos));
    cst_block_holder holdProgram(r->program);
    r->size = measure.pos;

    Compiler write;
    write.parse = pattern;
    write.code = r->program;
    write.byte(CST_RX_MAGIC);
    write.alternation(false, &flags);

    const uint8_t* prog = r->program;
    int scan = 1;  // first branch
    // Hints are derived only when the first branch links straight to END, that is, with a single
    // top-level alternative; otherwise no one start byte or literal would hold for all of them.
    if (opOf(prog, nextOf(prog, scan)) == CST_RX_END) {
        scan = operandOf(scan);
        if (opOf(prog, scan) == CST_RX_EXACTLY) r->first_char = static_cast<int8_t>(prog[operandOf(scan)]);
        else if (opOf(prog, scan) == CST_RX_BOL) r->anchored = 1;
        if (flags & kSpStart) {
            const char* longest = nullptr;
            size_t len = 0;
            // Following links visits only nodes that every match passes through, since optional
            // and repeated parts sit in operands. "x*foo" yields "foo" with length 3; among
            // equally long literals the last wins.
            for (; scan != 0; scan = nextOf(prog, scan)) {
                if (opOf(prog, scan) != CST_RX_EXACTLY) continue;
                const char* lit = reinterpret_cast<const char*>(prog + operandOf(scan));
                if (std::strlen(lit) >= len) {
                    longest = lit;
                    len = std::strlen(lit);
                }
            }
            // Points into the program and is not a block of its own, so hs_regdelete does not free
            // it.
            r->must = const_cast<char*>(longest);
            r->must_len = static_cast<int32_t>(len);
        }
    }
    holdProgram.release();
    holdRecord.release();
    return r;
}

void hs_regdelete(cst_regex* r) {
    if (!r) return;
    cst_free(r->program);
    cst_free(r);
}

cst_regex_state* hs_regexec(const cst_regex* r, const char* s) {
    if (!r || !s) rxFail("NULL parameter");
    if (!r->program || r->size < 1 || r->program[0] != CST_RX_MAGIC) rxFail("corrupted program");
    // A cheap test before any matching: without the required literal somewhere in s, no match is
    // possible.
    if (r->must) {
        const char* p = s;
        bool found = false;
        while ((p = std::strchr(p, r->must[0])) != nullptr) {
            if (std::strncmp(p, r->must, static_cast<size_t>(r->must_len)) == 0) {
                found = true;
                break;
            }
            ++p;
        }
        if (!found) return nullptr;
    }
    cst_regex_state* st = static_cast<cst_regex_state*>(cst_safe_alloc(sizeof(cst_regex_state)));
    cst_block_holder hold(st);
    st->text_start = s;
    Matcher m{r->program, r->size, st};
    auto tryAt = [&](const char* at) {
        clearGroups(st);
        st->cursor = at;
        m.tooDeep = false;
        if (!m.match(1)) return false;
        st->group_start[0] = at;
        st->group_end[0] = st->cursor;
        return true;
    };
    if (r->anchored) {
        if (tryAt(s)) return static_cast<cst_regex_state*>(hold.release());
    } else if (r->first_char != 0) {
        for (const char* p = s; (p = std::strchr(p, r->first_char)) != nullptr; ++p)
            if (tryAt(p)) return static_cast<cst_regex_state*>(hold.release());
    } else {
        const char* p = s;
        // The terminator's position is tried as well, so a pattern that can match nothing still
        // succeeds at the end of s.
        do {
            if (tryAt(p)) return static_cast<cst_regex_state*>(hold.release());
        } while (*p++ != '\0');
    }
    return nullptr;
}

int cst_regex_match(const cst_regex* r, const char* s) {
    // A null pattern is answered here because hs_regexec treats it as fatal; a null s still is.
    if (!r) return 0;
    cst_regex_state* st = hs_regexec(r, s);
    if (!st) return 0;
    cst_free(st);
    return 1;
}
