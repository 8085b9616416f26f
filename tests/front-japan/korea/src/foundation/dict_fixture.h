// Tiny compiled dictionaries for the analyser's tests: a dictionary source (lexicon rows, character
// categories, unknown-word templates, connection matrix, ...) is written into a temporary directory and
// compiled with the system's dictionary compiler (/usr/lib/mecab/mecab-dict-index, Debian mecab-utils);
// the result is loaded as a validated image set.
//
//   KRMECAB_SKIP_WITHOUT_COMPILER();
//   auto source = krmecab_test::DictionarySource::tiny();
//   source.rows.push_back("나무,1,1,300,NNG,*,F");
//   std::string error;
//   auto set = krmecab_test::build_image_set(source, &error);
//   ASSERT_TRUE(set) << error;
//
// The default source: context ids 0..2 on the left and 0..3 on the right (a 4 x 3 matrix, so that a
// swapped id shows), categories DEFAULT, SPACE, HANGUL, ALPHA and NUMERIC, parts of speech NNG 120,
// JKB 183, VV 200 (pos-id.def), rows of a few Hangul words.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "front-japan/korea/src/image_set.h"

namespace krmecab_test {

constexpr const char* kDictCompiler = "/usr/lib/mecab/mecab-dict-index";

struct DictionarySource {
  std::vector<std::string> rows;  // lexicon: surface,left_id,right_id,cost,feature...
  std::string char_def;
  std::string unk_def;
  std::string matrix_def;
  std::string pos_id_def;
  std::string dicrc;
  // Written only when not empty.
  std::string left_id_def;
  std::string right_id_def;
  std::string rewrite_def;

  static DictionarySource tiny();
  // The tiny source with these lexicon rows instead of its own.
  static DictionarySource with_rows(std::vector<std::string> rows);
};

// A temporary directory removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

bool compiler_available();

// Writes the source into dir/src and compiles it into dir/out (char.bin, matrix.bin, sys.dic,
// unk.dic). False, with the compiler's output in *error, on failure.
bool compile_dictionary(const DictionarySource& source, const TempDir& dir, std::string* error);

// Compiles and loads; null with the reason in *error.
std::shared_ptr<const KrMeCab::ImageSet> build_image_set(const DictionarySource& source, std::string* error);
std::shared_ptr<const KrMeCab::ImageSet> build_image_set(std::string* error);  // the tiny source

std::string read_file(const std::string& path);
bool write_file(const std::string& path, const std::string& bytes);

}  // namespace krmecab_test

#define KRMECAB_SKIP_WITHOUT_COMPILER()                                                         \
  do {                                                                                         \
    if (!::krmecab_test::compiler_available())                                                 \
      GTEST_SKIP() << "needs mecab-utils (" << ::krmecab_test::kDictCompiler << ")";             \
  } while (0)
