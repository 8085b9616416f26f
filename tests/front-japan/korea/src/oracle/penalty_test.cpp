// The left-space penalty on the project's Korean dictionary: a word of a listed part-of-speech id
// after white space costs the listed amount more, in its own step (%pn) and in the path cost from it
// on (%pc); without white space, or for an unlisted id, nothing changes; the built-in list changes
// best paths.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "morph_runner.h"

namespace tts::morph::testing {
namespace {

struct Morpheme {
  std::string surface;
  std::string posid;
  long path_cost = 0;  // %pc
  long step_cost = 0;  // %pn
};

std::vector<Morpheme> analyse(const std::string& dic, const std::string& text,
                              const std::vector<std::string>& penalty) {
  std::vector<std::string> args = {"-d", dic, "-F", "%m\\t%h\\t%pc\\t%pn\\n"};
  args.insert(args.end(), penalty.begin(), penalty.end());
  const RunResult r = run_ours_text(args, text + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<Morpheme> out;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line) && line != "EOS";) {
    std::istringstream fields(line);
    Morpheme m;
    std::getline(fields, m.surface, '\t');
    std::getline(fields, m.posid, '\t');
    fields >> m.path_cost >> m.step_cost;
    out.push_back(m);
  }
  return out;
}

std::string surfaces(const std::vector<Morpheme>& ms) {
  std::string s;
  for (const Morpheme& m : ms) s += m.surface + "/" + m.posid + " ";
  return s;
}

struct PenaltyCase {
  const char* text;
  const char* list;
  std::size_t node;  // index of the morpheme that may be penalised
  long extra;
};

TEST(KrdataPenaltyTest, ListedIdAfterWhiteSpaceAddsItsCost) {
  const std::string dic = korean_dictionary();
  if (dic.empty()) GTEST_SKIP() << "needs the compiled Korean dictionary (Debian package mecab-utils builds it)";
  // 를 is the particle (posid 120) after 문서 (NNG, posid 8) on every path here.
  const PenaltyCase cases[] = {
      {"문서 를", "120,7", 1, 7},
      {"문서 를", "0x78 , 7", 1, 7},             // hexadecimal, blanks around the fields
      {"문서 를", "121,5,120,9,120,11", 1, 9},  // the first pair of the id counts
      {"문서  를", "120,7", 1, 7},               // any amount of white space
      {"문서 를", "8,4", 0, 0},                  // the first word has no white space before it
      {"문서를", "120,7", 1, 0},                 // no white space
      {"문서 를", "100,7,172,7", 1, 0},          // id not listed
      {"문서 를", "", 1, 0},
  };
  for (const PenaltyCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " with " + c.list);
    const std::vector<Morpheme> none = analyse(dic, c.text, {"--left-space-penalty-factor="});
    const std::vector<Morpheme> listed =
        analyse(dic, c.text, {std::string("--left-space-penalty-factor=") + c.list});
    ASSERT_EQ(surfaces(listed), surfaces(none));
    ASSERT_GT(listed.size(), c.node);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i].step_cost - none[i].step_cost, i == c.node ? c.extra : 0) << "morpheme " << i;
      EXPECT_EQ(listed[i].path_cost - none[i].path_cost, i >= c.node ? c.extra : 0) << "morpheme " << i;
    }
  }
}

// The built-in list (particles 6000, copula 3000 after white space) chooses other analyses.
TEST(KrdataPenaltyTest, BuiltInListChangesBestPaths) {
  const std::string dic = korean_dictionary();
  if (dic.empty()) GTEST_SKIP() << "needs the compiled Korean dictionary (Debian package mecab-utils builds it)";
  struct Case {
    const char* text;
    const char* without;  // best path with an empty list
    const char* with;     // with the built-in list
  } cases[] = {
      {"그리기 도구를", "그리/2 기/8 도/120 구를/325 ", "그리/2 기/8 도구/8 를/120 "},
      {"학생 이다", "학생/8 이/172 다/100 ", "학생/8 이/8 다/8 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(surfaces(analyse(dic, c.text, {"--left-space-penalty-factor="})), c.without);
    EXPECT_EQ(surfaces(analyse(dic, c.text, {})), c.with);
  }
}

}  // namespace
}  // namespace tts::morph::testing
