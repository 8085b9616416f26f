// The phrase-break predictor's trained tables: the vocabulary in index order, an embedding row per
// entry (the padding row zero) and weights that give finite probabilities strictly between 0 and 1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "front-english/phrase_break_weights.h"

namespace {

TEST(PhraseBreakWeights, VocabularyAndTables) {
    struct Entry {
        int index;
        const char* word;
    };
    const Entry entries[] = {{0, ","}, {1, "."}, {2, "the"}, {4, "_a"}, {21, "'s"}, {205, "\""}, {334, "\"."},
                             {499, "'"}, {800, ".)"}, {875, "#"}, {980, ".,"}, {998, "eye"}};
    for (const Entry& e : entries) EXPECT_STREQ(phrase_break_vocabulary[e.index], e.word) << e.index;
    for (int c = 0; c < 20; ++c) EXPECT_EQ(wordemb[999][c], 0.0f);

    // A row of the network over rows of the tables, as the predictor computes it.
    auto probability = [](int prev, int self, int next, float b, float f) {
        float in[63];
        for (int c = 0; c < 20; ++c) {
            in[c] = wordemb[prev][c];
            in[20 + c] = wordemb[self][c];
            in[40 + c] = wordemb[next][c];
        }
        const float s = b + f;
        in[60] = s == 0 ? 1.0f : s;
        in[61] = s == 0 ? 0.0f : b / s;
        in[62] = s == 0 ? 0.0f : f / s;
        double out = fc2_bias[0];
        for (int j = 0; j < 20; ++j) {
            double h = fc1_bias[j];
            for (int k = 0; k < 63; ++k) h += static_cast<double>(in[k]) * fc1[k][j];
            out += fc2[j][0] / (1.0 + std::exp(-h));
        }
        return 1.0 / (1.0 + std::exp(-out));
    };
    for (int r = 0; r < 999; r += 7) {
        const double p = probability(r, (r * 31) % 999, (r * 17) % 999, static_cast<float>(r % 9), 3.0f);
        EXPECT_TRUE(std::isfinite(p) && p > 0.0 && p < 1.0) << r;
    }
    // Trained, not random: a word right before "and" deep inside a long stretch without punctuation
    // breaks more readily than the word after "the".
    EXPECT_GT(probability(102, 14, 3, 9.0f, 9.0f), probability(2, 13, 5, 9.0f, 9.0f));
}

}  // namespace
