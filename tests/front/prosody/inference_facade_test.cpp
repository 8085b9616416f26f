// The batch facade: question set and model chosen by the container's language, refusal without a
// model, any number of utterances per call.
#include <gtest/gtest.h>

#include "facade_fixture.h"
#include "inference/inference_facade.h"
#include "inference/question_sets.h"

namespace {

using facade_fixture::container;
using inference::Inference;

// One silence and two phones in the Mandarin layout. They serve the English container as well,
// since the fixture's duration weights are zero and phone lengths do not depend on which questions
// match.
const std::vector<std::string> kLabels = {
    "-sil+x#x+x$x+x&x+x!x+x|x+x;x+x=x+x@x+x^x+x_x+x-x#x$x#x&x#x!x#x|",
    "-n+sil#i+1$2+1&3+3!4+1|0+0;1+1=1+2@0+1^1+0_1+2-1#3$2#1&1#0!1#2|",
    "-i+n#h+1$2+1&3+3!4+1|2+0;1+1=1+2@0+1^1+0_1+2-1#3$2#1&1#0!1#2|",
};

// After each refused init the object must look as if it had never been initialised: no model, and
// inference refuses instead of running on a half-built state.
TEST(InferenceFacade, RefusesWithoutAModel) {
    Inference f;
    EXPECT_EQ(f.getModel(), nullptr);
    std::vector<std::vector<std::string>> labels = {kLabels};
    std::vector<std::vector<float>> out;
    EXPECT_FALSE(f.inference(labels, out, 1.0f, nullptr));
    EXPECT_FALSE(f.setTraceDir("/tmp"));
    for (char language : {'r', 'x'}) {
        const auto c = container(language, 1291);
        Inference g;
        EXPECT_FALSE(g.init(0, 2, 64, c.data(), static_cast<int>(c.size()))) << language;
        EXPECT_EQ(g.getModel(), nullptr);
        EXPECT_EQ(g.questions().count, 0);
        EXPECT_FALSE(g.inference(labels, out, 1.0f, nullptr));
    }
    // Too short for its header, or networks that do not match the question set.
    const auto c = container('c', 1286);
    // The fixture's header takes 4 + 17 + 128 + 8 + 6 = 163 bytes: 10 stops inside the info text,
    // 150 inside the 8-byte size field.
    for (int len : {0, 10, 150}) {
        Inference g;
        EXPECT_FALSE(g.init(0, 2, 64, c.data(), len)) << len;
        EXPECT_EQ(g.getModel(), nullptr);
    }
    // Marked 'e' but built for 1286 inputs, while the English set has 1483 questions.
    const auto mismatch = container('e', 1286);
    Inference g;
    EXPECT_FALSE(g.init(0, 2, 64, mismatch.data(), static_cast<int>(mismatch.size())));
    EXPECT_EQ(g.getModel(), nullptr);
    Inference d;
    // The overload that takes two network files must also fail cleanly when neither path exists.
    EXPECT_FALSE(d.init(0, 2, 64, "/nonexistent/dur", "/nonexistent/aco", 'r'));
    EXPECT_EQ(d.getModel(), nullptr);
}

TEST(InferenceFacade, ContainerSelectsTheSetAndRunsEveryUtterance) {
    struct Case {
        char language;
        int q;
    } cases[] = {{'c', 1286}, {'e', 1483}};
    for (const Case& c : cases) {
        const auto bytes = container(c.language, c.q);
        Inference f;
        ASSERT_TRUE(f.init(0, 2, 2048, bytes.data(), static_cast<int>(bytes.size()))) << c.language;
        ASSERT_NE(f.getModel(), nullptr);
        EXPECT_EQ(f.questions().count, c.q);
        EXPECT_EQ(f.getModel()->durIndim, c.q);
        EXPECT_EQ(f.getModel()->acoIndim, c.q + 11);
        EXPECT_EQ(f.questions().questionStrings[0].empty(), false);

        // More utterances than the batch size, one of them empty.
        std::vector<std::vector<std::string>> labels = {kLabels, {}, {kLabels[1]}, kLabels};
        std::vector<std::vector<float>> out;
        ASSERT_TRUE(f.inference(labels, out, 1.0f, nullptr));
        ASSERT_EQ(out.size(), labels.size());
        EXPECT_TRUE(out[1].empty());
        EXPECT_FALSE(out[0].empty());
        // Equal labels at positions 0 and 3 fall into different batches, next to an empty and a
        // one-label utterance, so equality shows that neighbours do not leak into a result.
        EXPECT_EQ(out[0], out[3]);

        // The same rows through the model directly, two utterances (its batch) at a time.
        inference::Questions q;
        // The reference path prepares its question set by hand: fill, set the count, then init().
        ASSERT_EQ(inference::fillFacadeQuestions(c.language, q), c.q);
        q.count = c.q;
        ASSERT_TRUE(q.init());
        // The networks begin behind the 163 header bytes: length field 4, info text 17, zeros 128,
        // size 8, and the 6 bytes of two u8 and one u32. The same sum is taken off the length.
        inference::DeepModel m(0, 2, 2048, bytes.data() + 4 + 17 + 128 + 8 + 6,
                               static_cast<long>(bytes.size() - (4 + 17 + 128 + 8 + 6)), c.q, c.q + 11);
        ASSERT_TRUE(m.ok());
        std::vector<std::vector<float>> direct;
        // Stepping by two reads labels[first + 1] unchecked, so the number of utterances here must
        // stay even.
        for (size_t first = 0; first < labels.size(); first += 2) {
            std::vector<std::vector<float>> rows(2);
            std::vector<float*> ptrs;
            std::vector<int> counts;
            for (size_t u = 0; u < 2; ++u) {
                const auto& l = labels[first + u];
                // The extra float gives the empty utterance a real buffer to point at. The
                // pointers collected below refer into rows, which must not be resized before
                // doInference returns.
                rows[u].assign(l.size() * static_cast<size_t>(c.q) + 1, 0.0f);
                float* p = rows[u].data();
                q.genOneHotLabel(labels[first + u], p);
                ptrs.push_back(p);
                counts.push_back(static_cast<int>(l.size()));
            }
            float** pp = ptrs.data();
            std::vector<std::vector<float>> part;
            m.doInference(pp, counts, part, 1.0f, nullptr, nullptr, nullptr);
            direct.insert(direct.end(), part.begin(), part.end());
        }
        EXPECT_EQ(out, direct);

        // An empty call still runs the model.
        std::vector<std::vector<std::string>> none;
        std::vector<std::vector<float>> nothing;
        EXPECT_TRUE(f.inference(none, nothing, 1.0f, nullptr));
        EXPECT_TRUE(nothing.empty());
        // The same call was refused in the first test, where no model was loaded.
        EXPECT_TRUE(f.setTraceDir(testing::TempDir().c_str()));
    }
}

}  // namespace
