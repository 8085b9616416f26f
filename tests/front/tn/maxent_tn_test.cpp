/*
 * Checks the maximum entropy classifier against weights small enough to work out by hand. The
 * writer packs weights into a blob, a loader takes it in, and evaluation adds up the weights of
 * the given contexts for each outcome and turns the sums into probabilities. The blob can be read
 * at once or deferred until the first lookup, and both ways must give identical scores and refuse
 * the same damaged input.
 */
#include "front/tn/maxent_tn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "front/tn/gen_feature.h"
#include "writers/maxent_blob_writer.h"

namespace {

using tts::tools::MaxentWeight;

// The bytes are destroyed when this returns, so the model must not depend on them after load_bin.
MaxentModel_TN model(const std::vector<std::string>& classes, const std::vector<MaxentWeight>& weights,
                     const std::string& name = "time") {
    tts::tools::ByteWriter w;
    EXPECT_TRUE(tts::tools::writeMaxentBlob(w, name, feature_str2, classes, weights));
    const auto bytes = w.take();
    MaxentModel_TN m;
    m.load_bin(bytes.data(), bytes.size());
    return m;
}

TEST(MaxentTN, BlobRoundTripAndTheWorkedRules) {
    const MaxentModel_TN m = model({"time", "proportion", "duration"},
                                   {{"default=default", "time", 0.5f},
                                    {"C-1=比", "proportion", 2.0f},
                                    {"LEFT_HAS_WORD1=T", "duration", 3.0f},
                                    {"LEFT_HAS_WORD1=T", "time", -1.0f}});
    EXPECT_EQ(m.name, "time");
    EXPECT_EQ(m.outcomes, (std::vector<std::string>{"time", "proportion", "duration"}));
    EXPECT_EQ(m.weights.size(), 4u);
    // A weight's key is the context, an underscore and the outcome.
    EXPECT_DOUBLE_EQ(m.weights.at("C-1=比_proportion"), 2.0);

    std::vector<std::string> p = {"default=default"};
    const double e = std::exp(0.5);
    EXPECT_EQ(m.eval(p), "time");
    // The sums are 0.5, 0 and 0, so time gets e^0.5 / (e^0.5 + 1 + 1), about 0.452, and each of
    // the others about 0.274.
    EXPECT_NEAR(m.get_score(p), e / (e + 2), 1e-12);
    EXPECT_NEAR(m.eval(p, "duration"), 1 / (e + 2), 1e-12);
    // An outcome the model does not know scores 0 instead of failing.
    EXPECT_EQ(m.eval(p, "nothing"), 0.0);

    std::vector<std::string> twice = {"C-1=比", "C-1=比"};  // counts twice
    // The weight 2.0 is added once per occurrence, giving a sum of 4 and a probability of about
    // 0.965.
    EXPECT_NEAR(m.eval(twice, "proportion"), std::exp(4.0) / (std::exp(4.0) + 2), 1e-12);
    std::vector<std::string> none;
    const auto all = m.eval_all(none);
    ASSERT_EQ(all.size(), 3u);
    for (const auto& a : all) EXPECT_NEAR(a.second, 1.0 / 3, 1e-12);
    EXPECT_EQ(m.eval(none), "time") << "ties go to the earliest outcome";
}

TEST(MaxentTN, LaterOutcomeMustWinByTheMargin) {
    // time gets ln(1), proportion ln(1 + 1.5e-5) more: its probability is higher by less than 1e-5.
    const float tiny = static_cast<float>(std::log(1.0 + 1.5e-5));
    // The probabilities differ by about 1.5e-5 / 2 = 7.5e-6, so proportion, though higher, does
    // not displace the earlier time.
    const MaxentModel_TN m = model({"time", "proportion"}, {{"default=default", "proportion", tiny}});
    std::vector<std::string> p = {"default=default"};
    EXPECT_EQ(m.eval(p), "time");
    EXPECT_NEAR(m.get_score(p), 0.5, 1e-4);
}

TEST(MaxentTN, LargeWeightsStillGiveProbabilities) {
    // exp(900) is beyond the range of a double, so exponentiating the raw sums would give infinity
    // over infinity. Only the difference of 1 matters: a gets 1 / (1 + e^-1), about 0.731.
    const MaxentModel_TN m = model({"a", "b"}, {{"default=default", "a", 900.f}, {"default=default", "b", 899.f}});
    std::vector<std::string> p = {"default=default"};
    const auto all = m.eval_all(p);
    EXPECT_NEAR(all[0].second, 1 / (1 + std::exp(-1.0)), 1e-12);
    EXPECT_FALSE(std::isnan(all[1].second));
    EXPECT_EQ(m.eval(p), "a");
}

TEST(MaxentTN, NamesAndBrokenBlobs) {
    // The name fills its 20-byte field with no room for a terminating zero, so it has to be read
    // by length.
    EXPECT_EQ(model({"x"}, {}, "exactly_twenty_bytes").name, "exactly_twenty_bytes");
    tts::tools::ByteWriter w;
    ASSERT_TRUE(tts::tools::writeMaxentBlob(w, "number1", feature_str2, {"a", "b"},
                                            {{"C+1=x", "a", 1.f}, {"NUM_LEN=3", "b", 2.f}}));
    const std::vector<char> good = w.take();
    struct Case {
        const char* name;
        std::vector<char> bytes;
    };
    std::vector<Case> cases;
    // The cuts fall at nothing at all, one byte short of the name, just before the first template
    // index at byte 28, halfway, and one byte short of the end. The last one requires the size
    // check to reach the final byte.
    for (size_t cut : {size_t(0), size_t(19), size_t(27), good.size() / 2, good.size() - 1})
        cases.push_back({"truncated", std::vector<char>(good.begin(), good.begin() + static_cast<long>(cut))});
    std::vector<char> badTemplate = good;
    // The table has 61 names, so 60 is the last valid index and 61 is the first one past it.
    badTemplate[28] = 61;  // first feature's template index past the table
    cases.push_back({"template index 61", badTemplate});
    std::vector<char> hugeCount = good;
    // The count follows the 20-byte name, and 0x40 in its top byte makes it more than a thousand
    // million.
    hugeCount[20 + 3] = 0x40;  // feature count far past the bytes
    cases.push_back({"feature count past the end", hugeCount});
    // Both loaders refuse them when they are called: the deferred one checks the whole blob then.
    for (const bool deferred : {false, true}) {
        for (const Case& k : cases) {
            MaxentModel_TN m;
            // Capturing starts before the load and ends before the lookups, so the single line
            // counted below comes from the loader alone.
            testing::internal::CaptureStderr();
            if (deferred)
                EXPECT_FALSE(m.load_bin_deferred(std::string_view(k.bytes.data(), k.bytes.size()), true)) << k.name;
            else
                m.load_bin(k.bytes.data(), k.bytes.size());
            const std::string printed = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(m.outcomes.empty()) << k.name << deferred;
            EXPECT_TRUE(m.name.empty()) << k.name << deferred;
            EXPECT_TRUE(m.weight_table().empty()) << k.name << deferred;
            std::vector<std::string> p = {"default=default"};
            // A refused model stays usable: it answers with an empty outcome and a score of 0.
            EXPECT_EQ(m.eval(p), "") << k.name << deferred;
            EXPECT_EQ(m.get_score(p), 0.0) << k.name << deferred;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << k.name << deferred;
        }
    }
    MaxentModel_TN fromFile;
    fromFile.load_bin_from_file("/nonexistent/blob");
    EXPECT_TRUE(fromFile.outcomes.empty());
}

// A blob taken in at its first use scores exactly as the same blob read at once: viewed in place,
// or copied (and then independent of the caller's bytes), and in a copy of the model made before that
// first use.
TEST(MaxentTN, DeferredBlobScoresLikeAnEagerOne) {
    tts::tools::ByteWriter w;
    ASSERT_TRUE(tts::tools::writeMaxentBlob(w, "number1", feature_str2, {"N", "C", "T"},
                                            {{"default=default", "N", 0.75f},
                                             {"C+1=年", "C", 2.5f},
                                             {"C-1=话", "T", 4.f},
                                             {"C-1=话", "N", -1.25f},
                                             {"NUM_LEN=4", "C", 0.5f}}));
    const std::vector<char> bytes = w.take();
    MaxentModel_TN eager;
    eager.load_bin(bytes.data(), bytes.size());
    // Besides ordinary hits the queries cover a context given twice, one the model has no weight
    // for, and an empty list.
    const std::vector<std::vector<std::string>> queries = {
        {"default=default"}, {"default=default", "C+1=年", "NUM_LEN=4"}, {"C-1=话", "C-1=话"}, {"unknown=x"}, {}};

    enum Kind { kViewed, kCopied, kCopyOfModel };
    for (const Kind kind : {kViewed, kCopied, kCopyOfModel}) {
        // Declared before the model and so destroyed after it, because a viewed blob must stay
        // alive and unchanged as long as the model may read it.
        std::vector<char> blob = bytes;
        MaxentModel_TN model;
        ASSERT_TRUE(model.load_bin_deferred(std::string_view(blob.data(), blob.size()), kind == kViewed)) << kind;
        EXPECT_EQ(model.name, "number1") << kind;
        EXPECT_EQ(model.outcomes, eager.outcomes) << kind;
        EXPECT_TRUE(model.weights.empty()) << "built at the first lookup, not before: " << kind;
        // Overwriting the caller's bytes before the first lookup would spoil the scores if the
        // model still read from them.
        if (kind != kViewed) blob.assign(blob.size(), '\x7f');
        MaxentModel_TN copy;
        if (kind == kCopyOfModel) {
            // The copy is made while the weights are still unbuilt and the source is then reset,
            // so the copy has to carry what it needs to build them itself.
            copy = model;
            model = MaxentModel_TN();
        }
        const MaxentModel_TN& m = kind == kCopyOfModel ? copy : model;
        for (std::vector<std::string> q : queries) {
            // Each model gets its own copy of the query, so nothing one does to its argument can
            // reach the other.
            std::vector<std::string> e = q;
            // The scores are compared exactly, without a tolerance, so both ways of loading have
            // to produce the same weights bit for bit.
            EXPECT_EQ(m.eval_all(q), eager.eval_all(e)) << kind;
            EXPECT_EQ(m.eval(q), eager.eval(e)) << kind;
            EXPECT_EQ(m.get_score(q), eager.get_score(e)) << kind;
        }
        // The table is compared through weight_table, because the weights member was still empty
        // right after the deferred load.
        EXPECT_EQ(m.weight_table(), eager.weights) << kind;
    }
}

TEST(MaxentTN, StringHelpers) {
    std::string s = "   ";
    EXPECT_EQ(trim_(s), "");
    s = "\t a \t";
    // Only spaces are trimmed; a tab at either end stays and also shields the spaces inside it.
    EXPECT_EQ(trim_(s), "\t a \t");
    s = "  a b ";
    EXPECT_EQ(trim_(s), "a b");
    struct Case {
        const char* text;
        std::vector<std::string> parts;
    };
    // Empty parts are kept, so n separators always give n + 1 parts, and an empty text gives one
    // empty part.
    const Case cases[] = {{"a::b", {"a", "", "b"}}, {"a:", {"a", ""}}, {"a", {"a"}}, {"", {""}}, {":a", {"", "a"}}};
    for (const Case& k : cases) EXPECT_EQ(split_(k.text, ":"), k.parts) << k.text;
}

}  // namespace
