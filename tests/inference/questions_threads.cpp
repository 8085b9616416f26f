// Answering only reads the compiled object: several threads may answer one set at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "inference/question_sets.h"
#include "inference/questions.h"

namespace {

// One thread's rows serve as the reference. Then four threads answer the same six labels 20 times
// each through the shared object, each writing to a buffer of its own, so a difference would point
// to state changed while answering.
TEST(QuestionThreads, ConcurrentAnswersEqualOneThreadsAnswers) {
    auto q = std::make_unique<inference::Questions>();
    inference::fillVoiceQuestions('j', *q);
    ASSERT_TRUE(q->init());
    std::vector<std::string> labels;
    for (const char* phone : {"a", "k", "sil", "eng_b", "N", "ch"})
        labels.push_back(std::string("xx^sil-") + phone +
                         "+w=a/A:-2+1+3/B:02-xx_xx/C:13_xx+xx/D:20+2_1/E:3_1!0_xx-1/F:2_2#0_xx@1_1|1_2/G:3_2%0_xx_0"
                         "/H:xx_xx/I:1-2@1+1&1-1|1+2/J:xx_xx/K:1+1-5");
    const size_t width = static_cast<size_t>(q->rowSize());
    std::vector<float> expected(labels.size() * width);
    float* e = expected.data();
    q->genOneHotLabel(labels, e);

    std::vector<std::vector<float>> got(4, std::vector<float>(labels.size() * width));
    std::vector<std::thread> threads;
    // The threads keep references to the elements of got, so that vector must not grow while they
    // run. The joins come before the comparison, which would otherwise read rows still being
    // written.
    for (auto& rows : got)
        threads.emplace_back([&q, &labels, &rows] {
            for (int round = 0; round < 20; ++round) {
                float* r = rows.data();
                q->genOneHotLabel(labels, r);
            }
        });
    for (auto& t : threads) t.join();
    for (const auto& rows : got) EXPECT_EQ(rows, expected);
}

}  // namespace
