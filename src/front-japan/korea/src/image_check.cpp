// The one check of a dictionary image set, run when a set is made: after it, opening an analyser on
// the set and every lookup, cost and category read stay inside the images.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/cursor.h"
#include "front-japan/korea/src/dictionary.h"
#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/krmecab_types.h"
#include "front/utils/darts_image.h"

namespace KrMeCab {

namespace {

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

bool aligned(const void* p, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

bool has_nul(const char* p, std::size_t n) { return std::memchr(p, '\0', n) != nullptr; }

// A little-endian value at p (inside a block whose length was checked).
template <class T>
T load_le(const char* p) {
  static_assert(std::is_integral_v<T>, "integers only");
  using U = std::make_unsigned_t<T>;
  unsigned char b[sizeof(T)];
  std::memcpy(b, p, sizeof(T));
  U v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(v | (static_cast<U>(b[i]) << (8 * i)));
  return static_cast<T>(v);
}

// char.bin: u32 N, N 32-byte NUL-terminated names, 65535 records whose own category is below N.
bool check_char_property(const DictionaryImages& im, std::string* error) {
  if (!im.charbin) return fail(error, "char_property invalid file size: char.bin is missing");
  tts::Cursor c(im.charbin, im.charbin_bytes);
  const std::uint64_t count = c.u32();
  if (!c.ok() || im.charbin_bytes != CHAR_NAME_SIZE * count + CHAR_FIXED_SIZE)
    return fail(error, "char_property invalid file size: " + std::to_string(im.charbin_bytes) +
                           " bytes for " + std::to_string(count) + " categories");
  for (std::uint64_t i = 0; i < count; ++i)
    if (!has_nul(im.charbin + 4 + CHAR_NAME_SIZE * i, CHAR_NAME_SIZE))
      return fail(error, "char_property category name " + std::to_string(i) + " is not terminated");
  c.seek(4 + CHAR_NAME_SIZE * count);
  for (std::size_t code = 0; code < CHAR_TABLE_ENTRIES; ++code) {
    const std::uint32_t category = (c.u32() >> 18) & 0xffu;
    if (category >= count)
      return fail(error, "char_property invalid category id " + std::to_string(category) + " of U+" +
                             std::to_string(code) + " (" + std::to_string(count) + " categories)");
  }
  return true;
}

// matrix.bin: L, R (both at least 1: sentence-begin and -end nodes use id 0), then L x R costs.
bool check_matrix(const DictionaryImages& im, std::uint16_t* lsize, std::uint16_t* rsize, std::string* error) {
  if (!im.matrix) return fail(error, "matrix is NULL");
  if (!aligned(im.matrix, alignof(std::uint16_t)))
    return fail(error, "connector file size is invalid: matrix.bin is not aligned");
  if (im.matrix_words < 2) return fail(error, "connector file size is invalid: fewer than 2 words");
  *lsize = im.matrix[0];
  *rsize = im.matrix[1];
  if (static_cast<std::uint64_t>(*lsize) * *rsize + 2 != im.matrix_words)
    return fail(error, "connector file size is invalid: " + std::to_string(im.matrix_words) + " words for " +
                           std::to_string(*lsize) + " x " + std::to_string(*rsize));
  if (*lsize == 0 || *rsize == 0) return fail(error, "connector file size is invalid: an empty matrix");
  return true;
}

struct DictionaryHeader {
  std::uint32_t version, type, lexsize, lsize, rsize, dsize, tsize, fsize;
};

// One dictionary image: header, trie units, tokens (ids inside the matrix, features inside their
// area and NUL-ended) and the token ranges the trie values name.
bool check_dictionary(const char* file, const char* image, std::size_t length, std::uint16_t matrix_lsize,
                      std::uint16_t matrix_rsize, DictionaryHeader* h, std::string* error) {
  const std::string broken = std::string("dictionary file ") + file + " is broken 1";
  if (!image) return fail(error, broken + ": the image is missing");
  if (!aligned(image, 8)) return fail(error, broken + ": the image is not 8-byte aligned");
  tts::Cursor c(image, length);
  const std::uint64_t magic = c.u32();
  if (!c.ok() || length < DICTIONARY_HEADER_SIZE || (magic ^ DictionaryMagicID) != length)
    return fail(error, broken);
  h->version = c.u32();
  if (h->version != DIC_VERSION) return fail(error, std::string(file) + ": incompatible version: " +
                                                        std::to_string(h->version));
  h->type = c.u32();
  h->lexsize = c.u32();
  h->lsize = c.u32();
  h->rsize = c.u32();
  h->dsize = c.u32();
  h->tsize = c.u32();
  h->fsize = c.u32();
  const std::uint64_t end = DICTIONARY_HEADER_SIZE + static_cast<std::uint64_t>(h->dsize) + h->tsize + h->fsize;
  if (end > length) return fail(error, broken + ": its parts reach past its end");
  if (h->dsize % DICTIONARY_UNIT_SIZE) return fail(error, broken + ": double-array size is not a multiple of 8");
  if (h->tsize % DICTIONARY_TOKEN_SIZE) return fail(error, broken + ": token size is not a multiple of 16");
  if (!has_nul(image + 40, DICTIONARY_CHARSET_SIZE)) return fail(error, broken + ": charset name is not terminated");

  const char* units = image + DICTIONARY_HEADER_SIZE;
  const std::size_t unit_count = h->dsize / DICTIONARY_UNIT_SIZE;
  if (unit_count && !tts::validDoubleArrayUnits(units, unit_count))
    return fail(error, broken + ": a trie step leaves the double array");

  // The units and the tokens are walked inside their checked blocks with plain loads: they are
  // most of a dictionary, and a bounds check per field would cost more than the walk itself.
  const std::size_t token_count = h->tsize / DICTIONARY_TOKEN_SIZE;
  const std::string_view unit_block = tts::Cursor(units, h->dsize).bytes(h->dsize);
  // A negative base holds a key's value (first token << 8 | count). Leaves and inner units are mixed
  // at random, so the test is folded without a branch per unit.
  bool past_tokens = false;
  for (std::size_t i = 0; i < unit_count; ++i) {
    const std::int64_t base = load_le<std::int32_t>(unit_block.data() + i * DICTIONARY_UNIT_SIZE);
    const std::uint64_t value = static_cast<std::uint64_t>(-base - 1);  // meaningful when base < 0
    past_tokens |= (base < 0) & ((value >> 8) + (value & 0xffu) > token_count);
  }
  if (past_tokens) return fail(error, broken + ": a key names tokens past the token table");

  const char* features = units + h->dsize + h->tsize;
  // A feature offset is usable when a NUL follows it inside the area: it must not pass the last NUL.
  const void* last_nul = h->fsize ? memrchr(features, '\0', h->fsize) : nullptr;
  const std::uint64_t last = last_nul ? static_cast<std::uint64_t>(static_cast<const char*>(last_nul) - features) : 0;
  const std::uint32_t max_right = std::min<std::uint32_t>(h->lsize, matrix_lsize);
  const std::uint32_t max_left = std::min<std::uint32_t>(h->rsize, matrix_rsize);
  const std::string_view token_block = tts::Cursor(units + h->dsize, h->tsize).bytes(h->tsize);
  for (std::size_t i = 0; i < token_count; ++i) {
    const char* token = token_block.data() + i * DICTIONARY_TOKEN_SIZE;
    const std::uint16_t left_id = load_le<std::uint16_t>(token);
    const std::uint16_t right_id = load_le<std::uint16_t>(token + 2);
    const std::uint32_t feature = load_le<std::uint32_t>(token + 8);
    if (right_id >= max_right || left_id >= max_left)
      return fail(error, broken + ": token " + std::to_string(i) + " has context ids " + std::to_string(left_id) +
                             "/" + std::to_string(right_id) + " outside the matrix");
    if (!last_nul || feature > last)
      return fail(error, broken + ": token " + std::to_string(i) + " has its feature outside the feature area");
  }
  return true;
}

}  // namespace

bool validate_images(const DictionaryImages& images, std::string* error) {
  if (!check_char_property(images, error)) return false;
  std::uint16_t lsize = 0, rsize = 0;
  if (!check_matrix(images, &lsize, &rsize, error)) return false;

  DictionaryHeader sys{}, unk{};
  if (!check_dictionary(SYS_DIC_FILE, images.sysdic, images.sysdic_bytes, lsize, rsize, &sys, error)) return false;
  if (!check_dictionary(UNK_DIC_FILE, images.unkdic, images.unkdic_bytes, lsize, rsize, &unk, error)) return false;
  if (sys.type != static_cast<std::uint32_t>(MECAB_SYS_DIC)) return fail(error, "sys.dic is not a system dictionary");
  if (sys.lsize != lsize || sys.rsize != rsize)
    return fail(error, "Transition table and dictionary are not compatible: sys.dic " + std::to_string(sys.lsize) +
                           " x " + std::to_string(sys.rsize) + ", matrix.bin " + std::to_string(lsize) + " x " +
                           std::to_string(rsize));

  // Every character category needs its unknown-word templates.
  Dictionary unkdic;
  if (!unkdic.open(UNK_DIC_FILE, images)) return fail(error, unkdic.what());
  const std::uint32_t count = tts::Cursor(images.charbin, images.charbin_bytes).u32();
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* name = images.charbin + 4 + CHAR_NAME_SIZE * i;
    if (unkdic.exactMatchSearch(name) == -1) return fail(error, std::string("cannot find UNK category: ") + name);
  }
  return true;
}

}  // namespace KrMeCab
