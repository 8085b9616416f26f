// Text through the Korean entry on a tiny compiled dictionary. The first byte picks options (N-best,
// all morphs, marginals with the marginal form, partial input) so that every search variant runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dict_fixture.h"
#include "front-japan/korea/src/krmecab_entry.h"

namespace {

std::shared_ptr<const KrMeCab::ImageSet>& images() {
  static std::shared_ptr<const KrMeCab::ImageSet> set;
  return set;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  if (krmecab_test::compiler_available()) images() = krmecab_test::build_image_set(&error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!images() || size == 0) return 0;
  const std::uint8_t flags = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.c_str();  // the entry takes NUL-terminated text

  std::vector<std::string> words = {"krmecab"};
  if (flags & 1) words.push_back("-N3");
  if (flags & 2) words.push_back("-a");
  if (flags & 4) words.insert(words.end(), {"-m", "-O", "em"});
  if (flags & 8) words.push_back("-p");
  if (flags & 16) words.insert(words.end(), {"-O", "dump"});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);

  std::string output;
  Krmecab_do_kr_args(static_cast<int>(argv.size()), argv.data(), text.c_str(), output, images());
  const std::string fitted = Krmecab_fit_output(output, kKrmecabOutputSize);
  if (fitted.size() >= kKrmecabOutputSize) std::abort();

  std::string plain;
  if (Krmecab_do_kr_string(text.c_str(), plain, images()) == 0 &&
      (plain.size() < 4 || plain.compare(plain.size() - 4, 4, "EOS\n") != 0))
    std::abort();
  return 0;
}
