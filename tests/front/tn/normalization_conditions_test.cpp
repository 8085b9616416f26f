// Evaluating conditions over small piece lists.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "front/tn/normalization_conditions.h"

namespace {

using vyn::tts::Putonghua::CTextPiece;
using namespace vyn::tts::Putonghua::NNormalization;

// Sets only the first field, the text, which is the one these cases vary; the other four stay
// empty.
std::vector<CTextPiece> piecesOf(std::initializer_list<const wchar_t*> texts) {
    std::vector<CTextPiece> pieces;
    for (const wchar_t* t : texts) pieces.push_back({t, L"", L"", L"", L""});
    return pieces;
}

// Gives the items a real vector type, because make() below cannot deduce a parameter type from a
// bare braced list.
std::vector<std::wstring> list(std::initializer_list<const wchar_t*> items) { return {items.begin(), items.end()}; }

// The case holds a factory and not a finished condition, so it can be copied into the parameter
// list and each run builds a condition of its own.
struct EvalCase {
    const char* name;
    std::function<ConditionPtr()> make;
    std::vector<CTextPiece> pieces;
    int piece;
    bool expected;
};

// Found by googletest through the argument's namespace; without it a failing case would be shown
// as raw bytes.
void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.name; }

class Evaluate : public testing::TestWithParam<EvalCase> {};

TEST_P(Evaluate, Holds) {
    const EvalCase& c = GetParam();
    // The starting character is 0 in all these cases; other starts are tested in
    // CountsFromTheGivenCharacter.
    EXPECT_EQ(c.make()->evaluate(c.pieces, c.piece, 0), c.expected) << c.name;
}

template <class T, class... A>
std::function<ConditionPtr()> make(A... args) {
    // The arguments are captured by value, because the factory runs long after the temporaries
    // passed to make() are gone.
    return [=] { return std::make_unique<T>(args...); };
}

// Piece lengths are 2, 3 and 1. Read as one text this is "abcdef", so the pieces start at
// character indexes 0, 2 and 5, which the cases below rely on.
const auto three = piecesOf({L"ab", L"cde", L"f"});

// A position is an offset from the current piece: -1 from piece 2 is "cde", which ends with "de".
// Outside the list the result is false, even for an empty item that matches every existing piece.
// INT_MAX added to piece 2 does not fit an int and must count as absent, not wrap around. The
// WordLen constructor takes minimum, maximum and then position, unlike the rule text; a negative
// maximum sets no limit, so (-4, -4) accepts length 3.
INSTANTIATE_TEST_SUITE_P(
    Positions, Evaluate,
    testing::Values(
        EvalCase{"begin before first", make<CNormalizationConditionWordBeginWith>(-1, list({L""})), three, 0, false},
        EvalCase{"begin past last", make<CNormalizationConditionWordBeginWith>(3, list({L""})), three, 0, false},
        EvalCase{"begin empty item", make<CNormalizationConditionWordBeginWith>(2, list({L"x", L""})), three, 0, true},
        EvalCase{"begin empty list", make<CNormalizationConditionWordBeginWith>(0, list({})), three, 0, false},
        EvalCase{"begin prefix", make<CNormalizationConditionWordBeginWith>(1, list({L"cd"})), three, 0, true},
        EvalCase{"begin longer than text", make<CNormalizationConditionWordBeginWith>(0, list({L"abc"})), three, 0, false},
        EvalCase{"end suffix", make<CNormalizationConditionWordEndWith>(-1, list({L"x", L"de"})), three, 2, true},
        EvalCase{"end longer than text", make<CNormalizationConditionWordEndWith>(0, list({L"xf"})), three, 2, false},
        EvalCase{"end empty item", make<CNormalizationConditionWordEndWith>(0, list({L""})), three, 2, true},
        EvalCase{"end huge position", make<CNormalizationConditionWordEndWith>(INT_MAX, list({L""})), three, 2, false},
        EvalCase{"end smallest position", make<CNormalizationConditionWordEndWith>(INT_MIN, list({L""})), three, 2, false},
        EvalCase{"len exact 2", make<CNormalizationConditionWordLen>(2, 2, 0), three, 0, true},
        EvalCase{"len exact 2 on 3", make<CNormalizationConditionWordLen>(2, 2, 0), three, 1, false},
        EvalCase{"len exact 2 on 1", make<CNormalizationConditionWordLen>(2, 2, 0), three, 2, false},
        EvalCase{"len at least 3", make<CNormalizationConditionWordLen>(3, -1, 1), three, 0, true},
        EvalCase{"len at most 3 on empty", make<CNormalizationConditionWordLen>(0, 3, 0), piecesOf({L""}), 0, true},
        EvalCase{"len negative max", make<CNormalizationConditionWordLen>(-4, -4, 0), three, 1, true},
        EvalCase{"len absent", make<CNormalizationConditionWordLen>(0, -1, -1), three, 0, false},
        EvalCase{"len position overflows", make<CNormalizationConditionWordLen>(0, -1, INT_MAX), three, 2, false}));

// Both bounds are offsets from the current piece, and the part outside the list is ignored: -3 to
// -1 at piece 1 leaves piece 0 alone. One matching piece is enough, and the word may stand
// anywhere inside it. An empty word needs a piece to exist but not to have text. Each piece is
// searched on its own, so "e$" matches "cde" although "f" follows. A pattern that does not compile
// gives false, even on identical text. The whole int range must be clipped without overflow.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Evaluate,
    testing::Values(
        EvalCase{"word inside earlier piece", make<CNormalizationConditionMatchWord>(-3, -1, list({L"时间"})),
                 piecesOf({L"这个时间是", L"１２"}), 1, true},
        EvalCase{"word not in range", make<CNormalizationConditionMatchWord>(1, 3, list({L"时间"})),
                 piecesOf({L"时间", L"１２"}), 1, false},
        EvalCase{"word empty matches present", make<CNormalizationConditionMatchWord>(-1, -1, list({L""})),
                 piecesOf({L"", L"x"}), 1, true},
        EvalCase{"word empty, nothing present", make<CNormalizationConditionMatchWord>(-5, -1, list({L""})),
                 piecesOf({L"x"}), 0, false},
        EvalCase{"word whole int range", make<CNormalizationConditionMatchWord>(INT_MIN, INT_MAX, list({L"f"})), three, 0,
                 true},
        EvalCase{"regexp search", make<CNormalizationConditionMatchRegexp>(1, 1, std::wstring(L"^[一-龻]")),
                 piecesOf({L"－", L"中文"}), 0, true},
        EvalCase{"regexp anchored end", make<CNormalizationConditionMatchRegexp>(-1, -1, std::wstring(L"[一-龻]$")),
                 piecesOf({L"中文ａ", L"－"}), 1, false},
        EvalCase{"regexp not compiled", make<CNormalizationConditionMatchRegexp>(-1, 1, std::wstring(L"(ab")),
                 piecesOf({L"(ab", L"ab"}), 0, false},
        EvalCase{"regexp whole int range", make<CNormalizationConditionMatchRegexp>(INT_MIN, INT_MAX, std::wstring(L"e$")),
                 three, 2, true}));

// Offsets run over the characters of all pieces as one text. From piece 1 of three, index 2,
// offset -1 is index 1, the "b"; empty pieces take up no index. A range is cut to the text and not
// moved: -2 to 0 at the start tests only "a", and 1 to 4 from the last piece, index 5, covers 6 to
// 9 and finds nothing. Characters are compared by code, so full-width ２ differs from 2.
INSTANTIATE_TEST_SUITE_P(
    Characters, Evaluate,
    testing::Values(
        EvalCase{"last of previous", make<CNormalizationConditionMatchChar>(-1, -1, std::wstring(L"b")), three, 1, true},
        EvalCase{"previous is empty", make<CNormalizationConditionMatchChar>(-1, -1, std::wstring(L"b")),
                 piecesOf({L"ab", L"", L"c"}), 2, true},
        EvalCase{"before the first piece", make<CNormalizationConditionMatchChar>(-2, 0, std::wstring(L"a")), three, 0,
                 true},
        EvalCase{"before the first, only first tested", make<CNormalizationConditionMatchChar>(-2, 0, std::wstring(L"b")),
                 three, 0, false},
        EvalCase{"wholly before the text", make<CNormalizationConditionMatchChar>(-9, -3, std::wstring(L"ab")), three, 0,
                 false},
        EvalCase{"runs on to the last character", make<CNormalizationConditionMatchChar>(0, 16, std::wstring(L"j")),
                 piecesOf({L"abc", L"defgj"}), 0, true},
        EvalCase{"past the end", make<CNormalizationConditionMatchChar>(3, 16, std::wstring(L"c")),
                 piecesOf({L"abc", L"defgj"}), 0, false},
        EvalCase{"starts past the end", make<CNormalizationConditionMatchChar>(1, 4, std::wstring(L"f")), three, 2, false},
        EvalCase{"whole int range", make<CNormalizationConditionMatchChar>(INT_MIN, INT_MAX, std::wstring(L"e")), three, 1,
                 true},
        EvalCase{"code point equality", make<CNormalizationConditionMatchChar>(0, 0, std::wstring(L"２")),
                 piecesOf({L"2"}), 0, false}));

TEST(MatchChar, CountsFromTheGivenCharacter) {
    // With offsets 0 to 0 only the character named by the piece and the third argument is tested:
    // piece 1 and character 1 give "d", character 0 gives "c".
    const CNormalizationConditionMatchChar secondOfPiece(0, 0, L"d");
    EXPECT_TRUE(secondOfPiece.evaluate(three, 1, 1));
    EXPECT_FALSE(secondOfPiece.evaluate(three, 1, 0));
    const CNormalizationConditionMatchChar beyond(0, 0, L"f");
    EXPECT_TRUE(beyond.evaluate(three, 1, 3));  // past the piece, into the next one
    // Adding the start of piece 1 to INT_MAX overflows an int, so the sum must be treated as lying
    // beyond the text.
    EXPECT_FALSE(beyond.evaluate(three, 1, INT_MAX));
}

// A condition that counts how often it is asked.
class Probe : public CNormalizationCondition {
public:
    // The counter is kept by reference and has to outlive the probe.
    Probe(bool value, int& calls) : value_(value), calls_(calls) {}
    bool evaluate(const std::vector<CTextPiece>&, int, int) const override {
        // Allowed in a const method because the counter lies outside the object.
        ++calls_;
        return value_;
    }

private:
    bool value_;
    // Probes in one composite share this counter, so it gives the total number of calls.
    int& calls_;
};

template <class Composite>
std::unique_ptr<Composite> composite(bool first, bool second, int& calls) {
    // The order of insertion is the order of evaluation that the tests below depend on: first,
    // then second.
    std::vector<ConditionPtr> children;
    children.push_back(std::make_unique<Probe>(first, calls));
    children.push_back(std::make_unique<Probe>(second, calls));
    return std::make_unique<Composite>(std::move(children));
}

TEST(Combinators, StopAtTheDecidingChild) {
    int calls = 0;
    EXPECT_FALSE(composite<CNormalizationConditionAnd>(false, true, calls)->evaluate(three, 0, 0));
    // The first child is false, which settles the result, so the second is not asked.
    EXPECT_EQ(calls, 1);
    // The counter is passed by reference and would otherwise carry over into the next check.
    calls = 0;
    EXPECT_TRUE(composite<CNormalizationConditionAnd>(true, true, calls)->evaluate(three, 0, 0));
    EXPECT_EQ(calls, 2);
    calls = 0;
    EXPECT_TRUE(composite<CNormalizationConditionOr>(true, false, calls)->evaluate(three, 0, 0));
    // For Or the first true child settles it.
    EXPECT_EQ(calls, 1);
    calls = 0;
    EXPECT_FALSE(composite<CNormalizationConditionOr>(false, false, calls)->evaluate(three, 0, 0));
    // Only after both children have said false is the answer known.
    EXPECT_EQ(calls, 2);
}

TEST(Combinators, EmptyAndNegation) {
    // With no child to decide, And keeps true and Or keeps false.
    EXPECT_TRUE(CNormalizationConditionAnd({}).evaluate(three, 0, 0));
    EXPECT_FALSE(CNormalizationConditionOr({}).evaluate(three, 0, 0));
    // Position -1 from piece 0 does not exist, so WordLen is false and its negation true. A
    // negated condition therefore also holds where there is no piece to look at.
    const CNormalizationConditionNot absent(std::make_unique<CNormalizationConditionWordLen>(0, -1, -1));
    EXPECT_TRUE(absent.evaluate(three, 0, 0));
}

}  // namespace
