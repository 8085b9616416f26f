// Shared set-up of the search suites: tiny compiled dictionaries (one per source, compiled once per
// test program) and models over them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dict_fixture.h"
#include "front-japan/korea/src/param.h"
#include "front-japan/korea/src/profile.h"
#include "front-japan/korea/src/tagger.h"

namespace krsearch_test {

// The tiny source's image set, compiled once; null (with a failure) when the compiler fails.
inline std::shared_ptr<const KrMeCab::ImageSet> tiny_set() {
  static std::shared_ptr<const KrMeCab::ImageSet> set = [] {
    std::string error;
    auto s = krmecab_test::build_image_set(&error);
    if (!s) ADD_FAILURE() << error;
    return s;
  }();
  return set;
}

// Compiles `source` once per distinct key.
inline std::shared_ptr<const KrMeCab::ImageSet> set_for(const std::string& key,
                                                        const krmecab_test::DictionarySource& source) {
  static std::map<std::string, std::shared_ptr<const KrMeCab::ImageSet>> sets;
  auto& slot = sets[key];
  if (!slot) {
    std::string error;
    slot = krmecab_test::build_image_set(source, &error);
    if (!slot) ADD_FAILURE() << error;
  }
  return slot;
}

// A Korean-profile model over `set` opened from a command line ("prog" and `args`).
inline std::unique_ptr<KrMeCab::ModelImpl> open_model(std::shared_ptr<const KrMeCab::ImageSet> set,
                                                      std::vector<std::string> args = {}) {
  std::vector<std::string> words = {"krmecab"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  auto model = std::make_unique<KrMeCab::ModelImpl>(KrMeCab::korean_profile(), std::move(set));
  if (!model->open(static_cast<int>(argv.size()), argv.data())) {
    ADD_FAILURE() << "model open failed: " << KrMeCab::getLastError();
    return nullptr;
  }
  return model;
}

// One line per node of the linked path between the sentence ends: "surface\tfeature".
inline std::vector<std::string> path_lines(const Krmecab_node_t* bos) {
  std::vector<std::string> lines;
  for (const Krmecab_node_t* n = bos ? bos->next : nullptr; n && n->next; n = n->next)
    lines.push_back(std::string(n->surface, n->length) + "\t" + n->feature);
  return lines;
}

}  // namespace krsearch_test

#define KRSEARCH_TINY_SET(var)       \
  KRMECAB_SKIP_WITHOUT_COMPILER();   \
  auto var = krsearch_test::tiny_set(); \
  ASSERT_TRUE(var)
