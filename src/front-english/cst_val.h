// Values: reference-counted atoms (int, float, string, tagged pointers) and cons cells that chain them
// into lists.
//
// Ownership: a constructor returns an atom with count 0; storing it in a feature list or a list makes
// that holder its owner (the count goes up), delete_val lets one holder go and frees the atom with its
// last holder. A cons cell has exactly one owner and no count; deleting it deletes its car and cdr.
// Constants (count -1) live in static data, are never counted and never freed. Only utterance and
// feature-list values own the record they point to; every other typed value is a borrowed pointer.
#pragma once

#include <cstdint>

#include "front-english/cst_alloc.h"

struct cst_val;
struct cst_features;
struct cst_utterance;
struct cst_relation;
struct cst_item;
struct cst_cart;
struct cst_phoneset;
struct cst_lexicon;
struct cst_voice;
struct SSMLInfoStruct;

enum : int16_t {
    CST_VAL_TYPE_CONS = 0,
    CST_VAL_TYPE_INT = 1,
    CST_VAL_TYPE_FLOAT = 3,
    CST_VAL_TYPE_STRING = 5,
    CST_VAL_TYPE_FIRST_FREE = 7,
};

// Type numbers of the typed kinds (row = type / 2 of the kind table).
extern const int cst_val_type_utterance;   // 7
extern const int cst_val_type_wave;        // 9
extern const int cst_val_type_track;       // 11
extern const int cst_val_type_lpcres;      // 13
extern const int cst_val_type_uttfunc;     // 15
extern const int cst_val_type_ffunc;       // 17
extern const int cst_val_type_relation;    // 19
extern const int cst_val_type_item;        // 21
extern const int cst_val_type_cart;        // 23
extern const int cst_val_type_phoneset;    // 25
extern const int cst_val_type_lexicon;     // 27
extern const int cst_val_type_dur_stats;   // 29
extern const int cst_val_type_diphone_db;  // 31
extern const int cst_val_type_clunit_db;   // 33
extern const int cst_val_type_vit_cand;    // 35
extern const int cst_val_type_sts_list;    // 37
extern const int cst_val_type_userdata;    // 41
extern const int cst_val_type_itemfunc;    // 43
extern const int cst_val_type_features;    // 45
extern const int cst_val_type_breakfunc;   // 47
extern const int cst_val_type_cg_db;       // 49
extern const int cst_val_type_voice;       // 51
extern const int cst_val_type_audio_streaming_info;  // 53
extern const int cst_val_type_ssml_info;   // 55

// One row of the kind table.
struct cst_val_def {
    const char* name;
    void (*delete_function)(void*);
};
extern const cst_val_def cst_val_defs[29];

// An atom (type odd) or a cons cell (type 0). Atoms use refcount and one payload field; cons cells use
// car and cdr.
struct cst_val {
    int16_t type;
    int16_t pad_;
    int32_t refcount;  // -1: constant
    int32_t ival;
    float fval;
    const char* sval;  // string text: owned by the value unless it is a constant
    void* ptr;         // typed payload
    cst_val* car;
    cst_val* cdr;
};

// Static constants (for compiled-in tables).
constexpr cst_val cst_const_int(int32_t i) { return cst_val{CST_VAL_TYPE_INT, 0, -1, i, 0.0f, nullptr, nullptr, nullptr, nullptr}; }
constexpr cst_val cst_const_float(float f) { return cst_val{CST_VAL_TYPE_FLOAT, 0, -1, 0, f, nullptr, nullptr, nullptr, nullptr}; }
constexpr cst_val cst_const_string(const char* s) { return cst_val{CST_VAL_TYPE_STRING, 0, -1, 0, 0.0f, s, nullptr, nullptr, nullptr}; }
// A constant list cell: car and cdr are constants or constant cells; never deleted.
constexpr cst_val cst_const_cons(const cst_val* car, const cst_val* cdr) {
    return cst_val{CST_VAL_TYPE_CONS, 0, 0, 0, 0.0f, nullptr, nullptr, const_cast<cst_val*>(car), const_cast<cst_val*>(cdr)};
}

// Constructors: new atoms with count 0.
cst_val* int_val(int32_t i);
cst_val* float_val(float f);
cst_val* string_val(const char* s);
cst_val* val_new_typed(int type, void* p);
cst_val* cons_val(const cst_val* car, const cst_val* cdr);

// Shared constants for 0..24 (larger numbers give 24, negative ones 0).
const cst_val* val_int_n(int n);
const cst_val* val_string_n(int n);

// Accessors (the wrong kind or a missing value is an analysis error).
int32_t val_int(const cst_val* v);
float val_float(const cst_val* v);
const char* val_string(const cst_val* v);
void* val_void(const cst_val* v);
void* val_generic(const cst_val* v, int type, const char* name);
const cst_val* val_car(const cst_val* v);
const cst_val* val_cdr(const cst_val* v);
int cst_val_consp(const cst_val* v);
int val_stringp(const cst_val* v);

// Reference counts and deletion.
cst_val* val_inc_refcount(const cst_val* v);
int val_dec_refcount(const cst_val* v);
void delete_val(cst_val* v);
void delete_val_list(cst_val* v);
cst_val* set_car(cst_val* cell, const cst_val* v);
cst_val* set_cdr(cst_val* cell, const cst_val* v);

// Lists.
int val_length(const cst_val* l);
cst_val* val_reverse(cst_val* l);
cst_val* val_append(cst_val* a, cst_val* b);
int val_member(const cst_val* v, const cst_val* l);
int val_member_string(const char* s, const cst_val* l);
const cst_val* val_assoc_string(const char* s, const cst_val* l);
char* cst_implode(const cst_val* l);

// Comparison.
int val_equal(const cst_val* a, const cst_val* b);
int val_less(const cst_val* a, const cst_val* b);
int val_greater(const cst_val* a, const cst_val* b);

// Function types held in typed values.
typedef cst_utterance* (*cst_uttfunc)(cst_utterance*);
typedef cst_val* (*cst_itemfunc)(cst_item*);
typedef const cst_val* (*cst_ffunction)(const cst_item*);
struct cst_tokenstream;
typedef int (*cst_breakfunc)(cst_tokenstream*, const char*, cst_relation*);

// Typed wrappers.
cst_cart* val_cart(const cst_val* v);
cst_val* cart_val(const cst_cart* c);
cst_features* val_features(const cst_val* v);
cst_val* features_val(cst_features* f);
cst_relation* val_relation(const cst_val* v);
cst_val* relation_val(const cst_relation* r);
cst_item* val_item(const cst_val* v);
cst_val* item_val(const cst_item* i);
cst_utterance* val_utterance(const cst_val* v);
cst_val* utterance_val(cst_utterance* u);
cst_itemfunc val_itemfunc(const cst_val* v);
cst_val* itemfunc_val(cst_itemfunc f);
cst_phoneset* val_phoneset(const cst_val* v);
cst_val* phoneset_val(const cst_phoneset* p);
cst_breakfunc val_breakfunc(const cst_val* v);
cst_val* breakfunc_val(cst_breakfunc f);
void* val_dur_stats(const cst_val* v);
cst_val* dur_stats_val(void* d);
cst_uttfunc val_uttfunc(const cst_val* v);
cst_val* uttfunc_val(cst_uttfunc f);
void* val_userdata(const cst_val* v);
cst_val* userdata_val(void* d);
cst_voice* val_voice(const cst_val* v);
cst_val* voice_val(cst_voice* v);
cst_ffunction val_ffunc(const cst_val* v);
cst_val* ffunc_val(cst_ffunction f);
cst_lexicon* val_lexicon(const cst_val* v);
cst_val* lexicon_val(const cst_lexicon* l);

// Delete functions of the kind table.
void val_delete_utterance(void* p);
void val_delete_features(void* p);
void val_delete_uttfunc(void* p);
void val_delete_ffunc(void* p);
void val_delete_relation(void* p);
void val_delete_item(void* p);
void val_delete_cart(void* p);
void val_delete_phoneset(void* p);
void val_delete_lexicon(void* p);
void val_delete_dur_stats(void* p);
void val_delete_diphone_db(void* p);
void val_delete_clunit_db(void* p);
void val_delete_vit_cand(void* p);
void val_delete_sts_list(void* p);
void val_delete_userdata(void* p);
void val_delete_itemfunc(void* p);
void val_delete_breakfunc(void* p);

// Holds one value (or list) for the length of a scope; the value is deleted unless released. For
// temporaries that must not leak when an analysis error unwinds the stack.
class cst_val_holder {
public:
    explicit cst_val_holder(cst_val* v = nullptr) : v_(v) {}
    ~cst_val_holder() { delete_val(v_); }
    cst_val_holder(const cst_val_holder&) = delete;
    cst_val_holder& operator=(const cst_val_holder&) = delete;
    cst_val* get() const { return v_; }
    void reset(cst_val* v) {
        if (v != v_) delete_val(v_);
        v_ = v;
    }
    cst_val* release() {
        cst_val* v = v_;
        v_ = nullptr;
        return v;
    }

private:
    cst_val* v_;
};
