// Block-wise inference and chunked output of the neural voice.
#include "wrapper/tts_nnmodel.h"

#include "common/log.h"
#include "wrapper/wave_output.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tts {

namespace {

// The Mandarin question "*+0_*" and the factor applied to the duration of a phone for which it holds.
constexpr int kMandarinQuestions = 1286;
constexpr int kMandarinDurationQuestion = 562;
constexpr double kMandarinDurationFactor = 0.8;
constexpr int kFirstLabelStateFrames = 3;
constexpr int kDurationOutputs = 6;
constexpr int kStates = 5;

float elapsedSince(const timeval& start) {
    timeval now{};
    gettimeofday(&now, nullptr);
    return getTimeLen(start, now);
}

// Seconds spent per second of speech produced.
float realTimeFactor(float seconds, int frames, float framePeriodMs) {
    const float speech = static_cast<float>(frames) * framePeriodMs / 1000.0f;
    return speech > 0.0f ? seconds / speech : 0.0f;
}

}  // namespace

void TTSNNModel::preDurNextBlock() {
    timeval start{};
    gettimeofday(&start, nullptr);
    VocoderData& vd = vocoderData;
    const int n = static_cast<int>(labels.size());
    const int q = questionCount;
    const int m = std::min(durationBlockLength, n - labelsDone);
    if (m <= 0) return;

    // The block's one-hot rows: row i is that of label labelsDone + i.
    blockLabels_.assign(labels.begin() + labelsDone, labels.begin() + labelsDone + m);
    oneHot.assign(static_cast<size_t>(m) * q, 0.0f);
    questions->oneHot(blockLabels_, oneHot.data());
    std::memcpy(durationIn.data(), oneHot.data(), sizeof(float) * static_cast<size_t>(m) * q);
    TTS_VLOG("fdsa %d", m);
    const float* out = deepModel->durationNet().forward(durationIn.data(), m);
    TTS_VLOG("fdsa");
    durationOut_.assign(out, out + static_cast<size_t>(m) * kDurationOutputs);

    if (q == kMandarinQuestions) {
        for (int i = 0; i < m; ++i) {
            const int label = labelsDone + i;
            if (label < n - 1 &&
                oneHot[static_cast<size_t>(i) * q + kMandarinDurationQuestion] == 1.0f) {
                float& d = durationOut_[static_cast<size_t>(i) * kDurationOutputs];
                d = static_cast<float>(static_cast<double>(d) * kMandarinDurationFactor);
            }
        }
    }

    durationFactor = speed * durScale;
    deepModel->stateDurations(durationOut_.data(), durations_, m, 1.0f / durationFactor);
    if (durations_.size() != static_cast<size_t>(m) * kStates) throw std::runtime_error("state durations of a wrong size");
    TTS_VLOG("full lab idx and size %d %d", labelsDone, n);

    const bool first = labelsDone == 0;
    if (first && durations_.size() >= kStates + 1) {
        std::fill(durations_.begin(), durations_.begin() + kStates, kFirstLabelStateFrames);
    }
    const int frames = deepModel->acousticInput(oneHot.data(), m, durations_,
                                                blockRows_);
    if (frames < 0 || blockRows_.size() != static_cast<size_t>(frames) * acousticInputDim) {
        throw std::runtime_error("acoustic input rows of a wrong size");
    }

    vd.totalFrames = first ? frames : vd.totalFrames + frames;
    const int samplesPerFrame = static_cast<int>(std::lround(vocoder->secondsPerFrame() * sampleRate));
    vd.totalSamples = std::max(0, (vd.totalFrames - 1 - droppedFrames) * samplesPerFrame);
    if (first) {
        vd.acousticInput.swap(blockRows_);
        vd.acousticRows = frames;
        vd.readPos = vd.writePos = vd.queuedFrames = vd.acousticFrames = 0;
        vd.samples.assign(static_cast<size_t>(vd.totalSamples), 0);
        deepModel->acousticNet().reset();
    } else {
        vd.acousticInput.insert(vd.acousticInput.end(), blockRows_.begin(), blockRows_.end());
        vd.acousticRows += frames;
        vd.samples.resize(static_cast<size_t>(vd.totalSamples), 0);
    }
    labelsDone += m;
    const float seconds = elapsedSince(start);
    TTS_VLOG("dur %f %f", seconds, realTimeFactor(seconds, frames, vocoder->framePeriodMs()));
}

void TTSNNModel::preAcoNextBlock() {
    TTS_VLOG("aco in");
    timeval start{};
    gettimeofday(&start, nullptr);
    VocoderData& vd = vocoderData;
    const int n = static_cast<int>(labels.size());
    const bool firstSegment = vd.acousticFrames == 0;
    const int limit = firstSegment ? firstSegmentLength : segmentLength;
    while (vd.totalFrames - vd.acousticFrames <= firstSegmentLength && labelsDone < n) preDurNextBlock();

    const int s = std::min(vd.totalFrames - vd.acousticFrames, limit);
    if (s <= 0) return;
    const size_t rowFloats = static_cast<size_t>(s) * acousticInputDim;
    std::copy(vd.acousticInput.begin(), vd.acousticInput.begin() + static_cast<std::ptrdiff_t>(rowFloats),
              acousticIn.begin());
    vd.acousticInput.erase(vd.acousticInput.begin(), vd.acousticInput.begin() + static_cast<std::ptrdiff_t>(rowFloats));
    const float* out = deepModel->acousticNet().forward(acousticIn.data(), s);

    const size_t dim = static_cast<size_t>(frameDim);
    int kept = s;
    if (firstSegment) {
        kept = std::max(0, s - droppedFrames);
        vd.frameQueue.assign(out + (s - kept) * dim, out + static_cast<size_t>(s) * dim);
        vd.queueLength = kept;
    } else {
        vd.frameQueue.insert(vd.frameQueue.end(), out, out + static_cast<size_t>(s) * dim);
        vd.queueLength += s;
    }
    vd.queuedFrames += kept;
    vd.acousticFrames += s;
    vd.acousticRows -= s;
    const float seconds = elapsedSince(start);
    TTS_VLOG("aco %f %f, segLen %d", seconds, realTimeFactor(seconds, s, vocoder->framePeriodMs()), s);
}

void TTSNNModel::synNextBlock() {
    TTS_VLOG("syn in");
    timeval start{};
    gettimeofday(&start, nullptr);
    VocoderData& vd = vocoderData;
    if (vd.acousticFrames < vd.totalFrames) preAcoNextBlock();
    const int k = vd.queuedFrames - vd.pushedFrames;
    const bool last = vd.acousticFrames == vd.totalFrames;
    pcm_.clear();
    vocoder->pushAndGet(vd.frameQueue.data(), k, pcm_, last);
    const size_t room = static_cast<size_t>(vd.totalSamples - vd.writePos);
    const size_t copied = std::min(pcm_.size(), room);
    std::copy(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(copied), vd.samples.begin() + vd.writePos);
    vd.frameQueue.erase(vd.frameQueue.begin(), vd.frameQueue.begin() + static_cast<std::ptrdiff_t>(k) * frameDim);
    vd.queueLength -= k;
    vd.writePos = last ? vd.totalSamples : vd.writePos + static_cast<int>(copied);
    vd.pushedFrames += k;
    const float seconds = elapsedSince(start);
    TTS_VLOG("voc %f %f", seconds, realTimeFactor(seconds, k, vocoder->framePeriodMs()));
}

void TTSNNModel::getNextWav(char* out, int& len, VocoderData& vd) {
    if (len < 2) {
        len = 0;
        return;
    }
    const int half = len / 2;
    for (;;) {
        if (vd.writePos - vd.readPos > half) {
            std::memcpy(out, vd.samples.data() + vd.readPos, sizeof(short) * static_cast<size_t>(half));
            vd.readPos += half;
            len = 2 * half;
            return;
        }
        if (vd.readPos >= vd.totalSamples) {
            len = 0;
            return;
        }
        if (vd.acousticFrames >= vd.totalFrames) {
            const int rest = vd.totalSamples - vd.readPos;
            std::memcpy(out, vd.samples.data() + vd.readPos, sizeof(short) * static_cast<size_t>(rest));
            len = 2 * rest;
            vd.readPos = vd.totalSamples;
            return;
        }
        synNextBlock();
    }
}

void TTSNNModel::releaseInterMemory() {
    VocoderData& vd = vocoderData;
    std::vector<float>().swap(vd.acousticInput);
    std::vector<short>().swap(vd.samples);
    std::vector<float>().swap(vd.frameQueue);
    std::vector<float>().swap(oneHot);
}

}  // namespace tts
