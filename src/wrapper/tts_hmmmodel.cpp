/*
 * Loads the front end and the HMM engine on two threads, then hands out an utterance as PCM
 * chunks. A call with text resets the utterance state; that call and the ones after it synthesise
 * whole segments until the caller's buffer can be filled or the labels run out. readPos and
 * writePos count samples from the utterance's start, while the sample buffer begins at sampleBase,
 * so a buffer index is a position minus sampleBase. Synthesis needs the engine that init() loads.
 */
#include "wrapper/tts_hmmmodel.h"

#include "common/log.h"
#include "wrapper/loader_guard.h"
#include "wrapper/wave_output.h"

#include <cblas.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

namespace tts {

namespace {

// A full-context label has its own phone between - and +, so this finds pauses themselves, not
// labels that merely neighbour one.
constexpr const char* kPauseMark = "-pau+";
// Samples no longer needed are erased from the buffer once this many have gathered.
constexpr int64_t kSampleBatch = 1 << 16;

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
    // The front end loader reads `language`, which is not set here; left at 0, it selects the
    // Mandarin driver.
    voiceLanguage = languageCode;
    openblas_set_num_threads(1);

    bool frontOk = false;
    bool engineOk = false;
    // The two loaders write different members and separate flags, so they need no lock; the flags
    // are read only after both joins.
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
        // The running loader refers to this call's locals, and destroying a joinable std::thread
        // would terminate the process.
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
        pieces.clear();
        // With no labels and equal positions, a following call without text finds nothing to
        // deliver and returns length 0.
        readPos = writePos = sampleBase = nextLabel = 0;
        len = 0;
        throw;
    }
}

// Returns the last label of the segment that starts at nextLabel, which the caller has already
// reached. With 15 labels and pauses at 0, 7 and 12, the segments are 0..0, 1..7, 8..12 and
// 13..14.
int64_t TTSHMMModel::segmentEnd() {
    for (int64_t i = nextLabel;; ++i) {
        // Past the text's last label the segment ends at that label.
        if (!pieces.reach(i)) return i - 1;
        if (pieces.at(i).find(kPauseMark) != std::string::npos) return i;
    }
}

void TTSHMMModel::dropReadSamples() {
    // Echo taps reach back at most maxEchoDelay samples before the next sample to convert.
    const int64_t keepFrom = std::max<int64_t>(sampleBase, readPos - std::max(maxEchoDelay, 0));
    const int64_t drop = keepFrom - sampleBase;
    // Erasing also waits until at least half the buffer can go, so the samples moved down never
    // outnumber those dropped.
    if (drop < kSampleBatch || drop < static_cast<int64_t>(samples.size()) / 2) return;
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(drop));
    sampleBase = keepFrom;
}

void TTSHMMModel::synthesize(const char* text, char* out, int& len) {
    if (text && *text) {
        timeval start{};
        gettimeofday(&start, nullptr);
        // The level counts in ninths: 9 gives 1.0 and 3 gives a third, before the other two
        // factors.
        volumeFactor = (static_cast<float>(volumeLevel) / 9.0f) * hmmVolumeScale * engine->baseVolume();
        readPos = nextLabel = writePos = sampleBase = 0;
        ++utteranceNumber;
        engine->beginUtterance();
        labels.clear();
        samples.clear();
        // A long text is analysed piece by piece as the segments reach it.
        pieces.start(frontEnd.get(), text, voiceLanguage, false);
        if (!pieces.reach(0)) {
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

    // There is no room for one 16-bit sample, but a new text has already been taken in and the
    // next call can fetch its audio.
    if (len < 2) {
        len = 0;
        return;
    }
    const int half = len / 2;
    // Segments are synthesised whole, so the last may overshoot; the surplus waits in the buffer
    // for later calls.
    while (writePos - readPos < half && pieces.reach(nextLabel)) {
        const int64_t first = nextLabel;
        const int64_t last = segmentEnd();
        const int64_t base = pieces.keptBase();
        int produced = 0;
        // The engine indexes the kept labels, not the utterance: with base 5000, label 5003 is
        // passed as 3.
        const float* wave = engine->synthesize(pieces.kept(), static_cast<int>(first - base), static_cast<int>(last - base),
                                               speedFactor, produced);
        segmentSamples = produced;
        if (produced > 0 && wave) {
            const size_t at = static_cast<size_t>(writePos - sampleBase);
            if (samples.size() < at + static_cast<size_t>(produced)) samples.resize(at + static_cast<size_t>(produced));
            // Copied now because refresh() below ends the validity of the engine's memory.
            std::copy(wave, wave + produced, samples.begin() + static_cast<std::ptrdiff_t>(at));
            writePos += produced;
        }
        nextLabel = last + 1;
        pieces.release(nextLabel);
        engine->segmentDone();
        writeLog();
        // Comes after the trace hook, since it clears the segment's state.
        engine->refresh();
    }

    const int64_t avail = writePos - readPos;
    // Example: for a 4096-byte buffer half is 2048; with 5000 samples waiting, 2048 go out and
    // 2952 remain. A final rest of 904 samples returns 1808 bytes, and the call after it returns
    // 0.
    if (avail > half) {
        copyWav(samples.data(), sampleBase, readPos, out, half, volumeFactor, maxEchoDelay, echoDelays, echoGains);
        readPos += half;
        len = 2 * half;
    } else if (avail <= 0) {
        len = 0;
    } else {
        copyWav(samples.data(), sampleBase, readPos, out, static_cast<int>(avail), volumeFactor, maxEchoDelay, echoDelays,
                echoGains);
        len = static_cast<int>(2 * avail);
        readPos = writePos;
    }
    dropReadSamples();
}

// The unit count and the times vector are ignored; `times` is left as the caller passed it.
void TTSHMMModel::synthesis_align(const char* text, char* out, int& len, int, std::vector<float>&) {
    synthesis(text, out, len);
}

void TTSHMMModel::writeLog() {
    char number[32];
    // Utterance 12 gives the prefix "000012_" after the trace directory.
    std::snprintf(number, sizeof number, "%06d_", utteranceNumber);
    engine->writeLog(traceDir + number, volumeFactor);
}

void TTSHMMModel::finalize() {
    if (engine) engine->release();
    // Goes before the front end is reset, because pieces holds a raw pointer to it and the cutter
    // it made.
    pieces.clear();
    frontEnd.reset();
    std::vector<float>().swap(samples);
    engine.reset();
}

}  // namespace tts
