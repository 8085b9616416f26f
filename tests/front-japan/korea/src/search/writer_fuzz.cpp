// Format strings through the writer, on every node of an analysed sentence whose edges and marginals
// were kept (so that every directive has data).
#include <cstddef>
#include <cstdint>
#include <string>

#include "dict_fixture.h"
#include "front-japan/korea/src/lattice.h"
#include "front-japan/korea/src/profile.h"
#include "front-japan/korea/src/tagger.h"
#include "front-japan/korea/src/utils.h"
#include "front-japan/korea/src/writer.h"

namespace {

// Runs arbitrary bytes as a format string through the writer, over one sentence that is analysed
// once before the inputs start. The initializer fills a single shared state, and each input walks
// its node chain, writing each node first to a growing buffer and then to one fixed at 16 bytes. A
// setup step that fails leaves the lattice null, and each input then returns at once.
struct State {
  // Members are destroyed in reverse order: the lattice goes before the model that created it, and
  // the model before this hold on the images.
  std::shared_ptr<const KrMeCab::ImageSet> images;
  std::unique_ptr<KrMeCab::ModelImpl> model;
  std::unique_ptr<KrMeCab::Lattice> lattice;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!krmecab_test::compiler_available()) return 0;
  std::string error;
  State& s = state();
  s.images = krmecab_test::build_image_set(&error);
  if (!s.images) return 0;
  s.model = std::make_unique<KrMeCab::ModelImpl>(KrMeCab::korean_profile(), s.images);
  KrMeCab::Param param;
  if (!KrMeCab::open_configuration(KrMeCab::korean_profile(), &param) || !s.model->open(param)) {
    s.model.reset();
    return 0;
  }
  s.lattice.reset(s.model->createLattice());
  s.lattice->set_request_type(KrMeCab::MECAB_NBEST | KrMeCab::MECAB_MARGINAL_PROB);
  s.lattice->set_sentence("학교에 abc 12 핳");
  if (!s.model->analyze(s.lattice.get())) s.lattice.reset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  State& s = state();
  if (!s.lattice) return 0;
  // Going through c_str() ends the format at the first zero byte, so input bytes after it are not
  // used.
  const std::string format = std::string(reinterpret_cast<const char*>(data), size).c_str();
  const KrMeCab::Writer& writer = *s.model->writer();
  for (const Krmecab_node_t* node = s.lattice->bos_node(); node; node = node->next) {
    KrMeCab::StringBuffer os;
    writer.writeNode(s.lattice.get(), format.c_str(), node, &os);
    char small[16];
    KrMeCab::StringBuffer fixed(small, sizeof small);
    writer.writeNode(s.lattice.get(), format.c_str(), node, &fixed);
  }
  return 0;
}
