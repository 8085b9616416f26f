// A text whose whole analysis fails (its path cost passes what the search can hold: "too long
// sentence.") is analysed sentence by sentence instead of giving no morpheme at all.
#include <gtest/gtest.h>

#include <string>

#include "front-japan/jtalk/dictionary_load.h"
#include "front-japan/jtalk/open_jtalk.h"
#include "front-japan/jtalk/text2mecab.h"
#include "tiny_containers.h"

namespace {

// Every character its own unknown word, each word and each connection as dear as a cost can be: a
// path of 40,000 characters costs more than 2^31.
std::vector<char> dear_container() {
  krmecab_test::DictionarySource source = krmecab_test::DictionarySource::tiny();
  source.char_def = "DEFAULT 1 0 1\nSPACE 0 1 0\n0x0020 SPACE\n";
  source.unk_def = "DEFAULT,1,1,32000,SY,*,*\nSPACE,1,1,32000,SP,*,*\n";
  source.matrix_def = "4 3\n";
  for (int r = 0; r < 4; ++r)
    for (int l = 0; l < 3; ++l) source.matrix_def += std::to_string(r) + " " + std::to_string(l) + " 32000\n";
  krmecab_test::TempDir dir;
  std::string error;
  if (!krmecab_test::compile_dictionary(source, dir, &error)) return {};
  return jktest::container({krmecab_test::read_file(dir.file("out/char.bin")),
                            krmecab_test::read_file(dir.file("out/matrix.bin")),
                            krmecab_test::read_file(dir.file("out/sys.dic")),
                            krmecab_test::read_file(dir.file("out/unk.dic"))});
}

TEST(JtalkLongText, WholeFailureIsAnalysedSentenceBySentence) {
  KRMECAB_SKIP_WITHOUT_COMPILER();
  const std::vector<char> bytes = dear_container();
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(loadmem_jp(bytes.data(), static_cast<long>(bytes.size())));
  std::string sentence;
  for (int i = 0; i < 999; ++i) sentence += "あ";
  sentence += "。";
  std::string text;
  for (int i = 0; i < 40; ++i) text += sentence;

  _Open_JTalk record;
  Open_JTalk_initialize(&record);
  ASSERT_EQ(Open_JTalk_load(&record), 1);
  EXPECT_EQ(Mecab_analysis(&record.mecab, jtalk::text2mecab(text).c_str()), 0);
  EXPECT_EQ(record.mecab.error, "too long sentence.");

  const std::vector<std::string> pieces = Open_JTalk_morphemes(&record, text.c_str());
  EXPECT_EQ(pieces.size(), 40000u);
  const std::vector<std::string> short_text = Open_JTalk_morphemes(&record, sentence.c_str());
  EXPECT_EQ(short_text.size(), 1000u);
  Open_JTalk_clear(&record);
  freedict_jp();
}

}  // namespace
