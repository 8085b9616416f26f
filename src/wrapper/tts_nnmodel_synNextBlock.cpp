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
// Samples already read are erased from the sample buffer once this many have gathered.
constexpr int64_t kSampleBatch = 1 << 16;

float elapsedSince(const timeval& start) {
    timeval now{};
    gettimeofday(&now, nullptr);
    return getTimeLen(start, now);
}

// Seconds spent per second of speech produced.
float realTimeFactor(float seconds, int frames, float framePeriodMs) {
    // 200 frames of 5 ms are 1 s of speech, so 0.1 s of work gives 0.1. A block without frames
    // gives 0 instead of a division by zero.
    const float speech = static_cast<float>(frames) * framePeriodMs / 1000.0f;
    return speech > 0.0f ? seconds / speech : 0.0f;
}

}  // namespace

// Takes up to durationBlockLength labels through the duration network, turns them into acoustic
// input rows, and extends the frame and sample totals to match. Without labels left it returns
// with nothing changed.
void TTSNNModel::preDurNextBlock() {
    timeval start{};
    gettimeofday(&start, nullptr);
    VocoderData& vd = vocoderData;
    const int q = questionCount;
    // The block's labels and one more, which tells whether the block's last label is the utterance's.
    pieces.reach(labelsDone + durationBlockLength);
    const int64_t n = pieces.known();
    // 20 labels in all are done as a block of 16 and a block of 4.
    const int m = static_cast<int>(std::min<int64_t>(durationBlockLength, n - labelsDone));
    if (m <= 0) return;
    const bool textDone = pieces.done();

    // The block's one-hot rows: row i is that of label labelsDone + i.
    const auto from = pieces.kept().begin() + static_cast<std::ptrdiff_t>(labelsDone - pieces.keptBase());
    // kept() begins at label keptBase(), so label 32 with a base of 16 is found at index 16.
    blockLabels_.assign(from, from + m);
    oneHot.assign(static_cast<size_t>(m) * q, 0.0f);
    questions->oneHot(blockLabels_, oneHot.data());
    std::memcpy(durationIn.data(), oneHot.data(), sizeof(float) * static_cast<size_t>(m) * q);
    TTS_VLOG("fdsa %d", m);
    const float* out = deepModel->durationNet().forward(durationIn.data(), m);
    TTS_VLOG("fdsa");
    // The network's output is read-only here, and the durations below are changed in place, so
    // they need a copy.
    durationOut_.assign(out, out + static_cast<size_t>(m) * kDurationOutputs);

    if (q == kMandarinQuestions) {
        for (int i = 0; i < m; ++i) {
            const int64_t label = labelsDone + i;
            // The utterance's last label keeps its full duration. A label is known not to be the
            // last when another known label follows it or when the text is not yet used up.
            if ((label < n - 1 || !textDone) &&
                oneHot[static_cast<size_t>(i) * q + kMandarinDurationQuestion] == 1.0f) {
                float& d = durationOut_[static_cast<size_t>(i) * kDurationOutputs];
                d = static_cast<float>(static_cast<double>(d) * kMandarinDurationFactor);
            }
        }
    }

    durationFactor = speed * durScale;
    // Speed enters as a reciprocal: speed 1.25 with a durScale of 1 passes 0.8.
    deepModel->stateDurations(durationOut_.data(), durations_, m, 1.0f / durationFactor);
    if (durations_.size() != static_cast<size_t>(m) * kStates) throw std::runtime_error("state durations of a wrong size");
    TTS_VLOG("full lab idx and size %lld %lld", static_cast<long long>(labelsDone), static_cast<long long>(n));

    const bool first = labelsDone == 0;
    // The first label gets 3 frames in each of its 5 states, 15 in all, whatever the network gave.
    // A block of a single label has just 5 durations and keeps them.
    if (first && durations_.size() >= kStates + 1) {
        std::fill(durations_.begin(), durations_.begin() + kStates, kFirstLabelStateFrames);
    }
    const int frames = deepModel->acousticInput(oneHot.data(), m, durations_,
                                                blockRows_);
    // preAcoNextBlock copies rows by count alone, so a mismatch must end the utterance here;
    // synthesis then clears its state.
    if (frames < 0 || blockRows_.size() != static_cast<size_t>(frames) * acousticInputDim) {
        throw std::runtime_error("acoustic input rows of a wrong size");
    }

    vd.totalFrames = first ? frames : vd.totalFrames + frames;
    const int64_t samplesPerFrame = std::lround(vocoder->secondsPerFrame() * sampleRate);
    // One frame and the dropped frames yield no samples: at 80 samples per frame, 100 frames give
    // (100 - 1 - 16) * 80 = 6640, and 17 frames or fewer give 0.
    vd.totalSamples = std::max<int64_t>(0, (static_cast<int64_t>(vd.totalFrames) - 1 - droppedFrames) * samplesPerFrame);
    if (first) {
        vd.acousticInput.swap(blockRows_);
        vd.acousticRows = frames;
        vd.readPos = vd.writePos = vd.sampleBase = 0;
        vd.queuedFrames = vd.acousticFrames = 0;
        vd.samples.assign(static_cast<size_t>(vd.totalSamples), 0);
        deepModel->acousticNet().reset();
    } else {
        vd.acousticInput.insert(vd.acousticInput.end(), blockRows_.begin(), blockRows_.end());
        vd.acousticRows += frames;
        // The buffer starts at sampleBase, so its size is the total less the samples already
        // erased. The new places are zero until the vocoder stage fills them.
        vd.samples.resize(static_cast<size_t>(vd.totalSamples - vd.sampleBase), 0);
    }
    labelsDone += m;
    pieces.release(labelsDone);
    const float seconds = elapsedSince(start);
    TTS_VLOG("dur %f %f", seconds, realTimeFactor(seconds, frames, vocoder->framePeriodMs()));
}

// Moves the next rows out of acousticInput, runs them through the acoustic network and queues the
// resulting frames for the vocoder.
void TTSNNModel::preAcoNextBlock() {
    TTS_VLOG("aco in");
    timeval start{};
    gettimeofday(&start, nullptr);
    VocoderData& vd = vocoderData;
    const bool firstSegment = vd.acousticFrames == 0;
    const int limit = firstSegment ? firstSegmentLength : segmentLength;
    while (vd.totalFrames - vd.acousticFrames <= firstSegmentLength && labelsRemain()) preDurNextBlock();

    // While labels remain, the loop above leaves more than firstSegmentLength frames pending. A
    // segment takes no more than that by default, so acousticFrames catches up with totalFrames
    // only at the end of the text, which is how the later stages recognise the end.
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
        // A first segment of 32 frames loses its first 16 and queues frames 16 to 31; one of 10
        // frames queues none.
        kept = std::max(0, s - droppedFrames);
        vd.frameQueue.assign(out + (s - kept) * dim, out + static_cast<size_t>(s) * dim);
        vd.queueLength = kept;
    } else {
        vd.frameQueue.insert(vd.frameQueue.end(), out, out + static_cast<size_t>(s) * dim);
        vd.queueLength += s;
    }
    // queuedFrames leaves out the dropped frames so that it can be compared with pushedFrames,
    // while acousticFrames counts them so that it can be compared with totalFrames.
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
    // Read only after the acoustic stage has run, since that stage can raise both counts.
    const bool last = vd.acousticFrames == vd.totalFrames;
    pcm_.clear();
    vocoder->pushAndGet(vd.frameQueue.data(), k, pcm_, last);
    const size_t room = static_cast<size_t>(vd.totalSamples - vd.writePos);
    // Samples beyond the planned total are cut off, which keeps the copy inside the buffer.
    const size_t copied = std::min(pcm_.size(), room);
    std::copy(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(copied),
              vd.samples.begin() + static_cast<std::ptrdiff_t>(vd.writePos - vd.sampleBase));
    vd.frameQueue.erase(vd.frameQueue.begin(), vd.frameQueue.begin() + static_cast<std::ptrdiff_t>(k) * frameDim);
    vd.queueLength -= k;
    // If the vocoder gave fewer samples than planned, the last push still moves to the total. The
    // gap stays zero, heard as silence, and getNextWav can finish.
    vd.writePos = last ? vd.totalSamples : vd.writePos + static_cast<int64_t>(copied);
    vd.pushedFrames += k;
    const float seconds = elapsedSince(start);
    TTS_VLOG("voc %f %f", seconds, realTimeFactor(seconds, k, vocoder->framePeriodMs()));
}

// Runs further blocks until a full chunk or the end of the utterance is reached, so one call may
// pass through several rounds of the stages.
void TTSNNModel::getNextWav(char* out, int& len, VocoderData& vd) {
    if (len < 2) {
        len = 0;
        return;
    }
    const int half = len / 2;
    for (;;) {
        // Strictly more than a chunk must be waiting: with 2048 wanted and 2048 written another
        // block is run, so a chunk returned from here is never the last one.
        if (vd.writePos - vd.readPos > half) {
            std::memcpy(out, vd.samples.data() + (vd.readPos - vd.sampleBase), sizeof(short) * static_cast<size_t>(half));
            vd.readPos += half;
            len = 2 * half;
            dropReadSamples(vd);
            return;
        }
        if (vd.readPos >= vd.totalSamples) {
            len = 0;
            return;
        }
        // The last push has set writePos to totalSamples, and the first test found no more than
        // half samples waiting, so the rest fits into out.
        if (vd.acousticFrames >= vd.totalFrames) {
            const int64_t rest = vd.totalSamples - vd.readPos;
            std::memcpy(out, vd.samples.data() + (vd.readPos - vd.sampleBase), sizeof(short) * static_cast<size_t>(rest));
            len = static_cast<int>(2 * rest);
            vd.readPos = vd.totalSamples;
            return;
        }
        synNextBlock();
    }
}

void TTSNNModel::dropReadSamples(VocoderData& vd) {
    // Samples already read are never read again: the echo taps live in the vocoder.
    const int64_t read = vd.readPos - vd.sampleBase;
    // Erasing moves the unread samples to the front. Waiting for 65536 read samples that also make
    // up half of the buffer keeps that move no larger than about what is dropped.
    if (read < kSampleBatch || read < static_cast<int64_t>(vd.samples.size()) / 2) return;
    vd.samples.erase(vd.samples.begin(), vd.samples.begin() + static_cast<std::ptrdiff_t>(read));
    vd.sampleBase = vd.readPos;
}

// Swapping with an empty vector gives the memory back, which clear() need not do. The counts stay,
// so getTotalTime still answers after the last chunk.
void TTSNNModel::releaseInterMemory() {
    VocoderData& vd = vocoderData;
    std::vector<float>().swap(vd.acousticInput);
    std::vector<short>().swap(vd.samples);
    std::vector<float>().swap(vd.frameQueue);
    std::vector<float>().swap(oneHot);
}

}  // namespace tts
