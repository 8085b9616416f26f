// Voices over the library's own stages, with a front end that writes labels for a fixed phone list.
//
// The front end takes the text's whitespace-separated tokens as phone names and writes one context
// label per phone: "ll^l-c+r=rr@..." with a Mandarin-style tail for language c (the tail holds "+0_"
// for every second phone) and an English-style tail for language e. Its model is the bytes "LABELS".
#pragma once

#include "ttsengine.h"

#include "vocoder/synthesis_realtime.h"
#include "wrapper/real_stages.h"
#include "writers/container_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace realvoice {

inline std::string frontModel() { return "LABELS"; }

inline std::vector<std::string> phonesOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> phones;
    std::string token;
    while (in >> token) phones.push_back(token);
    return phones;
}

// Label i of the phone list for the language.
inline std::string labelFor(const std::vector<std::string>& phones, size_t i, char language) {
    auto at = [&](long k) {
        return (k < 0 || k >= static_cast<long>(phones.size())) ? std::string("x") : phones[static_cast<size_t>(k)];
    };
    const long k = static_cast<long>(i);
    std::string label = at(k - 2) + "^" + at(k - 1) + "-" + at(k) + "+" + at(k + 1) + "=" + at(k + 2);
    const std::string pos = std::to_string(i % 4 + 1);
    if (language == 'e') {
        label += "@" + pos + "_2/A:0_0_1/B:1-1-2@1-1&1-2#1-1$1-1!0-0;0-0|" + at(k) + "/C:1+1+2/E:content+0_1";
    } else {
        label += "@" + pos + "_4/A:2_3/B:" + std::to_string(i % 5) + "+" + std::to_string(i % 2) + "_" + pos +
                 "/C:1#2&3";
    }
    return label;
}

inline std::vector<std::string> labelsFor(const std::string& text, char language) {
    const std::vector<std::string> phones = phonesOf(text);
    std::vector<std::string> labels;
    for (size_t i = 0; i < phones.size(); ++i) labels.push_back(labelFor(phones, i, language));
    return labels;
}

class LabelFrontEnd : public tts::FrontEnd {
public:
    void analyze(const std::string& text, char language, std::vector<std::string>& labels) override {
        labels = labelsFor(text, language);
    }
};

// The library's stages with the label front end.
inline tts::StageFactory stagesWithLabelFront() {
    tts::StageFactory f = tts::realStages();
    f.frontEnd = [](tts::FrontEndKind, tts::Cursor model, char) -> std::unique_ptr<tts::FrontEnd> {
        if (model.bytes(6) != "LABELS") return nullptr;
        return std::make_unique<LabelFrontEnd>();
    };
    return f;
}

inline std::vector<char> container(uint8_t type, char language, const std::string& data) {
    tts::tools::ContainerParts parts;
    parts.information = tts::tools::informationBlock("real", "1", "1.0", "voice over the library's stages");
    parts.modelType = type;
    parts.language = language;
    parts.modelData = data;
    return tts::tools::writeContainer(parts);
}

// Opens a voice through the exported buffer form (null when it fails); the front model is the label
// front end's unless `front` says otherwise.
inline void* open(uint8_t type, char language, const std::string& data, const std::string& front = frontModel()) {
    std::vector<char> acoustic = container(type, language, data);
    std::string f = front;
    return addNewModel(f.data(), static_cast<long>(f.size()), acoustic.data(), static_cast<long>(acoustic.size()));
}

inline int check(uint8_t type, char language, const std::string& data) {
    std::vector<char> acoustic = container(type, language, data);
    return checkModelFile(acoustic.data(), static_cast<long>(acoustic.size()));
}

// Reads an utterance to its end with the given capacity; `chunks` receives every returned length.
inline std::vector<short> read(void* h, const std::string& text, int capacity, std::vector<int>* chunks = nullptr) {
    std::vector<short> samples;
    std::vector<char> buf(static_cast<size_t>(capacity));
    const char* t = text.c_str();
    for (;;) {
        int len = capacity;
        synthesis(h, t, buf.data(), len);
        t = "";
        if (chunks) chunks->push_back(len);
        if (len <= 0) break;
        const size_t at = samples.size();
        samples.resize(at + static_cast<size_t>(len) / 2);
        std::memcpy(samples.data() + at, buf.data(), static_cast<size_t>(len) / 2 * 2);
    }
    return samples;
}

// Registers the library's stages with the label front end and fixes the vocoder's noise choice.
class RealStagesTest : public testing::Test {
protected:
    void SetUp() override {
        voc::setDeterministicNoise(true);
        tts::registerStages(stagesWithLabelFront());
    }
    void TearDown() override {
        tts::registerStages({});
        voc::setDeterministicNoise(false);
    }
};

}  // namespace realvoice
