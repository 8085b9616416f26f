// The left-space penalty on the project's Korean dictionary: a word of a listed part-of-speech id
// after white space costs the listed amount more, in its own step (%pn) and in the path cost from it
// on (%pc); without white space, or for an unlisted id, nothing changes; the built-in list changes
// best paths.
#include <gtest/gtest.h>

#include <algorithm>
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

// The penalty id of a tag string: its class when the penalty list names the class, else 0 (any id
// off the list).
int penalty_id(const std::string& tags) {
  static const std::vector<std::pair<std::vector<std::string>, std::pair<int, int>>> classes = {
      {{"EP", "EC", "EF", "ETM", "ETN"}, {100, 200}},
      {{"JKS", "JKC", "JKG", "JKO", "JKB", "JKV", "JKQ", "JX", "JC"}, {120, 210}},
      {{"VCP"}, {172, 230}},
      {{"XSA"}, {183, 220}},
      {{"XSN"}, {184, 221}},
      {{"XSV"}, {185, 222}},
  };
  const std::size_t plus = tags.find('+');
  const std::string first = tags.substr(0, plus);
  for (const auto& [members, ids] : classes)
    for (const std::string& m : members)
      if (m == first) return plus == std::string::npos ? ids.first : ids.second;
  return 0;
}

// Every morpheme of the corpus carries the part-of-speech id of its tag string's class, so that the
// built-in list penalises endings, particles, the copula and suffixes and nothing else.
TEST(KrdataPenaltyTest, EveryTagHasThePenaltyIdOfItsClass) {
  const std::string dic = korean_dictionary();
  if (dic.empty()) GTEST_SKIP() << "needs the compiled Korean dictionary (Debian package mecab-utils builds it)";
  const RunResult r = run_ours({"-d", dic, "-F", "%h\t%H\n", "-E", ""}, corpus("ko"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<int> listed = {100, 120, 172, 183, 184, 185, 200, 210, 220, 221, 222, 230};
  std::istringstream lines(r.out);
  int morphemes = 0;
  for (std::string line; std::getline(lines, line); ++morphemes) {
    const std::size_t tab = line.find('\t');
    const int posid = std::stoi(line.substr(0, tab));
    const std::string tags = line.substr(tab + 1, line.find(',', tab) - tab - 1);
    const int expected = penalty_id(tags);
    if (expected != 0) {
      ASSERT_EQ(posid, expected) << line;
    } else {
      ASSERT_EQ(std::count(listed.begin(), listed.end(), posid), 0) << line;
    }
  }
  EXPECT_GT(morphemes, 30000);
}

}  // namespace
}  // namespace tts::morph::testing
