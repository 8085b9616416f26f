/*
 * Opens a dictionary image by checking its header and pointing at the trie units, tokens and
 * feature strings that follow it. A search in the trie yields a value, which the inline token
 * functions turn into a run of tokens, and each token leads to its feature string. All of these
 * point into the image, so it must outlive the object.
 */
#include "front-japan/korea/src/dictionary.h"

#include <cstring>

namespace KrMeCab {

namespace {

constexpr const char* kSource = "src/front-japan/korea/src/dictionary";

std::uint32_t read_u32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

}  // namespace

// With units_ at 0 both kinds of search return before they touch the trie.
void Dictionary::close() {
  da_.clear();
  tokens_ = nullptr;
  features_ = nullptr;
  charset_ = nullptr;
  units_ = 0;
  token_count_ = 0;
  version_ = type_ = lexsize_ = lsize_ = rsize_ = 0;
}

// Closes first, and sets units_ only after the last check, so after a failed open searches find
// nothing, not even in the dictionary bound before.
bool Dictionary::open(const char* name, const DictionaryImages& images, const char* /*mode*/) {
  close();
  const char* image = nullptr;
  std::size_t length = 0;
  // The match may be anywhere in the name, directory part included.
  if (name && std::strstr(name, UNK_DIC_FILE)) {
    image = images.unkdic;
    length = images.unkdic_bytes;
  } else if (name && std::strstr(name, SYS_DIC_FILE)) {
    image = images.sysdic;
    length = images.sysdic_bytes;
  }
  const char* shown = name ? name : "";
  KRMECAB_CHECK_FALSE(what_, kSource, 110, image && length >= DICTIONARY_HEADER_SIZE)
      << "dictionary file " << shown << " is broken 1";
  const std::uint64_t magic = read_u32(image);
  // The first word is the image length XORed with a constant, so an image that was cut or extended
  // fails here.
  KRMECAB_CHECK_FALSE(what_, kSource, 110, (magic ^ DictionaryMagicID) == length)
      << "dictionary file " << shown << " is broken 1";
  version_ = read_u32(image + 4);
  KRMECAB_CHECK_FALSE(what_, kSource, 119, version_ == DIC_VERSION) << "incompatible version: " << version_;

  type_ = read_u32(image + 8);
  lexsize_ = read_u32(image + 12);
  lsize_ = read_u32(image + 16);
  rsize_ = read_u32(image + 20);
  const std::uint64_t dsize = read_u32(image + 24);
  const std::uint64_t tsize = read_u32(image + 28);
  const std::uint64_t fsize = read_u32(image + 32);
  // The sizes were widened to 64 bits above, so their sum cannot wrap and pass as a small one.
  KRMECAB_CHECK_FALSE(what_, kSource, 110, DICTIONARY_HEADER_SIZE + dsize + tsize + fsize <= length)
      << "dictionary file " << shown << " is broken 1";
  charset_ = image + 40;

  const char* units = image + DICTIONARY_HEADER_SIZE;
  units_ = static_cast<std::size_t>(dsize / DICTIONARY_UNIT_SIZE);
  // The units stay where they are; the trie only borrows them.
  if (units_) da_.set_array(const_cast<char*>(units), units_);
  // The three areas lie back to back. With dsize 800 and tsize 160 there are 100 units and 10
  // tokens, and the features start 960 bytes after the first unit.
  tokens_ = reinterpret_cast<const Token*>(units + dsize);
  token_count_ = static_cast<std::size_t>(tsize / DICTIONARY_TOKEN_SIZE);
  features_ = units + dsize + tsize;
  return true;
}

std::size_t Dictionary::commonPrefixSearch(const char* key, std::size_t length, result_type* results,
                                           std::size_t results_size) const {
  if (units_ == 0) return 0;
  // A null results asks for the count alone: with capacity 0 nothing is stored, and the dummy only
  // provides a valid pointer.
  if (!results) results_size = 0;
  result_type unused;
  result_type* out = results ? results : &unused;
  // The trie takes a zero length as "up to the NUL": the empty key goes in as "".
  if (length == 0 || !key) return da_.commonPrefixSearch("", out, results_size, 0);
  return da_.commonPrefixSearch(key, out, results_size, length);
}

int Dictionary::exactMatchSearch(const char* key) const {
  if (!key) return -1;
  return exactMatchSearch(key, std::strlen(key));
}

// A result of 773, which is 3 << 8 | 5, stands for five tokens starting at token 3. An empty key
// is passed as "" for the same reason as in commonPrefixSearch.
int Dictionary::exactMatchSearch(const char* key, std::size_t length) const {
  if (units_ == 0) return -1;
  if (length == 0 || !key) return da_.exactMatchSearch<int>("", 0);
  return da_.exactMatchSearch<int>(key, length);
}

// Charsets are compared by decoded code, so two spellings of one charset agree. Type and word
// count are left out, which lets a system dictionary match an unknown-word one.
bool Dictionary::isCompatible(const Dictionary& other) const {
  return version_ == other.version_ && lsize_ == other.lsize_ && rsize_ == other.rsize_ &&
         decode_charset(charset()) == decode_charset(other.charset());
}

}  // namespace KrMeCab
