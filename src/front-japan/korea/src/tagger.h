// The analyser's object model above the lattice: the model (search object, writer, request type and
// theta over one image set) and the tagger (a light handle bound to one model, with its own lattice).
//
// A model may serve taggers on several threads: each analysis holds the model's read lock while the
// search runs, and swap() replaces the search object under the write lock. A tagger belongs to one
// thread at a time and must be deleted before the model it does not own. Failed creations leave their
// reason in the process-wide last-error text (getLastError()).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/krmecab_types.h"
#include "front-japan/korea/src/lattice.h"

namespace KrMeCab {

class Param;
class Tagger;
class Viterbi;
class Writer;
struct Profile;

class Model {
 public:
  virtual ~Model() = default;
  virtual const Krmecab_dictionary_info_t* dictionary_info() const = 0;
  virtual int transition_cost(std::uint16_t rcAttr, std::uint16_t lcAttr) const = 0;
  virtual Krmecab_node_t* lookup(const char* begin, const char* end, Lattice* lattice) const = 0;
  virtual Tagger* createTagger() const = 0;
  virtual Lattice* createLattice() const = 0;
  virtual bool swap(Model* model) = 0;

  static const char* version();
  static Model* create(int argc, char** argv);
  static Model* create(const char* arg);
};

class Tagger {
 public:
  virtual ~Tagger() = default;
  virtual bool parse(Lattice* lattice) const = 0;
  virtual const char* parse(const char* str) = 0;
  virtual const Krmecab_node_t* parseToNode(const char* str) = 0;
  virtual const char* parseNBest(std::size_t N, const char* str) = 0;
  virtual bool parseNBestInit(const char* str) = 0;
  virtual const Krmecab_node_t* nextNode() = 0;
  virtual const char* next() = 0;
  virtual const char* formatNode(const Krmecab_node_t* node) = 0;
  virtual const char* parse(const char* str, std::size_t len, char* out, std::size_t len2) = 0;
  virtual const char* parse(const char* str, std::size_t len) = 0;
  virtual const Krmecab_node_t* parseToNode(const char* str, std::size_t len) = 0;
  virtual const char* parseNBest(std::size_t N, const char* str, std::size_t len) = 0;
  virtual bool parseNBestInit(const char* str, std::size_t len) = 0;
  virtual const char* next(char* out, std::size_t len) = 0;
  virtual const char* parseNBest(std::size_t N, const char* str, std::size_t len, char* out,
                                 std::size_t len2) = 0;
  virtual const char* formatNode(const Krmecab_node_t* node, char* out, std::size_t len) = 0;
  virtual void set_request_type(int request_type) = 0;
  virtual int request_type() const = 0;
  virtual bool partial() const = 0;
  virtual void set_partial(bool partial) = 0;
  virtual int lattice_level() const = 0;
  virtual void set_lattice_level(int level) = 0;
  virtual bool all_morphs() const = 0;
  virtual void set_all_morphs(bool all_morphs) = 0;
  virtual void set_theta(float theta) = 0;
  virtual float theta() const = 0;
  virtual const Krmecab_dictionary_info_t* dictionary_info() const = 0;
  virtual const char* what() const = 0;

  static bool parse(const Model& model, Lattice* lattice);
  static const char* version();
  static Tagger* create(int argc, char** argv);
  static Tagger* create(const char* arg);
};

// The model implementation, for the entry and the Japanese calls (others use Model).
class ModelImpl : public Model {
 public:
  // A model over `images` (null: the profile's current set, taken now) with the profile's built-in
  // configuration.
  explicit ModelImpl(const Profile& profile, std::shared_ptr<const ImageSet> images = nullptr);
  ~ModelImpl() override;

  bool open(const Param& param);
  bool open(int argc, char** argv);
  bool open(const char* arg);
  // Under the read lock: a concurrent swap replaces the search object.
  bool is_available() const;

  const Krmecab_dictionary_info_t* dictionary_info() const override;
  int transition_cost(std::uint16_t rcAttr, std::uint16_t lcAttr) const override;
  Krmecab_node_t* lookup(const char* begin, const char* end, Lattice* lattice) const override;
  Tagger* createTagger() const override;
  Lattice* createLattice() const override;
  bool swap(Model* model) override;

  // Both under the read lock, as a swap sets them with the search object.
  int request_type() const;
  double theta() const;
  const Profile& profile() const { return *profile_; }
  const std::shared_ptr<const ImageSet>& images() const;
  const Writer* writer() const { return writer_.get(); }

  // Runs the search on the lattice under the read lock; the lattice keeps the search object it used.
  bool analyze(Lattice* lattice) const;

 private:
  struct Search;  // the search object with the image set it reads, shared with the lattices it filled

  const Profile* profile_;
  std::shared_ptr<Search> search_;
  std::unique_ptr<Writer> writer_;
  int request_type_ = MECAB_ONE_BEST;
  double theta_ = 0.0;
  mutable std::atomic<std::int64_t> lock_word_{0};     // bit 0: a writer inside; +2 per reader
  mutable std::atomic<std::int64_t> writers_waiting_{0};
};

// Creation from arguments (Korean profile and current Korean set); null on failure.
Model* createModel(int argc, char** argv);
Model* createModel(const char* arg);
Tagger* createTagger(int argc, char** argv);
Tagger* createTagger(const char* arg);
// The same for any profile and image set (null: the profile's current set).
Model* createModel(const Profile& profile, int argc, char** argv,
                   std::shared_ptr<const ImageSet> images = nullptr);
Tagger* createTagger(const Profile& profile, int argc, char** argv,
                     std::shared_ptr<const ImageSet> images = nullptr);
void deleteModel(Model* model);
void deleteTagger(Tagger* tagger);

// The process-wide last-error text.
const char* getLastError();
const char* getTaggerError();

}  // namespace KrMeCab
