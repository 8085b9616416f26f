// The byte-string regular expressions: compiled programs, the built-in patterns and the errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "front-english/cst_regex.h"

namespace {

// Returns the message of the fatal error a pattern raises, or "(compiled)" if there is none. The
// error is also printed to stderr, which is captured to keep it out of the test output. The
// capture is ended on both paths, because googletest allows only one at a time.
std::string compileError(const char* pattern) {
    testing::internal::CaptureStderr();
    std::string msg = "(compiled)";
    try {
        hs_regdelete(hs_regcomp(pattern));
    } catch (const cst_fatal_error& e) {
        // The text is copied here because the exception object is gone once the handler ends.
        msg = e.message;
    }
    testing::internal::GetCapturedStderr();
    return msg;
}

// Compiles the pattern afresh for each call and frees it before returning. The pattern must be
// valid: an error from hs_regcomp is not caught here and fails the calling test.
int matches(const char* pattern, const char* s) {
    cst_regex* r = hs_regcomp(pattern);
    const int m = cst_regex_match(r, s);
    hs_regdelete(r);
    return m;
}

TEST(Regex, PatternTableCoversEveryOperation) {
    // The search may start anywhere, so "abc" is found inside "xxabcxx"; most rows use "^" and "$"
    // to make the whole text count. In "^[0-9]+5$" on "12345" the plus first takes all five
    // digits, then gives one back for the literal 5. Inside brackets, a "]" placed first, a "-" at
    // either end and a backslash are plain bytes. A negated set still needs a byte, so "^[^0-9]$"
    // fails on empty text.
    struct Case {
        const char* pattern;
        const char* text;
        int want;
    } cases[] = {
        // exactly, line start / end
        {"abc", "xxabcxx", 1}, {"abc", "abx", 0}, {"^abc", "xabc", 0}, {"abc$", "abcx", 0}, {"^abc$", "abc", 1},
        {"a^b", "ab", 0},  // "^" anywhere means the start of the string
        // any, any of, any but
        {"^a.c$", "abc", 1}, {"^a.c$", "ac", 0}, {"^[x-z]$", "y", 1}, {"^[x-z]$", "w", 0}, {"^[^0-9]$", "a", 1},
        {"^[^0-9]$", "5", 0}, {"^[^0-9]$", "", 0}, {"^[]a]$", "]", 1}, {"^[-a]$", "-", 1}, {"^[a-]$", "-", 1},
        {"^[\\]$", "\\", 1},
        // star and plus over one byte, with back-off to a following literal
        {"^a*b$", "aaab", 1}, {"^a*b$", "b", 1}, {"^a+b$", "b", 0}, {"^[0-9]+5$", "12345", 1}, {"^.*x$", "abx", 1},
        // groups: star, plus and ? over a group (branch, back and nothing nodes)
        {"^(ab)*$", "ababab", 1}, {"^(ab)*$", "aba", 0}, {"^(ab)+$", "", 0}, {"^(ab)+c$", "ababc", 1},
        {"^a(bc)?d$", "ad", 1}, {"^a(bc)?d$", "abcd", 1}, {"^a(bc)?d$", "abd", 0}, {"^ab?c$", "ac", 1},
        // alternatives, at the top level and in groups, by "|" or newline
        {"^(cat|dog)s$", "dogs", 1}, {"^cat$|^dog$", "dog", 1}, {"^cat$\n^dog$", "dog", 1}, {"^(x|)y$", "y", 1},
        // word start and end, escaped bytes
        {"\\<cat\\>", "a cat sat", 1}, {"\\<cat\\>", "concat", 0}, {"\\<cat\\>", "cats", 0}, {"^a\\.b$", "a.b", 1},
        {"^a\\.b$", "axb", 0}, {"^\\$5$", "$5", 1},
        // the search is leftmost, the first position that matches anywhere
        {"b+", "aaabbb", 1}, {"[0-9]", "", 0}, {"$", "", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(matches(c.pattern, c.text), c.want) << c.pattern << " on \"" << c.text << "\"";
}

TEST(Regex, GroupsAndWholeMatch) {
    cst_regex* r = hs_regcomp("([0-9]+)-([a-z]+)");
    const char* s = "id 12-ab!";
    // Group 0 is the whole match and the others count from the left by their opening bracket. The
    // search skips "id " and stops before "!", so group 0 is "12-ab".
    cst_regex_state* st = hs_regexec(r, s);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(std::string(st->group_start[0], st->group_end[0]), "12-ab");
    EXPECT_EQ(std::string(st->group_start[1], st->group_end[1]), "12");
    EXPECT_EQ(std::string(st->group_start[2], st->group_end[2]), "ab");
    // The pattern has two groups, and a slot beyond them stays null, so check a start for null
    // before building a string from it.
    EXPECT_EQ(st->group_start[3], nullptr);
    // The match state belongs to the caller and is freed apart from the compiled pattern.
    cst_free(st);
    hs_regdelete(r);

    // A repeated group keeps the position of its last pass.
    r = hs_regcomp("^(a.)+$");
    st = hs_regexec(r, "a1a2a3");
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(std::string(st->group_start[1], st->group_end[1]), "a3");
    cst_free(st);
    hs_regdelete(r);
}

// These fields let the matcher reject a text early: anchored allows a try only at the start,
// first_char is the byte a match must begin with, and must is a literal that has to occur. Zero or
// null means that nothing is known, as for "^[0-9]+$", where any digit may come first.
TEST(Regex, OptimisationFields) {
    cst_regex* r = hs_regcomp("^[0-9]+$");
    EXPECT_EQ(r->anchored, 1);
    EXPECT_EQ(r->first_char, 0);
    EXPECT_EQ(r->must, nullptr);
    EXPECT_EQ(r->program[0], CST_RX_MAGIC);
    hs_regdelete(r);
    r = hs_regcomp("x.*");
    EXPECT_EQ(r->first_char, 'x');
    EXPECT_EQ(r->anchored, 0);
    hs_regdelete(r);
    r = hs_regcomp("a*bcd.*ef");  // begins with a repetition: the longest literal must appear
    ASSERT_NE(r->must, nullptr);
    EXPECT_EQ(std::string(r->must, static_cast<size_t>(r->must_len)), "bcd");
    // "aaef" contains "ef" but not "bcd", so it cannot match. "bcdxef" does, with the leading "a*"
    // taking nothing.
    EXPECT_EQ(cst_regex_match(r, "aaef"), 0);
    EXPECT_EQ(cst_regex_match(r, "bcdxef"), 1);
    hs_regdelete(r);
    r = hs_regcomp("a|b");  // two alternatives: no first byte, not anchored
    EXPECT_EQ(r->first_char, 0);
    EXPECT_EQ(r->anchored, 0);
    hs_regdelete(r);
}

TEST(Regex, CompileErrors) {
    // Repeating something that can match nothing, such as "(a*)*" or "(^)+", is refused because a
    // pass could succeed without moving on in the text. A second sign after a repetition is an
    // error too, so "a+?" is not a shortest-match form here.
    struct Case {
        const char* pattern;
        const char* message;
    } cases[] = {
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "too many ()"},
        {"(ab", "unmatched ()"},
        {"ab)", "unmatched ()"},
        {"*a", "?+* follows nothing"},
        {"a|+b", "?+* follows nothing"},
        {"(a*)*", "*+ operand could be empty"},
        {"(^)+", "*+ operand could be empty"},
        {"a**", "nested *?+"},
        {"a+?", "nested *?+"},
        {"[abc", "unmatched []"},
        {"[z-a]", "invalid [] range"},
        {"ab\\", "trailing \\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileError(c.pattern), std::string("regexp failure: ") + c.message + "\n") << c.pattern;
    EXPECT_EQ(compileError(nullptr), "regexp failure: NULL argument\n");
    // Nine groups and the whole match fill ten slots, so the tenth group in the table above is one
    // too many.
    EXPECT_EQ(compileError("(a)(b)(c)(d)(e)(f)(g)(h)(i)"), "(compiled)");  // nine groups are fine
    std::string big(40000, 'a');
    EXPECT_EQ(compileError(big.c_str()), "regexp failure: regexp too big\n");
}

TEST(Regex, DamagedProgramsAreErrorsNotCrashes) {
    // Byte 0 of the program holds the magic number, byte 4 the operation code of "^", and byte 5
    // begins the link to the next node. The first two are put back after their check, so that each
    // damage is met on its own and not hidden by an earlier one.
    cst_regex* r = hs_regcomp("^ab$");
    testing::internal::CaptureStderr();
    r->program[0] = 0;
    EXPECT_THROW(hs_regexec(r, "ab"), cst_fatal_error);
    r->program[0] = CST_RX_MAGIC;
    r->program[4] = 17;  // an operation code that does not exist
    EXPECT_THROW(hs_regexec(r, "ab"), cst_fatal_error);
    r->program[4] = CST_RX_BOL;
    r->program[5] = 0x7F;  // a link far past the program
    EXPECT_THROW(hs_regexec(r, "ab"), cst_fatal_error);
    // The bad link is left in place, since r is not matched again, only deleted.
    EXPECT_THROW(hs_regexec(nullptr, "ab"), cst_fatal_error);
    // The four messages come from the four throws above, gathered in one capture; their order is
    // not checked.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("regexp failure: corrupted program\n"), std::string::npos);
    EXPECT_NE(err.find("regexp failure: memory corruption\n"), std::string::npos);
    EXPECT_NE(err.find("regexp failure: corrupted pointers\n"), std::string::npos);
    EXPECT_NE(err.find("regexp failure: NULL parameter\n"), std::string::npos);
    // Unlike hs_regexec, which throws on a null pattern, cst_regex_match answers 0.
    EXPECT_EQ(cst_regex_match(nullptr, "x"), 0);
    hs_regdelete(r);
}

TEST(Regex, BuiltInPatterns) {
    // The rows probe the edges of each pattern. After a comma cst_rx_commaint wants three digits,
    // so "1,23" fails, and it needs at least one comma, so "1234" fails too. "U.S.A" fits
    // cst_rx_dotted_abbrev, which allows no closing dot, while dottedabbrevs takes "U.S.A." with
    // it. numbertime stops at minute 59.
    struct Case {
        const cst_regex* rx;
        const char* text;
        int want;
    } cases[] = {
        {cst_rx_digits, "0", 1}, {cst_rx_digits, "123", 1}, {cst_rx_digits, "", 0}, {cst_rx_digits, "12a", 0},
        {cst_rx_int, "-5", 1}, {cst_rx_double, "1.", 1}, {cst_rx_double, ".5", 1}, {cst_rx_double, "1.5e-3", 1},
        {cst_rx_double, "-2", 1}, {cst_rx_double, "1.2.3", 0}, {cst_rx_double, "e5", 0},
        {cst_rx_commaint, "1,234", 1}, {cst_rx_commaint, "12,345,678.9", 1}, {cst_rx_commaint, "1234", 0},
        {cst_rx_commaint, "1,23", 0}, {cst_rx_dotted_abbrev, "U.S.A", 1}, {cst_rx_dotted_abbrev, "a", 1},
        {cst_rx_dotted_abbrev, "U.S.A.", 0}, {dottedabbrevs, "U.S.", 1}, {dottedabbrevs, "U.S.A.", 1},
        {dottedabbrevs, "a", 0}, {cst_rx_white, " ntr", 1}, {cst_rx_white, "\t", 0}, {cst_rx_white, "\n", 0},
        {cst_rx_identifier, "a", 0}, {cst_rx_identifier, "a_1", 1}, {cst_rx_alpha, "Hello", 1},
        {cst_rx_alpha, "he11o", 0}, {cst_rx_uppercase, "ABC", 1}, {cst_rx_lowercase, "abC", 0},
        {cst_rx_alphanum, "a1B2", 1}, {wandm, "5lbs", 1}, {wandm, "1,000kg", 1}, {wandm, "5lbx", 0},
        {digits2dash, "12-345-678", 1}, {digits2dash, "1-2-3", 0}, {digitsslashdigits, "3/4", 1},
        {numbertimexm, "10:30am", 1}, {numbertimexm, "9.15pm", 1}, {numbertime, "23:59", 1}, {numbertime, "23:60", 0},
        {threedigits, "123", 1}, {fourdigits, "1234", 1}, {fourdigits, "123", 0}, {sevenphonenumber, "555-1234", 1},
        {numess, "1990s", 1}, {drst, "Dr", 1}, {drst, "ST", 1}, {drst, "Mr", 0}, {romannums, "XIV", 1},
        {romannums, "VIII", 1}, {romannums, "IIII", 0}, {illion, "zillion", 1}, {usmoney, "$1,000.50", 1},
        {usmoney, "$", 0}, {hasvowel, "xyz", 0}, {hasvowel, "crwth", 0}, {hasvowel, "bat", 1},
        {ordinal_number, "21st", 1}, {ordinal_number, "3RD", 1}, {ordinal_number, "th", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(cst_regex_match(c.rx, c.text), c.want) << c.text;
    // This compares addresses: the first table entry must be that very object, not just an equal
    // pattern.
    EXPECT_EQ(cst_regex_table[0], cst_rx_dotted_abbrev);
    // The ready-made programs must carry the same kind of fields that hs_regcomp works out for
    // "^[0-9]+$" above.
    for (const cst_regex* rx : {cst_rx_digits, cst_rx_double, wandm, romannums}) {
        EXPECT_EQ(rx->anchored, 1);
        EXPECT_EQ(rx->first_char, 0);
        EXPECT_EQ(rx->must, nullptr);
    }
}

TEST(Regex, HugeInputsFinishWithoutExhaustingTheStack) {
    // A repetition over single bytes runs as a loop, not as one nested call per digit, so 200000
    // digits still match.
    std::string digits(200000, '7');
    EXPECT_EQ(cst_regex_match(cst_rx_digits, digits.c_str()), 1);
    EXPECT_EQ(cst_regex_match(cst_rx_double, digits.c_str()), 1);
    std::string dotted;
    // Here a whole group repeats, and each pass goes one call deeper. The text is 200001 bytes of
    // valid form, so the 0 below means that the matcher gave up, not that the text is wrong.
    for (int i = 0; i < 100000; ++i) dotted += "a.";
    dotted += "a";
    // Far past the matcher's recursion bound: no crash, no match.
    EXPECT_EQ(cst_regex_match(cst_rx_dotted_abbrev, dotted.c_str()), 0);
    // The same form at a normal length matches, which shows that only the depth made the
    // difference.
    EXPECT_EQ(cst_regex_match(cst_rx_dotted_abbrev, "a.b.c.d"), 1);
}

}  // namespace
