// Synthesis calls on one thread while other threads open and close Japanese voices: every call gets a
// whole analysis from one image set, and the images outlive every call that took them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "front-japan/jtalk/open_jtalk.h"
#include "front-japan/korea/src/image_set.h"
#include "front-japan/text_analyzer_jk.h"
#include "tiny_containers.h"

namespace {

using tts::text_analyzer_jk;

TEST(JkFacadeThreads, SynthesisWhileVoicesOpenAndClose) {
  JK_REQUIRE_TINY();
  const std::vector<char>& bytes = jktest::tiny_containers().japanese;
  auto open = [&] {
    return std::make_unique<text_analyzer_jk>(bytes.data(), static_cast<long>(bytes.size()), 'j', nullptr);
  };
  auto resident = open();  // keeps one voice alive throughout, as the synthesising voice's own
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  std::atomic<int> empty{0};
  std::thread synthesis([&] {
    std::string text = "学校에 가다";
    while (!stop.load()) {
      std::vector<std::string> labels;
      text_analyzer_jk::ta(text, labels, 'j');
      if (labels.empty()) empty.fetch_add(1);
      calls.fetch_add(1);
    }
  });
  std::vector<std::thread> openers;
  for (int t = 0; t < 2; ++t) {
    openers.emplace_back([&] {
      for (int i = 0; i < 30; ++i) {
        auto voice = open();
        EXPECT_TRUE(voice->ok());
      }
    });
  }
  for (std::thread& t : openers) t.join();
  while (calls.load() < 20) std::this_thread::yield();
  stop.store(true);
  synthesis.join();
  EXPECT_EQ(empty.load(), 0);
  EXPECT_TRUE(KrMeCab::current_images(KrMeCab::Language::Japanese));  // the resident voice's
  resident.reset();
  EXPECT_FALSE(KrMeCab::current_images(KrMeCab::Language::Japanese));
}

}  // namespace
