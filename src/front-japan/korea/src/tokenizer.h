// Lattice construction: the nodes that begin at one byte position of a sentence (dictionary words and
// unknown-word candidates by character category, after skipping white space), the sentence-begin and
// sentence-end nodes, and the per-lattice pools the nodes come from.
//
// A tokenizer is opened once per model on one image set and then only read: several lattices may be
// filled from it on several threads. It reads the images in place; nodes point into them.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "front-japan/korea/src/char_property.h"
#include "front-japan/korea/src/dictionary.h"
#include "front-japan/korea/src/free_list.h"
#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/krmecab_types.h"
#include "front-japan/korea/src/nbest.h"
#include "front-japan/korea/src/utils.h"

namespace KrMeCab {

class Lattice;
class Param;

// Per-lattice pools: nodes (zeroed, numbered from 0 per sentence), edges, sentence and feature copies,
// the N-best generator, the partial-input buffer and the dictionary search results.
template <class N, class P>
class Allocator {
 public:
  static constexpr std::size_t kResults = 512;

  Allocator() : node_freelist_(512) {}
  virtual ~Allocator() = default;
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;

  N* newNode() {
    N* node = node_freelist_.alloc();
    clear_record(node);
    node->id = static_cast<decltype(node->id)>(id_++);
    return node;
  }

  P* newPath() {
    if (!path_freelist_) path_freelist_ = std::make_unique<FreeList<P>>(2048);
    P* path = path_freelist_->alloc();
    clear_record(path);
    return path;
  }

  // A copy of `n` bytes with a NUL after them, valid until free().
  char* strdup(const char* str, std::size_t n) {
    if (!char_freelist_) char_freelist_ = std::make_unique<ChunkFreeList<char>>(8192);
    return char_freelist_->copy(str, n);
  }
  char* alloc(std::size_t n) {
    if (!char_freelist_) char_freelist_ = std::make_unique<ChunkFreeList<char>>(8192);
    return char_freelist_->alloc(n);
  }

  NBestGenerator* nbest_generator() {
    if (!nbest_generator_) nbest_generator_ = std::make_unique<NBestGenerator>();
    return nbest_generator_.get();
  }

  // A buffer of at least `size` bytes for partial input (its content is the caller's).
  char* partial_buffer(std::size_t size) {
    partial_buffer_.resize(size);
    return partial_buffer_.data();
  }

  Dictionary::result_type* mutable_results() { return results_.data(); }

  std::size_t results_size() const { return kResults; }

  // Rewinds every pool for the next sentence; nothing is released.
  void free() {
    id_ = 0;
    node_freelist_.free();
    if (path_freelist_) path_freelist_->free();
    if (char_freelist_) char_freelist_->free();
  }

 private:
  // Zeroes one pooled record. Copying a zero record of known size compiles to a few vector stores;
  // a memset of the same size becomes a string instruction that costs far more per node.
  template <class T>
  static void clear_record(T* record) {
    static const T zero{};
    std::memcpy(static_cast<void*>(record), &zero, sizeof(T));
  }

  std::size_t id_ = 0;
  FreeList<N> node_freelist_;
  std::unique_ptr<FreeList<P>> path_freelist_;
  std::unique_ptr<ChunkFreeList<char>> char_freelist_;
  std::unique_ptr<NBestGenerator> nbest_generator_;
  std::vector<char> partial_buffer_;
  std::array<Dictionary::result_type, kResults> results_;  // written by each search before use
};

template <class N, class P>
class Tokenizer {
 public:
  Tokenizer() = default;
  virtual ~Tokenizer() { close(); }
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // Opens the unknown-word dictionary, the character categories and the system dictionary of
  // `images` (names from "dicdir"), reads "bos-feature", "unk-feature", "max-grouping-size".
  bool open(const Param& param, const DictionaryImages& images);
  void close();

  // The nodes that begin at `begin` (chained through begin_next, the node made last first), or null.
  // The sentence is the byte range [begin, end) — nothing at or past `end` is read. The constrained
  // form honours the lattice's boundary and feature constraints (partial input); it needs the lattice.
  // A failed constrained lookup (no candidate and no feature constraint to fall back on) sets
  // *failed and the lattice's error text and returns null.
  template <bool IsPartial>
  N* lookup(const char* begin, const char* end, Allocator<N, P>* allocator, Lattice* lattice,
            bool* failed = nullptr) const;

  N* getBOSNode(Allocator<N, P>* allocator) const;
  N* getEOSNode(Allocator<N, P>* allocator) const;

  const Krmecab_dictionary_info_t* dictionary_info() const {
    return dictionary_info_.empty() ? nullptr : &dictionary_info_.front();
  }
  const CharProperty& property() const { return property_; }

  const char* what() { return what_.str(); }

 private:
  // Prepends one node per unknown-word template of `category` for the span [begin2, end_pos).
  template <bool IsPartial>
  void add_unknown(std::size_t category, const char* begin, const char* begin2, const char* end_pos,
                   Allocator<N, P>* allocator, Lattice* lattice, N** result) const;
  template <bool IsPartial>
  void prepend(N* node, Lattice* lattice, N** result) const;

  std::vector<std::unique_ptr<Dictionary>> dic_;
  Dictionary unkdic_;
  std::string bos_feature_;
  std::string unk_feature_;  // empty: the templates' own features
  std::vector<std::pair<const Token*, std::size_t>> unk_tokens_;
  std::vector<Krmecab_dictionary_info_t> dictionary_info_;
  CharInfo space_{};
  CharProperty property_;
  std::size_t max_grouping_size_ = 24;
  whatlog what_;
};

extern template class Tokenizer<Krmecab_node_t, Krmecab_path_t>;
extern template Krmecab_node_t* Tokenizer<Krmecab_node_t, Krmecab_path_t>::lookup<false>(
    const char*, const char*, Allocator<Krmecab_node_t, Krmecab_path_t>*, Lattice*, bool*) const;
extern template Krmecab_node_t* Tokenizer<Krmecab_node_t, Krmecab_path_t>::lookup<true>(
    const char*, const char*, Allocator<Krmecab_node_t, Krmecab_path_t>*, Lattice*, bool*) const;

using NodeTokenizer = Tokenizer<Krmecab_node_t, Krmecab_path_t>;

}  // namespace KrMeCab
