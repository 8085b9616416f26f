// Concurrency: taggers of one model on several threads while another thread swaps the search object,
// and whole entry calls on several threads while the current Korean set is replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "front-japan/korea/src/image_set.h"
#include "front-japan/korea/src/krmecab_entry.h"
#include "front-japan/korea/src/utils.h"
#include "search_fixture.h"

namespace {

using namespace KrMeCab;

// The results are written after the read lock is released: they must outlive a swap of the search
// object (the sentence-end format prints the feature that the search object holds).
TEST(KrsearchThreads, TaggersWhileTheSearchIsSwapped) {
  KRSEARCH_TINY_SET(set);
  const std::vector<std::string> args = {"-F", "%m\\t%H\\n", "-E", "EOS %H\\n"};
  auto model = krsearch_test::open_model(set, args);
  ASSERT_TRUE(model);
  const std::string expected =
      "학교\tNNG,*,T\n에\tJKB,*,F\n가다\tVV,*,F\nEOS BOS/EOS,*,*,*,*,*,*,*\n";
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      std::unique_ptr<Tagger> tagger(model->createTagger());
      for (int i = 0; i < 300; ++i) {
        const char* result = tagger->parse("학교에가다");
        if (!result || expected != result) ++wrong;
      }
    });
  }
  std::thread swapper([&] {
    while (!stop) {
      auto other = krsearch_test::open_model(set, args);
      if (!other || !model->swap(other.release())) ++wrong;
    }
  });
  for (auto& r : readers) r.join();
  stop = true;
  swapper.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(KrsearchThreads, EntryCallsWhileTheCurrentSetChanges) {
  KRSEARCH_TINY_SET(set);
  auto source = krmecab_test::DictionarySource::tiny();
  source.rows.push_back("학교에,1,1,10,NNG,*,WHOLE");
  auto other = krsearch_test::set_for("whole word", source);
  ASSERT_TRUE(other);
  const auto previous = current_images(Language::Korean);
  install_images(Language::Korean, set);

  const std::string a = "학교\tNNG,*,T\n에\tJKB,*,F\nEOS\n";
  const std::string b = "학교에\tNNG,*,WHOLE\nEOS\n";
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        char input[] = "학교에";
        char output[kKrmecabOutputSize] = {};
        if (Krmecab_do_kr(input, output) != 0 || (a != output && b != output)) ++wrong;
        if (i % 50 == 0) KrsetGlobalError("a failure text written meanwhile");
      }
    });
  }
  std::thread installer([&] {
    for (int i = 0; !stop; ++i) install_images(Language::Korean, i % 2 ? set : other);
  });
  for (auto& c : callers) c.join();
  stop = true;
  installer.join();
  install_images(Language::Korean, previous);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
