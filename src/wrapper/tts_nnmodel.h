// The neural voice: labels to one-hot rows, durations and acoustic frames block by block, frames to
// PCM through a streaming vocoder, samples to the caller chunk by chunk.
#pragma once

#include "wrapper/tts_base_model.h"
#include "wrapper/tts_base_model_pieces.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace tts {

// Per-utterance block and sample state. Positions and totals are sample or frame counts from the
// utterance's start; the sample buffer holds only the samples from sampleBase on (those not yet read).
struct VocoderData {
    int totalFrames = 0;       // frames known so far (dropped frames included)
    int64_t totalSamples = 0;  // the utterance's sample total as known so far
    int64_t readPos = 0;       // samples already handed to the caller
    int64_t writePos = 0;      // samples written by the vocoder stage
    int64_t sampleBase = 0;    // the sample that samples[0] holds
    int queuedFrames = 0;      // frames put into the frame queue (dropped frames not counted)
    int acousticFrames = 0;    // frames run through the acoustic network
    int acousticRows = 0;      // acoustic input rows waiting in acousticInput
    int pushedFrames = 0;      // frames pushed into the vocoder
    int queueLength = 0;       // frames waiting in frameQueue
    std::vector<short> samples;       // samples sampleBase to totalSamples - 1
    std::vector<float> acousticInput; // acousticRows rows of q + 11 floats
    std::vector<float> frameQueue;    // queueLength frames of frameDim floats
};

class TTSNNModel : public TTSBaseModel {
public:
    TTSNNModel();
    explicit TTSNNModel(std::shared_ptr<const StageFactory> stages);
    ~TTSNNModel() override;

    int init(const char* front, long frontLength, const char* data, long dataLength, char language,
             std::string information) override;
    void synthesis(const char* text, char* out, int& len) override;
    void synthesis_align(const char* text, char* out, int& len, int units, std::vector<float>& times) override;
    void finalize() override;
    void add_snd_model(const char*) override {}
    float getTotalTime() override;
    // Kept pending until the next utterance starts.
    void setSpeed(float value) override { pendingSpeed = value; }
    int set_debug_file(std::string path) override;

    // Reads the neural model data: question set, key/value header, networks. Runs on a loader thread.
    bool loadModelData(const char* data, long dataLength);
    // Allocates the two network input buffers, sized for the largest block.
    void initMemAlloc();
    // Duration stage for the next block of labels.
    void preDurNextBlock();
    // Acoustic stage for the next segment of frames.
    void preAcoNextBlock();
    // Vocoder stage for what is queued.
    void synNextBlock();
    // Copies the next chunk into out; len is the capacity in bytes on entry and the bytes written on return.
    void getNextWav(char* out, int& len, VocoderData& data);
    // Frees the utterance buffers.
    void releaseInterMemory();

    std::unique_ptr<StreamingVocoder> vocoder;
    int frameSkip = 1;
    bool directCepstrum = false;  // header key 5 = 1: frames carry a direct cepstrum, not a mel-cepstrum
    std::unique_ptr<NeuralModels> deepModel;
    std::unique_ptr<QuestionSet> questions;
    int questionCount = 0;
    int acousticInputDim = 0;
    std::vector<float> oneHot;  // one-hot rows of the current duration block
    float pendingSpeed = 0.0f;
    int firstSegmentLength = 32;
    int segmentLength = 24;
    int durationBlockLength = 16;
    int frameDim = 48;
    int modelFlag = 0;
    int modelBatch = 1;
    int vocoderThreads = 2;
    int droppedFrames = 16;
    int64_t alignLabels = 0;
    int alignUnits = 0;
    int alignFrames = 0;
    VocoderData vocoderData;
    std::vector<float> acousticIn;  // input of the acoustic network: (firstSegmentLength + 1) rows
    std::vector<float> durationIn;  // input of the duration network: durationBlockLength rows
    int64_t labelsDone = -1;  // labels of the utterance through the duration stage
    // The utterance's labels, analysed piece by piece as the duration stage reaches them.
    PieceLabels pieces;

private:
    void synthesize(const char* text, char* out, int& len);
    bool startVocoder();
    // True while labels of the utterance remain for the duration stage.
    bool labelsRemain() { return pieces.reach(labelsDone); }
    // Drops the samples already read once enough of them have gathered.
    void dropReadSamples(VocoderData& data);
    void closeDebugFile();

    std::unique_ptr<FILE, int (*)(FILE*)> debugFile_{nullptr, &std::fclose};
    std::vector<std::string> blockLabels_;
    std::vector<int> durations_;
    std::vector<float> durationOut_;
    std::vector<float> blockRows_;
    std::vector<short> pcm_;
    bool alignNext_ = false;  // the next utterance is read through synthesis_align
};

// The acoustic loader run on a loader thread by TTSNNModel::init.
bool init_nn_thread(TTSNNModel* voice, const char* data, long dataLength);

}  // namespace tts
