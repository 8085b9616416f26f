#include "front/utils/util_edit_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

int levenshtein(const std::wstring& a, const std::wstring& b) {
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diag = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

TEST(EditDistance, Alignments) {
    struct Case {
        std::wstring a, b;
        std::vector<int> want;
    };
    const std::vector<Case> cases = {
        {L"ab", L"b", {1}},
        {L"", L"xy", {-2, -2}},
        {L"xy", L"", {}},
        {L"abc", L"abc", {0, 1, 2}},
        {L"ab", L"ba", {-2, 0}},  // the tie at the last cell goes to the gap, not the substitution
        {L"abc", L"axc", {0, 1, 2}},  // substitution
        {L"a1b", L"a\u4e00\u5341b", {0, 1, -2, 2}},
        {L"", L"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(util::edit_distance(c.a, c.b), c.want);
}

// Every alignment is monotonic and costs exactly the edit distance of the two texts.
TEST(EditDistance, AlignmentsAreMinimal) {
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        std::wstring a, b;
        for (int i = static_cast<int>(rng() % 13); i > 0; --i) a += static_cast<wchar_t>(L'a' + rng() % 3);
        for (int i = static_cast<int>(rng() % 13); i > 0; --i) b += static_cast<wchar_t>(L'a' + rng() % 3);
        const std::vector<int> out = util::edit_distance(a, b);
        ASSERT_EQ(out.size(), b.size());
        int cost = 0, aligned = 0, last = -1;
        for (size_t k = 0; k < out.size(); ++k) {
            if (out[k] == -2) {
                ++cost;
                continue;
            }
            ASSERT_GT(out[k], last) << "a=" << a.size() << " b=" << b.size();
            ASSERT_LT(out[k], static_cast<int>(a.size()));
            last = out[k];
            ++aligned;
            if (a[static_cast<size_t>(out[k])] != b[k]) ++cost;
        }
        cost += static_cast<int>(a.size()) - aligned;
        ASSERT_EQ(cost, levenshtein(a, b));
    }
}

// Texts just inside and just past the table cap: inside, the dropped first character of a is found;
// past it, the characters are paired by position.
TEST(EditDistance, CapEdge) {
    std::wstring t;
    for (int i = 0; i < 4094; ++i) t += static_cast<wchar_t>(L'a' + i % 23);
    const std::wstring a = L"Q" + t;  // 4095 characters
    const std::wstring b = t + L"Z";  // 4095 characters: 4096 x 4096 cells, exactly the cap
    ASSERT_EQ((a.size() + 1) * (b.size() + 1), util::kEditDistanceMaxCells);

    const std::vector<int> inside = util::edit_distance(a, b);
    ASSERT_EQ(inside.size(), b.size());
    EXPECT_EQ(inside[0], 1);
    EXPECT_EQ(inside[4093], 4094);
    EXPECT_EQ(inside[4094], -2);

    const std::vector<int> past = util::edit_distance(a + L"R", b);  // one row more
    ASSERT_EQ(past.size(), b.size());
    for (size_t k = 0; k < past.size(); ++k) ASSERT_EQ(past[k], static_cast<int>(k));

    const std::vector<int> longerB = util::edit_distance(L"ab", std::wstring(util::kEditDistanceMaxCells / 3, L'x'));
    EXPECT_EQ(longerB[0], 0);
    EXPECT_EQ(longerB[1], 1);
    EXPECT_EQ(longerB[2], -2);
    EXPECT_EQ(longerB.back(), -2);
}

}  // namespace
