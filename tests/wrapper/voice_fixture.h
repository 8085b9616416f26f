// Registers the fake stages for a test and opens voices over them.
#pragma once

#include "ttsengine.h"

#include "fake_stages.h"
#include "writers/container_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The fakes note their calls in the record, which tests read afterwards. Voices can be opened only
// between SetUp and TearDown, while the fake stages are registered.
class VoiceFixture : public testing::Test {
protected:
    void SetUp() override { tts::registerStages(fakes::makeFactory(record)); }
    void TearDown() override { tts::registerStages({}); }

    static std::vector<char> voiceContainer(uint8_t type, char language, const std::string& data) {
        tts::tools::ContainerParts parts;
        parts.information = tts::tools::informationBlock("fake", "1", "1.0", "fake voice");
        parts.modelType = type;
        parts.language = language;
        parts.modelData = data;
        return tts::tools::writeContainer(parts);
    }

    // Opens a voice through the exported buffer form; null when it fails.
    void* open(uint8_t type, char language, const std::string& data, bool withFront = true) {
        // Both buffers are local and end with this function, so the returned voice must not rely
        // on them.
        std::vector<char> acoustic = voiceContainer(type, language, data);
        std::string front = fakes::frontModel();
        return addNewModel(withFront ? front.data() : nullptr, withFront ? static_cast<long>(front.size()) : 0,
                           acoustic.data(), static_cast<long>(acoustic.size()));
    }
    void* openNeural(char language = 'c', const std::vector<std::pair<int32_t, uint32_t>>& header = {}) {
        return open(0, language, fakes::neuralModelData(header));
    }
    void* openHmm(float baseVolume = 1.0f) { return open(1, 'c', fakes::hmmData(baseVolume)); }

    // The test framework builds a new fixture object for each test, so every test starts with an
    // empty record.
    std::shared_ptr<fakes::Record> record = std::make_shared<fakes::Record>();
};

// Reads an utterance to its end with the given capacity; `chunks` receives every returned length.
inline std::vector<short> readUtterance(void* h, const char* text, int capacity, std::vector<int>* chunks = nullptr) {
    std::vector<short> samples;
    // A capacity of zero or less still gets a one-byte buffer, so the pointer is valid while the
    // odd capacity itself is passed on.
    std::vector<char> buf(static_cast<size_t>(capacity > 0 ? capacity : 1));
    const char* t = text;
    // The bound ends the test if a voice never returns length 0.
    for (int guard = 0; guard < 1000000; ++guard) {
        int len = capacity;
        synthesis(h, t, buf.data(), len);
        // Only the first call carries the text; the empty string afterwards asks for the rest of
        // the same utterance.
        t = "";
        if (chunks) chunks->push_back(len);
        // Only whole samples are taken: a length of 5 gives two, and a negative length gives none.
        for (int i = 0; i + 1 < len; i += 2) {
            short s;
            std::memcpy(&s, buf.data() + i, 2);
            samples.push_back(s);
        }
        if (len == 0) break;
    }
    return samples;
}
