// The search: links the cheapest segmentation of a lattice's sentence from the sentence-begin node to
// the sentence-end node, and on request keeps every connection (N-best, marginals), computes marginal
// probabilities, links all nodes in position order and applies partial-input constraints.
//
// analyze() changes only the lattice: one opened search object serves lattices on several threads.
#pragma once

#include <memory>

#include "front-japan/korea/src/connector.h"
#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/tokenizer.h"
#include "front-japan/korea/src/utils.h"

namespace KrMeCab {

class Lattice;
class Param;

class Viterbi {
 public:
  Viterbi() = default;
  virtual ~Viterbi() = default;
  Viterbi(const Viterbi&) = delete;
  Viterbi& operator=(const Viterbi&) = delete;

  // Opens the tokenizer and the connector on `images` and checks that they fit each other.
  bool open(const Param& param, const DictionaryImages& images);

  bool analyze(Lattice* lattice) const;

  const NodeTokenizer* tokenizer() const { return tokenizer_.get(); }
  const Connector* connector() const { return connector_.get(); }
  const char* what() { return what_.str(); }

  // Relinks the lattice after an N-best step (all-morphs order when requested). Always true.
  static bool buildResultForNBest(Lattice* lattice);
  // Diagnostic listing of alternative nodes on standard output.
  static bool buildAlternative(Lattice* lattice);

 private:
  template <bool IsAllPath, bool IsPartial>
  bool viterbi(Lattice* lattice) const;
  static bool initPartial(Lattice* lattice);
  static bool forwardbackward(Lattice* lattice);
  static bool buildBestLattice(Lattice* lattice);
  static bool buildAllLattice(Lattice* lattice);
  static bool initNBest(Lattice* lattice);

  std::unique_ptr<NodeTokenizer> tokenizer_;
  std::unique_ptr<Connector> connector_;
  whatlog what_;
};

}  // namespace KrMeCab
