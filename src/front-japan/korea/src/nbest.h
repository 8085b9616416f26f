// Enumeration of the segmentations of an analysed sentence in order of increasing total cost.
//
// A best-first search from the sentence-end node back to the sentence-begin node over the edges that
// the search kept; its estimate is exact (the accumulated cost the forward search left in each node),
// so answers come out cheapest first, each once. Ties are broken by the binary heap's rules below, which
// decide the order of answers of equal cost.
#pragma once

#include <cstdint>
#include <vector>

#include "front-japan/korea/src/free_list.h"
#include "front-japan/korea/src/krmecab_types.h"

namespace KrMeCab {

class Lattice;

class NBestGenerator {
 public:
  struct QueueElement {
    Krmecab_node_t* node;
    QueueElement* next;  // the element this one was expanded from (toward the sentence end)
    std::int64_t fx;     // node cost + gx: the total of every path through this state
    std::int64_t gx;     // edge costs from the sentence end back to this node
  };

  NBestGenerator() : freelist_(512) {}
  virtual ~NBestGenerator() = default;

  // Starts an enumeration over the lattice's current analysis. Always true.
  bool set(Lattice* lattice);
  // Links the next answer into the lattice's nodes; false when none is left.
  bool next();

 private:
  void push(QueueElement* element);
  QueueElement* pop();

  std::vector<QueueElement*> agenda_;  // binary heap, smallest fx on top
  FreeList<QueueElement> freelist_;
};

}  // namespace KrMeCab
