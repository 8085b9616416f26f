#include "front-japan/korea/src/char_property.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dict_fixture.h"
#include "front-japan/korea/src/param.h"

namespace KrMeCab {
namespace {

// A hand-made char.bin of `count` categories named C0, C1, ... with every record zero; `extra` bytes
// are added to (or, negative, cut from) its proper length.
struct CharImage {
  std::vector<std::uint64_t> words;
  std::size_t bytes = 0;
  CharImage(std::uint32_t count, long extra) {
    bytes = static_cast<std::size_t>(static_cast<long>(32 * count + 262144) + extra);
    words.assign(bytes / 8 + 1, 0);
    char* p = data();
    std::memcpy(p, &count, 4);
    for (std::uint32_t i = 0; i < count; ++i) std::snprintf(p + 4 + 32 * i, 32, "C%u", i);
  }
  char* data() { return reinterpret_cast<char*>(words.data()); }
  DictionaryImages images() {
    DictionaryImages im;
    im.charbin = data();
    im.charbin_bytes = bytes;
    return im;
  }
};

TEST(KrmecabCharProperty, OpensTheImageOfTheExactSize) {
  CharImage empty(0, 0);
  CharProperty none;
  ASSERT_TRUE(none.open("any/name", empty.images()));  // the name does not select the image
  EXPECT_EQ(none.size(), 0u);

  CharImage three(3, 0);
  CharProperty p;
  ASSERT_TRUE(p.open("char.bin", three.images()));
  EXPECT_EQ(p.size(), 3u);
  EXPECT_STREQ(p.name(2), "C2");
  EXPECT_EQ(p.id("C0"), 0);
  EXPECT_EQ(p.id("C2"), 2);
  EXPECT_EQ(p.id("C3"), -1);
  EXPECT_EQ(p.id("C"), -1);

  for (const long off : {-1L, 1L}) {
    CharImage wrong(3, off);
    EXPECT_FALSE(p.open("dic/char.bin", wrong.images()));
    EXPECT_EQ(p.size(), 3u);  // the earlier binding stays
  }
  EXPECT_STREQ(p.what(),
               "src/front-japan/korea/src/char_property(95) [fsize == getcharlen_kr()] "
               "invalid file size: dic/char.bin"
               "src/front-japan/korea/src/char_property(95) [fsize == getcharlen_kr()] "
               "invalid file size: dic/char.bin");
  CharProperty missing;
  EXPECT_FALSE(missing.open("char.bin", DictionaryImages{}));
}

class KrmecabCharPropertyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    KRMECAB_SKIP_WITHOUT_COMPILER();
    std::string error;
    set_ = krmecab_test::build_image_set(&error);
    ASSERT_TRUE(set_) << error;
    Param param;
    param.set("dicdir", "dic");
    ASSERT_TRUE(property_.open(param, set_->images())) << property_.what();
  }
  std::shared_ptr<const ImageSet> set_;
  CharProperty property_;
};

TEST_F(KrmecabCharPropertyFixture, RecordsCarryTheDefinedCategories) {
  ASSERT_EQ(property_.size(), 5u);
  EXPECT_EQ(property_.id("DEFAULT"), 0);
  EXPECT_EQ(property_.id("HANGUL"), 2);
  // "HANGUL 0 1 2": no invoke, grouping, unknown words of up to 2 characters.
  const CharInfo hangul = property_.getCharInfo(0xAC00);
  EXPECT_EQ(hangul.category, 2u);
  EXPECT_EQ(hangul.category_mask, 1u << 2);
  EXPECT_EQ(hangul.unk_length, 2u);
  EXPECT_EQ(hangul.group, 1u);
  EXPECT_EQ(hangul.invoke, 0u);
  const CharInfo alpha = property_.getCharInfo('a');
  EXPECT_EQ(alpha.category, 3u);
  EXPECT_EQ(alpha.invoke, 1u);
  EXPECT_TRUE(property_.getCharInfo(' ').isKindOf(property_.getCharInfo('\t')));
  EXPECT_FALSE(property_.getCharInfo(' ').isKindOf(alpha));
}

TEST_F(KrmecabCharPropertyFixture, DecodesUtf8WithinTheGivenBytes) {
  struct Case {
    std::string bytes;
    std::size_t length;
    unsigned category;  // 0 DEFAULT (also the record of U+0000), 1 SPACE, 2 HANGUL, 3 ALPHA, 4 NUMERIC
  };
  const std::vector<Case> cases = {
      {"\xea\xb0\x80", 3, 2},           // U+AC00
      {"\xed\x9e\xa3", 3, 2},           // U+D7A3, the last syllable
      {"a", 1, 3},
      {"7", 1, 4},
      {" ", 1, 1},
      {"\xc3", 1, 0},                   // a lead byte cut by the end of the text
      {"\xea\xb0", 1, 0},
      {"\xf0\x9f\x98\x80", 4, 0},       // outside the BMP: the record of U+0000
      {"\xf8\x88\x80\x80\x80", 5, 0},
      {"\xfc\x84\x80\x80\x80\x80", 6, 0},
      {"\x80", 1, 0},                   // a stray continuation byte
      {"\xff", 1, 0},
      {"\xef\xbf\xbf", 3, 0},           // U+FFFF has no record
  };
  for (const Case& c : cases) {
    std::size_t length = 99;
    // A copy without anything behind it, so that a read past the end shows under the sanitizer.
    std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    const CharInfo info = property_.getCharInfo(exact.data(), exact.data() + exact.size(), &length);
    EXPECT_EQ(length, c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(info.category, c.category) << testing::PrintToString(c.bytes);
  }
}

TEST_F(KrmecabCharPropertyFixture, DecodesUtf16InBothByteOrders) {
  const char le[] = {'\x00', '\xac'};
  const char be[] = {'\xac', '\x00'};
  std::size_t length = 0;
  EXPECT_EQ(property_.set_charset("utf-16le"), UTF16LE);
  EXPECT_EQ(property_.getCharInfo(le, le + 2, &length).category, 2u);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(property_.getCharInfo(le, le + 1, &length).category, 0u);  // one byte left
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(property_.set_charset("UTF-16BE"), UTF16BE);
  EXPECT_EQ(property_.getCharInfo(be, be + 2, &length).category, 2u);
  EXPECT_EQ(property_.set_charset("utf16"), UTF16);
  EXPECT_EQ(property_.getCharInfo(be, be + 2, &length).category, 2u);
  EXPECT_EQ(property_.set_charset("UTF-8"), UTF8);
  EXPECT_EQ(property_.getCharInfo(be, be + 2, &length).category, 0u);
}

}  // namespace
}  // namespace KrMeCab
