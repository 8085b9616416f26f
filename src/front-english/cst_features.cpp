/*
 * Keeps named values in a linked list of pairs, with an optional sorted index and a link to a
 * fallback list. Reads go through feat_val, which follows the links, while writes and removals
 * change only the list they are given. A pair holds a counted reference to its value but only
 * borrows its name, so the name's characters must outlive the pair. Adding or removing a pair
 * drops the index, and lookups are linear again until feat_build_index is called.
 */
#include "front-english/cst_features.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The pointers refer to pairs owned by the list. Replacing a value keeps the index valid because
// the pair stays in place.
struct cst_feature_index {
    std::vector<cst_feature_pair*> pairs;  // sorted by name
};

namespace {

// Lookups are linear; the first byte is compared in line so that most names that differ cost no call.
cst_feature_pair* findOwn(const cst_features* f, const char* name) {
    for (cst_feature_pair* p = f->pairs; p; p = p->next)
        if (p->name == name || (p->name[0] == name[0] && std::strcmp(p->name, name) == 0)) return p;
    return nullptr;
}

// Stores a value made here, releasing it again if storing fails.
void setNew(cst_features* f, const char* name, cst_val* v) {
    cst_val_holder hold(v);  // a value that no list takes is released here
    if (!f) return;
    feat_set(f, name, v);
    hold.release();
}

void dropIndex(cst_features* f) {
    delete f->index;
    f->index = nullptr;
}

cst_feature_pair* findIndexed(const cst_feature_index* ix, const char* name) {
    // The search stops at the first name not less than the one wanted, so equality is tested
    // afterwards. With names a and c, looking for b lands on c and gives null.
    auto it = std::lower_bound(ix->pairs.begin(), ix->pairs.end(), name,
                               [](const cst_feature_pair* p, const char* n) { return std::strcmp(p->name, n) < 0; });
    return it != ix->pairs.end() && std::strcmp((*it)->name, name) == 0 ? *it : nullptr;
}

}  // namespace

// Covers the list's own pairs only; a linked list uses its own index. Names are unique within a
// list because feat_set replaces, so the sort meets no ties.
void feat_build_index(cst_features* f) {
    if (!f) return;
    dropIndex(f);
    auto* ix = new cst_feature_index;
    for (cst_feature_pair* p = f->pairs; p; p = p->next) ix->pairs.push_back(p);
    std::sort(ix->pairs.begin(), ix->pairs.end(),
              [](const cst_feature_pair* a, const cst_feature_pair* b) { return std::strcmp(a->name, b->name) < 0; });
    f->index = ix;
}

// The zero-filled block is already a valid empty list, with no pairs, link or index.
cst_features* new_features() { return cst_alloc(cst_features, 1); }

cst_features* new_features_local(void* ctx) {
    cst_features* f = new_features();
    f->ctx = ctx;
    return f;
}

// The linked list and ctx are left alone, as they belong to others.
void delete_features(cst_features* f) {
    if (!f) return;
    cst_feature_pair* p = f->pairs;
    while (p) {
        cst_feature_pair* next = p->next;
        delete_val(p->value);
        cst_free(p);
        p = next;
    }
    delete_val(f->owned_strings);
    dropIndex(f);
    cst_free(f);
}

int feat_present(const cst_features* f, const char* name) { return feat_val(f, name) ? 1 : 0; }

// The nearest list wins: if f has x = 1 and its linked list has x = 2 and y = 3, x gives 1 and y
// gives 3. Links must not form a cycle, or a missing name would loop forever.
const cst_val* feat_val(const cst_features* f, const char* name) {
    for (; f; f = f->linked)
        if (const cst_feature_pair* p = f->index ? findIndexed(f->index, name) : findOwn(f, name)) return p->value;
    return nullptr;
}

int32_t feat_int(const cst_features* f, const char* name) { return val_int(feat_val(f, name)); }
float feat_float(const cst_features* f, const char* name) { return val_float(feat_val(f, name)); }
const char* feat_string(const cst_features* f, const char* name) { return val_string(feat_val(f, name)); }

// The default stands in only for a missing name; a value of another kind still goes to val_int.
int32_t get_param_int(const cst_features* f, const char* name, int32_t def) {
    const cst_val* v = feat_val(f, name);
    return v ? val_int(v) : def;
}
float get_param_float(const cst_features* f, const char* name, float def) {
    const cst_val* v = feat_val(f, name);
    return v ? val_float(v) : def;
}
const char* get_param_string(const cst_features* f, const char* name, const char* def) {
    const cst_val* v = feat_val(f, name);
    return v ? val_string(v) : def;
}
const cst_val* get_param_val(const cst_features* f, const char* name, const cst_val* def) {
    const cst_val* v = feat_val(f, name);
    return v ? v : def;
}

// A null value is refused with a message and leaves the current pair as it was; feat_remove is the
// way to delete one.
void feat_set(cst_features* f, const char* name, const cst_val* v) {
    if (!v) {
        cst_errmsg("cst_features: trying to set a NULL val for feature \"%s\"\n", name);
        return;
    }
    if (!f) return;
    if (cst_feature_pair* p = findOwn(f, name)) {
        // The new reference is taken before the old one is released, because both may be the same
        // value, which could otherwise be freed here.
        val_inc_refcount(v);
        delete_val(p->value);
        p->value = const_cast<cst_val*>(v);
        return;
    }
    // Allocating first means that a failure leaves both list and index unchanged. The index must
    // then go, since feat_val does not fall back to the list when an index misses a name.
    cst_feature_pair* p = cst_alloc(cst_feature_pair, 1);
    dropIndex(f);
    p->name = name;
    p->value = val_inc_refcount(v);
    p->next = f->pairs;
    f->pairs = p;
}

void feat_set_int(cst_features* f, const char* name, int32_t v) { setNew(f, name, int_val(v)); }
void feat_set_float(cst_features* f, const char* name, float v) { setNew(f, name, float_val(v)); }
void feat_set_string(cst_features* f, const char* name, const char* v) { setNew(f, name, string_val(v)); }

int feat_remove(cst_features* f, const char* name) {
    if (!f) return 0;
    // Walking the links rather than the pairs lets the first pair be removed like any other.
    for (cst_feature_pair** link = &f->pairs; *link; link = &(*link)->next) {
        cst_feature_pair* p = *link;
        if (std::strcmp(p->name, name) != 0) continue;
        *link = p->next;
        dropIndex(f);
        delete_val(p->value);
        cst_free(p);
        return 1;
    }
    return 0;
}

int feat_length(const cst_features* f) {
    int n = 0;
    if (f)
        for (const cst_feature_pair* p = f->pairs; p; p = p->next) ++n;
    return n;
}

// Copies only the list's own pairs, not linked ones, and shares names and values. The result
// counts pairs visited, including those that replaced a value.
int feat_copy_into(const cst_features* from, cst_features* to) {
    int n = 0;
    for (const cst_feature_pair* p = from ? from->pairs : nullptr; p; p = p->next, ++n) feat_set(to, p->name, p->value);
    return n;
}

// Replaces any earlier link and takes no ownership, so from must outlive its use through to.
int feat_link_into(const cst_features* from, cst_features* to) {
    to->linked = from;
    return 1;
}

// Gives a string the lifetime of the list, which suits names built at run time. The holder
// releases the copy if cons_val throws.
const char* feat_own_string(cst_features* f, const char* s) {
    cst_val_holder copy(string_val(s));
    f->owned_strings = cons_val(copy.get(), f->owned_strings);
    return copy.release()->sval;
}

// The functions from here on forward their arguments unchanged, so the rules of the functions they
// call apply.
int32_t flite_get_param_int(const cst_features* f, const char* name, int32_t def) { return get_param_int(f, name, def); }
float flite_get_param_float(const cst_features* f, const char* name, float def) { return get_param_float(f, name, def); }
const char* flite_get_param_string(const cst_features* f, const char* name, const char* def) { return get_param_string(f, name, def); }
const cst_val* flite_get_param_val(const cst_features* f, const char* name, const cst_val* def) { return get_param_val(f, name, def); }
void flite_feat_set_int(cst_features* f, const char* name, int32_t v) { feat_set_int(f, name, v); }
void flite_feat_set_float(cst_features* f, const char* name, float v) { feat_set_float(f, name, v); }
void flite_feat_set_string(cst_features* f, const char* name, const char* v) { feat_set_string(f, name, v); }
void flite_feat_set(cst_features* f, const char* name, const cst_val* v) { feat_set(f, name, v); }
int flite_feat_remove(cst_features* f, const char* name) { return feat_remove(f, name); }
