/*
 * Checks that validation accepts an intact image set and refuses damaged ones with a fitting
 * message. Each damage case starts from its own copy of a compiled set, changes bytes, sizes or
 * pointers at offsets worked out from the header, and expects both validate_images and
 * ImageSet::create to refuse it. Further tests cover the Korean accessors, which follow the
 * process-wide current set, and loading from a directory, including a large installed dictionary.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "dict_fixture.h"
#include "front-japan/korea/src/image_files.h"
#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/korean_images.h"

namespace KrMeCab {
namespace {

// Exact-size copies of the four parts (so that a read past a part's end shows under the address
// sanitizer), which a case then damages.
struct Parts {
  std::vector<char> charbin, sysdic, unkdic;
  std::vector<std::uint16_t> matrix;
  // A dropped part is passed as a null pointer while its size stays as it was.
  bool drop_charbin = false, drop_matrix = false, drop_sysdic = false, drop_unkdic = false;
  std::size_t sys_offset = 0;  // bytes by which sys.dic is moved off its alignment

  explicit Parts(const DictionaryImages& im)
      : charbin(im.charbin, im.charbin + im.charbin_bytes),
        sysdic(im.sysdic, im.sysdic + im.sysdic_bytes),
        unkdic(im.unkdic, im.unkdic + im.unkdic_bytes),
        matrix(im.matrix, im.matrix + im.matrix_words) {}

  // The result only borrows the vectors' memory, so it has to be taken after the damage is done
  // and used while this object lives; resizing a vector may move its data.
  DictionaryImages images() const {
    DictionaryImages im;
    im.charbin = drop_charbin ? nullptr : charbin.data();
    im.charbin_bytes = charbin.size();
    im.matrix = drop_matrix ? nullptr : matrix.data();
    im.matrix_words = matrix.size();
    // The pointer moves forward and the length shrinks by the same amount, so the view still ends
    // where the vector ends.
    im.sysdic = drop_sysdic ? nullptr : sysdic.data() + sys_offset;
    im.sysdic_bytes = sysdic.size() - sys_offset;
    im.unkdic = drop_unkdic ? nullptr : unkdic.data();
    im.unkdic_bytes = unkdic.size();
    return im;
  }
};

// memcpy allows offsets that are not aligned. Nothing is range-checked here or in the two writers
// below, so the caller must keep the whole value inside the buffer.
std::uint32_t get32(const std::vector<char>& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void put32(std::vector<char>* b, std::size_t at, std::uint32_t v) { std::memcpy(b->data() + at, &v, 4); }
// Used for a token's context ids: the left id is at byte 0 of the token and the right id at byte
// 2, so a 16-bit write leaves the neighbour alone.
void put16(std::vector<char>* b, std::size_t at, std::uint16_t v) { std::memcpy(b->data() + at, &v, 2); }

// Offsets of a dictionary image's parts, from its header.
struct Layout {
  // The header takes 72 bytes and is followed by the double array (8 bytes a unit), the tokens (16
  // bytes each) and the feature text. The byte sizes of these three are at offsets 24, 28 and 32.
  // With the tiny source's 6 tokens, tsize is 96.
  std::size_t units, tokens, features, dsize, tsize, fsize;
  // Reads the sizes from the header, so build it before a case overwrites them.
  explicit Layout(const std::vector<char>& d)
      : units(72), dsize(get32(d, 24)), tsize(get32(d, 28)), fsize(get32(d, 32)) {
    tokens = units + dsize;
    features = tokens + tsize;
  }
  // The first unit whose base is negative (leaf) or, with leaf false, positive (branch), after the root.
  std::size_t unit(const std::vector<char>& d, bool leaf) const {
    // Starts at 1 because unit 0 is the root. The base is the first 4 bytes of a unit, and a zero
    // base matches neither kind. The result is a byte offset into the image; 0 means nothing was
    // found and can't be a unit, since units start at 72.
    for (std::size_t i = 1; i < dsize / 8; ++i) {
      const std::int32_t base = static_cast<std::int32_t>(get32(d, units + 8 * i));
      if (leaf ? base < 0 : base > 0) return units + 8 * i;
    }
    return 0;
  }
};

// Keeps the magic consistent with a changed length.
void remagic(std::vector<char>* d) { put32(d, 0, static_cast<std::uint32_t>(d->size()) ^ 0xef718f77u); }

class KrmecabImageCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    KRMECAB_SKIP_WITHOUT_COMPILER();
    std::string error;
    set_ = krmecab_test::build_image_set(&error);
    ASSERT_TRUE(set_) << error;
  }
  std::shared_ptr<const ImageSet> set_;
};

TEST_F(KrmecabImageCheck, IntactSetPasses) {
  // The same kind of copy that the damage cases use passes here, so a refusal there comes from the
  // damage and not from the copying.
  Parts parts(set_->images());
  std::string error;
  EXPECT_TRUE(validate_images(parts.images(), &error)) << error;
  EXPECT_TRUE(ImageSet::create(parts.images(), nullptr, nullptr, &error)) << error;
}

TEST_F(KrmecabImageCheck, DamagedImagesAreRefusedWithoutReadingOutside) {
  const std::uint32_t categories = get32(Parts(set_->images()).charbin, 0);
  // The character table follows the 4-byte count and the 32-byte names. With 5 categories it
  // starts at 4 + 32 * 5 = 164, and the entry for 'A' (65) is at 164 + 260 = 424. An entry holds
  // its category id from bit 18 up; valid ids are 0..4, so writing the count itself gives the
  // first invalid one.
  const std::size_t table = 4 + 32 * categories;
  struct Case {
    const char* what;
    std::function<void(Parts&)> damage;
    const char* message;
  };
  // A case must get past the earlier checks to reach the one it names. The matrix {0, 5} has the
  // right length, 2 + 0 * 5 words, so only the test for emptiness can refuse it. The huge sizes
  // 0xfffffff8 and 0xfffffff0 are multiples of 8 and 16, so they pass the divisibility checks and
  // would wrap a 32-bit sum. "ALPHB" overwrites five letters of name 3 and leaves its terminator.
  const std::vector<Case> cases = {
      // char.bin
      {"char.bin one byte long", [](Parts& p) { p.charbin.push_back(0); }, "char_property invalid file size:"},
      {"char.bin one byte short", [](Parts& p) { p.charbin.pop_back(); }, "char_property invalid file size:"},
      {"char.bin cut to 3 bytes", [](Parts& p) { p.charbin.resize(3); }, "char_property invalid file size:"},
      {"char.bin with a huge count", [](Parts& p) { put32(&p.charbin, 0, 0xffffffffu); },
       "char_property invalid file size:"},
      {"char.bin missing", [](Parts& p) { p.drop_charbin = true; }, "char_property invalid file size:"},
      {"category id past the names",
       [&](Parts& p) { put32(&p.charbin, table + 4 * 'A', categories << 18 | 1u); },
       "char_property invalid category id 5"},
      {"unterminated category name", [](Parts& p) { std::memset(p.charbin.data() + 4, 'N', 32); },
       "char_property category name 0 is not terminated"},
      {"category without unknown-word templates",
       [](Parts& p) { std::memcpy(p.charbin.data() + 4 + 32 * 3, "ALPHB", 5); },
       "cannot find UNK category: ALPHB"},
      // matrix.bin
      {"matrix one word long", [](Parts& p) { p.matrix.push_back(0); }, "connector file size is invalid:"},
      {"matrix one word short", [](Parts& p) { p.matrix.pop_back(); }, "connector file size is invalid:"},
      {"matrix of one word", [](Parts& p) { p.matrix.resize(1); }, "connector file size is invalid:"},
      {"empty matrix", [](Parts& p) { p.matrix = {0, 5}; }, "connector file size is invalid: an empty matrix"},
      {"matrix missing", [](Parts& p) { p.drop_matrix = true; }, "matrix is NULL"},
      // sys.dic header
      {"sys.dic magic", [](Parts& p) { p.sysdic[0] ^= 1; }, "dictionary file sys.dic is broken 1"},
      {"sys.dic cut by a byte", [](Parts& p) { p.sysdic.pop_back(); }, "dictionary file sys.dic is broken 1"},
      {"sys.dic shorter than its header",
       [](Parts& p) {
         p.sysdic.resize(40);
         // Without a matching magic, the changed length alone would explain the refusal and the
         // short header would not be tested.
         remagic(&p.sysdic);
       },
       "dictionary file sys.dic is broken 1"},
      {"sys.dic missing", [](Parts& p) { p.drop_sysdic = true; }, "dictionary file sys.dic is broken 1"},
      {"sys.dic off its alignment",
       [](Parts& p) {
         // The added byte and the offset of 1 cancel out: the view holds the original bytes at the
         // original length, so the magic still fits and only the address is wrong.
         p.sysdic.insert(p.sysdic.begin(), 'x');
         p.sys_offset = 1;
       },
       "is not 8-byte aligned"},
      {"sys.dic version", [](Parts& p) { put32(&p.sysdic, 4, 101); }, "sys.dic: incompatible version: 101"},
      {"sys.dic double array of odd size",
       [](Parts& p) { put32(&p.sysdic, 24, get32(p.sysdic, 24) - 4); }, "not a multiple of 8"},
      {"sys.dic tokens of odd size", [](Parts& p) { put32(&p.sysdic, 28, get32(p.sysdic, 28) - 8); },
       "not a multiple of 16"},
      {"sys.dic huge double array", [](Parts& p) { put32(&p.sysdic, 24, 0xfffffff8u); }, "reach past its end"},
      {"sys.dic huge token table", [](Parts& p) { put32(&p.sysdic, 28, 0xfffffff0u); }, "reach past its end"},
      {"sys.dic huge feature area", [](Parts& p) { put32(&p.sysdic, 32, 0xffffffffu); }, "reach past its end"},
      {"sys.dic unterminated charset", [](Parts& p) { std::memset(p.sysdic.data() + 40, 'U', 32); },
       "charset name is not terminated"},
      {"sys.dic of the user type", [](Parts& p) { put32(&p.sysdic, 8, 1); }, "not a system dictionary"},
      {"sys.dic left context count differs from the matrix", [](Parts& p) { put32(&p.sysdic, 16, 5); },
       "Transition table and dictionary are not compatible"},
      {"sys.dic right context count differs from the matrix", [](Parts& p) { put32(&p.sysdic, 20, 4); },
       "Transition table and dictionary are not compatible"},
      // sys.dic trie
      {"root step past the units",
       [](Parts& p) {
         const Layout l(p.sysdic);
         // Units are numbered from 0 to count - 1, so a base equal to the count is the first index
         // outside.
         put32(&p.sysdic, l.units, static_cast<std::uint32_t>(l.dsize / 8));
       },
       "a trie step leaves the double array"},
      {"negative root", [](Parts& p) { put32(&p.sysdic, 72, 0xffffff00u); }, "a trie step leaves the double array"},
      {"branch step past the units",
       [](Parts& p) {
         const Layout l(p.sysdic);
         // This base is still inside the array, but a step adds the value of the next byte to it.
         // High bytes, such as the lead bytes of Hangul in UTF-8, then land past the end.
         put32(&p.sysdic, l.unit(p.sysdic, false), static_cast<std::uint32_t>(l.dsize / 8 - 100));
       },
       "a trie step leaves the double array"},
      {"leaf naming tokens past the table",
       [](Parts& p) {
         const Layout l(p.sysdic);
         // A leaf stores its value v as -v - 1. The value 0x7fff01 asks for 1 token (low byte)
         // from index 0x7fff (the bits above), far past the 6 tokens there are.
         put32(&p.sysdic, l.unit(p.sysdic, true), static_cast<std::uint32_t>(-(0x7fff01) - 1));
       },
       "names tokens past the token table"},
      // sys.dic tokens
      {"left id outside the matrix",
       [](Parts& p) { put16(&p.sysdic, Layout(p.sysdic).tokens + 0, 3); }, "outside the matrix"},
      {"right id outside the matrix",
       [](Parts& p) { put16(&p.sysdic, Layout(p.sysdic).tokens + 2, 4); }, "outside the matrix"},
      {"feature offset at the area's end",
       [](Parts& p) {
         const Layout l(p.sysdic);
         // The feature offset is at byte 8 of a token. Offsets run up to fsize - 1, so fsize is
         // the first one outside.
         put32(&p.sysdic, l.tokens + 8, static_cast<std::uint32_t>(l.fsize));
       },
       "feature outside the feature area"},
      {"feature area without a NUL",
       [](Parts& p) {
         const Layout l(p.sysdic);
         // With no NUL left, reading any feature as a C string would run off the end of the image.
         std::memset(p.sysdic.data() + l.features, 'f', l.fsize);
       },
       "feature outside the feature area"},
      // unk.dic
      {"unk.dic missing", [](Parts& p) { p.drop_unkdic = true; }, "dictionary file unk.dic is broken 1"},
      {"unk.dic version", [](Parts& p) { put32(&p.unkdic, 4, 7); }, "unk.dic: incompatible version: 7"},
      {"unk.dic cut inside its features",
       [](Parts& p) {
         p.unkdic.resize(p.unkdic.size() - 3);
         // The magic agrees with the shorter file again, so what remains wrong is that the
         // header's sizes add up to 3 bytes more than the file has.
         remagic(&p.unkdic);
       },
       "dictionary file unk.dic is broken 1: its parts reach past its end"},
      {"unk.dic token outside the matrix",
       [](Parts& p) { put16(&p.unkdic, Layout(p.unkdic).tokens + 0, 9); }, "outside the matrix"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one damage from hiding the next.
    Parts parts(set_->images());
    c.damage(parts);
    std::string error;
    EXPECT_FALSE(validate_images(parts.images(), &error)) << c.what;
    // Compared before the create call below, which is handed the same error string.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(ImageSet::create(parts.images(), nullptr, nullptr, &error)) << c.what;
  }
}

TEST_F(KrmecabImageCheck, KoreanAccessorsReadTheCurrentKoreanSet) {
  // Installing a set for Japanese must leave the Korean accessors at null and 0.
  install_images(Language::Japanese, set_);
  EXPECT_EQ(getsysdict_kr(), nullptr);
  EXPECT_EQ(getmatrixlen_kr(), 0);
  install_images(Language::Korean, set_);
  const DictionaryImages& im = set_->images();
  EXPECT_EQ(getcharbin_kr(), im.charbin);
  EXPECT_EQ(getcharlen_kr(), static_cast<int>(im.charbin_bytes));
  EXPECT_EQ(getmatrixbin_kr(), im.matrix);
  // Counted in 16-bit words, not bytes: two size words and 4 * 3 costs.
  EXPECT_EQ(getmatrixlen_kr(), 14);
  EXPECT_EQ(getsysdict_kr(), im.sysdic);
  EXPECT_EQ(getsyslen_kr(), static_cast<int>(im.sysdic_bytes));
  EXPECT_EQ(getunkdict_kr(), im.unkdic);
  EXPECT_EQ(getunklen_kr(), static_cast<int>(im.unkdic_bytes));
  // The current sets outlive a test, so both languages are cleared for whatever runs next.
  install_images(Language::Korean, nullptr);
  install_images(Language::Japanese, nullptr);
  EXPECT_EQ(getunkdict_kr(), nullptr);
  EXPECT_EQ(getunklen_kr(), 0);
}

TEST(KrmecabImageFiles, LoadsACompiledDirectoryAndNamesAMissingFile) {
  KRMECAB_SKIP_WITHOUT_COMPILER();
  // The directory is held by the test itself, because a compiled file is deleted from it further
  // down.
  krmecab_test::TempDir dir;
  std::string error;
  ASSERT_TRUE(krmecab_test::compile_dictionary(krmecab_test::DictionarySource::tiny(), dir, &error)) << error;
  const auto set = load_image_directory(dir.file("out"), &error);
  ASSERT_TRUE(set) << error;
  const DictionaryImages& im = set->images();
  // Validation refuses a sys.dic that is not 8-byte aligned, so the loader has to place the file
  // contents accordingly.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(im.sysdic) % 8, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(im.unkdic) % 8, 0u);
  EXPECT_EQ(im.charbin_bytes, krmecab_test::read_file(dir.file("out/char.bin")).size());
  EXPECT_EQ(im.matrix_words, 14u);  // 4 x 3 + 2

  ASSERT_EQ(unlink(dir.file("out/unk.dic").c_str()), 0);
  EXPECT_FALSE(load_image_directory(dir.file("out"), &error));
  EXPECT_EQ(error, "cannot open " + dir.file("out/unk.dic"));
}

// A full-size dictionary of the system passes as well; its check stays cheap next to loading it.
TEST(KrmecabImageFiles, InstalledJapaneseDictionaryPasses) {
  const std::string dir = "/var/lib/mecab/dic/open-jtalk/naist-jdic";
  // This test needs the installed dictionary but not the compiler, hence its own skip condition.
  if (access((dir + "/sys.dic").c_str(), R_OK) != 0)
    GTEST_SKIP() << "needs open-jtalk-mecab-naist-jdic (" << dir << ")";
  std::string error;
  const auto set = load_image_directory(dir, &error);
  ASSERT_TRUE(set) << error;
  // Loading is finished by now, so the clock covers a single validation. The time is recorded and
  // printed but not held to a limit.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(validate_images(set->images(), &error)) << error;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("validate_ms", std::to_string(ms));
  std::printf("validating %zu + %zu bytes took %.1f ms\n", set->images().sysdic_bytes,
              set->images().unkdic_bytes, ms);
}

}  // namespace
}  // namespace KrMeCab
