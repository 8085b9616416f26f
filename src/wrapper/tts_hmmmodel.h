// The HMM voice: labels cut into pause-delimited segments, each synthesised by the HMM engine; the
// float samples handed to the caller chunk by chunk as 16-bit PCM with volume and echo. A long text is
// analysed piece by piece as the segments reach it, and only the samples not yet read, with the echo's
// reach before them, are kept.
#pragma once

#include "wrapper/tts_base_model.h"
#include "wrapper/tts_base_model_pieces.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tts {

class TTSHMMModel : public TTSBaseModel {
public:
    TTSHMMModel();
    explicit TTSHMMModel(std::shared_ptr<const StageFactory> stages);
    ~TTSHMMModel() override;

    int init(const char* front, long frontLength, const char* data, long dataLength, char language,
             std::string information) override;
    void synthesis(const char* text, char* out, int& len) override;
    // The same chunks as synthesis; the unit count and the times are not used.
    void synthesis_align(const char* text, char* out, int& len, int units, std::vector<float>& times) override;
    void finalize() override;
    void add_snd_model(const char*) override {}
    float getTotalTime() override { return static_cast<float>(static_cast<double>(writePos) / 16000.0); }
    void setSpeed(float value) override { speedFactor = value; }
    // Nothing to trace: always 1.
    int set_debug_file(std::string) override { return 1; }

    // The per-segment trace hook.
    void writeLog();

    float speedFactor = 0.0f;  // 0: the engine keeps its normal speed
    float volumeFactor = 1.0f;
    float hmmVolumeScale = 1.4f;
    int volumeLevel = 9;
    char voiceLanguage = 0;
    std::unique_ptr<HmmEngine> engine;
    std::vector<float> samples;  // the utterance's samples sampleBase to writePos - 1
    int64_t sampleBase = 0;      // the sample that samples[0] holds
    int64_t readPos = 0;
    int64_t writePos = 0;
    int64_t nextLabel = 0;
    // The utterance's labels, analysed piece by piece as the segments reach them.
    PieceLabels pieces;
    int segmentSamples = 0;
    int utteranceNumber = -1;

private:
    void synthesize(const char* text, char* out, int& len);
    // The last label of the segment that starts at nextLabel.
    int64_t segmentEnd();
    // Drops the samples that neither a chunk nor an echo tap will read again.
    void dropReadSamples();
};

// The HMM loader run on a loader thread by TTSHMMModel::init.
bool init_hts_thread(TTSHMMModel* voice, const char* data, long dataLength);

}  // namespace tts
