/*
 * Passes dictionary calls to a Mandarin front end, keeps the echo taps in parallel arrays and
 * loads the front model. Loading from a file reads all its bytes and then takes the same path as
 * loading from a buffer. That path picks the front end kind from the voice's language, which must
 * therefore be set beforehand.
 */
#include "wrapper/tts_base_model.h"

#include "common/log.h"
#include "wrapper/model_file.h"

#include <algorithm>
#include <cmath>

namespace tts {

namespace {

constexpr double kEchoRate = 16000.0;

bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }  // false for NaN

}  // namespace

TTSBaseModel::TTSBaseModel() : TTSBaseModel(registeredStages()) {}

// A null snapshot becomes an empty factory, because stages() dereferences the pointer without a
// check.
TTSBaseModel::TTSBaseModel(std::shared_ptr<const StageFactory> stages)
    : stages_(stages ? std::move(stages) : std::make_shared<const StageFactory>()) {}

TTSBaseModel::~TTSBaseModel() = default;

// Null before a front end is loaded or when it is not the Mandarin one; the dictionary calls then
// do nothing but still return their constants.
FrontEnd* TTSBaseModel::userDictFrontEnd() const {
    return frontEndKind == FrontEndKind::Mandarin ? frontEnd.get() : nullptr;
}

int TTSBaseModel::clearUserDict() {
    if (FrontEnd* f = userDictFrontEnd()) f->clearUserDict();
    return 0;
}

int TTSBaseModel::addWord(const char* text) {
    FrontEnd* f = userDictFrontEnd();
    if (f && text) f->addWords(std::string(text));
    return 1;
}

int TTSBaseModel::buildDict() {
    if (FrontEnd* f = userDictFrontEnd()) f->buildUserDict();
    return 1;
}

void TTSBaseModel::setTraceDir(std::string dir) { traceDir = std::move(dir) + "/"; }

void TTSBaseModel::addEcho(float delay, float gain) {
    if (!within(delay, 0.0f, 1.0f) || !within(gain, 0.0f, 1.0f)) return;
    // Delays are held in samples, truncated: 0.25 s becomes 4000.
    echoDelays.push_back(static_cast<int>(static_cast<double>(delay) * kEchoRate));
    maxEchoDelay = *std::max_element(echoDelays.begin(), echoDelays.end());
    echoRawGains.push_back(gain);
    float squares = 0.0f;
    for (float g : echoRawGains) squares += g * g;
    const float norm = std::sqrt(squares);
    // All gains are rescaled from the raw ones on each call, so that their squares sum to 1: raw
    // gains 1.0 and 0.5 have the norm 1.118 and become about 0.894 and 0.447. With only zero gains
    // the norm is 0, and the zeros stay instead of being divided.
    echoGains.assign(echoRawGains.size(), 0.0f);
    if (norm > 0.0f) {
        for (size_t k = 0; k < echoRawGains.size(); ++k) echoGains[k] = echoRawGains[k] / norm;
    }
}

void TTSBaseModel::resetEcho() {
    echoDelays.assign(1, 0);
    echoRawGains.assign(1, 1.0f);
    echoGains.assign(1, 1.0f);
    maxEchoDelay = 0;
}

bool TTSBaseModel::init_text_model(const char* path) { return init_text_model_thread(this, path); }

bool init_text_model_from_buf_thread(TTSBaseModel* voice, const char* front, long frontLength) {
    if (!front) return true;
    if (frontLength < 0) {
        TTS_LOG("front model length %ld is negative", frontLength);
        return false;
    }
    const StageFactory& stages = voice->stages();
    if (!stages.frontEnd) {
        TTS_LOG("no text front end is available in this build");
        return false;
    }
    const bool jk = voice->language == 'j' || voice->language == 'k';
    const FrontEndKind kind = jk ? FrontEndKind::JapaneseKorean : FrontEndKind::Mandarin;
    auto frontEnd = stages.frontEnd(kind, Cursor(front, static_cast<size_t>(frontLength)), voice->language);
    if (!frontEnd) {
        TTS_LOG("front model cannot be read");
        return false;
    }
    // Stored only once the stage is built, so a failed load leaves the voice's earlier front end
    // and kind in place.
    voice->frontEnd = std::move(frontEnd);
    voice->frontEndKind = kind;
    return true;
}

bool init_text_model_thread(TTSBaseModel* voice, const char* path) {
    std::vector<char> bytes;
    if (!readModelFile(path, bytes)) {
        TTS_LOG("Failed to open front model file [%s]", path ? path : "");
        return false;
    }
    // A readable empty file still names a front model: pass a non-null buffer.
    static const char kNothing = 0;
    return init_text_model_from_buf_thread(voice, bytes.empty() ? &kNothing : bytes.data(),
                                           static_cast<long>(bytes.size()));
}

}  // namespace tts
