// A text that opens as an SSML document but does not parse is spoken as its text, its markup left out:
// the markup reader's cases, then the voices, which must say exactly what the plain text says.
#include <gtest/gtest.h>

#include <string>

#include "e2e_voice.h"
#include "front/interface/markup_text.h"

namespace {

TEST(E2eMalformedSsml, OpensAsDocument) {
    const struct {
        const char* text;
        bool document;
    } cases[] = {
        {"<speak>你好</speak>", true},
        {"  \n<speak version=\"1.0\">", true},
        {"<speak/>", true},
        {"<speak", true},
        {"<?xml version=\"1.0\"?><speak>", true},
        {"<speaker>你好", false},
        {"a <speak>", false},
        {"1 < 2", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(front::starts_as_ssml(c.text), c.document) << c.text;
}

TEST(E2eMalformedSsml, MarkupLeftOut) {
    const struct {
        const char* text;
        const char* spoken;
    } cases[] = {
        {"<speak><prosody rate=\"x\">你好</speak", "你好"},
        {"<speak>你<break time=\"1s\"/>好</speak>", "你好"},
        {"<speak><say-as interpret-as=\"x>y\">12</say-as>", "12"},   // ">" inside a quoted value
        {"<speak>a &lt; b &amp;&amp; c&gt;d &unknown;", "a < b && c>d &unknown;"},
        {"<speak>1 < 2 <", "1 < 2 <"},                                // a lone "<" is text
        {"<speak>你好<prosody rate='fast", "你好"},                     // a tag left open runs to the end
        {"<!-- note --><speak>好", "好"},
    };
    for (const auto& c : cases) EXPECT_EQ(front::strip_markup(c.text), c.spoken) << c.text;
}

// Through the exported functions: the broken document lasts exactly as long as the plain text (the
// seeded voices' noise differs from run to run, their durations do not; tag names read aloud would add
// seconds).
TEST(E2eMalformedSsml, VoicesSpeakTheTextNotTheTags) {
    const struct {
        const char* voice;
        const char* markup;
        const char* plain;
    } cases[] = {
        {"mandarin", "<speak><prosody rate=\"x\">你好</speak", "你好"},
        {"mandarin", "<speak>今天<break time=\"500ms\">天气很好", "今天天气很好"},
        {"english", "<speak><emphasis>Good morning</speak", "Good morning"},
    };
    int spoken = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        if (!e2e::missingVoice(c.voice).empty()) continue;
        auto samples = [&](const char* text) {
            void* h = e2e::openVoice(c.voice);
            EXPECT_NE(h, nullptr);
            if (h == nullptr) return std::vector<short>();
            std::vector<short> s = e2e::samplesOf(h, text);
            finalize(h);
            return s;
        };
        const std::vector<short> plain = samples(c.plain);
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(samples(c.markup).size(), plain.size());
        ++spoken;
    }
    if (spoken == 0) GTEST_SKIP() << e2e::missingVoice("mandarin");
}

}  // namespace
