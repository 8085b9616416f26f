#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "front-english/cst_phrasing.h"
#include "front-english/eng_entry.h"
#include "text_fixture.h"

namespace {

using english_text_test::emptyList;
using english_text_test::TestLexicon;

int phones(const std::string& text, char mode, int* tokenCount = nullptr, SSMLInfoStruct* list = nullptr,
           bool ssml = false) {
    int count = -1, tc = 0;
    int tokenWords[ENG_MAX_TOKEN_WORDS + 1];
    tokenWords[ENG_MAX_TOKEN_WORDS] = -7;  // one past the callers' room: must stay untouched
    char** out = ssml ? flite_hts_engine_synthesize_ssml(nullptr, text.c_str(), &count, tokenWords, &tc, mode, list)
                      : Flite_HTS_Engine_synthesize(nullptr, text.c_str(), &count, tokenWords, &tc, mode);
    EXPECT_EQ(tokenWords[ENG_MAX_TOKEN_WORDS], -7);
    for (int i = 0; out && i < count; ++i) std::free(out[i]);
    std::free(out);
    if (tokenCount) *tokenCount = tc;
    return count;
}

// Long texts are analysed in bounded pieces: time grows with the length, nothing is cut off, and the
// callers' arrays are never written past.
TEST(LongInput, FinishesPieceByPiece) {
    ASSERT_NE(InitEng(), nullptr);
    TestLexicon lex;
    const auto start = std::chrono::steady_clock::now();
    std::string mb;
    while (mb.size() < 1000000) mb += "the cat sat on the mat, 42 times. ";
    int tokens = 0;
    EXPECT_GT(phones(mb, 'c', &tokens), 500000);
    EXPECT_EQ(tokens, ENG_MAX_TOKEN_WORDS);
    // 10,000 digits read one by one: every "seven" has phones.
    EXPECT_GE(phones(std::string(10000, '7'), 'e'), 10000);
    // 100,000 letters spelt: at least one phone per letter.
    EXPECT_GE(phones(std::string(100000, 'b'), 'c'), 100000);
    const std::string xs(200000, 'x');
    EXPECT_GE(phones(xs, 'c', nullptr, emptyList(xs.size()), true), 200000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
}

}  // namespace
