// Connection costs: the bigram cost between two adjacent nodes from the matrix.bin part of a
// dictionary image set, plus the right node's word cost, plus a configured left-space penalty for
// words of chosen parts of speech that follow white space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/krmecab_types.h"
#include "front-japan/korea/src/utils.h"

namespace KrMeCab {

class Param;

class Connector {
 public:
  struct SpacePenalty {
    std::uint16_t posid;
    std::int32_t cost;
  };

  Connector() = default;
  virtual ~Connector() { close(); }
  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;

  // Reads "dicdir" and "left-space-penalty-factor" and opens the matrix of `images` with that list
  // (none when the key is absent).
  bool open(const Param& param, const DictionaryImages& images);
  // Binds to the matrix image (validated by ImageSet::create) and appends the penalty list; name and
  // mode are not used. False when the image is missing ("matrix is NULL") or not L x R + 2 words
  // ("connector file size is invalid:").
  bool open(const char* name, const char* penalty_list, const DictionaryImages& images,
            const char* mode = "r");
  // Nothing to release: the image stays with its owner.
  void close() {}

  // Parses "posid,cost,posid,cost,..." (at most 511 bytes, 64 CSV fields, numbers in base 0) and
  // appends the pairs; an unpaired last field is ignored.
  void set_left_space_penalty_factor(const char* list);
  const std::vector<SpacePenalty>& space_penalties() const { return penalties_; }

  // The penalty for a node as the right node of an edge: 0 unless white space was skipped before it,
  // else the cost of the first list entry with its posid (0 when none).
  int get_space_penalty_cost(const Krmecab_node_t* node) const {
    if (penalties_.empty() || node->full_length == node->length) return 0;
    return listed_penalty(node->posid);
  }

  // Matrix cost of a left node's right id followed by a right node's left id (ids in range).
  int transition_cost(std::uint16_t right_id, std::uint16_t left_id) const {
    return matrix_[right_id + static_cast<std::size_t>(lsize_) * left_id];
  }
  // Edge price: matrix cost + right word cost + right left-space penalty.
  int cost(const Krmecab_node_t* left, const Krmecab_node_t* right) const {
    return transition_cost(left->right_id, right->left_id) + right_cost(right);
  }
  // The search prices every left neighbour of one right node: the part of the edge price that
  // depends on the right node alone, and the matrix costs into its left id indexed by the left
  // node's right id. cost(l, r) == costs_into(r->left_id)[l->right_id] + right_cost(r).
  int right_cost(const Krmecab_node_t* right) const {
    return right->word_cost + get_space_penalty_cost(right);
  }
  const std::int16_t* costs_into(std::uint16_t left_id) const {
    return matrix_ + static_cast<std::size_t>(lsize_) * left_id;
  }

  std::uint16_t left_size() const { return lsize_; }
  std::uint16_t right_size() const { return rsize_; }

  const char* what() { return what_.str(); }

 private:
  int listed_penalty(std::uint16_t posid) const;

  const std::int16_t* matrix_ = nullptr;  // L x R costs behind the two size words
  std::uint16_t lsize_ = 0;
  std::uint16_t rsize_ = 0;
  whatlog what_;
  std::vector<SpacePenalty> penalties_;
};

}  // namespace KrMeCab
