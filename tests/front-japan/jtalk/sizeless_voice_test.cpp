// The built Japanese and Korean front containers recompressed into one frame that does not record its
// content size (as a streaming writer, or `zstd --no-content-size`, makes it): from memory and from a
// file they give the labels of the built files, byte for byte, on sentences of the corpus.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "front-japan/text_analyzer_jk.h"
#include "jk_fixture.h"
#include "writers/byte_writer.h"

namespace {

constexpr int kSentences = 60;

std::vector<std::string> corpus(const char* name) {
  std::ifstream in(std::string(TTS_TEST_DATA_DIR) + "/data/sentences/" + name);
  std::vector<std::string> lines;
  std::string line;
  while (static_cast<int>(lines.size()) < kSentences && std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The labels of every sentence, one block per sentence, through the images the facade loaded.
std::vector<std::vector<std::string>> labels_of(const tts::text_analyzer_jk& front, char lang,
                                                const std::vector<std::string>& sentences) {
  std::vector<std::vector<std::string>> all;
  if (!front.ok()) return all;
  for (std::string text : sentences) {
    std::vector<std::string> labels;
    tts::text_analyzer_jk::ta(text, labels, lang);
    all.push_back(std::move(labels));
  }
  return all;
}

TEST(SizelessVoiceContainer, GivesTheLabelsOfTheBuiltFile) {
  struct Voice {
    const char* file;
    char lang;
    const char* corpus;
  } voices[] = {{"japanese.front", 'j', "ja.txt"}, {"korean.front", 'k', "ko.txt"}};
  int tried = 0;
  for (const Voice& v : voices) {
    std::string built_text;
    if (!jktest::read_file(std::string(TTS_VOICES_DIR) + "/" + v.file, &built_text)) {
      std::printf("skipped %s: not built in %s\n", v.file, TTS_VOICES_DIR);
      continue;
    }
    ++tried;
    const std::vector<char> built(built_text.begin(), built_text.end());
    const std::vector<char> sizeless = jktest::without_size(built);
    ASSERT_FALSE(sizeless.empty()) << v.file << " is not one frame that gives its size";
    ASSERT_EQ(ZSTD_getFrameContentSize(sizeless.data(), sizeless.size()), ZSTD_CONTENTSIZE_UNKNOWN);
    const std::vector<std::string> sentences = corpus(v.corpus);
    ASSERT_EQ(static_cast<int>(sentences.size()), kSentences) << v.corpus;

    std::vector<std::vector<std::string>> want;
    {
      const tts::text_analyzer_jk front(built.data(), static_cast<long>(built.size()), v.lang, nullptr);
      ASSERT_TRUE(front.ok()) << v.file;
      want = labels_of(front, v.lang, sentences);
    }
    ASSERT_FALSE(want.front().empty()) << v.file;
    {
      const tts::text_analyzer_jk front(sizeless.data(), static_cast<long>(sizeless.size()), v.lang, nullptr);
      ASSERT_TRUE(front.ok()) << v.file << " without its size, in memory";
      EXPECT_EQ(labels_of(front, v.lang, sentences), want) << v.file << " without its size, in memory";
    }
    const std::string path = testing::TempDir() + "sizeless_" + v.file;
    ASSERT_TRUE(tts::tools::writeFile(path, sizeless));
    {
      const tts::text_analyzer_jk front(path.c_str(), v.lang, nullptr);
      ASSERT_TRUE(front.ok()) << v.file << " without its size, from a file";
      EXPECT_EQ(labels_of(front, v.lang, sentences), want) << v.file << " without its size, from a file";
    }
    std::remove(path.c_str());
  }
  if (tried == 0) GTEST_SKIP() << "no built Japanese or Korean front container in " << TTS_VOICES_DIR;
}

}  // namespace
