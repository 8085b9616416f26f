// The working state of one sentence: the sentence, the nodes that begin and end at every byte position,
// the request type, constraints for partial input, the node pools and the output text.
//
// The tokenizer fills a lattice, the search links its best path, the N-best generator steps through
// further answers and the writer renders it. A lattice belongs to one thread at a time. Text results and
// nodes stay valid until the next set_sentence(), clear() or deletion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "front-japan/korea/src/krmecab_types.h"

namespace KrMeCab {

class Writer;
class StringBuffer;
template <class N, class P>
class Allocator;
using NodeAllocator = Allocator<Krmecab_node_t, Krmecab_path_t>;

class Lattice {
 public:
  virtual ~Lattice() = default;

  virtual void clear() = 0;
  virtual bool is_available() const = 0;
  virtual Krmecab_node_t* bos_node() const = 0;
  virtual Krmecab_node_t* eos_node() const = 0;
  // The node-list arrays (size() + 4 entries after set_sentence; null before).
  virtual Krmecab_node_t** begin_nodes() const = 0;
  virtual Krmecab_node_t** end_nodes() const = 0;
  // The list at one position; null for a position past the arrays.
  virtual Krmecab_node_t* end_nodes(std::size_t pos) const = 0;
  virtual Krmecab_node_t* begin_nodes(std::size_t pos) const = 0;
  virtual const char* sentence() const = 0;
  virtual void set_sentence(const char* sentence) = 0;
  virtual void set_sentence(const char* sentence, std::size_t len) = 0;
  virtual std::size_t size() const = 0;
  virtual void set_Z(double Z) = 0;
  virtual double Z() const = 0;
  virtual void set_theta(float theta) = 0;
  virtual float theta() const = 0;
  // One N-best step: links the next answer; false when none is left or N-best was not requested.
  virtual bool next() = 0;
  virtual int request_type() const = 0;
  virtual bool has_request_type(int request_type) const = 0;
  virtual void set_request_type(int request_type) = 0;
  virtual void add_request_type(int request_type) = 0;
  virtual void remove_request_type(int request_type) = 0;
  virtual NodeAllocator* allocator() const = 0;
  virtual Krmecab_node_t* newNode() = 0;
  // Text of the whole result, of one node, of up to N answers; null on failure (see what()).
  virtual const char* toString() = 0;
  virtual const char* toString(const Krmecab_node_t* node) = 0;
  virtual const char* enumNBestAsString(std::size_t N) = 0;
  virtual const char* toString(char* out, std::size_t out_size) = 0;
  virtual const char* toString(const Krmecab_node_t* node, char* out, std::size_t out_size) = 0;
  virtual const char* enumNBestAsString(std::size_t N, char* out, std::size_t out_size) = 0;
  virtual bool has_constraint() const = 0;
  // Constraint readers give 0 / null for a position without one, also past the sentence.
  virtual int boundary_constraint(std::size_t pos) const = 0;
  virtual const char* feature_constraint(std::size_t pos) const = 0;
  // Positions past size() + 3 are ignored.
  virtual void set_boundary_constraint(std::size_t pos, int boundary_constraint_type) = 0;
  virtual void set_feature_constraint(std::size_t begin_pos, std::size_t end_pos,
                                      const char* feature) = 0;
  // Rebuilds the lattice from text in the plain output form (surface TAB feature lines, "EOS").
  virtual void set_result(const char* result) = 0;
  virtual const char* what() const = 0;
  virtual void set_what(const char* str) = 0;
  // Keeps `owner` (what the nodes point into: the search object and its images) alive until the next
  // set_sentence(), clear() or deletion, so that a result outlives a swap of its model's search.
  virtual void keep_alive(std::shared_ptr<const void> owner) = 0;

  static Lattice* create();
};

// A lattice without a writer (output in the plain form).
Lattice* createLattice();
void deleteLattice(Lattice* lattice);

// A lattice whose output goes through `writer` (the model's; it must outlive the lattice).
std::unique_ptr<Lattice> makeLattice(const Writer* writer);

// The constraint test for a candidate word of a sentence with constraints.
bool is_valid_node(const Lattice& lattice, const Krmecab_node_t& node);

}  // namespace KrMeCab
