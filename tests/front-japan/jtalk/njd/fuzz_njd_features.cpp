// Feature strings from arbitrary bytes (one per line) through the word list and its passes: no crash,
// and the list stays consistently linked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../../fuzz_lines.h"
#include "front-japan/jtalk/njd/mecab2njd.h"
#include "front-japan/jtalk/njd/njd.h"
#include "front-japan/jtalk/njd/njd_set_digit.h"
#include "front-japan/jtalk/njd/njd_set_pronunciation.h"

namespace {

void check_links(const NJD& njd) {
  const NJDNode* previous = nullptr;
  for (const NJDNode* node = njd.head; node != nullptr; node = node->next) {
    if (node->prev != previous) __builtin_trap();
    previous = node;
  }
  if (previous != njd.tail) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> features =
      fuzzlines::split_lines(std::string_view(reinterpret_cast<const char*>(data), size));
  NJD njd;
  mecab2njd(&njd, features);
  check_links(njd);
  njd_set_pronunciation(&njd);
  check_links(njd);
  njd_set_digit(&njd);
  check_links(njd);
  std::string printed;
  NJD_sprint(&njd, printed, "\n");
  return 0;
}
