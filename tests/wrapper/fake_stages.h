// In-test stages behind the voice's seams, with the model formats they read.
//
// Front model: "FRNT". Text: whitespace-separated tokens, one label per token; tokens starting with
// '#' say nothing, and a text is cut into pieces after every "#|". A label "name:N" asks for a phone of N frames (10 without ":N").
// Question set: the real set sizes; column 0 holds N, column 562 (sets wide enough) holds 1 when the
// label contains "+0_".
// Network data: int32 acoustic frame dimension (2 to 256), then the marker "NETS".
// Vocoder: 80 samples per pushed frame; frame f (element 1 of an acoustic frame, the frame's index
// since the acoustic network's reset) gives samples (f x 80 + j) mod 30000.
// HMM data: float base volume, then the marker "HMMV". A segment of labels first..last gives 100
// samples per label, sample j of label i being 100 x i + j (i counted in the whole utterance).
#pragma once

#include "wrapper/stage_factory.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fakes {

inline constexpr int kSamplesPerFrame = 80;
inline constexpr int kSampleModulus = 30000;
inline constexpr int kHmmSamplesPerLabel = 100;

// What the fakes of every voice report, shared by the test.
struct Record {
    std::mutex mutex;
    std::vector<std::string> userDict;  // "clear", "add:<line>", "build"
    std::atomic<int> liveVocoders{0};
    std::atomic<int> runningVocoders{0};
    std::atomic<int> frontEnds{0};
    void note(const std::string& s) {
        std::lock_guard<std::mutex> lock(mutex);
        userDict.push_back(s);
    }
};

class FakeNetwork : public tts::NeuralNetwork {
public:
    FakeNetwork(int inDim, int outDim, bool duration) : inDim_(inDim), outDim_(outDim), duration_(duration) {}
    void reset() override {
        ++resets;
        frames_ = 0;
    }
    const float* forward(const float* input, int rows) override;

    std::vector<int> calls;  // rows per forward()
    int resets = 0;
    int failAtCall = -1;     // forward() number (from 0) that throws

private:
    int inDim_;
    int outDim_;
    bool duration_;
    int frames_ = 0;
    std::vector<float> out_;
};

class FakeModels : public tts::NeuralModels {
public:
    FakeModels(const tts::NeuralModelShape& shape, int frameDim)
        : shape(shape), dur_(shape.durationInputDim, 6, true), aco_(shape.acousticInputDim, frameDim, false),
          frameDim_(frameDim) {}
    tts::NeuralNetwork& durationNet() override { return dur_; }
    tts::NeuralNetwork& acousticNet() override { return aco_; }
    int acousticOutputDim() const override { return frameDim_; }
    void stateDurations(float* out, std::vector<int>& durations, int n, float scale) override;
    int acousticInput(const float* oneHot, int n, const std::vector<int>& durations, std::vector<float>& rows) override;

    FakeNetwork& dur() { return dur_; }
    FakeNetwork& aco() { return aco_; }

    tts::NeuralModelShape shape;
    std::vector<float> scales;         // scale of every stateDurations call
    std::vector<float> phoneFrames;    // element 0 of every duration row seen by stateDurations
    std::vector<int> stateFrames;      // every state duration, after the engine's own rules

private:
    FakeNetwork dur_;
    FakeNetwork aco_;
    int frameDim_;
};

class FakeVocoder : public tts::StreamingVocoder {
public:
    explicit FakeVocoder(std::shared_ptr<Record> record) : record_(std::move(record)) { ++record_->liveVocoders; }
    ~FakeVocoder() override;
    bool start(int blockFrames, int workers, int frameDim) override;
    void reset(const tts::VocoderSettings& s) override {
        settings = s;
        ++resets;
    }
    void pushAndGet(const float* frames, int n, std::vector<short>& pcm, bool last) override;
    void setDebugFile(FILE* file) override;
    void stop() override;
    float secondsPerFrame() const override { return 0.005f; }
    float framePeriodMs() const override { return 5.0f; }

    tts::VocoderSettings settings;
    int resets = 0;
    int blockFrames = 0, workers = 0, frameDim = 0;
    bool running = false;
    FILE* debugFile = nullptr;

private:
    std::shared_ptr<Record> record_;
};

class FakeFrontEnd : public tts::FrontEnd {
public:
    FakeFrontEnd(tts::FrontEndKind kind, std::shared_ptr<Record> record) : kind(kind), record_(std::move(record)) {
        ++record_->frontEnds;
    }
    ~FakeFrontEnd() override { --record_->frontEnds; }
    void analyze(const std::string& text, char language, std::vector<std::string>& labels) override;
    std::unique_ptr<tts::TextCutter> cutter(std::string_view text, char language) const override;
    void clearUserDict() override;
    void addWords(const std::string& line) override;
    void buildUserDict() override;

    tts::FrontEndKind kind;
    char lastLanguage = 0;
    int analyses = 0;  // analyze() calls

private:
    std::shared_ptr<Record> record_;
};

class FakeHmmEngine : public tts::HmmEngine {
public:
    explicit FakeHmmEngine(float baseVolume) : volume_(baseVolume) {}
    float baseVolume() const override { return volume_; }
    void beginUtterance() override { ++utterances; }
    const float* synthesize(const std::vector<std::string>& labels, int first, int last, float speed,
                            int& count) override;
    void segmentDone() override { ++segmentCount; }
    void writeLog(const std::string& prefix, float) override { logPrefixes.push_back(prefix); }
    void refresh() override { wave_.clear(); }
    void release() override { released = true; }

    std::vector<std::pair<int, int>> segments;
    std::vector<float> speeds;
    std::vector<std::string> logPrefixes;
    int utterances = 0;
    int segmentCount = 0;
    bool released = false;

private:
    float volume_;
    std::vector<float> wave_;
};

// Sizes of the question sets.
int questionCount(char set);

// A factory with every stage; `record` collects what the fakes report.
tts::StageFactory makeFactory(std::shared_ptr<Record> record);

// Model bytes in the fakes' formats.
std::string frontModel();
std::string networkData(int frameDim = 48);
std::string neuralModelData(const std::vector<std::pair<int32_t, uint32_t>>& header, int frameDim = 48);
std::string hmmData(float baseVolume = 1.0f);

// The fake vocoder's sample for output position t of an utterance (16 frames dropped).
inline short expectedSample(int t) { return static_cast<short>((16 * kSamplesPerFrame + t) % kSampleModulus); }

}  // namespace fakes
