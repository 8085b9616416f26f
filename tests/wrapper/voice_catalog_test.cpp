// What ttsengine-say reads from an acoustic model container to describe a voice.
#include "voice_catalog.h"

#include "writers/container_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a small container whose model data is just four bytes, so the tests can find the header's
// end by counting back from the end.
std::vector<char> containerOf(uint8_t type, char language, const std::string& description) {
    tts::tools::ContainerParts parts;
    parts.modelType = type;
    parts.language = language;
    parts.information = tts::tools::informationBlock("v", "1", "1.0", description);
    parts.modelData = "data";
    return tts::tools::writeContainer(parts);
}

TEST(VoiceCatalog, DescribesKindLanguageAndPlaceholders) {
    // The kind follows the type byte, 1 being an HMM voice. Whether a voice is seeded has to come
    // from the description: the first two rows share type 0 and language 'c', yet only the one
    // described as untrained counts. An empty description is still readable.
    const struct {
        uint8_t type;
        char language;
        const char* description;
        bool hmm, seeded;
    } cases[] = {
        {0, 'c', "built-in neural voice with untrained, deterministic weights", false, true},
        {0, 'c', "neural voice trained from joined Mandarin syllable recordings (its weights are GPL-2.0 data)", false,
         false},
        {0, 'j', "neural voice trained on the frames of the Japanese HMM voice", false, false},
        {0, 'e', "neural voice trained on the frames of the English HMM voice", false, false},
        {1, 'e', "English HMM voice", true, false},
        {0, 'k', "", false, false},
    };
    for (const auto& c : cases) {
        const tts::say::VoiceDescription d = tts::say::describeContainer(containerOf(c.type, c.language, c.description));
        EXPECT_TRUE(d.readable) << c.description;
        EXPECT_EQ(d.language, c.language) << c.description;
        EXPECT_EQ(d.hmm, c.hmm) << c.description;
        EXPECT_EQ(d.seeded, c.seeded) << c.description;
    }
}

TEST(VoiceCatalog, ShortOrDamagedHeadersAreUnreadable) {
    const std::vector<char> whole = containerOf(1, 'e', "x");
    const size_t typeAt = whole.size() - 4 - 2;  // model data "data" follows the two type bytes
    // The cuts include an empty buffer, one byte short of the four-byte length, the length alone,
    // and a header that lacks both or one of its two last bytes.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{20}, typeAt, typeAt + 1}) {
        const std::vector<char> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_FALSE(tts::say::describeContainer(part).readable) << cut;
    }
    // With both type bytes present the header is complete, so the description is readable although
    // no model data follows.
    EXPECT_TRUE(tts::say::describeContainer(std::vector<char>(whole.begin(), whole.begin() + static_cast<long>(typeAt + 2))).readable);
    // An information length that is negative or beyond the buffer.
    for (uint8_t top : {uint8_t{0x80}, uint8_t{0x7f}}) {
        std::vector<char> bad = whole;
        // Byte 3 is the top byte of the little-endian length. 0x80 makes it negative as a signed
        // number, and 0x7f makes it at least 2130706432, far beyond this buffer.
        bad[3] = static_cast<char>(top);
        EXPECT_FALSE(tts::say::describeContainer(bad).readable) << int(top);
    }
}

TEST(VoiceCatalog, LanguagesPickTheirVoicesBestFirst) {
    // The order matters for English, the one language here with two names: the HMM voice comes
    // before the neural one.
    EXPECT_EQ(tts::say::voiceNames('e'), (std::vector<std::string>{"english-hmm", "english"}));
    EXPECT_EQ(tts::say::voiceNames('c'), std::vector<std::string>{"mandarin"});
    EXPECT_EQ(tts::say::voiceNames('j'), std::vector<std::string>{"japanese"});
    EXPECT_EQ(tts::say::voiceNames('k'), std::vector<std::string>{"korean"});
    // The build tree's voices/ and an installation's share/ttsengine/voices, seen from the program.
    const std::vector<std::string> dirs = tts::say::voiceDirectories();
    // A fatal check, because both entries are indexed below.
    ASSERT_EQ(dirs.size(), 2u);
    const auto endsWith = [](const std::string& s, const std::string& end) {
        // The size is compared first, since the unsigned subtraction would wrap for a string
        // shorter than the ending. Only endings are tested because the front part depends on where
        // the program lies.
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(endsWith(dirs[0], "/../../voices")) << dirs[0];
    EXPECT_TRUE(endsWith(dirs[1], "/../share/ttsengine/voices")) << dirs[1];
}

}  // namespace
