// The Japanese calls over the shared engine: model creation from the driver's arguments, the
// dictionary choice by name, a missing image set, best-path nodes, object lifetimes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/mecab_api.h"
#include "search_fixture.h"

namespace {

using KrMeCab::Language;

// Scoped replacement of the process-wide Japanese image set. The destructor puts the earlier set
// back even when a failed ASSERT leaves the test early, so one test's set does not leak into the
// next. Where two instances overlap they must end in reverse order, as block scope ensures, or the
// older set would be restored too soon.
class CurrentJapanese {
 public:
  explicit CurrentJapanese(std::shared_ptr<const KrMeCab::ImageSet> set)
      : previous_(KrMeCab::current_images(Language::Japanese)) {
    // The initialiser has already saved the current set by the time this runs; saving it
    // afterwards would record the new set and restore nothing.
    KrMeCab::install_images(Language::Japanese, std::move(set));
  }
  ~CurrentJapanese() { KrMeCab::install_images(Language::Japanese, previous_); }

 private:
  std::shared_ptr<const KrMeCab::ImageSet> previous_;
};

// Takes the words by value because argv needs writable char pointers. These point into the local
// strings, so they hold only for the duration of the call. The caller owns the returned model, or
// gets null on failure.
MeCab::Model* create(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  return MeCab::createModel(static_cast<int>(argv.size()), argv.data());
}

// "surface,feature" per morpheme of the lattice's best path, as the driver reads it.
std::vector<std::string> morphemes(const MeCab::Lattice& lattice) {
  std::vector<std::string> out;
  // A lattice without nodes has a null head and gives an empty list. The length bounds the surface
  // because the text runs on into the rest of the sentence.
  for (const MeCab::Node* n = lattice.bos_node(); n; n = n->next)
    if (n->stat != MeCab::MECAB_BOS_NODE && n->stat != MeCab::MECAB_EOS_NODE)
      out.push_back(std::string(n->surface, n->length) + "," + n->feature);
  return out;
}

TEST(KrsearchMecabApi, DriverRoad) {
  KRSEARCH_TINY_SET(set);
  CurrentJapanese current(set);
  std::unique_ptr<MeCab::Model> model(create({"mecab", "-d", "./none"}));
  ASSERT_TRUE(model) << MeCab::getLastError();
  // Compares pointers: the model shares the installed set itself, although the arguments name a
  // directory.
  EXPECT_EQ(model->images(), set);
  std::unique_ptr<MeCab::Tagger> tagger(model->createTagger());
  std::unique_ptr<MeCab::Lattice> lattice(model->createLattice());
  ASSERT_TRUE(tagger && lattice);

  EXPECT_EQ(lattice->bos_node(), nullptr);
  lattice->set_sentence("학교에 abc");
  ASSERT_TRUE(tagger->parse(lattice.get()));
  EXPECT_EQ(morphemes(*lattice),
            (std::vector<std::string>{"학교,NNG,*,T", "에,JKB,*,F", "abc,SL,*,*"}));
  const MeCab::Node* bos = lattice->bos_node();
  EXPECT_STREQ(bos->feature, "BOS/EOS,*,*,*,*,*,*,*,*");  // the Japanese sentence-end feature
  EXPECT_EQ(lattice->eos_node()->stat, MeCab::MECAB_EOS_NODE);
  EXPECT_EQ(bos->next->next->next->stat, MeCab::MECAB_UNK_NODE);
  // rlength counts the blank before the word as well: 1 byte of space plus 3 of "abc" gives 4,
  // while the surface stays "abc".
  EXPECT_EQ(bos->next->next->next->rlength, 4);
  EXPECT_STREQ(lattice->toString(), "학교\tNNG,*,T\n에\tJKB,*,F\nabc\tSL,*,*\nEOS\n");

  lattice->clear();
  EXPECT_EQ(lattice->bos_node(), nullptr);
  EXPECT_FALSE(tagger->parse(lattice.get()));  // no sentence
  EXPECT_FALSE(tagger->parse(nullptr));
  // An empty sentence is not the same as no sentence: the parse succeeds and the path holds the
  // two sentence ends only.
  lattice->set_sentence("");
  ASSERT_TRUE(tagger->parse(lattice.get()));
  EXPECT_TRUE(morphemes(*lattice).empty());
  EXPECT_STREQ(tagger->parse("학교"), "학교\tNNG,*,T\nEOS\n");
}

TEST(KrsearchMecabApi, DictionaryChoiceByName) {
  KRSEARCH_TINY_SET(set);
  CurrentJapanese current(set);
  const struct {
    std::vector<std::string> words;
    const char* error;  // null: opens
  } cases[] = {
      {{"mecab", "-d", "./none"}, nullptr},
      {{"mecab"}, nullptr},
      // "unk.dic" is tested first: the system name then selects the unknown-word image.
      {{"mecab", "-d", "/x/unk.dic"}, "not a system dictionary"},
      {{"mecab", "-d", "/x/sys.dic"}, nullptr},
      // A name with neither selects no image and reads nothing.
      {{"mecab", "-u", "user.dic.csv"}, "d->open(dicfile[i])"},
      {{"mecab", "--nonsense"}, "unrecognized option `--nonsense`"},
  };
  // Each case builds its own model over the same installed set. Expected errors are matched as
  // substrings, so other text around them in the message does not matter.
  for (const auto& c : cases) {
    std::unique_ptr<MeCab::Model> model(create(c.words));
    if (!c.error) {
      EXPECT_TRUE(model) << c.words.back() << ": " << MeCab::getLastError();
      continue;
    }
    EXPECT_FALSE(model) << c.words.back();
    EXPECT_NE(std::string(MeCab::getLastError()).find(c.error), std::string::npos)
        << c.words.back() << ": " << MeCab::getLastError();
  }
}

TEST(KrsearchMecabApi, MissingImageSetFails) {
  CurrentJapanese current(nullptr);
  EXPECT_EQ(create({"mecab", "-d", "./none"}), nullptr);
  EXPECT_STREQ(MeCab::getLastError(), "no Japanese dictionary images are installed");
}

// The model keeps its snapshot; taggers and lattices keep their model alive, so deletion order
// does not matter; a lattice of another model is refused.
TEST(KrsearchMecabApi, SnapshotAndLifetimes) {
  KRSEARCH_TINY_SET(set);
  auto source = krmecab_test::DictionarySource::tiny();
  // The added row covers the whole input at a cost of 10, below the 100 that 학교 alone costs, so
  // the output shows which set a model searches: one morpheme for this set, two for the tiny one.
  source.rows.push_back("학교에,1,1,10,NNG,*,WHOLE");
  auto other = krsearch_test::set_for("whole word", source);
  ASSERT_TRUE(other);

  // Declared outside the block so that the model outlives the guard under which it was created.
  MeCab::Model* model = nullptr;
  {
    CurrentJapanese current(set);
    model = create({"mecab", "-d", "./none"});
  }
  ASSERT_NE(model, nullptr);
  CurrentJapanese replaced(other);
  MeCab::Tagger* tagger = model->createTagger();
  MeCab::Lattice* lattice = model->createLattice();
  // Deleted before its tagger and lattice are first used; the parse below works only because they
  // hold on to the model. The two-morpheme result also shows that it still searches the first set,
  // although another is installed by now.
  MeCab::deleteModel(model);
  lattice->set_sentence("학교에");
  ASSERT_TRUE(tagger->parse(lattice));
  EXPECT_EQ(morphemes(*lattice), (std::vector<std::string>{"학교,NNG,*,T", "에,JKB,*,F"}));

  std::unique_ptr<MeCab::Model> second(create({"mecab", "-d", "./none"}));
  ASSERT_TRUE(second);
  std::unique_ptr<MeCab::Lattice> foreign(second->createLattice());
  foreign->set_sentence("학교에");
  EXPECT_FALSE(tagger->parse(foreign.get()));
  std::unique_ptr<MeCab::Tagger> own(second->createTagger());
  // The refused parse left the sentence in place, so the second model's own tagger can analyse the
  // lattice without setting it again.
  ASSERT_TRUE(own->parse(foreign.get()));
  EXPECT_EQ(morphemes(*foreign), (std::vector<std::string>{"학교에,NNG,*,WHOLE"}));

  MeCab::deleteTagger(tagger);
  lattice->clear();
  MeCab::deleteLattice(lattice);
}

}  // namespace
