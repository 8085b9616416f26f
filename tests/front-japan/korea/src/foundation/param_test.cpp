/*
 * Checks how Param collects settings and how they read back. Values come from the option table's
 * defaults, from a command line given as words or as one string, from set calls and from the
 * built-in resources; the tests then look at get, has, rest_args or what. Order matters: open goes
 * before load_dictionary_resource, because a resource only fills keys that have no value yet.
 * Typed reads are also compared with a plain input stream.
 */
#include "front-japan/korea/src/param.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "front-japan/korea/src/krmecab_types.h"

namespace KrMeCab {
namespace {

// The configuration every analysis starts from: option defaults, then the built-in resources.
void analyser_configuration(Param* p) {
  // Defaults must go in first: the resource leaves existing keys alone, so cost-factor stays 700,
  // and the directory it is looked up under comes from the dicdir default.
  EXPECT_TRUE(p->open(long_options));
  EXPECT_TRUE(load_dictionary_resource(p));
}

// Runs the argc/argv form of open, the first word being the program name. The words are taken by
// value because argv needs writable char pointers that live until open returns.
bool open_words(Param* p, std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  return p->open(static_cast<int>(argv.size()), argv.data(), long_options);
}

TEST(KrmecabParam, AnalyserConfigurationHasTheDefaultsAndTheBuiltInDictionarySettings) {
  Param p;
  analyser_configuration(&p);
  EXPECT_STREQ(p.program_name(), "Krmecab-kr");
  EXPECT_EQ(p.get<int>("cost-factor"), 700);  // the option default wins over the built-in 800
  EXPECT_EQ(p.get<std::string>("dicdir"), "dic");
  EXPECT_EQ(p.get<std::string>("bos-feature"), "BOS/EOS,*,*,*,*,*,*,*");
  EXPECT_EQ(p.get<std::string>("eval-size"), "4");
  EXPECT_EQ(p.get<std::string>("unk-eval-size"), "2");
  EXPECT_EQ(p.get<std::string>("config-charset"), "UTF-8");
  EXPECT_EQ(p.get<std::string>("left-space-penalty-factor").size(), 107u);
  EXPECT_FALSE(p.get<bool>("partial"));
  EXPECT_EQ(p.get<int>("nbest"), 1);
  EXPECT_DOUBLE_EQ(p.get<double>("theta"), 0.75);
  EXPECT_EQ(p.get<unsigned long>("max-grouping-size"), 24ul);
  EXPECT_EQ(p.get<std::string>("node-format"), "%m\\t%H\\n");  // eight characters, decoded by the writer
  EXPECT_EQ(p.get<std::string>("node-format").size(), 8u);
  EXPECT_EQ(p.get<std::string>("eos-format"), "EOS\\n");
  // get gives an empty string for an absent key too, so has is what shows that bos-format is set
  // but empty.
  EXPECT_TRUE(p.has("bos-format"));
  EXPECT_EQ(p.get<std::string>("bos-format"), "");
  EXPECT_FALSE(p.has("rcfile"));
  EXPECT_FALSE(p.has("output-format-type"));
  EXPECT_EQ(load_request_type(p), MECAB_ONE_BEST);
}

// The request type is a sum of flag bits over a base of 1. An nbest above 1 or a lattice-level of
// 1 adds 2, level 2 adds 8 as well, and partial adds 4.
TEST(KrmecabParam, RequestTypeFollowsTheOptions) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> values;
    int expected;
  };
  // In the last row 111 = 1 + 2 (nbest) + 4 (partial) + 8 (marginal) + 32 + 64 (all-morphs and
  // allocate-sentence). An nbest of x reads as 0, so the type stays 1.
  const std::vector<Case> cases = {
      {{}, 1},
      {{{"nbest", "3"}}, 3},
      {{{"lattice-level", "1"}}, 3},
      {{{"lattice-level", "2"}}, 11},
      {{{"partial", "1"}}, 5},
      {{{"nbest", "x"}}, 1},
      {{{"allocate-sentence", "1"}, {"partial", "1"}, {"all-morphs", "1"}, {"marginal", "1"}, {"nbest", "2"}},
       111},
  };
  for (const Case& c : cases) {
    Param p;
  analyser_configuration(&p);
    for (const auto& kv : c.values) p.set(kv.first, kv.second);
    EXPECT_EQ(load_request_type(p), c.expected) << (c.values.empty() ? "defaults" : c.values[0].first);
  }
}

// Blanks around a number are skipped, but anything else left over makes the whole read 0: 12ab
// gives 0, not 12. A bool takes 1 as true; 2 and yes do not parse and read as false.
TEST(KrmecabParam, TypedReadsTakeTheWholeValueOrGiveZero) {
  Param p;
  p.set("a", " 12 ");
  p.set("b", "12ab");
  p.set("c", "1");
  p.set("d", "2");
  p.set("e", "yes");
  p.set("f", "2.5e-1");
  p.set("g", 42);
  p.set("h", "");
  EXPECT_EQ(p.get<int>("a"), 12);
  EXPECT_EQ(p.get<int>("b"), 0);
  EXPECT_TRUE(p.get<bool>("c"));
  EXPECT_FALSE(p.get<bool>("d"));
  EXPECT_FALSE(p.get<bool>("e"));
  EXPECT_DOUBLE_EQ(p.get<double>("f"), 0.25);
  EXPECT_EQ(p.get<std::string>("g"), "42");
  EXPECT_EQ(p.get<int>("h"), 0);
  EXPECT_EQ(p.get<int>("absent"), 0);
  EXPECT_EQ(p.get<std::string>("absent"), "");
  p.set("a", "7", false);  // an existing key keeps its value
  EXPECT_EQ(p.get<int>("a"), 12);
}

// Integer settings are read without a stream when they are plain decimal; every form must read as
// a stream reading the whole value would (0 when it fails or leaves something over).
template <class T>
T stream_read(const std::string& text) {
  std::istringstream is(text);
  T value{};
  // A failed extraction can still store something: 2147483648 read as int leaves the largest int
  // in value. Returning T() gives 0 instead.
  if (!(is >> std::ws >> value)) return T();
  is >> std::ws;
  // Once trailing blanks are eaten, the end of the text must be next. For 12ab the peek sees a, so
  // the result is 0.
  return is.peek() == std::char_traits<char>::eof() ? value : T();
}

// The texts sit where a hand-written parser could drift from the stream: signs, leading zeros, the
// last values of each type and the first ones past them. A stream wraps -1 to the largest unsigned
// long, and reads 0x10 as 0 with x10 left over.
TEST(KrmecabParam, IntegerReadsAgreeWithAStreamReadingTheWholeValue) {
  const char* const texts[] = {
      "0", "7", " 42\t", "\n-13 ", "007", "-0", "+5", "- 5", "1 2", "12ab", "", "   ", "-",
      "2147483647", "2147483648", "-2147483648", "-2147483649", "18446744073709551615",
      "18446744073709551616", "-1", "1", "2", "01", "99999999999999999999999", "0x10", "1e3", "3.0"};
  Param p;
  for (const char* text : texts) {
    p.set("k", std::string(text));
    EXPECT_EQ(p.get<int>("k"), stream_read<int>(text)) << '"' << text << '"';
    EXPECT_EQ(p.get<unsigned long>("k"), stream_read<unsigned long>(text)) << '"' << text << '"';
    EXPECT_EQ(p.get<bool>("k"), stream_read<bool>(text)) << '"' << text << '"';
  }
  // Decimals too: the same double, bit for bit.
  const char* const decimals[] = {"0.75", " -1.5\t", "2.", "1.", ".5", "1e3", "0.1", "3.14159265358979323846",
                                  "12345678901234567890.125", "-0.0", "1.2.3", "0.7x", "inf", "nan", "-",
                                  "0.000000000000000000000000000000000001"};
  for (const char* text : decimals) {
    p.set("k", std::string(text));
    const double ours = p.get<double>("k");
    const double stream = stream_read<double>(text);
    // Comparing bytes tells -0.0 from 0.0, which == would call equal, and lets a NaN match an
    // identical one.
    EXPECT_EQ(std::memcmp(&ours, &stream, sizeof ours), 0) << '"' << text << "\" " << ours << " " << stream;
  }
}

// An argument may be the next word, be joined to a short option or follow an equals sign, and file
// names may stand between options. A flag is stored as 1, and a lone - is not kept as a file name.
TEST(KrmecabParam, CommandLineSetsOptionsAndKeepsFileNames) {
  Param p;
  ASSERT_TRUE(open_words(&p, {"prog", "-N", "3", "-a", "one.txt", "--theta=0.5", "two.txt", "-", "-d/x/dic"}));
  EXPECT_STREQ(p.program_name(), "prog");
  EXPECT_EQ(p.get<int>("nbest"), 3);
  EXPECT_EQ(p.get<std::string>("all-morphs"), "1");
  EXPECT_DOUBLE_EQ(p.get<double>("theta"), 0.5);
  EXPECT_EQ(p.get<std::string>("dicdir"), "/x/dic");
  EXPECT_EQ(p.rest_args(), (std::vector<std::string>{"one.txt", "two.txt"}));

  Param later;  // a later word wins
  ASSERT_TRUE(open_words(&later, {"prog", "-N2", "--nbest", "5", "--output="}));
  EXPECT_EQ(later.get<int>("nbest"), 5);
  EXPECT_TRUE(later.has("output"));
  EXPECT_EQ(later.get<std::string>("output"), "");
}

// The message quotes the word as typed. Short flags cannot be bundled, so -ax is refused whole.
TEST(KrmecabParam, CommandLineErrorsQuoteTheWord) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"prog", "-N"}, "`-N` requires an argument"},
      {{"prog", "--nbest"}, "`--nbest` requires an argument"},
      {{"prog", "--partial=1"}, "`--partial=1` doesn't allow an argument"},
      {{"prog", "-ax"}, "`-ax` doesn't allow an argument"},
      {{"prog", "--no-such-option"}, "unrecognized option `--no-such-option`"},
      {{"prog", "-Z"}, "unrecognized option `-Z`"},
  };
  for (const Case& c : cases) {
    Param p;
    EXPECT_FALSE(open_words(&p, c.words)) << c.words[1];
    EXPECT_EQ(std::string(p.what()), c.message);
  }
  Param stop;  // "--" ends the scan
  EXPECT_TRUE(open_words(&stop, {"prog", "--", "-N", "5"}));
  EXPECT_EQ(stop.get<int>("nbest"), 1);

  Param none;  // no words at all: no defaults either
  EXPECT_TRUE(none.open(0, nullptr, long_options));
  EXPECT_STREQ(none.program_name(), "unknown");
  EXPECT_FALSE(none.has("nbest"));
}

TEST(KrmecabParam, ArgumentStringIsSplitAtWhiteSpaceWithinItsLimits) {
  Param p;
  ASSERT_TRUE(p.open(" -N 2\t-a\nfile ", long_options));
  EXPECT_STREQ(p.program_name(), "Krmecab");
  EXPECT_EQ(p.get<int>("nbest"), 2);
  EXPECT_TRUE(p.get<bool>("all-morphs"));
  EXPECT_EQ(p.rest_args(), std::vector<std::string>{"file"});

  std::string many;
  for (int i = 0; i < 70; ++i) many += "f" + std::to_string(i) + " ";
  Param words;
  ASSERT_TRUE(words.open(many.c_str(), long_options));
  // Of the words f0 to f69 the first 63 survive; the others are dropped and open still succeeds.
  ASSERT_EQ(words.rest_args().size(), 63u);
  EXPECT_EQ(words.rest_args().back(), "f62");

  std::string long_text(8190, 'a');
  long_text += "bcd";  // bytes past 8191 are not read
  Param cut;
  ASSERT_TRUE(cut.open(long_text.c_str(), long_options));
  ASSERT_EQ(cut.rest_args().size(), 1u);
  EXPECT_EQ(cut.rest_args()[0].size(), 8191u);
}

TEST(KrmecabParam, BuiltInResourcesApplyByName) {
  Param none;
  EXPECT_FALSE(none.load("other/rc"));
  EXPECT_STREQ(none.what(), "");
  EXPECT_FALSE(none.has("dicdir"));

  Param both;  // the first resource whose name occurs wins
  EXPECT_TRUE(both.load("Krmecabrc/dic/dicrc"));
  EXPECT_EQ(both.get<std::string>("dicdir"), "dic");
  // The path contains both Krmecabrc and dic/dicrc. Only the first is applied, so dicdir is set
  // but bos-feature, which comes from the second, is not.
  EXPECT_FALSE(both.has("bos-feature"));

  Param twice;
  twice.set("cost-factor", "700");
  EXPECT_TRUE(twice.load("dic/dicrc"));
  twice.set("eval-size", "9");
  // Loading again neither fails nor replaces values, so eval-size keeps the 9 set in between
  // instead of going back to 4.
  EXPECT_TRUE(twice.load("dic/dicrc"));
  EXPECT_EQ(twice.get<int>("cost-factor"), 700);
  EXPECT_EQ(twice.get<int>("eval-size"), 9);

  // A profile whose resource has an empty name part applies to every name.
  const BuiltinResources any = {{"", {{"bos-feature", "BOS/EOS,*,*,*,*,*,*,*,*"}, {"eval-size", "8"}}}};
  Param profile;
  EXPECT_TRUE(profile.load("./none/dicrc", any));
  EXPECT_EQ(profile.get<std::string>("bos-feature"), "BOS/EOS,*,*,*,*,*,*,*,*");
}

// The resource is looked up under the dicdir followed by /dicrc. The name dict/dicrc does not
// contain dic/dicrc, so that row is refused and its dicdir stays as given.
TEST(KrmecabParam, DictionaryResourceDependsOnTheDictionaryDirectory) {
  struct Case {
    std::string dicdir;
    bool ok;
    std::string final_dicdir;
    bool pairs_set;
  };
  // The $(rcpath) mark becomes a dot here. In the last row Krmecabrc matches first, which succeeds
  // without setting bos-feature, and the dicdir already given is kept.
  const std::vector<Case> cases = {
      {"dict", false, "dict", false},
      {"/data/ko/dic", true, "/data/ko/dic", true},
      {"/data/ko/dic/", true, "/data/ko/dic/", true},
      {"$(rcpath)/dic", true, "./dic", true},
      {"/x/Krmecabrc/dic", true, "/x/Krmecabrc/dic", false},
  };
  for (const Case& c : cases) {
    Param p;
    ASSERT_TRUE(open_words(&p, {"prog", "-d", c.dicdir}));
    EXPECT_EQ(load_dictionary_resource(&p), c.ok) << c.dicdir;
    EXPECT_EQ(p.get<std::string>("dicdir"), c.final_dicdir);
    EXPECT_EQ(p.has("bos-feature"), c.pairs_set) << c.dicdir;
  }
}

TEST(KrmecabParam, HelpTextStartsEveryDescriptionInOneColumn) {
  Param p;
  ASSERT_TRUE(p.open(long_options));
  const std::string help = p.help();
  EXPECT_EQ(help.rfind("KrMeCab: Yet Another Part-of-Speech and Morphological Analyzer\n\n", 0), 0u);
  EXPECT_NE(help.find("Usage: Krmecab-kr [options] files\n"), std::string::npos);
  EXPECT_EQ(help.substr(help.size() - 2), "\n\n");
  std::size_t column = std::string::npos;
  int rows = 0;
  for (const Option* o = long_options; o->name; ++o, ++rows) {
    const std::string head = std::string(" -") + o->short_name + ", --" + o->name;
    const std::size_t at = help.find(head);
    ASSERT_NE(at, std::string::npos) << o->name;
    const std::size_t text = help.find(o->description, at);
    ASSERT_NE(text, std::string::npos);
    // Counted from the start of the row, so this is the column where the description begins; the
    // first row sets the value that the others must match.
    const std::size_t col = text - at;
    if (column == std::string::npos) column = col;
    EXPECT_EQ(col, column) << o->name;
  }
  EXPECT_EQ(rows, 25);
  // The widest row, "output-format-type=TYPE", is followed by exactly two blanks.
  EXPECT_NE(help.find("--output-format-type=TYPE  set output"), std::string::npos);
  EXPECT_STREQ(p.version(), "Krmecab of 0.996/ko-0.9.2\n");
}

}  // namespace
}  // namespace KrMeCab
