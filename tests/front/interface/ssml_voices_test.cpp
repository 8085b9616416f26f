// SSML through the exported functions on the built-in voices of both kinds: a document speaks exactly
// as long as its text content, so no markup is read aloud.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ttsengine.h"

namespace {

const std::string kVoices = TTS_VOICES_DIR;

// Counts the samples of one utterance by calling synthesis until it hands back no more bytes. The
// length goes in as the buffer's capacity and comes back as the bytes written, so it is set again
// before each call.
size_t samplesSpoken(void* voice, const std::string& text) {
    std::vector<char> buffer(8192);
    size_t samples = 0;
    const char* t = text.c_str();
    // The bound ends the loop even if a voice keeps returning audio.
    for (int calls = 0; calls < 100000; ++calls) {
        int len = static_cast<int>(buffer.size());
        synthesis(voice, t, buffer.data(), len);
        // Only the first call carries the text; the later ones pass an empty string to fetch the
        // rest.
        t = "";
        if (len <= 0) break;
        // A sample is two bytes, so a full buffer of 8192 bytes counts as 4096 samples.
        samples += static_cast<size_t>(len) / 2;
    }
    return samples;
}

TEST(SsmlVoices, DocumentsSpeakAsLongAsTheirContent) {
    const struct {
        const char* voice;
        const char* ssml;
        const char* content;
    } cases[] = {
        {"english-hmm",
         "<speak>Hello <sub alias=\"World Wide Web\">WWW</sub> and <phoneme alphabet=\"ipa\" ph=\"x\">tomato</phoneme></speak>",
         "Hello WWW and tomato"},
        {"english",
         "<speak>Hello <sub alias=\"World Wide Web\">WWW</sub> and <phoneme alphabet=\"ipa\" ph=\"x\">tomato</phoneme></speak>",
         "Hello WWW and tomato"},
        {"english-hmm", "<speak><p><s>Hello world</s></p></speak>", "Hello world"},
        {"mandarin", "<speak>\xE4\xBD\xA0\xE5\xA5\xBD <emphasis>world</emphasis></speak>", "\xE4\xBD\xA0\xE5\xA5\xBD world"},
    };
    for (const auto& c : cases) {
        const std::string front = kVoices + "/" + c.voice + ".front", acoustic = kVoices + "/" + c.voice + ".acoustic";
        // A voice needs both files. If either cannot be read, its case is skipped with a message
        // and the others still run.
        if (access(front.c_str(), R_OK) != 0 || access(acoustic.c_str(), R_OK) != 0) {
            std::printf("skipped %s: %s and %s not built\n", c.voice, front.c_str(), acoustic.c_str());
            continue;
        }
        void* voice = addNewModel(front.c_str(), acoustic.c_str());
        ASSERT_NE(voice, nullptr) << c.voice;
        const size_t plain = samplesSpoken(voice, c.content);
        // Two silent results would also be equal in length, so the plain text must give sound
        // first.
        EXPECT_GT(plain, 0u) << c.voice;
        EXPECT_EQ(samplesSpoken(voice, c.ssml), plain) << c.voice << ": " << c.ssml;
        finalize(voice);
    }
}

}  // namespace
