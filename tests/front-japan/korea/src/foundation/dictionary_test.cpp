/*
 * Checks lookups in compiled dictionaries: header fields, exact and prefix searches, the choice of
 * image by name and the refusal of a foreign version. The fixture compiles the tiny source for
 * each test and opens its system and unknown-word dictionaries, and a search value is then turned
 * into tokens and compared as text. A separate test compares the trie with a double array that the
 * Darts library builds from the same random keys.
 */
#include "front-japan/korea/src/dictionary.h"

#include <darts.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dict_fixture.h"

namespace KrMeCab {
namespace {

class KrmecabDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so the bodies can use
    // set_, sys_ and unk_ unchecked.
    KRMECAB_SKIP_WITHOUT_COMPILER();
    std::string error;
    set_ = krmecab_test::build_image_set(&error);
    ASSERT_TRUE(set_) << error;
    ASSERT_TRUE(sys_.open("dic/sys.dic", set_->images())) << sys_.what();
    ASSERT_TRUE(unk_.open("dic/unk.dic", set_->images())) << unk_.what();
  }

  // "feature@posid@left/right@cost" of every token of a value, in token order.
  static std::vector<std::string> tokens(const Dictionary& d, int value) {
    std::vector<std::string> out;
    // A value stands for a run of adjacent tokens: token() gives the first and token_size() the
    // count. The row "학교,1,2,100,NNG,*,T" comes out as "NNG,*,T@120@1/2@100", where 120 is from
    // pos_id_def.
    const Token* t = d.token(value);
    for (std::size_t i = 0; i < d.token_size(value); ++i)
      out.push_back(std::string(d.feature(t[i])) + "@" + std::to_string(t[i].posid) + "@" +
                    std::to_string(t[i].left_id) + "/" + std::to_string(t[i].right_id) + "@" +
                    std::to_string(t[i].word_cost));
    return out;
  }

  // Declared before the dictionaries, so it is destroyed after them and the images they were
  // opened on outlive them.
  std::shared_ptr<const ImageSet> set_;
  Dictionary sys_;
  Dictionary unk_;
};

TEST_F(KrmecabDictionary, HeaderDescribesTheCompiledDictionary) {
  EXPECT_EQ(sys_.version(), 102u);
  EXPECT_EQ(sys_.type(), 0u);
  EXPECT_EQ(sys_.size(), 6u);
  // The sizes come from the matrix line "4 3". lsize bounds the right ids (0..3) and rsize the
  // left ids (0..2), the reverse of what the names suggest.
  EXPECT_EQ(sys_.lsize(), 4u);
  EXPECT_EQ(sys_.rsize(), 3u);
  EXPECT_STREQ(sys_.charset(), "UTF-8");
  EXPECT_STREQ(sys_.filename(), "");
  EXPECT_TRUE(sys_.isCompatible(unk_));
}

TEST_F(KrmecabDictionary, ExactMatchFindsTheTokensOfAKey) {
  const int v = sys_.exactMatchSearch("학교");
  ASSERT_GE(v, 0);
  EXPECT_EQ(tokens(sys_, v), std::vector<std::string>{"NNG,*,T@120@1/2@100"});
  EXPECT_EQ(tokens(sys_, sys_.exactMatchSearch("가다")), std::vector<std::string>{"VV,*,F@200@2/3@200"});
  EXPECT_EQ(sys_.exactMatchSearch("학교에"), -1);
  EXPECT_EQ(sys_.exactMatchSearch(""), -1);
  EXPECT_EQ(sys_.exactMatchSearch("학교에", 6), v);  // a length cuts the key

  // Unknown-word templates are keyed by category name.
  EXPECT_EQ(tokens(unk_, unk_.exactMatchSearch("HANGUL")), std::vector<std::string>{"UNKNOWN,*,*@0@2/2@5000"});
  EXPECT_EQ(unk_.exactMatchSearch("NOSUCH"), -1);
}

TEST_F(KrmecabDictionary, PrefixSearchReturnsShortestFirstAndCountsWhatDidNotFit) {
  const std::string text = "학교에";
  Dictionary::result_type r[8];
  // The text has 9 bytes. Only keys starting at its first byte count, so 교 and 에 are not among the
  // two results.
  ASSERT_EQ(sys_.commonPrefixSearch(text.data(), text.size(), r, 8), 2u);
  EXPECT_EQ(r[0].length, 3u);
  EXPECT_EQ(tokens(sys_, r[0].value), std::vector<std::string>{"NNG,*,F@120@1/1@500"});
  EXPECT_EQ(r[1].length, 6u);

  Dictionary::result_type one[1];
  // The return value is the number of matches, not of filled slots; a caller must stop reading at
  // its own capacity, here 1.
  EXPECT_EQ(sys_.commonPrefixSearch(text.data(), text.size(), one, 1), 2u);
  EXPECT_EQ(one[0].length, 3u);
  EXPECT_EQ(sys_.commonPrefixSearch(text.data(), 4, r, 8), 1u);  // only 학 lies inside 4 bytes
  EXPECT_EQ(sys_.commonPrefixSearch(text.data(), 0, r, 8), 0u);
  EXPECT_EQ(sys_.commonPrefixSearch(text.data(), text.size(), nullptr, 0), 2u);
}

TEST_F(KrmecabDictionary, ImageIsChosenByName) {
  struct Case {
    const char* name;
    bool ok;
    bool unknown_words;
  };
  // HANGUL is a key of the unknown-word dictionary only, so finding it tells which image was
  // opened.
  const Case cases[] = {
      {"sys.dic", true, false},
      {"dic/unk.dic", true, true},
      {"unk.dic/sys.dic", true, true},  // "unk.dic" is tested first
      {"dic/user.dic", false, false},
  };
  for (const Case& c : cases) {
    Dictionary d;
    EXPECT_EQ(d.open(c.name, set_->images()), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_NE(std::string(d.what()).find("dictionary file dic/user.dic is broken 1"), std::string::npos);
      continue;
    }
    EXPECT_EQ(d.exactMatchSearch("HANGUL") >= 0, c.unknown_words) << c.name;
  }
}

TEST_F(KrmecabDictionary, WrongVersionFailsTheOpen) {
  const DictionaryImages& im = set_->images();
  // 64-bit words give the copy 8-byte alignment; the size is rounded up, so 41 bytes would take 6
  // words.
  std::vector<std::uint64_t> copy((im.sysdic_bytes + 7) / 8);
  std::memcpy(copy.data(), im.sysdic, im.sysdic_bytes);
  const std::uint32_t version = 101;
  std::memcpy(reinterpret_cast<char*>(copy.data()) + 4, &version, 4);
  DictionaryImages changed = im;
  // Only the pointer changes; the length is kept from im, so the version at offset 4 is the one
  // difference.
  changed.sysdic = reinterpret_cast<const char*>(copy.data());
  Dictionary d;
  EXPECT_FALSE(d.open("sys.dic", changed));
  const std::string what = d.what();
  EXPECT_EQ(what, "src/front-japan/korea/src/dictionary(119) [version_ == DIC_VERSION] incompatible version: 101");
}

// The trie searched in place answers like the double-array library built from the same keys.
TEST(KrmecabDictionaryTrie, AgreesWithTheLibraryBuiltFromTheSameKeys) {
  KRMECAB_SKIP_WITHOUT_COMPILER();
  const std::vector<std::string> syllables = {"가", "나", "다", "학", "교", "a", "b"};
  // The fixed seed makes each run use the same keys and queries.
  std::mt19937 random(7);
  std::set<std::string> keys;
  // Duplicates vanish in the set, so the loop runs until 300 distinct keys exist; 1 to 4 syllables
  // out of 7 allow 2800.
  while (keys.size() < 300) {
    std::string k;
    const int n = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < n; ++i) k += syllables[random() % syllables.size()];
    keys.insert(k);
  }
  std::vector<std::string> rows;
  // Each key is repeated in its own feature, so a match that leads to another key's token is
  // noticed.
  for (const std::string& k : keys) rows.push_back(k + ",1,1,100,NNG," + k + ",F");
  std::string error;
  const auto set = krmecab_test::build_image_set(krmecab_test::DictionarySource::with_rows(rows), &error);
  ASSERT_TRUE(set) << error;
  Dictionary sys;
  ASSERT_TRUE(sys.open("sys.dic", set->images()));

  std::vector<const char*> sorted;
  for (const std::string& k : keys) sorted.push_back(k.c_str());  // std::set orders bytes as the library needs
  DoubleArray reference;
  ASSERT_EQ(reference.build(sorted.size(), sorted.data()), 0);

  // Keys have at most 4 syllables, so a query has at most 4 matching prefixes and the 16 slots
  // cannot overflow.
  for (int q = 0; q < 500; ++q) {
    std::string text;
    const int n = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < n; ++i) text += syllables[random() % syllables.size()];
    Dictionary::result_type ours[16];
    Dictionary::result_type theirs[16];
    const std::size_t a = sys.commonPrefixSearch(text.data(), text.size(), ours, 16);
    // The library takes the capacity before the text length, the other way round from the call
    // above.
    const std::size_t b = reference.commonPrefixSearch(text.c_str(), theirs, 16, text.size());
    ASSERT_EQ(a, b) << text;
    for (std::size_t i = 0; i < a; ++i) {
      ASSERT_EQ(ours[i].length, theirs[i].length) << text;
      const std::string key = text.substr(0, ours[i].length);
      ASSERT_EQ(sys.token_size(ours[i]), 1u);
      EXPECT_EQ(std::string(sys.feature(*sys.token(ours[i]))), "NNG," + key + ",F");
    }
    EXPECT_EQ(sys.exactMatchSearch(text.c_str()) >= 0, keys.count(text) == 1) << text;
  }
}

}  // namespace
}  // namespace KrMeCab
