// Character categories: for every UCS-2 code point, the categories it belongs to and how unknown words
// starting with it are formed. Read in place from the char.bin part of a dictionary image set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/utils.h"

namespace KrMeCab {

class Param;

// One table record (a little-endian u32, bit fields from the least significant bit).
struct CharInfo {
  std::uint32_t category_mask : 18;  // bit i: the character belongs to category i
  std::uint32_t category : 8;        // its own category id (unknown-word templates, char_category)
  std::uint32_t unk_length : 4;      // unknown words of 1 .. unk_length characters are proposed
  std::uint32_t group : 1;           // one unknown word over the whole run of the same kind
  std::uint32_t invoke : 1;          // unknown-word processing even where a dictionary word starts

  // Two records are of the same kind when their masks share a bit.
  bool isKindOf(CharInfo other) const { return (category_mask & other.category_mask) != 0; }

  static CharInfo from_bits(std::uint32_t bits) {
    CharInfo info;
    std::memcpy(&info, &bits, sizeof info);
    return info;
  }
};
static_assert(sizeof(CharInfo) == 4, "a category record is one 32-bit word");

class CharProperty {
 public:
  CharProperty() = default;
  virtual ~CharProperty() { close(); }
  CharProperty(const CharProperty&) = delete;
  CharProperty& operator=(const CharProperty&) = delete;

  // Binds to the char.bin image of `images` (a set made by ImageSet::create, which validated it);
  // the name, dicdir + "/char.bin" for the first form, only appears in messages. False when the image
  // is missing or its length is not 32 N + 262144 ("invalid file size: " and the name).
  bool open(const Param& param, const DictionaryImages& images);
  bool open(const char* name, const DictionaryImages& images);
  // Nothing to release: the image stays with its owner, the binding as it is.
  void close() {}

  std::size_t size() const { return names_.size(); }
  // The i-th category name (i < size()).
  const char* name(std::size_t i) const { return names_[i]; }
  // Index of the first category named exactly `name`, or -1.
  int id(const char* name) const;

  // Stores and returns decode_charset(name); selects how getCharInfo decodes.
  int set_charset(const char* name);
  int charset() const { return charset_; }

  // Decodes the character at begin (never reading at or past end), stores its byte length (at least
  // 1 when begin < end) and returns its record; characters without a record (outside U+0000..U+FFFE,
  // malformed or cut sequences) get the record of U+0000.
  CharInfo getCharInfo(const char* begin, const char* end, std::size_t* length) const;
  // The record of one code point; U+0000's for code points without one.
  CharInfo getCharInfo(std::uint32_t code_point) const;

  const char* what() { return what_.str(); }

 private:
  std::vector<const char*> names_;
  const unsigned char* table_ = nullptr;  // 65535 records, read unaligned
  int charset_ = 0;
  whatlog what_;
};

}  // namespace KrMeCab
