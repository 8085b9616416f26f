// The threads a host sees while it uses a voice: opening one and speaking a sentence leaves no thread
// behind but the neural vocoder's own workers, and closing the voice ends those too. A BLAS or OpenMP
// pool started behind the host's back shows up here as extra threads.
#include <dirent.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <string>

#include "e2e_voice.h"

namespace {

// ThreadSanitizer's runtime starts a background thread of its own with the process's second thread.
#if defined(__SANITIZE_THREAD__)
constexpr int kRuntimeThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kRuntimeThreads = 1;
#else
constexpr int kRuntimeThreads = 0;
#endif
#else
constexpr int kRuntimeThreads = 0;
#endif

// Threads of this process, from /proc/self/task.
int threadCount() {
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    int n = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') ++n;
    }
    ::closedir(dir);
    return n;
}

// The count once it is `expected`, or after a second: a thread that was joined may stay listed for a
// moment after its join returns (the kernel reaps its task a little later), so a count is read again
// until it settles; a thread that stays is still counted.
int settledThreadCount(int expected) {
    int n = threadCount();
    for (int i = 0; i < 200 && n != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        n = threadCount();
    }
    return n;
}

struct VoiceCase {
    const char* voice;
    const std::string* sentence;
    int workers;  // threads the voice keeps while it is open
};

// The neural voices run the vocoder's two workers, each a synthesis thread and a preprocessing thread;
// the HMM voice synthesises on the caller's thread.
const VoiceCase kCases[] = {
    {"mandarin", &e2e::kMandarinSentence, 4},
    {"english", &e2e::kEnglishSentence, 4},
    {"english-hmm", &e2e::kEnglishSentence, 0},
    // Its networks' output layers multiply blocks of frames large enough that an element-wise kernel
    // once opened an OpenMP team here.
    {"japanese", &e2e::kJapaneseSentence, 4},
};

TEST(E2eThreadCount, OpeningAndSpeakingStartsOnlyTheVocoderWorkers) {
    const int baseline = threadCount();
    ASSERT_GT(baseline, 0) << "needs /proc/self/task";
    // A pool started when the library is loaded (before main) is already there: the test's process
    // starts no thread of its own.
    EXPECT_EQ(baseline, 1) << "threads started when libttsengine.so was loaded";
    // Once a voice has run its loader threads.
    const int idle = baseline + kRuntimeThreads;
    int spoken = 0;
    for (const VoiceCase& c : kCases) {
        SCOPED_TRACE(c.voice);
        if (!e2e::missingVoice(c.voice).empty()) continue;
        void* h = e2e::openVoice(c.voice);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(settledThreadCount(idle + c.workers), idle + c.workers) << "after opening";
        const std::vector<short> samples = e2e::samplesOf(h, *c.sentence);
        EXPECT_FALSE(samples.empty());
        EXPECT_EQ(settledThreadCount(idle + c.workers), idle + c.workers) << "after speaking";
        finalize(h);
        EXPECT_EQ(settledThreadCount(idle), idle) << "after closing";
        ++spoken;
    }
    if (spoken == 0) GTEST_SKIP() << e2e::missingVoice("mandarin");
}

}  // namespace
