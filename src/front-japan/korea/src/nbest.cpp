/*
 * Steps through the answers of an analysed lattice with a heap of partial paths that grow from the
 * sentence end toward its beginning. set() seeds the heap with the end node and must come before
 * next(), which pops and expands paths until one reaches the beginning, then writes it into the
 * nodes' links over the previous answer. Popped elements stay in the pool until the next set(),
 * because longer paths still refer to them.
 */
#include "front-japan/korea/src/nbest.h"

#include "front-japan/korea/src/lattice.h"

namespace KrMeCab {

// Pushing 5 onto 3, 8, 9 starts at index 3, moves 8 down from index 1 and stops below 3, giving 3,
// 5, 9, 8.
void NBestGenerator::push(QueueElement* element) {
  std::size_t i = agenda_.size();
  agenda_.push_back(element);
  while (i > 0) {
    const std::size_t parent = (i - 1) / 2;
    if (!(agenda_[parent]->fx > element->fx)) break;
    agenda_[i] = agenda_[parent];
    i = parent;
  }
  agenda_[i] = element;
}

NBestGenerator::QueueElement* NBestGenerator::pop() {
  QueueElement* top = agenda_.front();
  QueueElement* last = agenda_.back();
  agenda_.pop_back();
  const std::size_t n = agenda_.size();  // the heap without the last element
  if (n == 0) return top;
  std::size_t hole = 0;
  // Move the smaller child (the right one on equal fx) into the hole while both children exist.
  while (2 * hole + 2 < n) {
    const std::size_t left = 2 * hole + 1;
    const std::size_t right = left + 1;
    const std::size_t child = agenda_[left]->fx < agenda_[right]->fx ? left : right;
    agenda_[hole] = agenda_[child];
    hole = child;
  }
  if (2 * hole + 1 < n) {
    agenda_[hole] = agenda_[2 * hole + 1];
    hole = 2 * hole + 1;
  }
  // Re-insert the former last element from the hole upward.
  while (hole > 0) {
    const std::size_t parent = (hole - 1) / 2;
    if (!(agenda_[parent]->fx > last->fx)) break;
    agenda_[hole] = agenda_[parent];
    hole = parent;
  }
  agenda_[hole] = last;
  return top;
}

bool NBestGenerator::set(Lattice* lattice) {
  freelist_.free();
  agenda_.clear();
  QueueElement* eos = freelist_.alloc();
  eos->node = lattice ? lattice->eos_node() : nullptr;
  eos->next = nullptr;
  eos->fx = 0;
  eos->gx = 0;
  if (eos->node) push(eos);
  return true;
}

bool NBestGenerator::next() {
  while (!agenda_.empty()) {
    QueueElement* top = pop();
    Krmecab_node_t* rnode = top->node;
    if (rnode->status == MECAB_BOS_NODE) {
      for (QueueElement* n = top; n->next; n = n->next) {
        n->node->next = n->next->node;
        n->next->node->prev = n->node;
      }
      return true;
    }
    for (Krmecab_path_t* path = rnode->lpath; path; path = path->lnext) {
      QueueElement* e = freelist_.alloc();
      e->node = path->lnode;
      // With a gx of 100 so far, an edge cost of 30 and a left node cost of 500, the new gx is 130
      // and fx is 630.
      e->gx = path->cost + top->gx;
      e->fx = path->lnode->cost + path->cost + top->gx;
      e->next = top;
      push(e);
    }
  }
  return false;
}

}  // namespace KrMeCab
