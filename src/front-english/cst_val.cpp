/*
 * Implements the tagged value used for numbers, strings, lists and typed pointers. New atoms start
 * with a reference count of 0; cons_val counts the atoms it stores, and delete_val frees an atom
 * once no count is left. List cells are not counted, so each cell must have a single owner. Typed
 * pointers go through val_new_typed and val_generic, and their type number selects the row of
 * cst_val_defs that says how to delete the target. Accessors that meet a type they cannot read end
 * in cst_fatal.
 */
#include "front-english/cst_val.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "front-english/cst_features.h"
#include "front-english/cst_string.h"
#include "front-english/cst_utterance.h"
#include "front-english/ssml_info.h"

// Half the number, rounded down, is the row in cst_val_defs: 45 / 2 = 22 is "features". A new type
// needs its row at that index. There is no type 39, so row 19 is a blank that keeps the later rows
// in step.
const int cst_val_type_utterance = 7;
const int cst_val_type_wave = 9;
const int cst_val_type_track = 11;
const int cst_val_type_lpcres = 13;
const int cst_val_type_uttfunc = 15;
const int cst_val_type_ffunc = 17;
const int cst_val_type_relation = 19;
const int cst_val_type_item = 21;
const int cst_val_type_cart = 23;
const int cst_val_type_phoneset = 25;
const int cst_val_type_lexicon = 27;
const int cst_val_type_dur_stats = 29;
const int cst_val_type_diphone_db = 31;
const int cst_val_type_clunit_db = 33;
const int cst_val_type_vit_cand = 35;
const int cst_val_type_sts_list = 37;
const int cst_val_type_userdata = 41;
const int cst_val_type_itemfunc = 43;
const int cst_val_type_features = 45;
const int cst_val_type_breakfunc = 47;
const int cst_val_type_cg_db = 49;
const int cst_val_type_voice = 51;
const int cst_val_type_audio_streaming_info = 53;
const int cst_val_type_ssml_info = 55;

// This value owns its target, as a features value does: deleting the last reference deletes the
// utterance too.
void val_delete_utterance(void* p) { delete_utterance(static_cast<cst_utterance*>(p)); }
void val_delete_features(void* p) { delete_features(static_cast<cst_features*>(p)); }
// The empty handlers from here on mark borrowed targets: deleting the value leaves the object
// alone, and its real owner must release it.
void val_delete_uttfunc(void*) {}
void val_delete_ffunc(void*) {}
void val_delete_relation(void*) {}
void val_delete_item(void*) {}
void val_delete_cart(void*) {}
void val_delete_phoneset(void*) {}
void val_delete_lexicon(void*) {}
void val_delete_dur_stats(void*) {}
void val_delete_diphone_db(void*) {}
void val_delete_clunit_db(void*) {}
void val_delete_vit_cand(void*) {}
void val_delete_sts_list(void*) {}
void val_delete_userdata(void*) {}
void val_delete_itemfunc(void*) {}
void val_delete_breakfunc(void*) {}
// val_delete_ssml_info: ssml_info.cpp

const cst_val_def cst_val_defs[29] = {
    {"int", nullptr},
    {"float", nullptr},
    {"string", nullptr},
    {"utterance", val_delete_utterance},
    {"wave", nullptr},
    {"track", nullptr},
    {"lpcres", nullptr},
    {"uttfunc", nullptr},
    {"ffunc", val_delete_ffunc},
    {"relation", val_delete_relation},
    {"item", val_delete_item},
    {"cart", val_delete_cart},
    {"phoneset", val_delete_phoneset},
    {"lexicon", val_delete_lexicon},
    {"dur_stats", val_delete_dur_stats},
    {"diphone_db", val_delete_diphone_db},
    {"clunit_db", val_delete_clunit_db},
    {"vit_cand", val_delete_vit_cand},
    {"sts_list", val_delete_sts_list},
    {nullptr, nullptr},
    {"userdata", val_delete_userdata},
    {"itemfunc", val_delete_itemfunc},
    {"features", val_delete_features},
    {"breakfunc", val_delete_breakfunc},
    {"cg_db", nullptr},
    {"voice", nullptr},
    {"audio_streaming_info", nullptr},
    {"ssml_info", val_delete_ssml_info},
    {nullptr, nullptr},
};

namespace {

// Entry i must be the decimal text of i, since both tables are indexed by the number.
constexpr const char* kSmallStrings[25] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                           "9",  "10", "11", "12", "13", "14", "15", "16", "17",
                                           "18", "19", "20", "21", "22", "23", "24"};

struct SmallTables {
    cst_val ints[25];
    cst_val strings[25];
};

// Builds the tables at compile time. They are constant storage and must not be written, which is
// what the -1 tests in val_inc_refcount and val_dec_refcount are for.
constexpr SmallTables makeSmallTables() {
    SmallTables t{};
    for (int i = 0; i < 25; ++i) {
        t.ints[i] = cst_const_int(i);
        t.strings[i] = cst_const_string(kSmallStrings[i]);
    }
    return t;
}

constexpr SmallTables kSmall = makeSmallTables();

// Gives the fatal messages a number to print for null.
int typeOf(const cst_val* v) { return v ? v->type : -1; }

// Narrowing that stays defined for every input: out-of-range numbers saturate (a digit string of
// hundreds of digits read as a number, for instance).
float toFloat(double d) {
    if (std::isnan(d)) return static_cast<float>(d);
    // Converting a double beyond the float range is undefined, so the limits are tested before the
    // cast.
    if (d > FLT_MAX) return INFINITY;
    if (d < -FLT_MAX) return -INFINITY;
    return static_cast<float>(d);
}

// Truncates toward zero: 2.9 gives 2 and -2.9 gives -2. NaN gives 0, and 3e9 gives INT32_MAX.
int32_t toInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

cst_val* newAtom(int16_t type) {
    cst_val* v = cst_alloc(cst_val, 1);
    v->type = type;
    return v;
}

// Callers pass values as const, yet counts and links still have to change.
cst_val* mut(const cst_val* v) { return const_cast<cst_val*>(v); }

}  // namespace

cst_val* int_val(int32_t i) {
    cst_val* v = newAtom(CST_VAL_TYPE_INT);
    v->ival = i;
    return v;
}

cst_val* float_val(float f) {
    cst_val* v = newAtom(CST_VAL_TYPE_FLOAT);
    v->fval = f;
    return v;
}

cst_val* string_val(const char* s) {
    // The text is copied first, so if the atom cannot be allocated only this copy has to be
    // undone.
    char* copy = cst_strdup(s);
    cst_val* v;
    try {
        v = newAtom(CST_VAL_TYPE_STRING);
    } catch (...) {
        cst_free(copy);
        throw;
    }
    v->sval = copy;
    return v;
}

// The pointer is stored as it is. Whether the value owns it depends on the delete function in the
// row for type, so a wrong number can leak or free the wrong way.
cst_val* val_new_typed(int type, void* p) {
    cst_val* v = newAtom(static_cast<int16_t>(type));
    v->ptr = p;
    return v;
}

// Stores both pointers without copying. Atoms gain a count, so one atom may sit in several lists;
// cells do not, so a sublist or tail placed in two lists would be freed twice.
cst_val* cons_val(const cst_val* car, const cst_val* cdr) {
    cst_val* c = cst_alloc(cst_val, 1);
    c->type = CST_VAL_TYPE_CONS;
    c->car = mut(car);
    c->cdr = mut(cdr);
    if (car && !cst_val_consp(car)) val_inc_refcount(car);
    if (cdr && !cst_val_consp(cdr)) val_inc_refcount(cdr);
    return c;
}

// Out-of-range numbers are clamped: -3 gives the entry for 0 and 30 the entry for 24. The result
// is shared and must not be changed.
const cst_val* val_int_n(int n) {
    if (n < 0) n = 0;
    if (n > 24) n = 24;
    return &kSmall.ints[n];
}

const cst_val* val_string_n(int n) {
    if (n < 0) n = 0;
    if (n > 24) n = 24;
    return &kSmall.strings[n];
}

// Reads through v, so callers must rule out null first; val_stringp does that itself.
int cst_val_consp(const cst_val* v) { return v->type == CST_VAL_TYPE_CONS ? 1 : 0; }

int val_stringp(const cst_val* v) { return v && v->type == CST_VAL_TYPE_STRING ? 1 : 0; }

int32_t val_int(const cst_val* v) {
    if (v) {
        switch (v->type) {
            case CST_VAL_TYPE_INT: return v->ival;
            case CST_VAL_TYPE_FLOAT: return toInt(v->fval);
            case CST_VAL_TYPE_STRING: {
                if (!v->sval) return 0;
                // Reads leading digits only: "12abc" gives 12 and "abc" gives 0. The next line
                // saturates where long is wider than 32 bits.
                const long n = std::strtol(v->sval, nullptr, 10);
                return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
            }
            default: break;
        }
    }
    cst_fatal("VAL: tried to access int in %d typed val\n", typeOf(v));
}

float val_float(const cst_val* v) {
    if (v) {
        switch (v->type) {
            case CST_VAL_TYPE_INT: return static_cast<float>(v->ival);
            case CST_VAL_TYPE_FLOAT: return v->fval;
            // A null string reads as 0, as in val_int.
            case CST_VAL_TYPE_STRING: return v->sval ? toFloat(cst_atof(v->sval)) : 0.0f;
            default: break;
        }
    }
    cst_fatal("VAL: tried to access float in %d typed val\n", typeOf(v));
}

const char* val_string(const cst_val* v) {
    if (v && v->type == CST_VAL_TYPE_STRING) return v->sval;
    cst_fatal("VAL: tried to access string in %d typed val\n", typeOf(v));
}

void* val_void(const cst_val* v) {
    if (v && v->type == CST_VAL_TYPE_STRING) return const_cast<char*>(v->sval);
    // Accepts whatever pointer type the value has, so the caller has to know the type; val_generic
    // checks it.
    if (v && v->type >= CST_VAL_TYPE_FIRST_FREE) return v->ptr;
    cst_fatal("VAL: tried to access void in %d typed val\n", typeOf(v));
}

void* val_generic(const cst_val* v, int type, const char* name) {
    // The type must match exactly, so a pointer is never handed out as another kind of object.
    if (v && v->type == type) return v->ptr;
    cst_fatal("VAL: tried to access %s in %d type val\n", name, typeOf(v));
}

const cst_val* val_car(const cst_val* v) {
    if (v && cst_val_consp(v)) return v->car;
    cst_fatal("VAL: tried to access car in %d typed val\n", typeOf(v));
}

const cst_val* val_cdr(const cst_val* v) {
    if (v && cst_val_consp(v)) return v->cdr;
    cst_fatal("VAL: tried to access cdr in %d typed val\n", typeOf(v));
}

// Null, list cells and constants (count -1) pass through unchanged.
cst_val* val_inc_refcount(const cst_val* v) {
    cst_val* m = mut(v);
    if (m && !cst_val_consp(m) && m->refcount != -1) ++m->refcount;
    return m;
}

// Returns 0 when the caller may free the value, a positive number while others still hold it, and
// -1 for a constant. Counts of 1 and 0 both give 0, so a value that was never stored is freed as
// well; 2 gives 1 and is kept. v must not be null.
int val_dec_refcount(const cst_val* v) {
    cst_val* m = mut(v);
    if (m->refcount == -1 && !cst_val_consp(m)) return -1;
    if (cst_val_consp(m) || m->refcount == 0) return 0;
    return --m->refcount;
}

void delete_val(cst_val* v) {
    // Lists are walked along their cdr without recursion so that long lists cannot exhaust the stack.
    while (v) {
        if (cst_val_consp(v)) {
            cst_val* next = v->cdr;
            // Recursion happens only here, so its depth follows the nesting of lists, not their
            // length. The cdr was saved above because the cell is freed next.
            delete_val(v->car);
            cst_free(v);
            v = next;
            continue;
        }
        // Nonzero means a constant or a value still held elsewhere. An atom at the end of a dotted
        // list also arrives here.
        if (val_dec_refcount(v) != 0) return;
        if (v->type == CST_VAL_TYPE_STRING) {
            cst_free(const_cast<char*>(v->sval));
        } else if (v->type >= CST_VAL_TYPE_FIRST_FREE) {
            const int row = v->type / 2;
            // Types without a delete function, such as "voice", lose only the wrapper and leave
            // the target alone.
            if (row < 29 && cst_val_defs[row].delete_function) cst_val_defs[row].delete_function(v->ptr);
        }
        cst_free(v);
        return;
    }
}

// Frees the cells but not their elements, which keep the counts cons_val gave them; the caller
// must still hold the elements. Only a non-list tail is passed to delete_val.
void delete_val_list(cst_val* v) {
    while (v && cst_val_consp(v)) {
        cst_val* next = v->cdr;
        cst_free(v);
        v = next;
    }
    if (v) delete_val(v);
}

// The old element loses a count but is not freed, and the new one is not counted. A fresh value
// with count 0 then belongs to this cell alone and is freed with it.
cst_val* set_car(cst_val* cell, const cst_val* v) {
    if (!cell || !cst_val_consp(cell)) cst_fatal("VAL: tried to set car of non-consp cell\n");
    if (cell->car) val_dec_refcount(cell->car);
    cell->car = mut(v);
    return cell;
}

// Treats the tail as set_car treats the element: the old one is not freed, so keep a pointer to it
// if it must be released.
cst_val* set_cdr(cst_val* cell, const cst_val* v) {
    if (!cell || !cst_val_consp(cell)) cst_fatal("VAL: tried to set cdr of non-consp cell\n");
    if (cell->cdr) val_dec_refcount(cell->cdr);
    cell->cdr = mut(v);
    return cell;
}

// Counts top-level elements only: (a (b c)) has length 2. A tail that is not a list ends in
// cst_fatal through val_cdr.
int val_length(const cst_val* l) {
    int n = 0;
    for (const cst_val* p = l; p; p = val_cdr(p)) ++n;
    return n;
}

// Relinks the existing cells without allocating or touching counts. The old head becomes the last
// cell, so the caller must go on with the returned pointer.
cst_val* val_reverse(cst_val* l) {
    cst_val* done = nullptr;
    while (l && cst_val_consp(l)) {
        cst_val* next = l->cdr;
        l->cdr = done;
        done = l;
        l = next;
    }
    return done;
}

// Joins in place: b becomes part of a and must not be deleted separately. Finding the end walks
// all of a, so repeated appending is slower than consing in front and reversing once.
cst_val* val_append(cst_val* a, cst_val* b) {
    if (!a) return b;
    cst_val* p = a;
    while (p->cdr) p = p->cdr;
    p->cdr = b;
    return a;
}

// Compares with val_equal, so a nested list matches by content.
int val_member(const cst_val* v, const cst_val* l) {
    for (const cst_val* p = l; p; p = val_cdr(p))
        if (val_equal(val_car(p), v)) return 1;
    return 0;
}

// Elements up to the match must be strings; val_string ends in cst_fatal on others.
int val_member_string(const char* s, const cst_val* l) {
    for (const cst_val* p = l; p; p = val_cdr(p))
        if (std::strcmp(val_string(val_car(p)), s) == 0) return 1;
    return 0;
}

// Returns the whole entry, not its value: looking up "b" in ((a 1) (b 2)) gives (b 2). The first
// match wins, and the entry still belongs to the list.
const cst_val* val_assoc_string(const char* s, const cst_val* l) {
    for (const cst_val* p = l; p; p = val_cdr(p)) {
        const cst_val* e = val_car(p);
        if (std::strcmp(val_string(val_car(e)), s) == 0) return e;
    }
    return nullptr;
}

// Joins the string elements and skips the rest: ("ab" 3 "c") gives "abc". A null list gives an
// empty string. The caller owns the new buffer.
char* cst_implode(const cst_val* l) {
    size_t len = 0;
    // Must apply the same filter as the copying loop, or the buffer size would not fit what is
    // copied.
    for (const cst_val* p = l; p; p = val_cdr(p))
        if (val_stringp(val_car(p)) && val_car(p)->sval) len += std::strlen(val_car(p)->sval);
    // The extra byte is the NUL; it is not written below because cst_alloc returns zero-filled
    // memory.
    char* out = cst_alloc(char, len + 1);
    size_t at = 0;
    for (const cst_val* p = l; p; p = val_cdr(p)) {
        const cst_val* e = val_car(p);
        if (!val_stringp(e) || !e->sval) continue;
        const size_t n = std::strlen(e->sval);
        std::memcpy(out + at, e->sval, n);
        at += n;
    }
    return out;
}

int val_equal(const cst_val* a, const cst_val* b) {
    while (true) {
        // Also ends the loop when both lists run out together; if just one does, the next test
        // reports a difference.
        if (a == b) return 1;
        if (!a || !b) return 0;
        if (cst_val_consp(a) != cst_val_consp(b)) return 0;
        if (cst_val_consp(a)) {
            // Elements recurse while the tail goes round the loop, so long lists do not deepen the
            // stack.
            if (!val_equal(a->car, b->car)) return 0;
            a = a->cdr;
            b = b->cdr;
            continue;
        }
        // No conversion between kinds: int 1 and float 1.0 are not equal.
        if (a->type != b->type) return 0;
        switch (a->type) {
            case CST_VAL_TYPE_INT: return a->ival == b->ival;
            case CST_VAL_TYPE_FLOAT: return a->fval == b->fval;
            case CST_VAL_TYPE_STRING:
                if (!a->sval || !b->sval) return a->sval == b->sval;
                return std::strcmp(a->sval, b->sval) == 0;
            // Typed pointers are equal only if they point to the same object.
            default: return a->ptr == b->ptr;
        }
    }
}

// Both sides are read as float, so the strings "9" and "10" compare as numbers. Large ints lose
// precision: 16777217 becomes 16777216 and does not test greater than it.
int val_less(const cst_val* a, const cst_val* b) { return val_float(a) < val_float(b) ? 1 : 0; }
int val_greater(const cst_val* a, const cst_val* b) { return val_float(a) > val_float(b) ? 1 : 0; }

// Typed wrappers.
#define CST_TYPED_WRAPPERS(KIND, CTYPE, TYPENUM)                                                \
    CTYPE* val_##KIND(const cst_val* v) { return static_cast<CTYPE*>(val_generic(v, TYPENUM, #KIND)); } \
    cst_val* KIND##_val(const CTYPE* p) { return val_new_typed(TYPENUM, const_cast<CTYPE*>(p)); }

// Each line defines a checked reader and a maker, such as val_cart and cart_val. The number must
// agree with the cst_val_type constant, since nothing here ties them together.
CST_TYPED_WRAPPERS(cart, cst_cart, 23)
CST_TYPED_WRAPPERS(relation, cst_relation, 19)
CST_TYPED_WRAPPERS(item, cst_item, 21)
CST_TYPED_WRAPPERS(phoneset, cst_phoneset, 25)
CST_TYPED_WRAPPERS(lexicon, cst_lexicon, 27)
#undef CST_TYPED_WRAPPERS

cst_features* val_features(const cst_val* v) { return static_cast<cst_features*>(val_generic(v, 45, "features")); }
// The value takes over f: when its last reference goes, the feature list is deleted too.
cst_val* features_val(cst_features* f) { return val_new_typed(45, f); }
cst_utterance* val_utterance(const cst_val* v) { return static_cast<cst_utterance*>(val_generic(v, 7, "utterance")); }
// Also takes ownership, so an utterance wrapped here must not be deleted by hand as well.
cst_val* utterance_val(cst_utterance* u) { return val_new_typed(7, u); }
cst_voice* val_voice(const cst_val* v) { return static_cast<cst_voice*>(val_generic(v, 51, "voice")); }
// Borrows the voice: its row in cst_val_defs has no delete function.
cst_val* voice_val(cst_voice* v) { return val_new_typed(51, v); }
void* val_dur_stats(const cst_val* v) { return val_generic(v, 29, "dur_stats"); }
cst_val* dur_stats_val(void* d) { return val_new_typed(29, d); }
void* val_userdata(const cst_val* v) { return val_generic(v, 41, "userdata"); }
cst_val* userdata_val(void* d) { return val_new_typed(41, d); }

cst_itemfunc val_itemfunc(const cst_val* v) { return reinterpret_cast<cst_itemfunc>(val_generic(v, 43, "itemfunc")); }
// The function is kept in the same pointer slot as objects, which relies on a platform where
// function pointers survive a round trip through void*. The wrappers below do the same.
cst_val* itemfunc_val(cst_itemfunc f) { return val_new_typed(43, reinterpret_cast<void*>(f)); }
cst_breakfunc val_breakfunc(const cst_val* v) { return reinterpret_cast<cst_breakfunc>(val_generic(v, 47, "breakfunc")); }
cst_val* breakfunc_val(cst_breakfunc f) { return val_new_typed(47, reinterpret_cast<void*>(f)); }
cst_uttfunc val_uttfunc(const cst_val* v) { return reinterpret_cast<cst_uttfunc>(val_generic(v, 15, "uttfunc")); }
cst_val* uttfunc_val(cst_uttfunc f) { return val_new_typed(15, reinterpret_cast<void*>(f)); }
cst_ffunction val_ffunc(const cst_val* v) { return reinterpret_cast<cst_ffunction>(val_generic(v, 17, "ffunc")); }
cst_val* ffunc_val(cst_ffunction f) { return val_new_typed(17, reinterpret_cast<void*>(f)); }
