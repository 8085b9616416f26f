/*
 * Builds and edits the lists and trees of items that make up relations, and lets items in
 * different relations share one set of contents. The contents hold the features plus a relations
 * list, which maps a relation's name to the item standing there and doubles as a reference count.
 * Siblings are linked by prev and next, and the first sibling alone carries the up link to the
 * parent. Insertions go through new_item_relation; deletion hands the links over before it lets
 * the contents go.
 */
#include <cstring>

#include "front-english/cst_utterance.h"

namespace {

bool inRelation(const cst_item* candidate, const cst_relation* r) {
    return candidate && candidate->relation == r;
}

}  // namespace

cst_item* new_item_relation(cst_relation* r, cst_item* li) {
    cst_item* ni = cst_alloc(cst_item, 1);
    // Set first because item_contents_set files the item under the relation's name. The links are
    // not touched, so callers count on cst_alloc returning zeroed memory.
    ni->relation = r;
    try {
        item_contents_set(ni, li);
    } catch (...) {
        // If feat_set was what failed, the contents are attached but not yet registered; this
        // frees them when no other relation uses them.
        item_unref_contents(ni);
        cst_free(ni);
        throw;
    }
    return ni;
}

void item_contents_set(cst_item* item, cst_item* li) {
    cst_item_contents* c = li ? li->contents : nullptr;
    bool fresh = false;
    if (!c) {
        c = cst_alloc(cst_item_contents, 1);
        fresh = true;
        try {
            c->features = new_features();
            c->relations = new_features();
        } catch (...) {
            // An exception means relations was not assigned, so features is the one list there may
            // be to delete.
            delete_features(c->features);
            cst_free(c);
            throw;
        }
    }
    // Checked before anything is detached: dropping contents that this item alone holds would free
    // them before they could be attached again.
    if (c == item->contents) return;
    cst_val* v;
    try {
        // Made before the old contents are dropped, so a failure here leaves the item as it was.
        v = item_val(item);
    } catch (...) {
        if (fresh) {
            delete_features(c->features);
            delete_features(c->relations);
            cst_free(c);
        }
        throw;
    }
    cst_val_holder hold(v);
    item_unref_contents(item);
    item->contents = c;
    feat_set(c->relations, item->relation->name, v);
    hold.release();
}

void item_unref_contents(cst_item* item) {
    if (!item || !item->contents) return;
    cst_item_contents* c = item->contents;
    feat_remove(c->relations, item->relation->name);
    // An empty relations list means no item is registered for these contents any longer.
    if (c->relations->pairs == nullptr) {
        delete_features(c->features);
        delete_features(c->relations);
        cst_free(c);
    }
    item->contents = nullptr;
}

cst_item* item_append(cst_item* li, cst_item* ni) {
    // An item of this same relation is refused with null; a null ni passes and gets new contents
    // of its own.
    if (inRelation(ni, li->relation)) return nullptr;
    cst_item* rni = new_item_relation(li->relation, ni);
    rni->next = li->next;
    if (li->next) li->next->prev = rni;
    rni->prev = li;
    li->next = rni;
    if (li->relation->tail == li) li->relation->tail = rni;
    return rni;
}

cst_item* item_prepend(cst_item* li, cst_item* ni) {
    if (inRelation(ni, li->relation)) return nullptr;
    cst_item* rni = new_item_relation(li->relation, ni);
    rni->prev = li->prev;
    if (li->prev) li->prev->next = rni;
    rni->next = li;
    li->prev = rni;
    // The up link moves to the new first sibling. Left on li, it would be missed by item_parent,
    // which reads it at the front of the list.
    if (li->up) {
        li->up->down = rni;
        rni->up = li->up;
        li->up = nullptr;
    }
    if (li->relation->head == li) li->relation->head = rni;
    return rni;
}

cst_item* item_add_daughter(cst_item* parent, cst_item* nd) {
    if (cst_item* last = item_last_daughter(parent)) return item_append(last, nd);
    if (inRelation(nd, parent->relation)) {
        cst_errmsg("item_add_daughter: already in relation\n");
        return nullptr;
    }
    cst_item* rnd = new_item_relation(parent->relation, nd);
    rnd->up = parent;
    parent->down = rnd;
    return rnd;
}

void delete_item(cst_item* item) {
    if (!item) return;
    // Hands the parent link to the next sibling: with A and B under P, deleting A makes B->up
    // point to P and, below, P->down point to B.
    if (item->next) {
        item->next->prev = item->prev;
        item->next->up = item->up;
    }
    if (item->prev) item->prev->next = item->next;
    if (item->up) item->up->down = item->next;
    if (item->relation) {
        if (item->relation->head == item) item->relation->head = item->next;
        if (item->relation->tail == item) item->relation->tail = item->prev;
    }
    // Daughters are deleted one by one, each time the current first one; the subtree depth is small
    // (token, word, syllable, segment).
    for (cst_item* d = item->down; d;) {
        cst_item* next = d->next;
        delete_item(d);
        d = next;
    }
    // The features survive if the contents are still registered in another relation.
    item_unref_contents(item);
    cst_free(item);
}

cst_item* item_next(const cst_item* item) { return item ? item->next : nullptr; }
cst_item* item_prev(const cst_item* item) { return item ? item->prev : nullptr; }
cst_item* item_daughter(const cst_item* item) { return item ? item->down : nullptr; }

cst_item* item_last_daughter(const cst_item* item) {
    cst_item* d = item_daughter(item);
    while (d && d->next) d = d->next;
    return d;
}

cst_item* item_nth_daughter(const cst_item* item, int n) {
    cst_item* d = item_daughter(item);
    // n counts from zero: 0 gives the first daughter, 2 the third, and a number past the end null.
    for (int i = 1; d && i <= n; ++i) d = d->next;
    return d;
}

cst_item* item_parent(const cst_item* item) {
    // Walks back to the sibling that carries up, so the cost grows with the item's position.
    const cst_item* p = item;
    while (p && p->prev) p = p->prev;
    return p ? p->up : nullptr;
}

cst_item* item_as(const cst_item* item, const char* relname) {
    if (!item || !item->contents) return nullptr;
    // Finds the item that item_contents_set filed under relname; null when these contents have no
    // place there.
    const cst_val* v = feat_val(item->contents->relations, relname);
    return v ? val_item(v) : nullptr;
}

cst_utterance* item_utt(const cst_item* item) {
    return item && item->relation ? item->relation->utterance : nullptr;
}

int item_equal(const cst_item* a, const cst_item* b) {
    if (a == b) return 1;
    if (!a || !b) return 0;
    // Items of different relations count as equal when they share contents.
    return a->contents == b->contents ? 1 : 0;
}

cst_features* item_feats(const cst_item* item) {
    return item && item->contents ? item->contents->features : nullptr;
}

int item_feat_present(const cst_item* item, const char* name) { return feat_present(item_feats(item), name); }
int item_feat_remove(const cst_item* item, const char* name) { return feat_remove(item_feats(item), name); }
const cst_val* item_feat(const cst_item* item, const char* name) { return feat_val(item_feats(item), name); }
int32_t item_feat_int(const cst_item* item, const char* name) { return feat_int(item_feats(item), name); }
float item_feat_float(const cst_item* item, const char* name) { return feat_float(item_feats(item), name); }
const char* item_feat_string(const cst_item* item, const char* name) { return feat_string(item_feats(item), name); }
// The item can be const because the write goes to the shared contents; a value set through one
// relation is seen through the others.
void item_set(const cst_item* item, const char* name, const cst_val* v) { feat_set(item_feats(item), name, v); }
void item_set_int(const cst_item* item, const char* name, int32_t v) { feat_set_int(item_feats(item), name, v); }
void item_set_float(const cst_item* item, const char* name, float v) { feat_set_float(item_feats(item), name, v); }
void item_set_string(const cst_item* item, const char* name, const char* v) { feat_set_string(item_feats(item), name, v); }
