// Turns an analysed lattice into text: the plain form (surface TAB feature per line, then "EOS"),
// wakati (surfaces separated by blanks), none, a dump of every node, the marginal form, or the user's
// formats of the configuration ("node-format", "unk-format", "bos-format", "eos-format",
// "eon-format", optionally suffixed by "-" and "output-format-type").
//
// A writer is read-only after open(): lattices of one model on several threads may use it at once.
#pragma once

#include <string>

#include "front-japan/korea/src/krmecab_types.h"
#include "front-japan/korea/src/utils.h"

namespace KrMeCab {

class Lattice;
class Param;

class Writer {
 public:
  Writer() = default;
  virtual ~Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Chooses the routine and the formats; false for an output type without a node format.
  bool open(const Param& param);
  // Back to the plain form; the formats stay.
  void close();

  // Writes the lattice's linked path with the routine in force; false for a missing or unavailable
  // lattice or a failing format (the reason on the lattice).
  bool write(Lattice* lattice, StringBuffer* os) const;
  // Writes one node with the format of its status (0 node, 1 unknown, 2 begin, 3 end, 4 end of N-best).
  bool writeNode(Lattice* lattice, const Krmecab_node_t* node, StringBuffer* os) const;
  // Interprets one format for one node.
  bool writeNode(Lattice* lattice, const char* format, const Krmecab_node_t* node,
                 StringBuffer* os) const;

  const char* what() { return what_.str(); }

 private:
  using Routine = bool (Writer::*)(Lattice*, StringBuffer*) const;

  bool writeLattice(Lattice* lattice, StringBuffer* os) const;
  bool writeWakati(Lattice* lattice, StringBuffer* os) const;
  bool writeNone(Lattice* lattice, StringBuffer* os) const;
  bool writeUser(Lattice* lattice, StringBuffer* os) const;
  bool writeDump(Lattice* lattice, StringBuffer* os) const;
  bool writeEM(Lattice* lattice, StringBuffer* os) const;

  std::string node_format_;
  std::string bos_format_;
  std::string eos_format_;
  std::string unk_format_;
  std::string eon_format_;
  whatlog what_;
  Routine write_ = &Writer::writeLattice;
};

}  // namespace KrMeCab
