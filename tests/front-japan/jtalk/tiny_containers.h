// Small Japanese and Korean dictionary containers compiled from the analyser tests' tiny dictionary
// source (the Korean one with a zero-filled break predictor model).
#pragma once

#include <string>
#include <vector>

#include "dict_fixture.h"
#include "jk_fixture.h"
#include "front-japan/jtalk/dictionary_load.h"

namespace jktest {

struct TinyContainers {
  std::vector<char> japanese;
  std::vector<char> korean;
};

// Empty containers when the dictionary compiler is not installed or fails.
inline const TinyContainers& tiny_containers() {
  static const TinyContainers made = [] {
    TinyContainers c;
    if (!krmecab_test::compiler_available()) return c;
    krmecab_test::TempDir dir;
    std::string error;
    if (!krmecab_test::compile_dictionary(krmecab_test::DictionarySource::tiny(), dir, &error)) return c;
    std::string parts[4];
    const char* names[4] = {"char.bin", "matrix.bin", "sys.dic", "unk.dic"};
    for (int i = 0; i < 4; ++i) parts[i] = krmecab_test::read_file(dir.file(std::string("out/") + names[i]));
    const std::string model(static_cast<std::size_t>(kKoreanModelMinBytes), '\0');
    c.japanese = container({parts[0], parts[1], parts[2], parts[3]});
    c.korean = container({parts[0], parts[1], parts[2], parts[3], model});
    return c;
  }();
  return made;
}

#define JK_REQUIRE_TINY()                                                                  \
  if (jktest::tiny_containers().japanese.empty())                                          \
  GTEST_SKIP() << "needs mecab-utils (" << krmecab_test::kDictCompiler << ")"

}  // namespace jktest
