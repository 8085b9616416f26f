/*
 * Checks the string helpers that strip, trim and split text, using literal inputs set beside exact
 * outputs. strip is judged by what it leaves in its argument, the trims by what they return, and
 * split by the vector it fills for the caller.
 */
#include "front/utils/util_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UtilStrings, Strip) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\ra\r", "\ra"},   // a leading CR stays, a trailing one goes
        {" \t\nab \t\n\r", "ab"},
        {" \t\n", ""},
        {" \r ", ""},       // the trailing scan stops at the leading CR
        {"\r", ""},
        {"", ""},
        {"a b", "a b"},
    };
    for (auto [in, want] : cases) {
        // strip edits its argument, so it works on a copy and the input stays intact for the
        // failure message.
        std::string s = in;
        util::strip(s);
        EXPECT_EQ(s, want) << '[' << in << ']';
    }
}

TEST(UtilStrings, TrimCLocaleSpace) {
    std::string s = "\v\f \t\r\nab c\r\n\v\f";
    EXPECT_EQ(util::tiny_trim(s), "ab c");
    std::string r = " a ";
    EXPECT_EQ(util::trim_right(r), " a");
    std::string l = " a ";
    EXPECT_EQ(util::trim_left(l), "a ");
    // The z also ends the second hex escape; a hex digit in that place would be read as part of
    // the escape.
    std::string high = "\xA0\x85z\xA0";  // bytes above 0x7F are not space
    EXPECT_EQ(util::tiny_trim(high), "\xA0\x85z\xA0");
    std::string blank = " \t ";
    EXPECT_EQ(util::tiny_trim(blank), "");
}

TEST(UtilStrings, Split) {
    struct Case {
        std::string text, sep;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"a,b", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {"a"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"", ",", {}},
        {"a\n\nb\n", "\n", {"a", "", "b"}},
        {"a--b-c", "--", {"a", "b-c"}},
        {"  x\ty ", "", {"x", "y"}},
        {"x\ry\nz", "", {"x\ry\nz"}},  // only space and TAB separate
        {" \t ", "", {}},
        {"zhong1-guo2", "-", {"zhong1", "guo2"}},
    };
    // One vector serves the whole loop and starts with an old entry, so split has to drop earlier
    // contents: the first case must give a and b, not stale, a and b.
    std::vector<std::string> out = {"stale"};
    for (const auto& c : cases) {
        util::split(out, c.text, c.sep);
        EXPECT_EQ(out, c.want) << '[' << c.text << "] by [" << c.sep << ']';
    }
}

}  // namespace
