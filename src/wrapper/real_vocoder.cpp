// The streaming vocoder behind the voice's vocoder seam.
#include "wrapper/real_stages.h"

#include "vocoder/pipevocoder_wrapper.h"

#include <memory>
#include <vector>

namespace tts {

namespace {

class PipeVocoder : public StreamingVocoder {
public:
    PipeVocoder() : vocoder_(std::make_unique<pipevocoder>()) {}
    ~PipeVocoder() override { stop(); }

    bool start(int blockFrames, int workers, int frameDim) override {
        return vocoder_->init(blockFrames, workers, frameDim);
    }

    void reset(const VocoderSettings& s) override {
        vocoder_->reset(s.speed, s.volume, s.pitch, s.directCepstrum, s.maxEchoDelay, &s.rawGains, &s.gains,
                        &s.delays);
    }

    void pushAndGet(const float* frames, int n, std::vector<short>& pcm, bool last) override {
        // The vocoder replaces the content of its output vector; this seam appends.
        if (pcm.empty()) {
            vocoder_->push_and_get(frames, n, pcm, last, true);
            return;
        }
        vocoder_->push_and_get(frames, n, part_, last, true);
        pcm.insert(pcm.end(), part_.begin(), part_.end());
    }

    void setDebugFile(FILE* file) override {
        vocoder_->set_debug_file(file);
        // Taking the file away alone would leave the trace running (to standard output at high log
        // levels); switch it off as well.
        if (!file) vocoder_->set_debug_mode(false);
    }

    void stop() override { vocoder_->clear(); }

    float secondsPerFrame() const override { return vocoder_->seconds_per_frame; }
    float framePeriodMs() const override { return vocoder_->frame_period; }

private:
    std::unique_ptr<pipevocoder> vocoder_;
    std::vector<short> part_;
};

}  // namespace

std::unique_ptr<StreamingVocoder> makeVocoder() { return std::make_unique<PipeVocoder>(); }

}  // namespace tts
