// Loads of containers whose dictionary images are damaged: each is refused at load, with the current
// images kept, so that no analysis ever opens them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "front-japan/jtalk/dictionary_load.h"
#include "front-japan/jtalk/japanese_images.h"
#include "front-japan/korea/src/image_set.h"
#include "tiny_containers.h"

namespace {

using KrMeCab::Language;

// Compiles a tiny dictionary, packs its four images into a container and checks whether the
// Japanese loader takes it, whole or with one image changed. The order of the parts is fixed when
// they are packed: char.bin, matrix.bin, sys.dic, unk.dic. The loaded set is process-wide, so the
// tests free it at their end.
struct Parts {
  std::string charbin, matrix, sysdic, unkdic;
};

Parts tiny_parts() {
  krmecab_test::TempDir dir;
  std::string error;
  Parts p;
  // A failed compile gives empty strings; the callers catch that by asserting that an image is not
  // empty.
  if (!krmecab_test::compile_dictionary(krmecab_test::DictionarySource::tiny(), dir, &error)) return p;
  p.charbin = krmecab_test::read_file(dir.file("out/char.bin"));
  p.matrix = krmecab_test::read_file(dir.file("out/matrix.bin"));
  p.sysdic = krmecab_test::read_file(dir.file("out/sys.dic"));
  p.unkdic = krmecab_test::read_file(dir.file("out/unk.dic"));
  return p;
}

// Writes the lowest byte first: 101 at offset 4 becomes 65 00 00 00 in hex. The four bytes must
// already exist in the string.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool load(const Parts& p) {
  const std::vector<char> bytes = jktest::container({p.charbin, p.matrix, p.sysdic, p.unkdic});
  return loadmem_jp(bytes.data(), static_cast<long>(bytes.size()));
}

TEST(JtalkImages, DamagedImagesFailTheLoadAndKeepTheCurrentSet) {
  KRMECAB_SKIP_WITHOUT_COMPILER();
  const Parts good = tiny_parts();
  ASSERT_FALSE(good.sysdic.empty());
  ASSERT_TRUE(load(good));
  const auto current = KrMeCab::current_images(Language::Japanese);
  const struct {
    const char* name;
    void (*damage)(Parts&);
  } cases[] = {
      {"char.bin a byte short", [](Parts& p) { p.charbin.pop_back(); }},
      {"char.bin empty", [](Parts& p) { p.charbin.clear(); }},
      {"char.bin with one category too many", [](Parts& p) { p.charbin[0] = static_cast<char>(p.charbin[0] + 1); }},
      {"matrix a word long", [](Parts& p) { p.matrix += std::string(2, '\0'); }},
      {"matrix empty", [](Parts& p) { p.matrix.clear(); }},
      {"sys.dic bad magic", [](Parts& p) { p.sysdic[0] = static_cast<char>(p.sysdic[0] ^ 1); }},
      {"sys.dic version 101", [](Parts& p) { put32(p.sysdic, 4, 101); }},
      {"sys.dic double array past the image", [](Parts& p) { put32(p.sysdic, 24, 0x7FFFFFF8); }},
      {"sys.dic shorter than its header", [](Parts& p) {
         p.sysdic.resize(40);
         // The first word holds the magic number xor the image's length. Setting it for 40 bytes
         // makes it agree with the cut image, so the load has to notice the incomplete header
         // itself.
         put32(p.sysdic, 0, 0xef718f77u ^ 40u);
       }},
      {"unk.dic empty", [](Parts& p) { p.unkdic.clear(); }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that damage does not add up.
    Parts damaged = good;
    c.damage(damaged);
    EXPECT_FALSE(load(damaged)) << c.name;
    EXPECT_EQ(KrMeCab::current_images(Language::Japanese), current) << c.name;
  }
  freedict_jp();
}

TEST(JtalkImages, OddMatrixLengthIsRoundedDownToWholeWords) {
  KRMECAB_SKIP_WITHOUT_COMPILER();
  Parts p = tiny_parts();
  ASSERT_FALSE(p.matrix.empty());
  const int words = static_cast<int>(p.matrix.size() / 2);
  // One byte more is tolerated where a whole extra word is refused: 11 bytes would count as 5
  // words.
  p.matrix += '\x7f';
  ASSERT_TRUE(load(p));
  EXPECT_EQ(getmatrixlen_jp(), words);
  EXPECT_EQ(std::memcmp(getmatrixbin_jp(), p.matrix.data(), static_cast<std::size_t>(words) * 2), 0);
  freedict_jp();
}

}  // namespace
