/*
 * Resolves feature paths against items and registers functions that stand behind feature names. A
 * path is first cut into parts in a stack buffer, then walk follows the steps from the starting
 * item, and ffeature_name reads the last part at the item reached. Failure takes two forms: a walk
 * that runs out of items gives the shared "0" value, while an unknown step or too many parts gives
 * null. path_to_item uses the same walk but treats the last part as a step too.
 */
#include "front-english/cst_ffeature.h"

#include <cstring>

namespace {

constexpr cst_val kDefault = cst_const_string("0");

// A path split into its parts, in a fixed buffer.
struct SplitPath {
    char buf[CST_FFEATURE_MAX_PATH + 1];
    // These point into buf, so they live as long as this object, and a copy of it would still
    // point into the original.
    const char* parts[CST_FFEATURE_MAX_PARTS + 1];
    int count = 0;
    bool refused = false;

    explicit SplitPath(const char* path) {
        size_t n = 0;
        while (n < CST_FFEATURE_MAX_PATH && path[n] != '\0') {
            buf[n] = path[n];
            ++n;
        }
        buf[n] = '\0';
        parts[count++] = buf;
        for (size_t i = 0; i < n; ++i) {
            // Separators are overwritten with terminators in place. "R:Word.n.gpos" yields R,
            // Word, n and gpos; two separators in a row yield an empty part, which classify
            // reports as Unknown.
            if (buf[i] != '.' && buf[i] != ':') continue;
            buf[i] = '\0';
            // The array has one slot beyond the part limit, kept for the closing null, so a
            // hundredth part sets refused instead of being stored.
            if (count == CST_FFEATURE_MAX_PARTS) {
                refused = true;
                break;
            }
            parts[count++] = buf + i + 1;
        }
        parts[count] = nullptr;
    }
};

enum class Step { Item, NoItem, Unknown };

enum class Directive { Next, Prev, NextNext, PrevPrev, Parent, Daughter, DaughterN, Relation, Unknown };

// Recognises a step by its exact text (called for every part of every path, so without strcmp chains).
Directive classify(const char* p) {
    switch (p[0]) {
        case 'n':
            if (p[1] == '\0') return Directive::Next;
            if (p[1] == 'n' && p[2] == '\0') return Directive::NextNext;
            break;
        case 'p':
            if (p[1] == '\0') return Directive::Prev;
            if (p[1] == 'p' && p[2] == '\0') return Directive::PrevPrev;
            if (std::strcmp(p, "parent") == 0) return Directive::Parent;
            break;
        case 'd':
            if (std::strncmp(p, "daughter", 8) == 0) {
                if (p[8] == '\0' || (p[8] == '1' && p[9] == '\0')) return Directive::Daughter;
                if (p[8] == 'n' && p[9] == '\0') return Directive::DaughterN;
            }
            break;
        case 'R':
            if (p[1] == '\0') return Directive::Relation;
            break;
        default: break;
    }
    return Directive::Unknown;
}

// Applies the steps parts[0 .. last) to *item; "R" consumes the following part.
Step walk(const cst_item*& item, const SplitPath& sp, int last) {
    for (int i = 0; i < last; ++i) {
        const char* p = sp.parts[i];
        const cst_item* next = nullptr;
        switch (classify(p)) {
            case Directive::Next: next = item_next(item); break;
            case Directive::Prev: next = item_prev(item); break;
            // item_next and item_prev accept null, so a missing first neighbour simply gives null
            // here.
            case Directive::NextNext: next = item_next(item_next(item)); break;
            case Directive::PrevPrev: next = item_prev(item_prev(item)); break;
            case Directive::Parent: next = item_parent(item); break;
            case Directive::Daughter: next = item_daughter(item); break;
            case Directive::DaughterN: next = item_last_daughter(item); break;
            case Directive::Relation:
                // R needs a relation name among the steps. ffeature leaves out the last part, so
                // "R:Word" has one step and ends here as NoItem; path_to_item passes both parts
                // and goes on to look up Word.
                if (i + 1 >= last) return Step::NoItem;
                next = item_as(item, sp.parts[++i]);
                break;
            case Directive::Unknown:
                cst_errmsg("ffeature: unknown directive \"%s\" ignored\n", p);
                return Step::Unknown;
        }
        // item moves on after a step succeeds, so the next step starts from a non-null item.
        if (!next) return Step::NoItem;
        item = next;
    }
    return Step::Item;
}

bool refuse(const SplitPath& sp, const char* path) {
    if (!sp.refused) return false;
    cst_errmsg("ffeature: path of more than %d parts refused: \"%.40s...\"\n", CST_FFEATURE_MAX_PARTS, path);
    return true;
}

}  // namespace

const cst_val* ffeature_default_val() { return &kDefault; }

cst_item* path_to_item(const cst_item* item, const char* path) {
    const SplitPath sp(path);
    if (refuse(sp, path) || !item) return nullptr;
    const cst_item* at = item;
    return walk(at, sp, sp.count) == Step::Item ? const_cast<cst_item*>(at) : nullptr;
}

const cst_val* ffeature(const cst_item* item, const char* path) {
    const SplitPath sp(path);
    if (refuse(sp, path)) return nullptr;
    if (!item) return &kDefault;
    const cst_item* at = item;
    switch (walk(at, sp, sp.count - 1)) {
        case Step::Unknown: return nullptr;
        case Step::NoItem: return &kDefault;
        case Step::Item: break;
    }
    // (A path whose last steps are "R" and a relation name ran out of steps above: no item.)
    return ffeature_name(at, sp.parts[sp.count - 1]);
}

const cst_val* ffeature_name(const cst_item* at, const char* name) {
    if (!at) return &kDefault;
    if (const cst_utterance* u = item_utt(at)) {
        // A registered function wins over a stored feature of the same name; its null result
        // becomes "0" and does not fall back to the stored one. An item without an utterance goes
        // straight to its stored features.
        if (const cst_val* fv = feat_val(u->feature_functions, name)) {
            const cst_val* r = val_ffunc(fv)(at);
            return r ? r : &kDefault;
        }
    }
    const cst_val* v = item_feat(at, name);
    return v ? v : &kDefault;
}

const char* ffeature_string(const cst_item* item, const char* path) { return val_string(ffeature(item, path)); }
int ffeature_int(const cst_item* item, const char* path) { return val_int(ffeature(item, path)); }
float ffeature_float(const cst_item* item, const char* path) { return val_float(ffeature(item, path)); }

void ff_register(cst_features* list, const char* name, cst_ffunction f) {
    if (feat_present(list, name)) cst_errmsg("warning: ffunction %s redefined\n", name);
    // The holder covers the new value in case feat_set throws. Once the list has its reference,
    // release keeps the holder from deleting the value.
    cst_val_holder v(ffunc_val(f));
    feat_set(list, name, v.get());
    v.release();
}

int ff_unregister(cst_features* list, const char* name) { return feat_remove(list, name); }

const char* flite_ffeature_string(const cst_item* item, const char* path) { return ffeature_string(item, path); }
int flite_ffeature_int(const cst_item* item, const char* path) { return ffeature_int(item, path); }
float flite_ffeature_float(const cst_item* item, const char* path) { return ffeature_float(item, path); }
const cst_val* flite_ffeature(const cst_item* item, const char* path) { return ffeature(item, path); }
cst_item* flite_path_to_item(const cst_item* item, const char* path) { return path_to_item(item, path); }
