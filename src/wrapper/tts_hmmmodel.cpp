#include "wrapper/tts_hmmmodel.h"

#include "common/log.h"
#include "wrapper/loader_guard.h"
#include "wrapper/wave_output.h"

#include <cblas.h>
#include <sys/time.h>

#include <cstdio>
#include <system_error>
#include <thread>

namespace tts {

namespace {

constexpr const char* kPauseMark = "-pau+";

}  // namespace

TTSHMMModel::TTSHMMModel() = default;

TTSHMMModel::TTSHMMModel(std::shared_ptr<const StageFactory> stages) : TTSBaseModel(std::move(stages)) {}

TTSHMMModel::~TTSHMMModel() = default;

bool init_hts_thread(TTSHMMModel* voice, const char* data, long dataLength) {
    const StageFactory& factory = voice->stages();
    if (!factory.hmmEngine) {
        TTS_LOG("no HMM engine is available in this build");
        return false;
    }
    auto engine = factory.hmmEngine(Cursor(data, dataLength > 0 ? static_cast<size_t>(dataLength) : 0));
    if (!engine) {
        TTS_LOG("HMM voice data cannot be read");
        return false;
    }
    voice->engine = std::move(engine);
    return true;
}

int TTSHMMModel::init(const char* front, long frontLength, const char* data, long dataLength, char languageCode,
                      std::string info) {
    information = std::move(info);
    voiceLanguage = languageCode;
    openblas_set_num_threads(1);

    bool frontOk = false;
    bool engineOk = false;
    std::thread frontLoader([&] {
        frontOk = runLoader("front end loading", [&] { return init_text_model_from_buf_thread(this, front, frontLength); });
    });
    std::thread engineLoader;
    try {
        engineLoader = std::thread([&] {
            engineOk = runLoader("HMM voice loading", [&] { return init_hts_thread(this, data, dataLength); });
        });
    } catch (const std::system_error& e) {
        TTS_LOG("cannot start the HMM voice loader: %s", e.what());
        frontLoader.join();
        return 1;
    }
    frontLoader.join();
    engineLoader.join();
    resetEcho();
    return (frontOk && engineOk) ? 0 : 1;
}

void TTSHMMModel::synthesis(const char* text, char* out, int& len) {
    try {
        synthesize(text, out, len);
    } catch (...) {
        // A stage failed in the middle of the utterance: drop it whole.
        labels.clear();
        readPos = writePos = nextLabel = 0;
        len = 0;
        throw;
    }
}

void TTSHMMModel::synthesize(const char* text, char* out, int& len) {
    if (text && *text) {
        timeval start{};
        gettimeofday(&start, nullptr);
        volumeFactor = (static_cast<float>(volumeLevel) / 9.0f) * hmmVolumeScale * engine->baseVolume();
        readPos = nextLabel = writePos = 0;
        ++utteranceNumber;
        engine->beginUtterance();
        labels.clear();
        if (frontEnd) {
            frontEnd->analyze(std::string(text), voiceLanguage, labels);
        } else {
            TTS_LOG("voice has no text front end");
        }
        if (labels.empty()) {
            // One silent sample.
            samples.assign(1, 0.0f);
            writePos = 1;
        } else {
            timeval now{};
            gettimeofday(&now, nullptr);
            const float seconds = getTimeLen(start, now);
            TTS_LOG("text %f", seconds);
            TTS_VLOG("text %f", seconds);
        }
    }

    if (len < 2) {
        len = 0;
        return;
    }
    const int half = len / 2;
    const int count = static_cast<int>(labels.size());
    while (writePos - readPos < half && nextLabel < count) {
        const int first = nextLabel;
        int last = count - 1;
        for (int i = first; i < count; ++i) {
            if (labels[static_cast<size_t>(i)].find(kPauseMark) != std::string::npos) {
                last = i;
                break;
            }
        }
        int produced = 0;
        const float* wave = engine->synthesize(labels, first, last, speedFactor, produced);
        segmentSamples = produced;
        if (produced > 0 && wave) {
            if (samples.size() < static_cast<size_t>(writePos) + produced) samples.resize(static_cast<size_t>(writePos) + produced);
            std::copy(wave, wave + produced, samples.begin() + writePos);
            writePos += produced;
        }
        nextLabel = last + 1;
        engine->segmentDone();
        writeLog();
        engine->refresh();
    }

    const int avail = writePos - readPos;
    if (avail > half) {
        copyWav(samples.data(), readPos, out, half, volumeFactor, maxEchoDelay, echoDelays, echoGains);
        readPos += half;
        len = 2 * half;
    } else if (avail <= 0) {
        len = 0;
    } else {
        copyWav(samples.data(), readPos, out, avail, volumeFactor, maxEchoDelay, echoDelays, echoGains);
        len = 2 * avail;
        readPos = writePos;
    }
}

void TTSHMMModel::synthesis_align(const char* text, char* out, int& len, int, std::vector<float>&) {
    synthesis(text, out, len);
}

void TTSHMMModel::writeLog() {
    char number[32];
    std::snprintf(number, sizeof number, "%06d_", utteranceNumber);
    engine->writeLog(traceDir + number, volumeFactor);
}

void TTSHMMModel::finalize() {
    if (engine) engine->release();
    frontEnd.reset();
    std::vector<float>().swap(samples);
    engine.reset();
}

}  // namespace tts
