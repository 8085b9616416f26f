// The output writer: every format directive on one node, the output routines, the format types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-japan/korea/src/lattice.h"
#include "front-japan/korea/src/utils.h"
#include "front-japan/korea/src/writer.h"
#include "search_fixture.h"

namespace {

// Checks the writer on two levels: one format string on one analysed node, and whole outputs
// selected by command-line options. Node tests render through a helper that returns the success
// flag, the text and the error message together. Output tests go through another helper that opens
// a model over the tiny image set with the given options and returns the tagger's text. The last
// test opens the same format type under two profiles, of which one has it and the other refuses
// it.
struct Written {
  bool ok;
  std::string text;
  std::string what;
};

Written format(KrMeCab::Lattice* lattice, const KrMeCab::Writer& writer, const char* fmt,
               const Krmecab_node_t* node) {
  KrMeCab::StringBuffer os;
  // The message is cleared first, so what() afterwards belongs to this call and not to an earlier
  // failure on the same lattice.
  lattice->set_what("");
  const bool ok = writer.writeNode(lattice, fmt, node, &os);
  // The size is passed along so that a zero byte inside the text survives, as the three-byte
  // result of a\qb needs; an empty buffer gives an empty string without reading str().
  return {ok, std::string(os.size() ? std::string(os.str(), os.size()) : std::string()),
          lattice->what()};
}

// "학교에" analysed: BOS, 학교 (left 1, right 2, cost 100, posid 120), 에, EOS.
TEST(KrsearchWriter, DirectivesOnOneNode) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  std::unique_ptr<KrMeCab::Lattice> lattice(model->createLattice());
  lattice->set_sentence("학교에");
  ASSERT_TRUE(model->analyze(lattice.get()));
  const Krmecab_node_t* node = lattice->bos_node()->next;
  // The surface is compared by its length because it is a stretch of the sentence and does not end
  // with a terminator of its own.
  ASSERT_EQ(std::string(node->surface, node->length), "학교");
  const KrMeCab::Writer& writer = *model->writer();
  // The analysis assigns the id, so the expected text for %pi is taken from the node.
  const std::string id = std::to_string(node->id);

  // Lengths and positions count bytes: three syllables of three bytes make %L 9, and the two of
  // this node make %pl and %pe 6. As the first node after BOS, with connection cost 0 and word
  // cost 100, it has both %pn and %pc at 100. An empty index counts as field 0, so %f[0,,2] gives
  // NNG twice and then T. An unknown escape writes a zero byte, while a lone backslash at the end
  // writes nothing.
  const struct {
    const char* fmt;
    std::string text;
  } ok_cases[] = {
      {"%%", "%"},          {"%S", "학교에"},        {"%L", "9"},
      {"%m", "학교"},       {"%M", "학교"},          {"%h", "120"},
      {"%c", "100"},        {"%H", "NNG,*,T"},       {"%t", "2"},
      {"%s", "0"},          {"%P", "0.000000"},      {"%pi", id},
      {"%pS", ""},          {"%ps", "0"},            {"%pe", "6"},
      {"%pC", "0"},         {"%pw", "100"},          {"%pc", "100"},
      {"%pn", "100"},       {"%pb", "*"},            {"%pP", "0.000000"},
      {"%pA", "0.000000"},  {"%pB", "0.000000"},     {"%pl", "6"},
      {"%pL", "6"},         {"%phl", "1"},           {"%phr", "2"},
      {"%f[0]", "NNG"},     {"%f[2]", "T"},          {"%f[0,2]", "NNG\tT"},
      {"%F-[0,2]", "NNG-T"}, {"%F,[0,1,2]", "NNGT"}, {"%F\\t[0,2]", "NNG\tT"},
      {"%f[]", "NNG"},      {"%f[0,,2]", "NNG\tNNG\tT"},
      {"[%m]\\t\\s\\\\", "[학교]\t \\"}, {"a\\qb", std::string("a\0b", 3)},
      {"x\\", "x"},         {"%m/%f[0]/%f[2]", "학교/NNG/T"},
  };
  for (const auto& c : ok_cases) {
    const Written w = format(lattice.get(), writer, c.fmt, node);
    EXPECT_TRUE(w.ok) << c.fmt << ": " << w.what;
    EXPECT_EQ(w.text, c.text) << c.fmt;
  }

  // A format that ends inside a directive must give an error and not read past its terminator; a
  // lone % therefore reports an empty meta char. The feature NNG,*,T has fields 0 to 2, which
  // makes index 3 the first one out of range. The edge directive fails here because this analysis
  // was run without a request to keep edges.
  const struct {
    const char* fmt;
    const char* what;
  } error_cases[] = {
      {"%q", "unknown meta char: q"},
      {"%", "unknown meta char: "},
      {"%px", "[iseSCwcnblLh] is required after %p"},
      {"%p", "[iseSCwcnblLh] is required after %p"},
      {"%phx", "lr is required after %ph"},
      {"%ph", "lr is required after %ph"},
      {"%ppi,", "no path information is available"},
      {"%f[3]", "given index is out of range"},
      {"%f0]", "cannot find '['"},
      {"%F", "cannot find '['"},
      {"%F\\", "cannot find '['"},
      {"%F,", "cannot find '['"},
      {"%f[0", "cannot find ']'"},
      {"%f[0x]", "cannot find ']'"},
  };
  for (const auto& c : error_cases) {
    const Written w = format(lattice.get(), writer, c.fmt, node);
    EXPECT_FALSE(w.ok) << c.fmt;
    EXPECT_EQ(w.what, c.what) << c.fmt;
  }

  // The sentence-begin node has no feature fields of its own kind and no left edges.
  Krmecab_node_t empty = *node;
  // The change is made on a copy, so the lattice's own node keeps its feature. An empty feature
  // has its own message, distinct from an index out of range.
  empty.feature = "";
  EXPECT_EQ(format(lattice.get(), writer, "%f[0]", &empty).what, "no feature information available");
  // A long feature is split whole: no field is cut.
  const std::string long_feature = "A," + std::string(9000, 'x') + ",B";
  Krmecab_node_t wide = *node;
  // The node only points at the string, so long_feature has to outlive it. Field 2 lies behind
  // 9,000 bytes of field 1.
  wide.feature = long_feature.c_str();
  EXPECT_EQ(format(lattice.get(), writer, "%f[2]", &wide).text, "B");
}

// The edge directive %pp needs the edges that an N-best or marginal analysis keeps.
TEST(KrsearchWriter, EdgeDirective) {
  KRSEARCH_TINY_SET(set);
  auto model = krsearch_test::open_model(set);
  ASSERT_TRUE(model);
  std::unique_ptr<KrMeCab::Lattice> lattice(model->createLattice());
  lattice->set_request_type(KrMeCab::MECAB_NBEST | KrMeCab::MECAB_MARGINAL_PROB);
  lattice->set_sentence("학교에");
  ASSERT_TRUE(model->analyze(lattice.get()));
  const Krmecab_node_t* node = lattice->bos_node()->next->next;  // 에, after 학교 or 교
  const KrMeCab::Writer& writer = *model->writer();
  // Edges in reverse end-list order: from 학교 (-20 + 50), then from 교 (0 + 50).
  EXPECT_EQ(format(lattice.get(), writer, "%ppc,", node).text, "30,50");
  // The ids are not fixed here, so only the separators are counted: two edges joined by the
  // escaped blank \s give exactly one.
  const Written ids = format(lattice.get(), writer, "%ppi\\s", node);
  EXPECT_TRUE(ids.ok);
  EXPECT_EQ(std::count(ids.text.begin(), ids.text.end(), ' '), 1);
  // An unknown letter, a missing separator and a backslash with nothing after it share one
  // message.
  EXPECT_EQ(format(lattice.get(), writer, "%ppx,", node).what, "[icP] is required after %pp");
  EXPECT_EQ(format(lattice.get(), writer, "%ppi", node).what, "[icP] is required after %pp");
  EXPECT_EQ(format(lattice.get(), writer, "%ppc\\", node).what, "[icP] is required after %pp");
  // BOS has nothing to its left, so the directive fails on it even though this analysis kept its
  // edges.
  EXPECT_EQ(format(lattice.get(), writer, "%ppi,", lattice->bos_node()).what,
            "no path information is available");
}

// Opens a new model for each call, so options of one case cannot reach the next. Failures come
// back as marked text, which makes a mismatch show the tagger's message. The result is returned as
// a string because it is copied before the tagger goes.
std::string analyse(const std::vector<std::string>& args, const char* text) {
  auto set = krsearch_test::tiny_set();
  auto model = krsearch_test::open_model(set, args);
  if (!model) return "<no model>";
  std::unique_ptr<KrMeCab::Tagger> tagger(model->createTagger());
  const char* result = tagger->parse(text);
  return result ? result : std::string("<null: ") + tagger->what() + ">";
}

TEST(KrsearchWriter, OutputRoutines) {
  KRSEARCH_TINY_SET(set);
  // A case without options shows the default form. In the last one the format is %m%pb and a
  // blank: a morph off the best path prints a blank for its mark, so 학 and 교 are followed by two
  // blanks, while 학교 has its asterisk and one.
  const struct {
    std::vector<std::string> args;
    const char* text;
    std::string output;
  } cases[] = {
      {{}, "학교에", "학교\tNNG,*,T\n에\tJKB,*,F\nEOS\n"},
      {{}, "", "EOS\n"},
      {{"-O", "wakati"}, "학교 에", "학교 에 \n"},
      {{"-O", "none"}, "학교에", ""},
      // User formats: the unknown-word format falls back to the node format when left at default.
      {{"-F", "[%m]", "-E", "<%pc>\\n"}, "학교abc", "[학교][abc]<2080>\n"},
      {{"-F", "[%m]", "-U", "?%m", "-B", "B:"}, "학교abc", "B:[학교]?abcEOS\n"},
      // Changing only the end-of-N-best format keeps the plain form.
      {{"-S", "END\\n"}, "학교", "학교\tNNG,*,T\nEOS\n"},
      // All morphs with the best-path mark.
      {{"-a", "-F", "%m%pb "}, "학교", "학교* 학  교  EOS\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(analyse(c.args, c.text), c.output) << c.args.size();
}

TEST(KrsearchWriter, DumpAndMarginalForms) {
  KRSEARCH_TINY_SET(set);
  const std::string dump = analyse({"-O", "dump"}, "학교");
  // BOS, the path's nodes and EOS, one line each, no closing line.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 3);
  EXPECT_EQ(dump.substr(0, 6), "0 BOS ");
  // After the feature come byte start 0 and end 6, then the right id 2 before the left id 1, and
  // the posid 120.
  EXPECT_NE(dump.find("학교 NNG,*,T 0 6 2 1 120 2 0 1 "), std::string::npos) << dump;
  // Searching from size - 2 steps over the final newline and finds the one before the last line.
  // Skipping two characters passes a one-digit id and its blank.
  EXPECT_EQ(dump.substr(dump.rfind('\n', dump.size() - 2) + 1).substr(2, 3), "EOS");

  const std::string em = analyse({"-O", "em", "-m"}, "학교");
  EXPECT_EQ(em.substr(em.size() - 4), "EOS\n");
  // The sentence-begin node gets no marginal, so it is not listed.
  EXPECT_EQ(em.find("U\tBOS\t"), std::string::npos) << em;
  EXPECT_NE(em.find("U\tEOS\t"), std::string::npos) << em;
  EXPECT_NE(em.find("U\t학교\tNNG,*,T\t"), std::string::npos) << em;
  // U lines carry a surface and its feature, B lines the features of the left and right node of an
  // edge. BOS thus still appears as a left side here. The probability after the last tab is not
  // compared.
  EXPECT_NE(em.find("B\tBOS/EOS,*,*,*,*,*,*,*\tNNG,*,T\t"), std::string::npos) << em;
}

TEST(KrsearchWriter, UnknownFormatTypeFailsTheOpen) {
  KRSEARCH_TINY_SET(set);
  std::string prog = "krmecab", o = "-O", type = "chasen";
  char* argv[] = {&prog[0], &o[0], &type[0]};
  std::unique_ptr<KrMeCab::Model> korean(KrMeCab::createModel(KrMeCab::korean_profile(), 3, argv, set));
  EXPECT_FALSE(korean);
  EXPECT_NE(std::string(KrMeCab::getLastError()).find("[!tmp.empty()] unkown format type [chasen]"),
            std::string::npos)
      << KrMeCab::getLastError();
  // The Japanese built-in configuration has that type.
  std::unique_ptr<KrMeCab::Model> japanese(
      KrMeCab::createModel(KrMeCab::japanese_profile(), 3, argv, set));
  EXPECT_TRUE(japanese) << KrMeCab::getLastError();
}

}  // namespace
