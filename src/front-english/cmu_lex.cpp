// The compiled-in lexicon "cmu": its phone table, its added entries and the record linking them to the
// generated entry table and letter-to-sound rules.
#include "front-english/cmu_lex_data.h"
#include "front-english/cst_lexical_insertion.h"
#include "front-english/cst_lexicon.h"

// A phone's index is its position, from _epsilon_ at 0 to ah0 at 55, so inserting or moving a name
// renumbers the names after it. Vowel names end in a digit, and most come in pairs such as ey1 and
// ey0.
const char* const cmu_lex_phone_table[57] = {
    "_epsilon_", "ax0", "ey1", "l",   "p",   "ih1", "r",   "t",   "g",   "er0", "b",   "aa1", "n",   "k",   "th",
    "eh0",       "s",   "m",   "ao1", "eh1", "d",   "aa0", "ae1", "ow1", "ih0", "iy0", "ow0", "ey0", "uw1", "v",
    "iy1",       "z",   "uw0", "ng",  "sh",  "ae0", "ah1", "ao0", "f",   "hh",  "ay1", "jh",  "aw1", "aw0", "ch",
    "zh",        "y",   "uh1", "dh",  "w",   "er1", "oy1", "ay0", "oy0", "uh0", "ah0", nullptr};

namespace {

// Each of these arrays is one entry: a first string made of one leading character and the
// spelling, then the phones, then a closing null. Here p precedes a comma and no phones follow, so
// the pronunciation is empty.
const char* const e1[] = {"p,", nullptr};
const char* const e2[] = {"p.", nullptr};
const char* const e3[] = {"p(", nullptr};
const char* const e4[] = {"p)", nullptr};
const char* const e5[] = {"p[", nullptr};
const char* const e6[] = {"p]", nullptr};
const char* const e7[] = {"p{", nullptr};
const char* const e8[] = {"p}", nullptr};
const char* const e9[] = {"p:", nullptr};
const char* const e10[] = {"p;", nullptr};
const char* const e11[] = {"p?", nullptr};
const char* const e12[] = {"p!", nullptr};
// The key is the character n plus the word @, pronounced ae1 t. Unstressed vowels in these entries
// carry no digit: e15 has er where the phone table has er0.
const char* const e13[] = {"n@", "ae1", "t", nullptr};
const char* const e14[] = {"n#", "hh", "ae1", "sh", nullptr};
const char* const e15[] = {"n$", "d", "aa1", "l", "er", nullptr};
const char* const e16[] = {"n%", "p", "er", "s", "eh1", "n", "t", nullptr};
const char* const e17[] = {"n^", "k", "eh1", "r", "eh1", "t", nullptr};
const char* const e18[] = {"n&", "ae1", "m", "p", "er", "s", "ae1", "n", "d", nullptr};
const char* const e19[] = {"n*", "ae1", "s", "t", "er", "ih1", "s", "k", nullptr};
const char* const e20[] = {"n|", "b", "aa1", "r", nullptr};
const char* const e21[] = {"n\\", "b", "ae1", "k", "s", "l", "ae1", "sh", nullptr};
const char* const e22[] = {"n=", "iy1", "k", "w", "ax", "l", "z", nullptr};
const char* const e23[] = {"n+", "p", "l", "ah1", "s", nullptr};
const char* const e24[] = {"n~", "t", "ih1", "l", "d", "ax", nullptr};
const char* const e25[] = {"p'", nullptr};
const char* const e26[] = {"p`", nullptr};
const char* const e27[] = {"p\"", nullptr};
const char* const e28[] = {"p-", nullptr};
const char* const e29[] = {"p<", nullptr};
const char* const e30[] = {"p>", nullptr};
const char* const e31[] = {"n_", "ah1", "n", "d", "er", "s", "k", "ao1", "r", nullptr};
const char* const e32[] = {"s's", "z", nullptr};
const char* const e33[] = {"nim", "ay1", "m", nullptr};
const char* const e34[] = {"vdoesnt", "d", "ah1", "z", "n", "t", nullptr};
const char* const e35[] = {"vyoull", "y", "uw1", "l", nullptr};
const char* const e36[] = {"n/", "s", "l", "ae1", "sh", nullptr};
const char* const e37[] = {"nin", "ih", "n", nullptr};
const char* const e38[] = {"nto", "t", "ax", nullptr};
const char* const e39[] = {"0_a", "ey", nullptr};
const char* const e40[] = {"vhavent", "hh", "ae1", "v", "ax", "n", "t", nullptr};
const char* const e41[] = {"nemail", "iy1", "m", "ey1", "l", nullptr};
const char* const e42[] = {"nshit", "sh", "ih1", "t", nullptr};

}  // namespace

// The null after e42 is the only end mark, since no count goes with the list. Defining an array
// above is not enough: it joins the lexicon only when it is named here before that null.
const char* const* const cmu_lex_added_entries[] = {
    e1,  e2,  e3,  e4,  e5,  e6,  e7,  e8,  e9,  e10, e11, e12, e13, e14, e15, e16, e17, e18, e19, e20, e21, e22,
    e23, e24, e25, e26, e27, e28, e29, e30, e31, e32, e33, e34, e35, e36, e37, e38, e39, e40, e41, e42, nullptr};

namespace {

cst_lexicon makeCmuLexicon() {
    cst_lexicon l{};
    l.name = "cmu";
    // Counts the generated table only; the added entries are not part of this number.
    l.num_entries = cmu_lex_compiled.num_entries;
    l.data = cmu_lex_compiled.entries;
    l.num_bytes = cmu_lex_compiled.num_bytes;
    l.phone_table = cmu_lex_phone_table;
    // The number of names without the closing null: 57 slots less 1.
    l.phone_table_size = 56;
    l.phones_huff_table = cmu_lex_compiled.phones_huff_table;
    l.entries_huff_table = cmu_lex_compiled.entries_huff_table;
    l.lts_rules = cmu_lts_rules();
    l.syl_boundary = cmu_syl_boundary_mo;
    l.postlex = cmu_postlex;
    l.added_entries = cmu_lex_added_entries;
    return l;
}

}  // namespace

// The record is filled on the first call and later calls return the same address, so callers must
// not free it. Concurrent first calls wait for a single initialization.
const cst_lexicon* cmu_lex_init() {
    static const cst_lexicon lexicon = makeCmuLexicon();
    return &lexicon;
}
