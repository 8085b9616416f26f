// Model and tagger objects: creation from arguments, request-type bits, failures that leave the objects
// usable, swap, the static parse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "front-japan/korea/src/lattice.h"
#include "search_fixture.h"

namespace {

using namespace KrMeCab;

// Unlike open_model in the fixture, this records no test failure when creation fails; it returns
// null, which lets the table below include arguments that must be rejected. The argv pointers
// refer to the local copies of the words and end with the call.
std::unique_ptr<Model> model_from(std::vector<std::string> words, std::shared_ptr<const ImageSet> set) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  return std::unique_ptr<Model>(
      createModel(korean_profile(), static_cast<int>(argv.size()), argv.data(), std::move(set)));
}

TEST(KrsearchTagger, CreationFromArguments) {
  KRSEARCH_TINY_SET(set);
  EXPECT_STREQ(Model::version(), "0.996/ko-0.9.2");
  EXPECT_STREQ(Tagger::version(), "0.996/ko-0.9.2");

  const struct {
    std::vector<std::string> words;
    const char* error;  // null: created
  } cases[] = {
      {{"krmecab"}, nullptr},
      {{"krmecab", "-N2", "-t", "0.5"}, nullptr},
      {{"krmecab", "--foo"}, "unrecognized option `--foo`"},
      {{"krmecab", "-N"}, "`-N` requires an argument"},
      // A dictionary directory that does not end in "dic" has no built-in configuration.
      {{"krmecab", "-d", "dict"}, ""},
      // No image for a user dictionary name.
      {{"krmecab", "-u", "extra.csv"}, "d->open(dicfile[i])"},
  };
  for (const auto& c : cases) {
    auto model = model_from(c.words, set);
    if (!c.error) {
      EXPECT_TRUE(model) << c.words.size() << ": " << getLastError();
      continue;
    }
    EXPECT_FALSE(model) << c.words.back();
    // Looks for the expected text anywhere in the message, so a prefix or suffix does not break
    // the case.
    EXPECT_NE(std::string(getLastError()).find(c.error), std::string::npos)
        << c.words.back() << ": " << getLastError();
  }

  auto model = model_from({"krmecab", "-N3", "-t", "0.5", "-a"}, set);
  ASSERT_TRUE(model);
  std::unique_ptr<Tagger> tagger(model->createTagger());
  // -N3 adds the N-best bit and -a the all-morphs bit, on top of the one-best bit that is present
  // without options.
  EXPECT_EQ(tagger->request_type(), MECAB_ONE_BEST | MECAB_NBEST | MECAB_ALL_MORPHS);
  EXPECT_FLOAT_EQ(tagger->theta(), 0.5f);
  ASSERT_NE(tagger->dictionary_info(), nullptr);
  EXPECT_EQ(tagger->dictionary_info()->type, 0);
  // The two sizes are the dimensions of the connection matrix, which bound the ids that
  // transition_cost accepts; 99 below lies outside both.
  EXPECT_EQ(tagger->dictionary_info()->lsize, 4u);
  EXPECT_EQ(tagger->dictionary_info()->rsize, 3u);
  EXPECT_STREQ(tagger->dictionary_info()->filename, "");
  EXPECT_EQ(model->transition_cost(2, 2), -20);
  EXPECT_EQ(model->transition_cost(1, 1), 10);
  EXPECT_EQ(model->transition_cost(99, 0), 0);  // out of range reads nothing
}

TEST(KrsearchTagger, RequestTypeBits) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  std::unique_ptr<Tagger> tagger(model->createTagger());
  EXPECT_EQ(tagger->lattice_level(), 0);
  tagger->set_lattice_level(1);
  // Going back to level 0 does not clear what level 1 added: the N-best bit stays and the level
  // still reads 1.
  tagger->set_lattice_level(0);
  EXPECT_EQ(tagger->request_type(), MECAB_ONE_BEST | MECAB_NBEST);
  EXPECT_EQ(tagger->lattice_level(), 1);
  // Level 3 is ignored and leaves the bits as they were.
  tagger->set_lattice_level(3);
  EXPECT_EQ(tagger->request_type(), MECAB_ONE_BEST | MECAB_NBEST);
  // Level 2 adds the marginal bit beside the N-best bit. With both set the level reads 2, so the
  // higher one decides.
  tagger->set_lattice_level(2);
  EXPECT_EQ(tagger->lattice_level(), 2);
  tagger->set_partial(true);
  tagger->set_all_morphs(true);
  EXPECT_TRUE(tagger->partial());
  EXPECT_TRUE(tagger->all_morphs());
  // These two setters do clear their bits, unlike set_lattice_level, so only the bits from the
  // level calls remain at the end.
  tagger->set_partial(false);
  tagger->set_all_morphs(false);
  EXPECT_EQ(tagger->request_type(), MECAB_ONE_BEST | MECAB_NBEST | MECAB_MARGINAL_PROB);
}

TEST(KrsearchTagger, FailuresLeaveTheTaggerUsable) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  std::unique_ptr<Tagger> tagger(model->createTagger());
  // The cast selects the overload that takes text; a bare nullptr would not say which pointer type
  // is meant.
  EXPECT_EQ(tagger->parse(static_cast<const char*>(nullptr)), nullptr);
  char small[8];
  // The input is 9 bytes, three Hangul syllables of 3 bytes each. The first output line alone
  // needs 15 bytes (6 for 학교, a tab, 7 for the feature, a newline), so 8 cannot hold it and the
  // call returns null instead of cut text.
  EXPECT_EQ(tagger->parse("학교에", 9, small, sizeof small), nullptr);
  EXPECT_STREQ(tagger->what(), "output buffer overflow");
  EXPECT_EQ(tagger->formatNode(nullptr), nullptr);
  EXPECT_STREQ(tagger->what(), "node is NULL");
  // The same tagger parses normally straight after three failures in a row.
  EXPECT_STREQ(tagger->parse("학교"), "학교\tNNG,*,T\nEOS\n");
  const Krmecab_node_t* bos = tagger->parseToNode("학교에");
  ASSERT_NE(bos, nullptr);
  EXPECT_EQ(krsearch_test::path_lines(bos), (std::vector<std::string>{"학교\tNNG,*,T", "에\tJKB,*,F"}));
  char out[64];
  // The caller's buffer receives 16 bytes of text and a terminator, well within 64.
  EXPECT_STREQ(tagger->parse("에", 3, out, sizeof out), "에\tJKB,*,F\nEOS\n");
}

TEST(KrsearchTagger, SwapTakesTheOtherSearch) {
  KRMECAB_SKIP_WITHOUT_COMPILER();
  auto tiny = krsearch_test::tiny_set();
  auto source = krmecab_test::DictionarySource::tiny();
  // At cost 10 this row beats the split into 학교 and 에, so the output tells which dictionary the
  // tagger is searching.
  source.rows.push_back("학교에,1,1,10,NNG,*,WHOLE");
  auto bigger = krsearch_test::set_for("whole word", source);
  ASSERT_TRUE(tiny && bigger);

  auto model = krsearch_test::open_model(tiny);
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->swap(nullptr));
  EXPECT_STREQ(getLastError(), "Invalid model is passed");

  EXPECT_FALSE(model->swap(model.get()));  // not deleted: the model stays usable
  EXPECT_STREQ(getLastError(), "Invalid model is passed");

  // Created before the swap and kept across it: the same tagger must give the split first and the
  // whole word afterwards, which shows that it reaches the search through the model and holds no
  // copy of its own.
  std::unique_ptr<Tagger> tagger(model->createTagger());
  EXPECT_STREQ(tagger->parse("학교에"), "학교\tNNG,*,T\n에\tJKB,*,F\nEOS\n");
  // release() hands the new model over to swap, so nothing here may use or delete it afterwards.
  EXPECT_TRUE(model->swap(krsearch_test::open_model(bigger).release()));
  EXPECT_STREQ(tagger->parse("학교에"), "학교에\tNNG,*,WHOLE\nEOS\n");
  EXPECT_EQ(model->images(), bigger);

  std::unique_ptr<Lattice> lattice(model->createLattice());
  lattice->set_sentence("학교");
  // The static form needs no tagger object, only a model and a lattice made from it. The input
  // lacks 에, so the added whole word cannot match and 학교 is found.
  EXPECT_TRUE(Tagger::parse(*model, lattice.get()));
  EXPECT_STREQ(lattice->toString(), "학교\tNNG,*,T\nEOS\n");
}

// What differs between the profiles: the built-in configuration over the same option table.
TEST(KrsearchTagger, ProfileConfigurations) {
  // Named strings supply the writable characters that argv requires; they must live as long as the
  // call that reads them.
  std::string prog = "mecab", d = "-d", dir = "./none";
  char* argv[] = {&prog[0], &d[0], &dir[0]};
  Param japanese;
  ASSERT_TRUE(open_configuration(japanese_profile(), 3, argv, &japanese));
  EXPECT_EQ(japanese.get<int>("cost-factor"), 700);
  EXPECT_EQ(japanese.get<std::string>("bos-feature"), "BOS/EOS,*,*,*,*,*,*,*,*");
  EXPECT_EQ(japanese.get<std::string>("eos-format-yomi"), "\n");
  EXPECT_EQ(japanese.get<std::string>("node-format-chasen"),
            "%m\t%f[7]\t%f[6]\t%F-[0,1,2,3]\t%f[4]\t%f[5]\n");
  EXPECT_EQ(japanese.get<std::string>("dicdir"), "./none");
  // The Japanese profile has no such key, which is why a particle after a blank costs 3000 more
  // under the Korean profile only.
  EXPECT_FALSE(japanese.has("left-space-penalty-factor"));

  Param korean;
  // This overload takes no arguments, so the values are the built-in ones: dicdir is "dic" here,
  // whereas -d replaced it above. The Korean sentence-end feature also has seven stars against
  // eight in the Japanese one.
  ASSERT_TRUE(open_configuration(korean_profile(), &korean));
  EXPECT_EQ(korean.get<int>("cost-factor"), 700);
  EXPECT_EQ(korean.get<std::string>("bos-feature"), "BOS/EOS,*,*,*,*,*,*,*");
  EXPECT_EQ(korean.get<std::string>("dicdir"), "dic");
  // Compares the first 9 characters, the length of "100,3000,", and leaves the rest of the list
  // unchecked.
  EXPECT_EQ(korean.get<std::string>("left-space-penalty-factor").substr(0, 9), "100,3000,");
  EXPECT_EQ(load_request_type(korean), MECAB_ONE_BEST);
}

}  // namespace
