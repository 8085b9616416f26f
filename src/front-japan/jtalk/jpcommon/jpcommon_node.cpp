// One word of the label builder's list.
#include "front-japan/jtalk/jpcommon/jpcommon.h"

// Assigning a value-initialised node resets every member in one step, including those without a
// setter here, such as string.
void JPCommonNode_initialize(JPCommonNode* node) {
    if (!node) return;
    *node = JPCommonNode{};
}

// Null is stored as empty text, because a std::string must not be assigned from a null pointer.
// The next three setters follow the same rule; the node pointer itself is not checked.
void JPCommonNode_set_pron(JPCommonNode* node, const char* str) { node->pron = str ? str : ""; }
void JPCommonNode_set_pos(JPCommonNode* node, const char* str) { node->pos = str ? str : ""; }
void JPCommonNode_set_ctype(JPCommonNode* node, const char* str) { node->ctype = str ? str : ""; }
void JPCommonNode_set_cform(JPCommonNode* node, const char* str) { node->cform = str ? str : ""; }
void JPCommonNode_set_acc(JPCommonNode* node, int acc) { node->acc = acc; }
void JPCommonNode_set_chain_flag(JPCommonNode* node, int flag) { node->chain_flag = flag; }

// The text getters return a pointer into the node's own string, so it is good only until that
// field changes or the node is freed.
const char* JPCommonNode_get_pron(const JPCommonNode* node) { return node->pron.c_str(); }
const char* JPCommonNode_get_pos(const JPCommonNode* node) { return node->pos.c_str(); }
const char* JPCommonNode_get_ctype(const JPCommonNode* node) { return node->ctype.c_str(); }
const char* JPCommonNode_get_cform(const JPCommonNode* node) { return node->cform.c_str(); }
int JPCommonNode_get_acc(const JPCommonNode* node) { return node->acc; }
int JPCommonNode_get_chain_flag(const JPCommonNode* node) { return node->chain_flag; }

// Copies field by field, not the whole struct, so other members of dst, such as string, keep their
// values.
void JPCommonNode_copy(JPCommonNode* dst, const JPCommonNode* src) {
    dst->pron = src->pron;
    dst->pos = src->pos;
    dst->ctype = src->ctype;
    dst->cform = src->cform;
    dst->acc = src->acc;
    dst->chain_flag = src->chain_flag;
}

// A null node or stream prints nothing. Accent 1 with flag 0 ends the line in ",1,0".
void JPCommonNode_fprint(const JPCommonNode* node, FILE* fp) {
    if (!node || !fp) return;
    std::fprintf(fp, "%s,%s,%s,%s,%d,%d\n", node->pron.c_str(), node->pos.c_str(), node->ctype.c_str(),
                 node->cform.c_str(), node->acc, node->chain_flag);
}

void JPCommonNode_print(const JPCommonNode* node) { JPCommonNode_fprint(node, stdout); }

// Resets the contents only; the node itself stays allocated.
void JPCommonNode_clear(JPCommonNode* node) { JPCommonNode_initialize(node); }
