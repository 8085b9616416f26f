// One compiled dictionary (the system words or the unknown-word templates) read in place from a
// dictionary image: a double-array trie over the surfaces, a table of 16-byte tokens and the feature
// strings. The trie units are searched where they lie (borrowed, never copied or released).
#pragma once

#include <darts.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/krmecab_types.h"
#include "front-japan/korea/src/utils.h"

namespace KrMeCab {

// One word entry of the token table (read in place; the image is 8-byte aligned).
struct Token {
  std::uint16_t left_id;
  std::uint16_t right_id;
  std::uint16_t posid;
  std::int16_t word_cost;
  std::uint32_t feature;   // byte offset of the feature string in the feature area
  std::uint32_t reserved;
};
static_assert(sizeof(Token) == DICTIONARY_TOKEN_SIZE, "a token is 16 bytes");

// The trie over the borrowed units: char keys, int values.
using DoubleArray = Darts::DoubleArrayImpl<char, unsigned char, int, unsigned int>;

class Dictionary {
 public:
  // One search result: the key's value (first token << 8 | token count) and its byte length.
  using result_type = DoubleArray::result_pair_type;

  Dictionary() = default;
  virtual ~Dictionary() { close(); }
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  // Binds to the image the name asks for: "unk.dic" in the name selects the unknown-word image,
  // else "sys.dic" the system image ("unk.dic" is tested first). The images come from an ImageSet
  // (validated), so only the header is read. False, with the reason in what(), when the name selects
  // no image, the image is missing, or its header is not that of a version-102 dictionary.
  bool open(const char* name, const DictionaryImages& images, const char* mode = "r");
  void close();

  // Every key that is a prefix of the `length` bytes at key, shortest first; at most results_size
  // are stored, the count returned includes those that did not fit. A length of 0 searches the empty
  // key only (nothing outside the given bytes is read).
  std::size_t commonPrefixSearch(const char* key, std::size_t length, result_type* results,
                                 std::size_t results_size) const;
  // The value of the key (up to its NUL, or `length` bytes), or -1 when the trie does not hold it.
  int exactMatchSearch(const char* key) const;
  int exactMatchSearch(const char* key, std::size_t length) const;

  // The tokens of a found value: token_size(value) consecutive tokens from token(value).
  const Token* token(int value) const { return tokens_ + (static_cast<std::uint32_t>(value) >> 8); }
  std::size_t token_size(int value) const { return static_cast<std::uint32_t>(value) & 0xffu; }
  const Token* token(const result_type& r) const { return token(r.value); }
  std::size_t token_size(const result_type& r) const { return token_size(r.value); }
  // The feature string of a token of this dictionary.
  const char* feature(const Token& t) const { return features_ + t.feature; }

  std::uint32_t version() const { return version_; }
  std::uint32_t type() const { return type_; }
  std::uint32_t size() const { return lexsize_; }
  std::uint32_t lsize() const { return lsize_; }
  std::uint32_t rsize() const { return rsize_; }
  const char* charset() const { return charset_ ? charset_ : ""; }
  const char* filename() const { return filename_.c_str(); }  // always empty
  std::size_t unit_count() const { return units_; }
  std::size_t token_count() const { return token_count_; }

  // Same version and context counts, and charset names of the same code.
  bool isCompatible(const Dictionary& other) const;

  const char* what() { return what_.str(); }

 private:
  const Token* tokens_ = nullptr;
  const char* features_ = nullptr;
  const char* charset_ = nullptr;
  std::uint32_t version_ = 0;
  std::uint32_t type_ = 0;
  std::uint32_t lexsize_ = 0;
  std::uint32_t lsize_ = 0;
  std::uint32_t rsize_ = 0;
  std::size_t units_ = 0;
  std::size_t token_count_ = 0;
  std::string filename_;
  whatlog what_;
  DoubleArray da_;
};

}  // namespace KrMeCab
