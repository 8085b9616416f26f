// The Japanese analyser's calls: model, tagger and lattice over the Japanese dictionary images.
//
// The same engine as the Korean analyser runs underneath, with the Japanese profile (built-in
// configuration, no left-space penalty, the Japanese image set). A model takes the current Japanese
// image set when it is created and keeps it for its whole life, so a set installed meanwhile changes
// nothing for it. Taggers and lattices keep what they use of their model alive, so they may be deleted
// in any order; a tagger parses lattices of its own model only.
//
// Use:
//   char* argv[] = {"mecab", "-d", "./none"};
//   MeCab::Model* model = MeCab::createModel(3, argv);      // null on failure, see getLastError()
//   MeCab::Tagger* tagger = model->createTagger();
//   MeCab::Lattice* lattice = model->createLattice();
//   lattice->set_sentence(text);                              // the text must stay valid until clear()
//   if (tagger->parse(lattice))
//     for (const MeCab::Node* n = lattice->bos_node(); n; n = n->next)
//       if (n->stat != MeCab::MECAB_BOS_NODE && n->stat != MeCab::MECAB_EOS_NODE)
//         use(std::string(n->surface, n->length), n->feature);
//   lattice->clear();
//   delete lattice; delete tagger; delete model;
//
// Objects are used by one thread at a time; different models, taggers and lattices run freely on
// different threads. No call throws, ends the process or writes outside its objects.
#pragma once

#include <cstddef>
#include <memory>

namespace KrMeCab {
class ImageSet;
}

namespace MeCab {

// Node status values (`stat`).
constexpr unsigned char MECAB_NOR_NODE = 0;  // dictionary word
constexpr unsigned char MECAB_UNK_NODE = 1;  // unknown word
constexpr unsigned char MECAB_BOS_NODE = 2;  // sentence begin
constexpr unsigned char MECAB_EOS_NODE = 3;  // sentence end
constexpr unsigned char MECAB_EON_NODE = 4;  // end of the N-best answers

// One node of the best path. Records belong to the lattice and stay valid until its next
// set_sentence(), clear() or deletion. `surface` is not NUL-terminated: it has `length` bytes.
struct Node {
  Node* prev = nullptr;
  Node* next = nullptr;               // right neighbour on the best path; null after the sentence end
  const char* surface = nullptr;      // into the sentence
  const char* feature = nullptr;      // NUL-terminated comma-separated features
  unsigned int id = 0;
  unsigned short length = 0;          // surface bytes
  unsigned short rlength = 0;         // surface bytes with the white space before the word
  unsigned short rcAttr = 0;
  unsigned short lcAttr = 0;
  unsigned short posid = 0;
  unsigned char char_type = 0;
  unsigned char stat = 0;             // one of the MECAB_*_NODE values
  unsigned char isbest = 0;
  float alpha = 0, beta = 0, prob = 0;
  short wcost = 0;
  long cost = 0;
};

class Lattice {
 public:
  virtual ~Lattice() = default;
  // Sets the text to analyse (up to its NUL, or `length` bytes) and forgets the previous result. The
  // lattice refers to the text in place: it must stay valid until the next set_sentence or clear.
  virtual void set_sentence(const char* sentence) = 0;
  virtual void set_sentence(const char* sentence, std::size_t length) = 0;
  // The sentence-begin node of the last successful parse (null before one); the best path runs from it
  // along `next` to the sentence-end node.
  virtual Node* bos_node() const = 0;
  virtual Node* eos_node() const = 0;
  virtual const char* sentence() const = 0;
  virtual std::size_t size() const = 0;
  // Forgets the sentence and the result; the lattice can take the next sentence.
  virtual void clear() = 0;
  // The last result as text in the model's output format (null on failure, see what()).
  virtual const char* toString() = 0;
  virtual const char* what() const = 0;
};

class Tagger {
 public:
  virtual ~Tagger() = default;
  // Analyses the lattice's sentence; false (with the reason in lattice->what()) on failure, for a
  // null lattice, one without a sentence or one made by another model.
  virtual bool parse(Lattice* lattice) const = 0;
  // Analyses a text into the model's output format (N-best answers when `nbest` is 2 to 512).
  virtual const char* parse(const char* text) = 0;
  virtual const char* parseNBest(std::size_t nbest, const char* text) = 0;
  virtual const char* what() const = 0;
};

class Model {
 public:
  virtual ~Model() = default;
  virtual Tagger* createTagger() const = 0;
  virtual Lattice* createLattice() const = 0;
  // The image set the model reads (kept alive by the model).
  virtual const std::shared_ptr<const KrMeCab::ImageSet>& images() const = 0;
};

// Creates a model from an argument vector ("mecab", "-d", "./none"; the options of the analyser's
// option table). The dictionary names only select images: a name containing "unk.dic" the unknown-word
// image (tested first), one containing "sys.dic" the system image. Null when there is no current
// Japanese image set, when an option is wrong or the dictionaries cannot be opened; the reason is in
// getLastError(). `images` null takes the current Japanese set.
Model* createModel(int argc, char** argv, std::shared_ptr<const KrMeCab::ImageSet> images = nullptr);
// A tagger that owns its own model made from the same arguments.
Tagger* createTagger(int argc, char** argv, std::shared_ptr<const KrMeCab::ImageSet> images = nullptr);
void deleteModel(Model* model);
void deleteTagger(Tagger* tagger);
void deleteLattice(Lattice* lattice);
// The process-wide text of the last failed model or tagger creation (shared with the Korean analyser).
const char* getLastError();

}  // namespace MeCab
