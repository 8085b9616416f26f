// Cuts one input into the four parts of an image set (the first 12 bytes give the sizes of char.bin,
// matrix.bin and sys.dic; unk.dic is the rest), validates it and, when it passes, opens every part
// and searches it with keys taken from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "front-japan/korea/src/char_property.h"
#include "front-japan/korea/src/connector.h"
#include "front-japan/korea/src/dictionary.h"
#include "front-japan/korea/src/image_set.h"

namespace {

std::uint32_t read32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void search(const KrMeCab::Dictionary& d, const char* text, std::size_t size) {
  KrMeCab::Dictionary::result_type r[8];
  const std::size_t limit = size < 64 ? size : 64;
  for (std::size_t at = 0; at < limit; ++at) {
    const std::size_t n = d.commonPrefixSearch(text + at, limit - at, r, 8);
    for (std::size_t i = 0; i < n && i < 8; ++i) {
      const KrMeCab::Token* t = d.token(r[i]);
      for (std::size_t k = 0; k < d.token_size(r[i]); ++k) (void)std::strlen(d.feature(t[k]));
    }
  }
  (void)d.exactMatchSearch(text, limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  std::size_t cut[3];
  std::size_t left = size - 12;
  for (int i = 0; i < 3; ++i) {
    cut[i] = read32(data + 4 * i);
    if (cut[i] > left) cut[i] = left;
    left -= cut[i];
  }
  const std::uint8_t* p = data + 12;
  // Exact-size copies in their own allocations (the allocator aligns them to 16 bytes).
  std::vector<char> charbin(p, p + cut[0]);
  p += cut[0];
  std::vector<std::uint16_t> matrix(cut[1] / 2);
  if (!matrix.empty()) std::memcpy(matrix.data(), p, matrix.size() * 2);
  p += cut[1];
  std::vector<char> sysdic(p, p + cut[2]);
  p += cut[2];
  std::vector<char> unkdic(p, data + size);

  KrMeCab::DictionaryImages im;
  im.charbin = charbin.data();
  im.charbin_bytes = charbin.size();
  im.matrix = matrix.data();
  im.matrix_words = matrix.size();
  im.sysdic = sysdic.data();
  im.sysdic_bytes = sysdic.size();
  im.unkdic = unkdic.data();
  im.unkdic_bytes = unkdic.size();
  std::string error;
  if (!KrMeCab::validate_images(im, &error)) return 0;

  KrMeCab::Dictionary sys, unk;
  KrMeCab::CharProperty chars;
  KrMeCab::Connector connector;
  if (!sys.open("sys.dic", im) || !unk.open("unk.dic", im) || !chars.open("char.bin", im) ||
      !connector.open("matrix.bin", "", im))
    __builtin_trap();  // a validated set must open
  const char* text = reinterpret_cast<const char*>(data);
  search(sys, text, size);
  for (std::size_t i = 0; i < chars.size(); ++i)
    if (unk.exactMatchSearch(chars.name(i)) < 0) __builtin_trap();
  std::size_t length = 0;
  for (std::size_t at = 0; at + 1 < size && at < 64; at += length) {
    const KrMeCab::CharInfo info = chars.getCharInfo(text + at, text + size, &length);
    (void)info;
  }
  // Every token's ids price an edge inside the matrix.
  Krmecab_node_t lnode{}, rnode{};
  const KrMeCab::Token* t = sys.token(0);
  for (std::size_t i = 0; i < sys.token_count() && i < 16; ++i) {
    lnode.right_id = t[i].right_id;
    rnode.left_id = t[i].left_id;
    (void)connector.cost(&lnode, &rnode);
  }
  return 0;
}
