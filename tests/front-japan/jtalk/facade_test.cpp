// The Japanese and Korean facade: what ta gives per language code, and how voices opened and closed in
// any order share the process-wide images and the English front end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front-japan/jtalk/open_jtalk.h"
#include "front-japan/korea/korean_parse.h"
#include "front-japan/korea/src/image_set.h"
#include "front-japan/text_analyzer_jk.h"
#include "front/interface/analyser_count.h"
#include "front/interface/interface.h"
#include "tiny_containers.h"

namespace {

using KrMeCab::Language;
using tts::text_analyzer_jk;

// Opens voices on in-memory dictionary containers, calls the static entry points of
// text_analyzer_jk and compares the labels or records they give. Since those calls take no voice,
// a test that needs a dictionary keeps one alive in a local while it calls them. The helper here
// picks the Korean container for 'k' and the Japanese one for other codes. Loaded images and the
// analyser count are process-wide, so a voice left open by one test would upset the tests that
// check for none.
std::unique_ptr<text_analyzer_jk> open(char lang) {
  const jktest::TinyContainers& c = jktest::tiny_containers();
  const std::vector<char>& bytes = lang == 'k' ? c.korean : c.japanese;
  return std::make_unique<text_analyzer_jk>(bytes.data(), static_cast<long>(bytes.size()), lang, nullptr);
}

TEST(JkFacade, TaPerLanguageCode) {
  JK_REQUIRE_TINY();
  const auto voice = open('j');  // the analyser runs, on a tiny dictionary
  ASSERT_TRUE(voice->ok());
  // A label already in the vector shows how each code treats its output: 'j' replaces it, 'k' adds
  // after it and 'c' does nothing to it.
  const std::vector<std::string> earlier = {"earlier label"};
  const std::vector<std::string> only_default = {kJapaneseDefaultLabel};
  // The three 'j' rows leave nothing to analyse: no bytes, Hangul, and the pair C3 A9 followed by
  // a stray continuation byte 80. The 'k' row runs while this test holds just a Japanese voice, so
  // the silence of an empty text must come without a Korean one.
  const struct {
    const char* name;
    std::string text;
    char lang;
    std::vector<std::string> expected;
  } cases[] = {
      {"j on empty text", "", 'j', only_default},
      {"j on Hangul only", "한국어", 'j', only_default},
      {"j on what the filter drops", "\xC3\xA9\x80", 'j', only_default},
      {"k appends the silence of an empty text", "", 'k', {"earlier label", Krfront::kSilenceLabel}},
      {"another code leaves them", "こんにちは", 'c', earlier},
  };
  for (const auto& c : cases) {
    std::vector<std::string> labels = earlier;
    // A copy goes in, so that it can be compared with the table afterwards: ta must leave the
    // caller's text as it was.
    std::string text = c.text;
    text_analyzer_jk::ta(text, labels, c.lang);
    EXPECT_EQ(labels, c.expected) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(JkFacade, KoreanTextIsAppendedToEarlierLabels) {
  JK_REQUIRE_TINY();
  const auto voice = open('k');
  ASSERT_TRUE(voice->ok());
  std::vector<std::string> labels = {"earlier label"};
  std::string text = "학교에 가다";
  text_analyzer_jk::ta(text, labels, 'k');
  // More than three means the earlier label and at least three new ones.
  ASSERT_GT(labels.size(), 3u);
  EXPECT_EQ(labels.front(), "earlier label");
  std::vector<FastSpeechFeat> feats;
  text_analyzer_jk::ta_fastspeech_k(text, feats);
  EXPECT_FALSE(feats.empty());
}

TEST(JkFacade, JapaneseTextGivesLabelsOnTheInstalledDictionary) {
  JK_REQUIRE_NAIST();
  const std::vector<char>& naist = jktest::naist_container();
  text_analyzer_jk voice(naist.data(), static_cast<long>(naist.size()), 'j', nullptr);
  ASSERT_TRUE(voice.ok());
  std::vector<std::string> labels = {"earlier label"};
  std::string text = "今日は良い天気です。";
  text_analyzer_jk::ta(text, labels, 'j');
  ASSERT_GT(labels.size(), 10u);
  // A silence at the front, where "earlier label" stood, shows that the Japanese call replaced the
  // content of the vector. The centre phone ky of the next label begins kyou, the reading of 今日,
  // so it also checks that the dictionary was really used.
  EXPECT_NE(labels.front().find("-sil+"), std::string::npos) << labels.front();
  EXPECT_NE(labels[1].find("-ky+"), std::string::npos) << labels[1];
  std::vector<FastSpeechFeat> feats;
  text_analyzer_jk::ta_fastspeech_j(text, feats);
  EXPECT_FALSE(feats.empty());
}

// A whole SSML document is spoken as its text content in both languages; markup is never analysed as
// text, and text that only looks like markup is taken as it is.
TEST(JkFacade, SsmlDocumentsAreSpokenAsTheirTextContent) {
  JK_REQUIRE_NAIST();
  JK_REQUIRE_TINY();
  const std::vector<char>& naist = jktest::naist_container();
  text_analyzer_jk japanese(naist.data(), static_cast<long>(naist.size()), 'j', nullptr);
  const auto korean = open('k');
  ASSERT_TRUE(japanese.ok());
  ASSERT_TRUE(korean->ok());
  const struct {
    char lang;
    std::string marked, plain;
  } cases[] = {
      {'j', "<speak>今日は<sub alias=\"x\">良い</sub>天気です。</speak>", "今日は良い天気です。"},
      {'j', "<speak><prosody rate=\"fast\">今日は</prosody></speak>", "今日は"},
      {'k', "<speak>학교에 <break/>가다</speak>", "학교에 가다"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> marked, plain;
    std::string m = c.marked, p = c.plain;
    text_analyzer_jk::ta(m, marked, c.lang);
    // The plain text goes through the same call, so the expected labels need not be written out
    // and the test does not depend on the readings in the dictionary.
    text_analyzer_jk::ta(p, plain, c.lang);
    EXPECT_EQ(marked, plain) << c.marked;
    EXPECT_EQ(m, c.marked) << "the caller's text is not changed";
  }
  // Not one document: the text as it is.
  std::vector<std::string> loose, same;
  std::string a = "今日は<b>良い", b = "今日は<b>良い";
  text_analyzer_jk::ta(a, loose, 'j');
  text_analyzer_jk::ta(b, same, 'j');
  EXPECT_EQ(loose, same);
  // The same words without the tag. If the unclosed <b> were stripped as markup, both calls would
  // analyse 今日は良い and the two lists would be equal.
  std::vector<std::string> plain;
  std::string p = "今日は良い";
  text_analyzer_jk::ta(p, plain, 'j');
  EXPECT_NE(loose, plain);
}

// Both Korean entry points read the same text: the FastSpeech records of a text are those of the labels
// that ta gives it, so a whole SSML document gives the records of its text content through either.
TEST(JkFacade, KoreanEntryPointsReadSsmlAlike) {
  JK_REQUIRE_TINY();
  const auto korean = open('k');
  ASSERT_TRUE(korean->ok());
  const struct {
    std::string text, content;
  } cases[] = {
      {"<speak>학교에 <break/>가다</speak>", "학교에 가다"},
      {"<speak><prosody rate=\"fast\">학교에</prosody> 가다</speak>", "학교에 가다"},
      {"<?xml version=\"1.0\"?><speak>가다</speak>", "가다"},
      {"학교에 가다", "학교에 가다"},
      {"학교에 <b>가다", "학교에 <b>가다"},  // not one document: taken as it is
  };
  for (const auto& c : cases) {
    std::string text = c.text, content = c.content;
    std::vector<std::string> labels;
    text_analyzer_jk::ta(text, labels, 'k');
    std::vector<FastSpeechFeat> through_labels, direct, of_content;
    // This is the two-step road, from text to labels to records; the next call goes from the same
    // text to records in one step.
    gen_korea_fastspeech_feat(labels, through_labels);
    text_analyzer_jk::ta_fastspeech_k(text, direct);
    text_analyzer_jk::ta_fastspeech_k(content, of_content);
    // Empty lists would compare equal, so this keeps the two comparisons below from passing on
    // nothing.
    EXPECT_FALSE(direct.empty()) << c.text;
    EXPECT_EQ(direct, through_labels) << c.text;
    EXPECT_EQ(direct, of_content) << c.text;
    EXPECT_EQ(text, c.text) << "the caller's text is not changed";
  }
}

TEST(JkFacade, AnalyserThatCannotBeBuiltYieldsTheDefaultLabel) {
  // The dictionary is freed and no voice is opened, so ta has no images to build an analyser from.
  // It must still return one label instead of an empty list, and give the reason on stderr.
  freedict_jp();
  std::vector<std::string> labels;
  std::string text = "日本語";
  testing::internal::CaptureStderr();
  text_analyzer_jk::ta(text, labels, 'j');
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(labels, std::vector<std::string>{kJapaneseDefaultLabel});
  EXPECT_NE(err.find("111 ERROR: Mecab_load() in mecab: Cannot open ./none."), std::string::npos) << err;
}

// Steps: "+j" opens a Japanese voice, "+k" a Korean one, "-j0" closes the first Japanese voice still
// open, "-j1" the second, "-k0" the first Korean one. After all steps the sets loaded are checked.
TEST(JkFacade, OpenCloseSequencesKeepTheImagesOfLiveVoices) {
  JK_REQUIRE_TINY();
  const struct {
    const char* name;
    std::vector<std::string> steps;
    bool japanese_loaded;
    bool korean_loaded;
  } cases[] = {
      {"j then k, close k", {"+j", "+k", "-k0"}, true, false},
      {"two j, close one", {"+j", "+j", "-j0"}, true, false},
      {"two j, close both", {"+j", "+j", "-j1", "-j0"}, false, false},
      {"j after the last closed", {"+j", "-j0", "+j"}, true, false},
      {"k then j, close j", {"+k", "+j", "-j0"}, false, true},
  };
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<text_analyzer_jk>> japanese, korean;
    for (const std::string& step : c.steps) {
      auto& voices = step[1] == 'j' ? japanese : korean;
      if (step[0] == '+') {
        voices.push_back(open(step[1]));
        ASSERT_TRUE(voices.back()->ok()) << c.name;
      } else {
        // The third character is the position in the list. With two Japanese voices, "-j1"
        // destroys the newer one and "-j0" then the one left. Erasing moves later voices down, so
        // a number counts the voices still open at that step, not the order of opening.
        voices.erase(voices.begin() + (step[2] - '0'));
      }
    }
    EXPECT_EQ(static_cast<bool>(KrMeCab::current_images(Language::Japanese)), c.japanese_loaded) << c.name;
    EXPECT_EQ(static_cast<bool>(KrMeCab::current_images(Language::Korean)), c.korean_loaded) << c.name;
    // Closes what the steps left open. The images must then be gone, which also gives the next
    // case a clean start.
    japanese.clear();
    korean.clear();
    EXPECT_FALSE(KrMeCab::current_images(Language::Japanese)) << c.name;
    EXPECT_FALSE(KrMeCab::current_images(Language::Korean)) << c.name;
  }
}

TEST(JkFacade, FailedLoadLeavesTheLiveVoiceItsImages) {
  JK_REQUIRE_TINY();
  auto live = open('j');
  ASSERT_TRUE(live->ok());
  // Kept for comparison: equality later shows that the failed load neither replaced nor dropped
  // the set.
  const auto set = KrMeCab::current_images(Language::Japanese);
  const char damaged[] = "not a container";
  {
    // The size is 16, fifteen characters and the terminating zero. The inner block ends this
    // object's life before the last comparison, so its constructor and its destructor are each
    // checked against the live voice's set.
    text_analyzer_jk bad(damaged, sizeof damaged, 'j', nullptr);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(KrMeCab::current_images(Language::Japanese), set);
  }
  EXPECT_EQ(KrMeCab::current_images(Language::Japanese), set);  // the failed one released nothing
  // The code 'x' is neither language, and the voice is ok with a null buffer of length 0: no
  // dictionary is needed for it.
  text_analyzer_jk other(nullptr, 0, 'x', nullptr);
  EXPECT_TRUE(other.ok());
}

TEST(JkFacade, EnglishRunsWhileAnyAnalyserOfEitherFrontEndLives) {
  // The counts below are absolute, so an analyser still alive from an earlier test would make them
  // all wrong. They run 1, 2, 1, 0 and 1 again.
  ASSERT_EQ(front::analyser_count(), 0);
  auto mandarin = std::make_unique<text_analyzer>(nullptr, 0, nullptr);
  EXPECT_EQ(front::analyser_count(), 1);
  cst_voice* const english = getEngV();
  EXPECT_NE(english, nullptr);
  auto facade = std::make_unique<text_analyzer_jk>(nullptr, 0, 'x', nullptr);
  EXPECT_EQ(front::analyser_count(), 2);
  EXPECT_EQ(getEngV(), english);  // not started again
  // The analyser that came first goes first, while the facade stays: the count must not depend on
  // which kind was opened first.
  mandarin.reset();
  EXPECT_EQ(front::analyser_count(), 1);
  facade.reset();
  EXPECT_EQ(front::analyser_count(), 0);
  // The count has been at zero, so the English voice has to be available anew. The pointer is
  // checked against null and not against the earlier one, because a voice started again may lie at
  // another address.
  auto again = std::make_unique<text_analyzer_jk>(nullptr, 0, 'x', nullptr);
  EXPECT_EQ(front::analyser_count(), 1);
  EXPECT_NE(getEngV(), nullptr);
}

}  // namespace
