// Layout of a compiled regular-expression program.
//
// A program is an array of 32-bit words. Word 0 is the marker kMagic; nodes follow. A node is three
// words: its code, the link to the next node as a signed 16-bit word offset from the node's own start
// in the low half of the second word (0 = no next node), and a word that is always 0. ANYOF, ANYBUT
// and EXACTLY nodes are followed by their text, one character per word, and a terminating 0; STAR,
// PLUS and BRANCH nodes are followed by their operand node(s).
#pragma once

#include <cstdint>

namespace vyn::RegExp {

enum NodeCode : int {
    END = 0,       // success of the whole program
    BOL = 1,       // empty, at the start of the text
    EOL = 2,       // empty, at the end of the text
    ANY = 3,       // any one character
    ANYOF = 4,     // one character of the list
    ANYBUT = 5,    // one character not in the list
    BRANCH = 6,    // one alternative; the link leads to the next alternative
    BACK = 7,      // empty, link points backwards (loop of a complex repetition)
    EXACTLY = 8,   // the literal
    NOTHING = 9,   // empty
    STAR = 10,     // single-character operand, 0 or more times
    PLUS = 11,     // single-character operand, 1 or more times
    WORDA = 12,    // empty, at the start of a word
    WORDZ = 13,    // empty, before a non-word character
    OPEN = 20,     // OPEN + n (21..98): start of group n
    CLOSE = 99,    // CLOSE + n (100..177): end of group n
};

constexpr wchar_t kMagic = -100;
constexpr int kNodeWords = 3;
// Largest program, in words, marker included: links are 16-bit offsets.
constexpr int kMaxProgramWords = 32766;
// Result slots: the whole match and groups 1..78.
constexpr int kSlots = 79;

// Compile flags of a parsed item.
enum ItemFlags : int { WORST = 0, HASWIDTH = 1, SIMPLE = 2, SPSTART = 4 };

// Error kinds of compilation (0: none).
enum ErrorKind : int {
    kErrNullPattern = 2,
    kErrTooBig = 5,
    kErrTooManyGroups = 6,
    kErrMissingClose = 7,
    kErrUnmatchedClose = 8,
    kErrTrailing = 9,
    kErrEmptyRepeat = 10,
    kErrNestedRepeat = 11,
    kErrBadRange = 12,
    kErrMissingBracket = 13,
    kErrMissingItem = 14,
    kErrRepeatNothing = 15,
    kErrTrailingBackslash = 16,
};

inline int nodeCode(const wchar_t* node) { return node[0]; }
inline int linkOffset(const wchar_t* node) { return static_cast<int16_t>(static_cast<uint32_t>(node[1]) & 0xFFFF); }
inline void setLink(wchar_t* node, int offset) {
    node[1] = static_cast<wchar_t>(static_cast<uint16_t>(static_cast<int16_t>(offset)));
}
inline const wchar_t* nextNode(const wchar_t* node) {
    const int off = linkOffset(node);
    return off ? node + off : nullptr;
}
inline wchar_t* nextNode(wchar_t* node) {
    const int off = linkOffset(node);
    return off ? node + off : nullptr;
}
inline const wchar_t* operand(const wchar_t* node) { return node + kNodeWords; }
inline wchar_t* operand(wchar_t* node) { return node + kNodeWords; }

}  // namespace vyn::RegExp
