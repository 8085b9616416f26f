// Numbers on the plain road: decimal points, cents and thousands groups survive the token pass, a
// number's words stay in one phrase, and roman numerals after a name are read.
#include <gtest/gtest.h>

#include "front-english/eng_entry.h"
#include "reading_phones.h"

namespace {

using english_reading_test::joined;
using english_reading_test::phones;

class NumberReadings : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(InitEng(), nullptr); }
};

TEST_F(NumberReadings, TokenPassKeepsWhatTheNumberRulesRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"3.14.", "3.14."},     {"$12.50", "$12.50"}, {"1,234,567", "1,234,567"}, {"2.0", "2.0"},
        {"a.b", "ab"},          {"3.", "3."},         {".5", ".5"},                {"1,a", "1a"},
        {"VIII", "VIII"},       {"XIV.", "XIV."},     {"I", "I "},                {"IBM", "I B M "},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(eng_plain_token_pass(in), out) << in;
}

TEST_F(NumberReadings, PhonesOfNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"Pi is 3.14.", "p ay ih z th r iy p oy n t w ah n f ao r"},
        {"$12.50", "t w eh l v d aa l er z f ih f t iy s eh n t s"},
        {"0.5 cups", "z ih r ow p oy n t f ay v k ah p s"},
        {"2.5 kg", "t uw p oy n t f ay v k ey jh iy"},
        {"Version 2.0", "v er zh ax n t uw p oy n t z ih r ow"},
        {"1,234", "w ah n th aw z ax n d t uw hh ah n d r ax d th er d iy f ao r"},
        {"Henry VIII", "hh eh n r iy dh iy ey t th"},
        {"VI", "v iy ay"},  // no name before it: spelt
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(joined(phones(text)), want) << text;
}

TEST_F(NumberReadings, PausesFallBetweenTokensOrAtMarkedGroups) {
    const std::pair<const char*, const char*> cases[] = {
        // The year's words are one phrase.
        {"In 1999 we met.", "pau ih n n ay n t iy n n ay n t iy n ay n w iy m eh t pau"},
        // A telephone number pauses after its first group.
        {"Call 555-1234 now.", "pau k ao l f ay v f ay v f ay v pau w ah n t uw th r iy f ao r n aw pau"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(joined(phones(text, true)), want) << text;
}

}  // namespace
