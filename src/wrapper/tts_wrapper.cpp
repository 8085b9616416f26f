// The exported functions over the opaque voice handle.
#include "ttsengine.h"

#include "common/log.h"
#include "wrapper/acoustic_container.h"
#include "wrapper/model_file.h"
#include "wrapper/stage_factory.h"
#include "wrapper/tts_hmmmodel.h"
#include "wrapper/tts_nnmodel.h"

#include <exception>
#include <memory>

namespace {

constexpr const char* kKernelVersion = "20190221";

// The cast is valid because addNewModelFromBuffers hands out a pointer to the base class; a
// pointer to a derived class must not be turned into a handle directly.
tts::TTSBaseModel* voiceOf(void* handle) { return static_cast<tts::TTSBaseModel*>(handle); }

bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }  // false for NaN

// Runs body; an exception becomes `fallback` after a progress line, so that none leaves the library.
template <class R, class F>
R guarded(const char* what, R fallback, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        TTS_LOG("%s failed: %s", what, e.what());
    } catch (...) {
        TTS_LOG("%s failed", what);
    }
    return fallback;
}

template <class F>
void guardedVoid(const char* what, F&& body) noexcept {
    // guarded needs a result to return, so the body is wrapped to give a 0 that nobody reads.
    guarded(what, 0, [&] {
        body();
        return 0;
    });
}

// Any type other than kNeural becomes an HMM voice, which is why addNewModelFromBuffers turns
// unknown types away before coming here.
std::unique_ptr<tts::TTSBaseModel> newVoice(uint8_t modelType, std::shared_ptr<const tts::StageFactory> stages) {
    if (modelType == tts::container::kNeural) return std::make_unique<tts::TTSNNModel>(std::move(stages));
    return std::make_unique<tts::TTSHMMModel>(std::move(stages));
}

// The library's stages, with a front end that reads the front model in place when it is given these
// bytes: the factory, and with it the bytes, lives as long as the voice (whose finalize drops the
// front end before the factory goes).
std::shared_ptr<const tts::StageFactory> stagesLending(std::shared_ptr<const tts::ByteBuffer> front) {
    // A copy is changed, so the lending front end belongs to this one voice and the registered
    // factory stays as it was.
    auto stages = std::make_shared<tts::StageFactory>(*tts::registeredStages());
    if (!stages->frontEnd || !front || front->empty()) return stages;
    stages->frontEnd = [front, inner = stages->frontEnd](tts::FrontEndKind kind, tts::Cursor model, char language) {
        // Only a cursor over exactly the lent bytes is marked as retained; any other model reaches
        // the inner front end unmarked.
        if (model.begin() == front->data() && model.size() == front->size()) model.markRetained();
        return inner(kind, model, language);
    };
    return stages;
}

// Creates and loads a voice; null (the voice finalized and destroyed) when the load fails.
std::unique_ptr<tts::TTSBaseModel> openVoice(const char* front, long frontLength, const tts::container::Header& header,
                                             std::shared_ptr<const tts::StageFactory> stages = tts::registeredStages()) {
    auto voice = newVoice(header.modelType, std::move(stages));
    const int status = voice->init(front, frontLength, header.modelData.data(), static_cast<long>(header.modelData.size()),
                                   header.language, std::string(header.information));
    // init can fail after some parts have come up, such as a neural voice whose vocoder runs but
    // whose front end did not load, so the voice is finalized before it is destroyed.
    if (status != 0) {
        voice->finalize();
        return nullptr;
    }
    return voice;
}

}  // namespace

namespace {

// A container can be well formed and still hold a model that does not load, so after the format
// check a voice is really loaded, without a front model, and discarded. The check therefore costs
// as much time and memory as loading the acoustic model.
int checkContainer(char* buffer, long length) {
    if (!buffer || length < 0) return tts::container::kBadInformation;
    tts::container::Header header;
    const int code = tts::container::validate(std::string_view(buffer, static_cast<size_t>(length)), header);
    if (code != tts::container::kGood) return code;
    auto voice = openVoice(nullptr, 0, header);
    if (!voice) return tts::container::kLoadFailed;
    voice->finalize();
    return tts::container::kGood;
}

// The information is a 32-bit byte count followed by that many bytes. A count of 20 with 10 bytes
// left, a negative count or a buffer too short for the count gives the emptyInformation() text.
std::string informationOf(char* buffer, long length) {
    tts::Cursor c(buffer, length > 0 ? static_cast<size_t>(length) : 0);
    const int32_t n = c.i32();
    if (!c.ok() || n < 0 || static_cast<size_t>(n) > c.remaining()) return std::string(tts::container::emptyInformation());
    return std::string(c.bytes(static_cast<size_t>(n)));
}

// stages: the factory the voice is made with (the registered one, or one that lends the front model).
void* addNewModelFromBuffers(char* front, long frontLength, char* acoustic, long acousticLength,
                             std::shared_ptr<const tts::StageFactory> stages = tts::registeredStages()) {
    tts::container::Header header;
    // The null and sign tests come first because the length is cast to an unsigned size for the
    // view.
    if (!acoustic || acousticLength < 0 ||
        !tts::container::readHeader(std::string_view(acoustic, static_cast<size_t>(acousticLength)), header)) {
        TTS_LOG("acoustic model container is too short for its own header");
        return nullptr;
    }
    TTS_LOG("information %s", std::string(header.information).c_str());
    TTS_LOG("modelType language %d %c", header.modelType, header.language);
    if (header.modelType != tts::container::kNeural && header.modelType != tts::container::kHmm) {
        TTS_LOG("unknown model type %d", header.modelType);
        return nullptr;
    }
    // A null front means that there is no front model, so its length is taken as 0 whatever the
    // caller passed.
    auto voice = openVoice(front, front ? frontLength : 0, header, std::move(stages));
    if (!voice) {
        TTS_LOG("voice cannot be loaded");
        return nullptr;
    }
    // Ownership passes to the caller, who gives it back through finalize.
    return voice.release();
}

void* addNewModelFromFiles(char const* frontPath, char const* acousticPath) {
    // The front model is read during the load where the page cache holds it, and the models copy what
    // they keep; a file that cannot be mapped is read whole instead.
    tts::MappedFile mapped;
    std::shared_ptr<tts::ByteBuffer> front;
    if (!mapped.map(frontPath)) {
        front = std::make_shared<tts::ByteBuffer>();
        if (!tts::readModelFile(frontPath, *front)) {
            TTS_LOG("Failed to open front model file [%s]", frontPath ? frontPath : "");
            return nullptr;
        }
    }
    // This buffer is freed when the function returns, so the loaded voice must not refer to it
    // afterwards.
    tts::ByteBuffer acoustic;
    if (!tts::readModelFile(acousticPath, acoustic)) {
        TTS_LOG("Failed to open acoustic model file [%s]", acousticPath ? acousticPath : "");
        return nullptr;
    }
    // An unset front means that the mapping succeeded. mapped is a local and lasts until the load
    // has returned.
    if (!front) {
        // The cast only suits the char* parameter; openVoice takes the front model as const again.
        return addNewModelFromBuffers(const_cast<char*>(mapped.bytes().data()), static_cast<long>(mapped.bytes().size()),
                                      acoustic.data(), static_cast<long>(acoustic.size()));
    }
    // Bytes read for this voice alone: it keeps them and reads them in place instead of copying them.
    // An empty front file still names a front model; only a missing buffer means "none".
    char none = 0;
    return addNewModelFromBuffers(front->empty() ? &none : front->data(), static_cast<long>(front->size()),
                                  acoustic.data(), static_cast<long>(acoustic.size()), stagesLending(front));
}

}  // namespace

// Returns a container code: kGood, the code of the failed check, or kLoadFailed when the load
// fails or throws.
int checkModelFile(char* buffer, long length) {
    return guarded("checkModelFile", static_cast<int>(tts::container::kLoadFailed),
                   [&] { return checkContainer(buffer, length); });
}

std::string getModelFileInformation(char* buffer, long length) {
    return guarded("getModelFileInformation", std::string(tts::container::emptyInformation()),
                   [&] { return informationOf(buffer, length); });
}

void* addNewModel(char* front, long frontLength, char* acoustic, long acousticLength) {
    return guarded("addNewModel", static_cast<void*>(nullptr),
                   [&] { return addNewModelFromBuffers(front, frontLength, acoustic, acousticLength); });
}

// Returns null when a file cannot be read, the container is not accepted, the load fails or an
// exception is thrown; the log tells which.
void* addNewModel(char const* frontPath, char const* acousticPath) {
    return guarded("addNewModel", static_cast<void*>(nullptr),
                   [&] { return addNewModelFromFiles(frontPath, acousticPath); });
}

// len is the capacity in bytes on entry and the bytes written on return. With a neural voice, the
// text is passed once, and further chunks are fetched with a null or empty text until len comes
// back below the capacity.
void synthesis(void* handle, char const* text, char* out, int& len) {
    const int capacity = len;
    len = 0;
    if (!handle || !out) return;
    guardedVoid("synthesis", [&] {
        int n = capacity;
        // The voice works on a copy of the capacity, so len is still 0 if it throws, and the
        // caller does not take a partly filled buffer for sound.
        voiceOf(handle)->synthesis(text, out, n);
        len = n;
    });
}

// len is handled as in synthesis. times goes straight to the voice, so after a failure or a chunk
// without new labels it can still hold the values of an earlier call.
void synthesis_align(void* handle, char const* text, char* out, int& len, int units, std::vector<float>& times) {
    const int capacity = len;
    len = 0;
    if (!handle || !out) return;
    guardedVoid("synthesis_align", [&] {
        int n = capacity;
        voiceOf(handle)->synthesis_align(text, out, n, units, times);
        len = n;
    });
}

float getTotalTime(void* handle) {
    if (!handle) return 0.0f;
    return guarded("getTotalTime", 0.0f, [&] { return voiceOf(handle)->getTotalTime(); });
}

// Takes back the ownership given out by addNewModel, so the handle must not be used again, not
// even for a second finalize. The two steps are guarded separately: the voice is destroyed even
// when its finalize throws.
void finalize(void* handle) {
    if (!handle) return;
    std::unique_ptr<tts::TTSBaseModel> voice(voiceOf(handle));
    guardedVoid("finalize", [&] { voice->finalize(); });
    guardedVoid("finalize", [&] { voice.reset(); });
}

std::string getInformation(void* handle) {
    if (!handle) return std::string();
    return guarded("getInformation", std::string(), [&] { return voiceOf(handle)->getInformation(); });
}

std::string getKernelVersion() { return kKernelVersion; }

float getSpeed(void* handle) { return handle ? voiceOf(handle)->speed : 0.0f; }

// A value outside 0.7 to 1.3 is ignored. A neural voice holds a new speed back until its next
// text, so setting 1.2 while 1.0 is in use still returns 1.0.
float setSpeed(void* handle, float value) {
    if (!handle) return 0.0f;
    tts::TTSBaseModel* voice = voiceOf(handle);
    if (within(value, 0.7f, 1.3f)) voice->setSpeed(value);
    return voice->speed;
}

float getVolume(void* handle) { return handle ? voiceOf(handle)->volume : 0.0f; }

// Values from 0 to 2 are taken; 2.5 leaves the volume unchanged and returns the current one. A
// neural voice works the volume into its vocoder settings when a text starts, so a change between
// chunks waits for the next text.
float setVolume(void* handle, float value) {
    if (!handle) return 0.0f;
    tts::TTSBaseModel* voice = voiceOf(handle);
    if (within(value, 0.0f, 2.0f)) voice->volume = value;
    return voice->volume;
}

float getReverbVolume(void* handle) { return handle ? voiceOf(handle)->reverbVolume : 0.0f; }

// Stores and returns the value as given, with no range applied.
float setReverbVolume(void* handle, float value) {
    if (!handle) return 0.0f;
    voiceOf(handle)->reverbVolume = value;
    return value;
}

int getMulPitch(void* handle) { return handle ? voiceOf(handle)->mulPitch : 0; }

// Takes whole steps from -5 to 5, and anything else leaves the pitch as it was. In the neural
// voice one step changes the pitch factor by 0.3 / 5 = 0.06 before the model's scale.
int setMulPitch(void* handle, int value) {
    if (!handle) return 0;
    tts::TTSBaseModel* voice = voiceOf(handle);
    if (value >= -5 && value <= 5) voice->mulPitch = value;
    return voice->mulPitch;
}

float getAddPitch(void* handle) { return handle ? voiceOf(handle)->addPitch : 0.0f; }

// Both limits are included, and a value outside them returns the setting still in force.
float setAddPitch(void* handle, float value) {
    if (!handle) return 0.0f;
    tts::TTSBaseModel* voice = voiceOf(handle);
    if (within(value, -50.0f, 50.0f)) voice->addPitch = value;
    return voice->addPitch;
}

// A null handle or an exception gives 0 here but 1 in addWord and buildDict, so the three results
// cannot be tested in the same way.
int clearUserDict(void* handle) {
    if (!handle) return 0;
    return guarded("clearUserDict", 0, [&] { return voiceOf(handle)->clearUserDict(); });
}

int addWord(void* handle, char* text) {
    if (!handle) return 1;
    return guarded("addWord", 1, [&] { return voiceOf(handle)->addWord(text); });
}

int buildDict(void* handle) {
    if (!handle) return 1;
    return guarded("buildDict", 1, [&] { return voiceOf(handle)->buildDict(); });
}

// A neural voice passes its echo settings to the vocoder when a text starts, so a call between two
// chunks does not reach the running utterance through that path.
void addEcho(void* handle, float delay, float gain) {
    if (!handle) return;
    guardedVoid("addEcho", [&] { voiceOf(handle)->addEcho(delay, gain); });
}

void resetEcho(void* handle) {
    if (!handle) return;
    guardedVoid("resetEcho", [&] { voiceOf(handle)->resetEcho(); });
}

// Gives -1 for a null handle or an exception. A neural voice also gives -1 when the file cannot be
// opened and 1 otherwise, while an HMM voice gives 1 without opening anything. The null test is
// needed because a std::string cannot be built from a null pointer.
int setDebugFile(void* handle, char const* path) {
    if (!handle) return -1;
    return guarded("setDebugFile", -1, [&] { return voiceOf(handle)->set_debug_file(path ? path : ""); });
}

// dir is this call's own copy, so it can be moved on to the voice without touching the caller's
// string.
void setTraceDir(void* handle, std::string dir) {
    if (!handle) return;
    guardedVoid("setTraceDir", [&] { voiceOf(handle)->setTraceDir(std::move(dir)); });
}
