/*
 * Creates, extends and frees relations, each a doubly linked list of items with a name and
 * features. Both insertion functions have new_item_relation build the item, then splice it in at
 * one end; on an empty list the item becomes head and tail at once.
 */
#include "front-english/cst_string.h"
#include "front-english/cst_utterance.h"

cst_relation* new_relation(const char* name, cst_utterance* u) {
    cst_relation* r = cst_alloc(cst_relation, 1);
    // If the name or the features cannot be made, the partly built record is freed before the
    // exception goes on.
    try {
        r->name = cst_strdup(name);
        r->features = new_features();
    } catch (...) {
        cst_free(r->name);
        cst_free(r);
        throw;
    }
    r->utterance = u;
    return r;
}

void delete_relation(cst_relation* r) {
    if (!r) return;
    cst_item* p = r->head;
    while (p) {
        // Read before delete_item(p), after which p must not be used.
        cst_item* next = p->next;
        delete_item(p);
        p = next;
    }
    delete_features(r->features);
    cst_free(r->name);
    cst_free(r);
}

cst_item* relation_head(const cst_relation* r) { return r ? r->head : nullptr; }
cst_item* relation_tail(const cst_relation* r) { return r ? r->tail : nullptr; }
const char* relation_name(const cst_relation* r) { return r ? r->name : "NoName"; }

cst_item* relation_append(cst_relation* r, cst_item* li) {
    cst_item* ni = new_item_relation(r, li);
    if (!r->head) {
        r->head = r->tail = ni;
    } else {
        r->tail->next = ni;
        ni->prev = r->tail;
        r->tail = ni;
    }
    return ni;
}

cst_item* relation_prepend(cst_relation* r, cst_item* li) {
    cst_item* ni = new_item_relation(r, li);
    if (!r->head) {
        r->head = r->tail = ni;
    } else {
        ni->next = r->head;
        r->head->prev = ni;
        r->head = ni;
    }
    return ni;
}
