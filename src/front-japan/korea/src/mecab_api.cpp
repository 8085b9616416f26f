/*
 * Puts the engine's model, tagger and lattice behind abstract interfaces and runs them with the
 * Japanese profile. Opening a model gives a shared engine pointer; the model, tagger and lattice
 * wrappers each hold a copy, so the engine lives until the last of them is deleted. Parsing a
 * lattice needs a sentence first, runs the engine on it and then mirrors the linked best path into
 * a vector of records, which the node accessors read. The calls that create, parse or render turn
 * an exception into null or false.
 */
#include "front-japan/korea/src/mecab_api.h"

#include <string>
#include <vector>

#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/profile.h"
#include "front-japan/korea/src/tagger.h"
#include "front-japan/korea/src/utils.h"

namespace MeCab {

namespace {

using EngineModel = std::shared_ptr<KrMeCab::ModelImpl>;

// Holds one sentence and its mirrored result. An empty nodes_ means that there is no result;
// otherwise it covers the whole best path, from the sentence-begin node at the front to the
// sentence-end node at the back.
class LatticeImpl : public Lattice {
 public:
  LatticeImpl(EngineModel model, std::unique_ptr<KrMeCab::Lattice> lattice)
      : model_(std::move(model)), lattice_(std::move(lattice)) {}

  void set_sentence(const char* sentence) override {
    // The records point into the old sentence and the engine's nodes, so they go before the engine
    // lattice drops what they refer to.
    nodes_.clear();
    lattice_->set_sentence(sentence);
  }
  void set_sentence(const char* sentence, std::size_t length) override {
    nodes_.clear();
    lattice_->set_sentence(sentence, length);
  }
  Node* bos_node() const override {
    return nodes_.empty() ? nullptr : const_cast<Node*>(&nodes_.front());
  }
  Node* eos_node() const override {
    return nodes_.empty() ? nullptr : const_cast<Node*>(&nodes_.back());
  }
  const char* sentence() const override { return lattice_->sentence(); }
  std::size_t size() const override { return lattice_->size(); }
  void clear() override {
    nodes_.clear();
    lattice_->clear();
  }
  const char* toString() override {
    // Without this check the engine would be asked to render a lattice that has had no successful
    // parse since its sentence was set or cleared.
    if (nodes_.empty()) {
      lattice_->set_what("no analysis result");
      return nullptr;
    }
    try {
      return lattice_->toString();
    } catch (...) {
      return nullptr;
    }
  }
  const char* what() const override { return lattice_->what(); }

  const EngineModel& model() const { return model_; }

  // Runs the engine on the sentence and mirrors its best path into the lattice's node records.
  bool parse() {
    // Emptied before the first step that can fail, so that a failed parse leaves no earlier result
    // behind.
    nodes_.clear();
    if (!lattice_->sentence()) {
      lattice_->set_what("sentence is not set");
      return false;
    }
    if (!model_->analyze(lattice_.get())) return false;
    std::size_t count = 0;
    // Counting first lets the vector take its final size in one go. The links set below are
    // addresses of its elements, and growing it later would move them.
    for (const Krmecab_node_t* n = lattice_->bos_node(); n; n = n->next) ++count;
    nodes_.resize(count);
    std::size_t i = 0;
    for (const Krmecab_node_t* n = lattice_->bos_node(); n; n = n->next, ++i) {
      Node& node = nodes_[i];
      // With three nodes, record 0 gets a null prev, record 1 points to 0 and 2, and record 2 gets
      // a null next.
      node.prev = i > 0 ? &nodes_[i - 1] : nullptr;
      node.next = i + 1 < count ? &nodes_[i + 1] : nullptr;
      // Surface and feature are taken over as pointers without copying the text, so they last only
      // as long as the engine lattice keeps its result.
      node.surface = n->surface;
      node.feature = n->feature;
      node.id = n->id;
      node.length = n->length;
      node.rlength = n->full_length;
      node.rcAttr = n->right_id;
      node.lcAttr = n->left_id;
      node.posid = n->posid;
      node.char_type = n->char_category;
      node.stat = n->status;
      node.isbest = n->is_best;
      node.alpha = n->alpha;
      node.beta = n->beta;
      node.prob = n->prob;
      node.wcost = n->word_cost;
      node.cost = static_cast<long>(n->cost);
    }
    return true;
  }

 private:
  // Declared before lattice_, so it is destroyed after it: the engine lattice may still use its
  // model's writer until it is gone.
  EngineModel model_;
  std::unique_ptr<KrMeCab::Lattice> lattice_;
  std::vector<Node> nodes_;
};

// Works in two ways: a caller's lattice is parsed through LatticeImpl and the model it holds,
// while plain text goes to the engine tagger held here.
class TaggerImpl : public Tagger {
 public:
  TaggerImpl(EngineModel model, std::unique_ptr<KrMeCab::Tagger> tagger)
      : model_(std::move(model)), tagger_(std::move(tagger)) {}

  bool parse(Lattice* lattice) const override {
    auto* impl = dynamic_cast<LatticeImpl*>(lattice);
    // The cast gives null for a null lattice as well as for another implementation. Models are
    // compared by pointer, so two models opened with equal arguments still count as different.
    if (!impl || impl->model() != model_) return false;
    try {
      return impl->parse();
    } catch (...) {
      return false;
    }
  }
  const char* parse(const char* text) override {
    try {
      return tagger_->parse(text);
    } catch (...) {
      return nullptr;
    }
  }
  const char* parseNBest(std::size_t nbest, const char* text) override {
    try {
      return tagger_->parseNBest(nbest, text);
    } catch (...) {
      return nullptr;
    }
  }
  const char* what() const override { return tagger_->what(); }

 private:
  EngineModel model_;
  std::unique_ptr<KrMeCab::Tagger> tagger_;
};

class ModelImpl : public Model {
 public:
  explicit ModelImpl(EngineModel model) : model_(std::move(model)) {}

  Tagger* createTagger() const override {
    try {
      std::unique_ptr<KrMeCab::Tagger> tagger(model_->createTagger());
      if (!tagger) return nullptr;
      return new TaggerImpl(model_, std::move(tagger));
    } catch (...) {
      return nullptr;
    }
  }
  Lattice* createLattice() const override {
    try {
      std::unique_ptr<KrMeCab::Lattice> lattice(model_->createLattice());
      if (!lattice) return nullptr;
      return new LatticeImpl(model_, std::move(lattice));
    } catch (...) {
      return nullptr;
    }
  }
  const std::shared_ptr<const KrMeCab::ImageSet>& images() const override {
    return model_->images();
  }

 private:
  EngineModel model_;
};

// Returns null when the options or dictionaries fail to open; the half-opened model is then
// released with its last shared pointer.
EngineModel open_model(int argc, char** argv, std::shared_ptr<const KrMeCab::ImageSet> images) {
  const KrMeCab::Profile& profile = KrMeCab::japanese_profile();
  auto model = std::make_shared<KrMeCab::ModelImpl>(profile, std::move(images));
  if (!model->open(argc, argv)) return nullptr;
  return model;
}

}  // namespace

Model* createModel(int argc, char** argv, std::shared_ptr<const KrMeCab::ImageSet> images) {
  try {
    EngineModel model = open_model(argc, argv, std::move(images));
    // A failed open passes on as null with the error text left as it is; this function sets a text
    // itself only when something throws.
    return model ? new ModelImpl(std::move(model)) : nullptr;
  } catch (...) {
    KrMeCab::KrsetGlobalError("out of memory");
    return nullptr;
  }
}

Tagger* createTagger(int argc, char** argv, std::shared_ptr<const KrMeCab::ImageSet> images) {
  // The model wrapper is deleted on return, but the tagger has its own share of the engine and
  // keeps working.
  std::unique_ptr<Model> model(createModel(argc, argv, std::move(images)));
  return model ? model->createTagger() : nullptr;
}

void deleteModel(Model* model) { delete model; }
void deleteTagger(Tagger* tagger) { delete tagger; }
void deleteLattice(Lattice* lattice) { delete lattice; }

const char* getLastError() { return KrMeCab::getLastError(); }

}  // namespace MeCab
