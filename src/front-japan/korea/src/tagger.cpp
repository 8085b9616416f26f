/*
 * Implements models, the taggers bound to them and the functions that create both. A sentence goes
 * from a tagger into its own lattice, through ModelImpl::analyze() to the shared search object,
 * and comes back as nodes or text. Analyses run under a spinning reader-writer lock, so swap() can
 * exchange the search object between them. Shared pointers keep a replaced search object alive for
 * as long as a lattice still holds it. Creation failures go to the global error text, while
 * failures to analyse or format go to the tagger's own.
 */
#include "front-japan/korea/src/tagger.h"

#include <sched.h>

#include <cstring>
#include <string>

#include "front-japan/korea/src/param.h"
#include "front-japan/korea/src/profile.h"
#include "front-japan/korea/src/utils.h"
#include "front-japan/korea/src/viterbi.h"
#include "front-japan/korea/src/writer.h"

namespace KrMeCab {

namespace {

constexpr const char* kModelNotAvailable = "Model is not available";

// Read side of the model's lock, released also when the analysis throws.
class ReadLock {
 public:
  // Newcomers stand back while a writer waits, so a steady flow of analyses can't starve swap().
  // For the same reason a thread must not take a second read lock while holding one: the writer
  // would wait for the first, and the second for the writer.
  ReadLock(std::atomic<std::int64_t>& lock_word, std::atomic<std::int64_t>& writers_waiting)
      : lock_word_(lock_word) {
    while (writers_waiting.load() > 0) sched_yield();
    // The reader registers before it tests bit 0, so no new writer can enter between the two
    // steps. If a writer is inside, the word goes from 1 to 3, and the reader spins until the
    // writer's exit leaves 2.
    lock_word_.fetch_add(2);
    while (lock_word_.load() & 1) sched_yield();
  }
  ~ReadLock() { lock_word_.fetch_sub(2); }
  ReadLock(const ReadLock&) = delete;
  ReadLock& operator=(const ReadLock&) = delete;

 private:
  std::atomic<std::int64_t>& lock_word_;
};

// Exclusive side of the same lock: it enters only when the word is exactly 0, meaning no reader is
// registered and no writer is inside.
class WriteLock {
 public:
  WriteLock(std::atomic<std::int64_t>& lock_word, std::atomic<std::int64_t>& writers_waiting)
      : lock_word_(lock_word), writers_waiting_(writers_waiting) {
    // Announced before waiting, and withdrawn only in the destructor, so new readers hold off for
    // the whole time.
    writers_waiting_.fetch_add(1);
    for (;;) {
      std::int64_t expected = 0;
      if (lock_word_.load() == 0) {
        // The exchange fails if a reader or another writer got in after the load; the loop then
        // starts again with a fresh expected value.
        if (lock_word_.compare_exchange_strong(expected, 1)) break;
      } else {
        sched_yield();
      }
    }
  }
  ~WriteLock() {
    // Subtracts instead of storing 0, because readers may have registered meanwhile: 5 (one
    // writer, two readers) must become 4, or their later subtractions would drive the word below
    // zero.
    lock_word_.fetch_sub(1);
    writers_waiting_.fetch_sub(1);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  std::atomic<std::int64_t>& lock_word_;
  std::atomic<std::int64_t>& writers_waiting_;
};

class TaggerImpl : public Tagger {
 public:
  // Request type and theta are copied here, so a later swap() on the model changes the search this
  // tagger uses but not these two settings.
  explicit TaggerImpl(const ModelImpl* model)
      : current_model_(model), request_type_(model->request_type()),
        theta_(model->theta()) {}
  // A tagger that owns its model.
  explicit TaggerImpl(std::unique_ptr<ModelImpl> model) : TaggerImpl(model.get()) {
    // The delegated constructor has already taken the raw address, which stays valid because
    // moving the pointer doesn't move the model.
    model_ = std::move(model);
  }

  // Analyses a caller's lattice as it was prepared: the tagger's own request type and theta are
  // not copied into it, unlike in analyzed().
  bool parse(Lattice* lattice) const override { return current_model_->analyze(lattice); }

  // A null string gets length 0 here only to keep strlen() off it; analyzed() then rejects it with
  // an error text.
  const char* parse(const char* str) override { return parse(str, str ? std::strlen(str) : 0); }
  const Krmecab_node_t* parseToNode(const char* str) override {
    return parseToNode(str, str ? std::strlen(str) : 0);
  }
  const char* parseNBest(std::size_t N, const char* str) override {
    return parseNBest(N, str, str ? std::strlen(str) : 0);
  }
  bool parseNBestInit(const char* str) override {
    return parseNBestInit(str, str ? std::strlen(str) : 0);
  }

  // Moves the tagger's lattice on to its next result, so an n-best analysis such as
  // parseNBestInit() has to come first. Null marks the end of the results.
  const Krmecab_node_t* nextNode() override {
    Lattice* lattice = mutable_lattice();
    if (!lattice) return nullptr;
    if (!lattice->next()) {
      lattice->set_what("no more results");
      return nullptr;
    }
    return lattice->bos_node();
  }

  const char* next() override {
    Lattice* lattice = mutable_lattice();
    if (!lattice) return nullptr;
    if (!lattice->next()) {
      lattice->set_what("no more results");
      return nullptr;
    }
    return checked(lattice, lattice->toString());
  }

  const char* next(char* out, std::size_t len) override {
    Lattice* lattice = mutable_lattice();
    if (!lattice) return nullptr;
    if (!lattice->next()) {
      lattice->set_what("no more results");
      return nullptr;
    }
    return checked(lattice, lattice->toString(out, len));
  }

  const char* formatNode(const Krmecab_node_t* node) override {
    Lattice* lattice = mutable_lattice();
    if (!lattice) return nullptr;
    return checked(lattice, lattice->toString(node));
  }

  const char* formatNode(const Krmecab_node_t* node, char* out, std::size_t len) override {
    Lattice* lattice = mutable_lattice();
    if (!lattice) return nullptr;
    return checked(lattice, lattice->toString(node, out, len));
  }

  // `len` is the length of the sentence and `len2` the room in `out`.
  const char* parse(const char* str, std::size_t len, char* out, std::size_t len2) override {
    Lattice* lattice = analyzed(str, len, false);
    return lattice ? checked(lattice, lattice->toString(out, len2)) : nullptr;
  }

  const char* parse(const char* str, std::size_t len) override {
    Lattice* lattice = analyzed(str, len, false);
    return lattice ? checked(lattice, lattice->toString()) : nullptr;
  }

  const Krmecab_node_t* parseToNode(const char* str, std::size_t len) override {
    Lattice* lattice = analyzed(str, len, false);
    return lattice ? lattice->bos_node() : nullptr;
  }

  const char* parseNBest(std::size_t N, const char* str, std::size_t len) override {
    Lattice* lattice = analyzed(str, len, true);
    return lattice ? checked(lattice, lattice->enumNBestAsString(N)) : nullptr;
  }

  bool parseNBestInit(const char* str, std::size_t len) override {
    return analyzed(str, len, true) != nullptr;
  }

  const char* parseNBest(std::size_t N, const char* str, std::size_t len, char* out,
                         std::size_t len2) override {
    Lattice* lattice = analyzed(str, len, true);
    return lattice ? checked(lattice, lattice->enumNBestAsString(N, out, len2)) : nullptr;
  }

  void set_request_type(int request_type) override { request_type_ = request_type; }
  int request_type() const override { return request_type_; }
  bool partial() const override { return request_type_ & MECAB_PARTIAL; }
  void set_partial(bool partial) override {
    if (partial)
      request_type_ |= MECAB_PARTIAL;
    else
      request_type_ &= ~MECAB_PARTIAL;
  }
  // The highest level wins when several bits are set: with both the n-best and the marginal bit
  // the answer is 2.
  int lattice_level() const override {
    if (request_type_ & MECAB_MARGINAL_PROB) return 2;
    if (request_type_ & MECAB_NBEST) return 1;
    return 0;
  }
  void set_lattice_level(int level) override {
    switch (level) {
      case 0: request_type_ |= MECAB_ONE_BEST; break;
      case 1: request_type_ |= MECAB_NBEST; break;
      case 2: request_type_ |= MECAB_MARGINAL_PROB; break;
      default: break;
    }
  }
  bool all_morphs() const override { return request_type_ & MECAB_ALL_MORPHS; }
  void set_all_morphs(bool all_morphs) override {
    if (all_morphs)
      request_type_ |= MECAB_ALL_MORPHS;
    else
      request_type_ &= ~MECAB_ALL_MORPHS;
  }
  void set_theta(float theta) override { theta_ = theta; }
  float theta() const override { return static_cast<float>(theta_); }
  const Krmecab_dictionary_info_t* dictionary_info() const override {
    return current_model_->dictionary_info();
  }
  const char* what() const override { return what_.c_str(); }

 private:
  // Creates the lattice on first need and reuses it for later calls, so a new analysis replaces
  // the sentence that nextNode() and next() were stepping through.
  Lattice* mutable_lattice() {
    if (!lattice_) lattice_.reset(current_model_->createLattice());
    if (!lattice_) what_ = kModelNotAvailable;
    return lattice_.get();
  }

  // Sets the sentence, copies the request type and theta, analyses; the lattice, or null (the reason
  // copied into the tagger's error text).
  Lattice* analyzed(const char* str, std::size_t len, bool nbest) {
    Lattice* lattice = mutable_lattice();
    if (!lattice) return nullptr;
    if (!str) {
      what_ = "sentence is NULL";
      return nullptr;
    }
    lattice->set_sentence(str, len);
    lattice->set_request_type(request_type_);
    lattice->set_theta(static_cast<float>(theta_));
    // Added to the lattice alone. The tagger's request type stays as it was, and the next call
    // copies it afresh, so one n-best call doesn't turn later plain parses into n-best ones.
    if (nbest) lattice->add_request_type(MECAB_NBEST);
    if (!parse(lattice)) {
      what_ = lattice->what();
      return nullptr;
    }
    return lattice;
  }

  // Passes a formatting result through and, on null, copies the lattice's reason. Success leaves
  // the old text in place, so what() tells something only after a failed call.
  const char* checked(Lattice* lattice, const char* result) {
    if (!result) what_ = lattice->what();
    return result;
  }

  const ModelImpl* current_model_;
  // Null when the model belongs to someone else. Declared before `lattice_` so that the lattice,
  // made with the model's writer, is destroyed first.
  std::unique_ptr<ModelImpl> model_;
  std::unique_ptr<Lattice> lattice_;
  int request_type_;
  double theta_;
  std::string what_;
};

}  // namespace

// The image set is declared first and therefore destroyed last, after the Viterbi object that was
// opened on it.
struct ModelImpl::Search {
  std::shared_ptr<const ImageSet> images;
  Viterbi viterbi;
};

ModelImpl::ModelImpl(const Profile& profile, std::shared_ptr<const ImageSet> images)
    : profile_(&profile), search_(std::make_shared<Search>()), writer_(std::make_unique<Writer>()) {
  search_->images = images ? std::move(images) : current_images(profile.language);
}

ModelImpl::~ModelImpl() = default;

// The search object is gone once this model has been passed to another's swap(); the static empty
// pointer then gives the returned reference something to refer to.
const std::shared_ptr<const ImageSet>& ModelImpl::images() const {
  static const std::shared_ptr<const ImageSet> none;
  return search_ ? search_->images : none;
}

bool ModelImpl::open(const Param& param) {
  if (!search_ || !search_->images) {
    KrsetGlobalError(profile_->no_images);
    return false;
  }
  Viterbi& viterbi = search_->viterbi;
  // The writer is opened first, and if it fails the search isn't opened at all. The message joins
  // both texts, with a space only when the search's text isn't empty.
  if (!(writer_->open(param) && viterbi.open(param, search_->images->images()))) {
    std::string error = viterbi.what();
    if (!error.empty()) error += ' ';
    error += writer_->what();
    KrsetGlobalError(error.c_str());
    return false;
  }
  // Reached only after both parts have opened; until then the model keeps its initial one-best
  // type and theta 0. A missing or unreadable "theta" also reads as 0.
  request_type_ = load_request_type(param);
  theta_ = param.get<double>("theta");
  return is_available();
}

bool ModelImpl::open(int argc, char** argv) {
  Param param;
  if (!open_configuration(*profile_, argc, argv, &param)) {
    KrsetGlobalError(param.what());
    return false;
  }
  return open(param);
}

bool ModelImpl::open(const char* arg) {
  Param param;
  if (!open_configuration(*profile_, arg, &param)) {
    KrsetGlobalError(param.what());
    return false;
  }
  return open(param);
}

const Krmecab_dictionary_info_t* ModelImpl::dictionary_info() const {
  ReadLock lock(lock_word_, writers_waiting_);
  const NodeTokenizer* tokenizer = search_ ? search_->viterbi.tokenizer() : nullptr;
  return tokenizer ? tokenizer->dictionary_info() : nullptr;
}

int ModelImpl::transition_cost(std::uint16_t rcAttr, std::uint16_t lcAttr) const {
  ReadLock lock(lock_word_, writers_waiting_);
  const Connector* connector = search_ ? search_->viterbi.connector() : nullptr;
  // Valid attributes run from 0 to size - 1: with a left size of 3, an rcAttr of 3 already gives
  // 0. Callers can't tell that 0 from a real cost of 0.
  if (!connector || rcAttr >= connector->left_size() || lcAttr >= connector->right_size()) return 0;
  return connector->transition_cost(rcAttr, lcAttr);
}

// Result nodes come from the lattice's allocator, so a lattice is required and the nodes belong to
// it, not to the caller.
Krmecab_node_t* ModelImpl::lookup(const char* begin, const char* end, Lattice* lattice) const {
  const NodeTokenizer* tokenizer = search_ ? search_->viterbi.tokenizer() : nullptr;
  if (!tokenizer || !lattice) return nullptr;
  return tokenizer->lookup<false>(begin, end, lattice->allocator(), lattice);
}

// Takes the read lock itself, so it must not be called with either side of the lock already held.
bool ModelImpl::is_available() const {
  ReadLock lock(lock_word_, writers_waiting_);
  return search_ && writer_;
}

int ModelImpl::request_type() const {
  ReadLock lock(lock_word_, writers_waiting_);
  return request_type_;
}

double ModelImpl::theta() const {
  ReadLock lock(lock_word_, writers_waiting_);
  return theta_;
}

Tagger* ModelImpl::createTagger() const {
  if (!is_available()) {
    KrsetGlobalError(kModelNotAvailable);
    return nullptr;
  }
  return new TaggerImpl(this);
}

Lattice* ModelImpl::createLattice() const {
  if (!is_available()) {
    KrsetGlobalError(kModelNotAvailable);
    return nullptr;
  }
  // Ownership passes to the caller, while the writer given to the lattice stays with this model.
  return makeLattice(writer_.get()).release();
}

bool ModelImpl::swap(Model* model) {
  if (model == this) {  // taking over its own deletion would delete the model in use
    KrsetGlobalError("Invalid model is passed");
    return false;
  }
  // From here on the passed model is owned and gets deleted on every return, failures included.
  // Only the self-swap above leaves it untouched.
  std::unique_ptr<Model> owned(model);
  if (!is_available()) {
    KrsetGlobalError("current model is not available");
    return false;
  }
  if (!model) {
    KrsetGlobalError("Invalid model is passed");
    return false;
  }
  auto* other = dynamic_cast<ModelImpl*>(model);
  // Also turns away a Model of another class, for which the cast gives null, and a ModelImpl whose
  // search object was already taken.
  if (!other || !other->is_available()) {
    KrsetGlobalError("Passed model is not available");
    return false;
  }
  // Declared outside the locked block so that a large search object is torn down after the lock is
  // released, not while readers wait.
  std::shared_ptr<Search> old;
  {
    // Waits for running analyses to finish. Only this model's lock is taken, so no other thread
    // may still be using the passed model.
    WriteLock lock(lock_word_, writers_waiting_);
    old = std::move(search_);
    // Image set and search move together as one object. The writer is not exchanged, since
    // lattices made earlier by createLattice() were given its address.
    search_ = std::move(other->search_);
    request_type_ = other->request_type_;
    theta_ = other->theta_;
  }
  // The old search object goes here (or with the last lattice that still holds a result of it),
  // then `other`.
  return true;
}

bool ModelImpl::analyze(Lattice* lattice) const {
  std::shared_ptr<Search> search;
  {
    // Held until the search ends, so swap() can't replace the object midway; the local shared
    // pointer carries it past the unlock.
    ReadLock lock(lock_word_, writers_waiting_);
    search = search_;
    if (!search || !search->viterbi.analyze(lattice)) return false;
  }
  // Done on success only. Without this hold, a swap() right after the unlock could destroy the
  // search object while the lattice still has results from it.
  lattice->keep_alive(std::move(search));
  return true;
}

const char* Model::version() { return VERSION; }
const char* Tagger::version() { return VERSION; }

Model* Model::create(int argc, char** argv) { return createModel(argc, argv); }
Model* Model::create(const char* arg) { return createModel(arg); }
Tagger* Tagger::create(int argc, char** argv) { return createTagger(argc, argv); }
Tagger* Tagger::create(const char* arg) { return createTagger(arg); }

// Uses a throwaway tagger; the results outlive it because they are in the caller's lattice. False
// also when no tagger could be created.
bool Tagger::parse(const Model& model, Lattice* lattice) {
  std::unique_ptr<Tagger> tagger(model.createTagger());
  return tagger && tagger->parse(lattice);
}

Model* createModel(const Profile& profile, int argc, char** argv,
                   std::shared_ptr<const ImageSet> images) {
  auto model = std::make_unique<ModelImpl>(profile, std::move(images));
  // On failure the unique pointer deletes the half-opened model, and the reason stays in the
  // global error text.
  if (!model->open(argc, argv)) return nullptr;
  return model.release();
}

Tagger* createTagger(const Profile& profile, int argc, char** argv,
                     std::shared_ptr<const ImageSet> images) {
  auto model = std::make_unique<ModelImpl>(profile, std::move(images));
  if (!model->open(argc, argv)) return nullptr;
  // The tagger takes the model over, so deleting the tagger is enough to free both.
  return new TaggerImpl(std::move(model));
}

Model* createModel(int argc, char** argv) { return createModel(korean_profile(), argc, argv); }

Model* createModel(const char* arg) {
  auto model = std::make_unique<ModelImpl>(korean_profile());
  if (!model->open(arg)) return nullptr;
  return model.release();
}

Tagger* createTagger(int argc, char** argv) { return createTagger(korean_profile(), argc, argv); }

Tagger* createTagger(const char* arg) {
  auto model = std::make_unique<ModelImpl>(korean_profile());
  if (!model->open(arg)) return nullptr;
  return new TaggerImpl(std::move(model));
}

void deleteModel(Model* model) { delete model; }
void deleteTagger(Tagger* tagger) { delete tagger; }

// Both functions return the same global text, so the next recorded failure, whether from a model
// or a tagger, replaces it.
const char* getLastError() { return KrgetGlobalError(); }
const char* getTaggerError() { return KrgetGlobalError(); }

}  // namespace KrMeCab
