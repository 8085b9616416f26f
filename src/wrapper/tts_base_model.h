// The voice behind every handle: settings, echo taps, information string, front end and the operations
// that the neural and HMM voices implement.
#pragma once

#include "wrapper/stage_factory.h"
#include "wrapper/stages.h"

#include <memory>
#include <string>
#include <vector>

namespace tts {

class TTSBaseModel {
public:
    // Takes a snapshot of the registered stage factory; the voice builds all its stages through it.
    TTSBaseModel();
    explicit TTSBaseModel(std::shared_ptr<const StageFactory> stages);
    virtual ~TTSBaseModel();

    TTSBaseModel(const TTSBaseModel&) = delete;
    TTSBaseModel& operator=(const TTSBaseModel&) = delete;

    // Loads the voice from the front model (null for none) and the model data of its container.
    // 0 on success; non-zero when a stage is missing or the data cannot be read. The buffers stay the
    // caller's. A voice whose init failed must still be finalized before it is destroyed.
    virtual int init(const char* front, long frontLength, const char* data, long dataLength, char language,
                     std::string information) = 0;
    // The chunked synthesis call: text starts an utterance, null or empty text asks for the next chunk;
    // `len` is the capacity of `out` in bytes on entry and the bytes written on return.
    virtual void synthesis(const char* text, char* out, int& len) = 0;
    virtual void synthesis_align(const char* text, char* out, int& len, int units, std::vector<float>& times) = 0;
    // Releases everything the voice loaded (threads stopped and joined first).
    virtual void finalize() = 0;
    virtual void add_snd_model(const char* path) = 0;
    virtual float getTotalTime() = 0;
    // Takes a speed that the caller has already found within 0.7 to 1.3.
    virtual void setSpeed(float speed) = 0;
    // 1 on success, -1 when the file cannot be opened.
    virtual int set_debug_file(std::string path) = 0;

    // User dictionary of the Mandarin front end (constant results; no effect on other voices).
    int clearUserDict();
    int addWord(const char* text);
    int buildDict();

    std::string getInformation() const { return information; }
    // Stores the directory with "/" appended.
    void setTraceDir(std::string dir);
    // Adds a tap (delay in seconds, linear gain), each within 0.0 to 1.0; anything else changes nothing.
    void addEcho(float delay, float gain);
    // Back to the single direct tap.
    void resetEcho();

    // Creates the front end from a front model file (the whole file is read first); false on failure.
    bool init_text_model(const char* path);

    const StageFactory& stages() const { return *stages_; }

    std::unique_ptr<FrontEnd> frontEnd;  // the Mandarin driver, or the Japanese and Korean front end
    FrontEndKind frontEndKind = FrontEndKind::Mandarin;
    float sampleRate = 16000.0f;
    float durationFactor = 1.0f;
    float speed = 1.0f;
    float vocoderVolume = 1.0f;
    float durScale = 1.0f;
    float volumeScale = 2.1f;
    float pitchScale = 1.0f;
    float volume = 2.0f;
    float reverbVolume = 1.0f;
    float vocoderPitch = 1.1f;
    int mulPitch = 0;
    float addPitch = 0.0f;
    std::string information;
    std::vector<std::string> labels;
    char language = 0;
    std::vector<int> echoDelays;
    std::vector<float> echoGains;
    std::vector<float> echoRawGains;
    int maxEchoDelay = 0;
    std::string traceDir;

private:
    FrontEnd* userDictFrontEnd() const;

    std::shared_ptr<const StageFactory> stages_;
};

// The front-end loader run on a loader thread: nothing to do for a null buffer; otherwise builds the
// Japanese and Korean front end for language j or k, the Mandarin driver for any other code. False
// (after a progress line) when no front end stage is available or it cannot read the model.
bool init_text_model_from_buf_thread(TTSBaseModel* voice, const char* front, long frontLength);
// The same from a front model file.
bool init_text_model_thread(TTSBaseModel* voice, const char* path);

}  // namespace tts
