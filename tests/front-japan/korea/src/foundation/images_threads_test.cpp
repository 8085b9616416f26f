/*
 * Runs readers against writers on the two pieces of state shared between threads: the current
 * image set and the last-error text. Worker threads count what goes wrong in atomics, and the main
 * thread joins them before it checks the counts. An atomic stop flag ends the reading loops once
 * the writing is done.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dict_fixture.h"
#include "front-japan/korea/src/char_property.h"
#include "front-japan/korea/src/dictionary.h"
#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/korean_images.h"
#include "front-japan/korea/src/utils.h"

namespace KrMeCab {
namespace {

// Analyses read the snapshot they took while another thread replaces and releases the current set.
TEST(KrmecabImagesThreads, SnapshotsStayUsableWhileTheCurrentSetIsReplaced) {
  KRMECAB_SKIP_WITHOUT_COMPILER();
  std::string error;
  auto source = krmecab_test::DictionarySource::tiny();
  const auto first = krmecab_test::build_image_set(source, &error);
  ASSERT_TRUE(first) << error;
  // The extra word does not touch 학교에, so readers can expect the same answers from either set.
  source.rows.push_back("나무,1,1,300,NNG,*,F");
  const auto second = krmecab_test::build_image_set(source, &error);
  ASSERT_TRUE(second) << error;

  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::thread installer([&] {
    // The installs go second, first, null, first, second, null and then repeat, so readers meet
    // both sets and the empty state.
    for (int i = 0; i < 20000; ++i) install_images(Language::Korean, i % 3 == 2 ? nullptr : (i % 2 ? first : second));
    stop = true;
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&] {
      const std::string text = "학교에";
      while (!stop) {
        // The shared pointer keeps this set alive for the whole round, whatever is installed
        // meanwhile.
        const auto snapshot = current_images(Language::Korean);
        // Null is one of the installed states and therefore not a failure.
        if (!snapshot) {
          (void)getsysdict_kr();  // the accessors read whatever is current meanwhile
          continue;
        }
        Dictionary sys;
        CharProperty chars;
        if (!sys.open("sys.dic", snapshot->images()) || !chars.open("char.bin", snapshot->images())) {
          ++failures;
          continue;
        }
        Dictionary::result_type r[4];
        if (sys.commonPrefixSearch(text.data(), text.size(), r, 4) != 2) ++failures;
        std::size_t length = 0;
        // 학 is in category 2, HANGUL, the third line of char_def counted from 0, and takes 3
        // bytes.
        if (chars.getCharInfo(text.data(), text.data() + text.size(), &length).category != 2 || length != 3)
          ++failures;
      }
    });
  // The installer sets stop as its last act, so the readers can finish once it has.
  installer.join();
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(failures.load(), 0);
  install_images(Language::Korean, nullptr);
  EXPECT_EQ(getsysdict_kr(), nullptr);
  EXPECT_EQ(getcharlen_kr(), 0);
}

// Failing analysers on several threads write the last-error text at once; a reader always gets one
// whole text that some thread wrote.
TEST(KrmecabImagesThreads, LastErrorTextIsReadWhole) {
  // The texts differ in both letter and length, so a mixture of them equals neither.
  const std::string a(200, 'a');
  const std::string b(120, 'b');
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> writers;
  // text is captured by value because the loop variable changes; the strings it points to outlive
  // the threads.
  for (const std::string* text : {&a, &b})
    writers.emplace_back([&, text] {
      for (int i = 0; i < 20000; ++i) KrsetGlobalError(text->c_str());
    });
  std::thread reader([&] {
    while (!stop) {
      const std::string seen = KrgetGlobalError();
      // Empty is accepted because the reader may run before the first write.
      if (!seen.empty() && seen != a && seen != b) ++torn;
    }
  });
  for (std::thread& w : writers) w.join();
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace KrMeCab
