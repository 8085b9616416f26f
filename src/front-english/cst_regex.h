// Byte-string regular expressions: a backtracking matcher over compact compiled programs.
//
// Program: byte 0 is the tag 156, then nodes of one operation byte, a two-byte link (high byte first;
// 0 = no next node; counted forward, or backward for the back operation) and an operand. The built-in
// patterns below are compiled once when the library loads and are read-only afterwards.
#pragma once

#include <cstdint>

#include "front-english/cst_alloc.h"

struct cst_regex {
    int8_t first_char;
    int8_t anchored;
    char* must;
    int32_t must_len;
    int32_t size;
    uint8_t* program;
};

constexpr int CST_NSUBEXP = 10;

struct cst_regex_state {
    const char* group_start[CST_NSUBEXP];
    const char* group_end[CST_NSUBEXP];
    const char* cursor;
    const char* text_start;
};

// Program operations.
enum : uint8_t {
    CST_RX_END = 0,
    CST_RX_BOL = 1,
    CST_RX_EOL = 2,
    CST_RX_ANY = 3,
    CST_RX_ANYOF = 4,
    CST_RX_ANYBUT = 5,
    CST_RX_BRANCH = 6,
    CST_RX_BACK = 7,
    CST_RX_EXACTLY = 8,
    CST_RX_NOTHING = 9,
    CST_RX_STAR = 10,
    CST_RX_PLUS = 11,
    CST_RX_WORDA = 12,
    CST_RX_WORDZ = 13,
    CST_RX_OPEN = 20,   // + n, 1..9
    CST_RX_CLOSE = 30,  // + n, 1..9
    CST_RX_MAGIC = 156,
};

// 1 when the pattern matches somewhere in s; 0 for a null pattern.
int cst_regex_match(const cst_regex* r, const char* s);
// The first match (leftmost position, then alternatives in order and repetitions longest first), or
// null. The caller frees the state with cst_free. A search nested deeper than the matcher's recursion
// bound (only reachable with inputs of many thousand repeated groups) counts as no match.
cst_regex_state* hs_regexec(const cst_regex* r, const char* s);
cst_regex* hs_regcomp(const char* pattern);
void hs_regdelete(cst_regex* r);

// Built-in patterns (whole-string matches: each begins with "^" and ends with "$").
extern const cst_regex* const cst_rx_white;
extern const cst_regex* const cst_rx_alpha;
extern const cst_regex* const cst_rx_uppercase;
extern const cst_regex* const cst_rx_lowercase;
extern const cst_regex* const cst_rx_alphanum;
extern const cst_regex* const cst_rx_identifier;
extern const cst_regex* const cst_rx_int;
extern const cst_regex* const cst_rx_double;
extern const cst_regex* const cst_rx_commaint;
extern const cst_regex* const cst_rx_digits;
extern const cst_regex* const cst_rx_dotted_abbrev;

// Patterns named by the "matches" operator of CART questions.
extern const cst_regex* const cst_regex_table[1];

// Patterns of the token-to-words rules.
extern const cst_regex* const wandm;
extern const cst_regex* const digits2dash;
extern const cst_regex* const digitsslashdigits;
extern const cst_regex* const dottedabbrevs;
extern const cst_regex* const numbertimexm;
extern const cst_regex* const numbertime;
extern const cst_regex* const threedigits;
extern const cst_regex* const fourdigits;
extern const cst_regex* const sevenphonenumber;
extern const cst_regex* const numess;
extern const cst_regex* const drst;
extern const cst_regex* const romannums;
extern const cst_regex* const illion;
extern const cst_regex* const usmoney;
extern const cst_regex* const hasvowel;
extern const cst_regex* const ordinal_number;
