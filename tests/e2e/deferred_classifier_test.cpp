// Pronunciation classifiers whose weights are read at their first use: checked, named and labelled at
// load like the eager reader, the same weights afterwards, and one reading when many threads need them
// at once.
#include "front/g2p/maxent_model.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "writers/maxent_blob_writer.h"

namespace {

std::string blobBytes(const tts::tools::MaxentBlob& b) {
    tts::tools::ByteWriter w;
    EXPECT_TRUE(tts::tools::writeMaxentBlob(w, b));
    return w.str();
}

// Three labels, a repeated key (the later weight wins) and an empty class list.
tts::tools::MaxentBlob blob() {
    tts::tools::MaxentBlob b;
    b.name = "行x";
    b.classes = {"xing2", "hang2", "heng2"};
    b.features.push_back({1, "c", {{0, 0.5f}, {1, -0.5f}}});
    b.features.push_back({7, "银行", {{1, 3.0f}, {2, 0.25f}}});
    b.features.push_back({1, "c", {{0, 2.0f}}});
    b.features.push_back({5, "w", {}});
    return b;
}

const std::vector<std::vector<std::string>> kFeatureSets = {
    {}, {"LC-1=c"}, {"LW0=银行"}, {"LC-1=c", "LW0=银行"}, {"LW-1=w", "LC+1=q"}};

TEST(E2eDeferredClassifier, SameAsTheEagerReader) {
    const std::string bytes = blobBytes(blob());
    tts::Cursor eagerCursor(bytes), deferredCursor(bytes);
    MaxentModel eager, deferred;
    ASSERT_TRUE(eager.load_bin(eagerCursor));
    ASSERT_TRUE(deferred.load_bin_deferred(deferredCursor));
    EXPECT_EQ(deferredCursor.position(), eagerCursor.position());
    EXPECT_EQ(deferred.name(), eager.name());
    EXPECT_EQ(deferred.classes(), eager.classes());
    for (const auto& features : kFeatureSets) {
        EXPECT_EQ(deferred.eval_all(features), eager.eval_all(features));
        EXPECT_EQ(deferred.eval(features), eager.eval(features));
    }
    EXPECT_DOUBLE_EQ(deferred.weight("LC-1=c", "xing2"), 2.0);
}

TEST(E2eDeferredClassifier, DamagedOrCutBlobsAreRefusedAtLoad) {
    const std::string good = blobBytes(blob());
    for (size_t cut = 0; cut < good.size(); ++cut) {
        tts::Cursor c(good.data(), cut);
        MaxentModel m;
        EXPECT_FALSE(m.load_bin_deferred(c)) << "cut at " << cut;
        EXPECT_FALSE(c.ok());
        EXPECT_TRUE(m.empty());
        EXPECT_TRUE(m.eval_all({"LC-1=c"}).empty());
    }
    std::string bytes = good;
    bytes[20] = 0x7f;  // the feature count's low byte: more features than bytes
    tts::Cursor c(bytes);
    MaxentModel m;
    EXPECT_FALSE(m.load_bin_deferred(c));
}

// A later blob merged into a deferred model: the deferred weights come first, the later ones override.
TEST(E2eDeferredClassifier, LaterBlobMergesAfterTheDeferredOne) {
    const std::string first = blobBytes(blob());
    tts::tools::MaxentBlob second;
    second.name = "b";
    second.classes = {"hang2"};
    second.features.push_back({1, "c", {{0, 1.5f}}});
    const std::string more = blobBytes(second);
    tts::Cursor c1(first), c2(more), e1(first), e2(more);
    MaxentModel deferred, eager;
    ASSERT_TRUE(deferred.load_bin_deferred(c1));
    ASSERT_TRUE(deferred.load_bin(c2));
    ASSERT_TRUE(eager.load_bin(e1));
    ASSERT_TRUE(eager.load_bin(e2));
    EXPECT_EQ(deferred.classes(), eager.classes());
    for (const auto& features : kFeatureSets) EXPECT_EQ(deferred.eval_all(features), eager.eval_all(features));
}

TEST(E2eDeferredClassifier, FirstUseOnManyThreads) {
    const std::string bytes = blobBytes(blob());
    tts::Cursor e(bytes);
    MaxentModel eager;
    ASSERT_TRUE(eager.load_bin(e));
    const auto expected = eager.eval_all({"LC-1=c", "LW0=银行"});
    for (int round = 0; round < 20; ++round) {
        tts::Cursor c(bytes);
        MaxentModel deferred;
        ASSERT_TRUE(deferred.load_bin_deferred(c));
        std::vector<int> same(8, 0);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < same.size(); ++t)
            threads.emplace_back([&, t] { same[t] = deferred.eval_all({"LC-1=c", "LW0=银行"}) == expected; });
        for (auto& t : threads) t.join();
        for (int s : same) EXPECT_EQ(s, 1);
    }
}

}  // namespace
