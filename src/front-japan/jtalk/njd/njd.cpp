// The word list: appending, silent-word removal, size, clearing and the print forms.
#include <cstdio>
#include <string>
#include <string_view>

#include "front-japan/jtalk/njd/njd.h"

NJD::~NJD() { NJD_clear(this); }

// Only nulls the pointers and frees nothing, so a filled list must go through NJD_clear first, as
// NJD_refresh does.
void NJD_initialize(NJD* njd) {
  if (njd == nullptr) return;
  njd->head = nullptr;
  njd->tail = nullptr;
}

void NJD_push_node(NJD* njd, NJDNode* node) {
  if (njd == nullptr || node == nullptr) return;
  if (njd->head == nullptr) {
    njd->head = node;
    node->prev = nullptr;
  } else {
    njd->tail->next = node;
    node->prev = njd->tail;
  }
  // The node may head a chain: for a compound of three, tail must become the third. The links
  // inside the chain are taken as they are.
  NJDNode* last = node;
  while (last->next != nullptr) last = last->next;
  njd->tail = last;
}

void NJD_remove_node(NJD* njd, NJDNode* node) {
  if (njd == nullptr || node == nullptr) return;
  // Read before the delete below. Removing the only node takes both else branches, leaving head
  // and tail null.
  NJDNode* const next = node->next;
  if (node->prev != nullptr) {
    node->prev->next = next;
  } else {
    njd->head = next;
  }
  if (next != nullptr) {
    next->prev = node->prev;
  } else {
    njd->tail = node->prev;
  }
  delete node;
}

void NJD_remove_silent_node(NJD* njd) {
  if (njd == nullptr) return;
  NJDNode* node = njd->head;
  while (node != nullptr) {
    // Saved first, because the removal frees the node.
    NJDNode* const next = node->next;
    // The getter returns "*" for an unset field, so empty and literal "*" pronunciations both go.
    if (NJDNode_get_pron(node) == "*") NJD_remove_node(njd, node);
    node = next;
  }
}

int NJD_get_size(const NJD* njd) {
  int size = 0;
  if (njd == nullptr) return size;
  for (const NJDNode* node = njd->head; node != nullptr; node = node->next) ++size;
  return size;
}

void NJD_clear(NJD* njd) {
  if (njd == nullptr) return;
  NJDNode* node = njd->head;
  while (node != nullptr) {
    NJDNode* const next = node->next;
    delete node;
    node = next;
  }
  // With both pointers null, a second clear or the destructor finds nothing to free again.
  njd->head = nullptr;
  njd->tail = nullptr;
}

void NJD_refresh(NJD* njd) {
  NJD_clear(njd);
  NJD_initialize(njd);
}

void NJD_fprint(const NJD* njd, FILE* fp) {
  if (njd == nullptr || fp == nullptr) return;
  for (const NJDNode* node = njd->head; node != nullptr; node = node->next) NJDNode_fprint(node, fp);
}

void NJD_print(const NJD* njd) { NJD_fprint(njd, stdout); }

void NJD_sprint(const NJD* njd, std::string& buffer, std::string_view separator) {
  // Emptied before the null check, so a null list yields empty text; NJDNode_sprint then appends.
  buffer.clear();
  if (njd == nullptr) return;
  for (const NJDNode* node = njd->head; node != nullptr; node = node->next)
    NJDNode_sprint(node, buffer, separator);
}
