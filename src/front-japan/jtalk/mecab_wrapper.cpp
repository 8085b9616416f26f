/*
 * Turns one sentence into a vector of "surface,feature" strings by way of MeCab. Mecab_load builds
 * model, tagger and lattice, and Mecab_analysis returns 0 until all three exist. Each analysis
 * puts its sentence on the one lattice, parses, copies the morphemes out and clears the lattice,
 * so the stored strings do not depend on MeCab's memory. Results, error text and lattice are
 * shared by successive calls, so an object can run only one analysis at a time.
 */
#include "front-japan/jtalk/mecab_wrapper.h"

#include <cstdio>

int Mecab_initialize(Mecab* m) {
  if (!m) return 0;
  m->feature.clear();
  m->lattice.reset();
  m->tagger.reset();
  m->model.reset();
  m->error.clear();
  return 1;
}

int Mecab_load(Mecab* m, const char* dicdir) {
  if (!m || !dicdir || !*dicdir) return 0;
  // Dropping the old state first means a failed load leaves the object unloaded, not on its
  // previous dictionary.
  Mecab_clear(m);
  // createModel takes non-const char pointers, so the arguments live in local strings; "mecab"
  // fills the program-name slot.
  std::string args[] = {"mecab", "-d", dicdir};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
  std::unique_ptr<MeCab::Model> model(MeCab::createModel(3, argv));
  if (!model) {
    std::fprintf(stderr, "111 ERROR: Mecab_load() in mecab: Cannot open %s.\n", dicdir);
    return 0;
  }
  std::unique_ptr<MeCab::Tagger> tagger(model->createTagger());
  if (!tagger) {
    std::fprintf(stderr, "222 ERROR: Mecab_load() in mecab: Cannot open %s.\n", dicdir);
    return 0;
  }
  std::unique_ptr<MeCab::Lattice> lattice(model->createLattice());
  if (!lattice) {
    std::fprintf(stderr, "333 ERROR: Mecab_load() in mecab: Cannot open %s.\n", dicdir);
    return 0;
  }
  // Stored only once all three exist, so the object is never half built.
  m->model = std::move(model);
  m->tagger = std::move(tagger);
  m->lattice = std::move(lattice);
  return 1;
}

int Mecab_analysis(Mecab* m, const char* str) {
  if (!m || !m->model || !m->tagger || !m->lattice || !str) return 0;
  if (!m->feature.empty()) Mecab_refresh(m);
  m->error.clear();
  m->lattice->set_sentence(str);
  if (!m->tagger->parse(m->lattice.get())) {
    // The message is copied before the lattice is cleared.
    const char* what = m->lattice->what();
    m->error = what ? what : "";
    m->lattice->clear();
    return 0;
  }
  for (const MeCab::Node* node = m->lattice->bos_node(); node; node = node->next) {
    // The sentence-boundary nodes carry no morpheme.
    if (node->stat == MeCab::MECAB_BOS_NODE || node->stat == MeCab::MECAB_EOS_NODE) continue;
    // The surface points into the sentence and has no terminator of its own, hence the explicit
    // length.
    std::string entry(node->surface, node->length);
    entry += ',';
    entry += node->feature ? node->feature : "";
    m->feature.push_back(std::move(entry));
  }
  m->lattice->clear();
  return 1;
}

const std::vector<std::string>& Mecab_get_feature(const Mecab* m) { return m->feature; }

int Mecab_get_size(const Mecab* m) { return static_cast<int>(m->feature.size()); }

int Mecab_refresh(Mecab* m) {
  if (!m) return 0;
  m->feature.clear();
  m->feature.shrink_to_fit();
  return 1;
}

// Unlike Mecab_initialize, this leaves the error text in place.
int Mecab_clear(Mecab* m) {
  if (!m) return 0;
  Mecab_refresh(m);
  m->lattice.reset();
  m->tagger.reset();
  m->model.reset();
  return 1;
}

int Mecab_print(const Mecab* m) {
  if (!m) return 0;
  for (const std::string& f : m->feature) std::printf("%s\n", f.c_str());
  return 1;
}
