/*
 * Loads the neural voice and drives utterances through it. The front end and acoustic loaders run
 * side by side, and the vocoder starts once the acoustic loader has set the frame size. A call
 * with text resets the vocoder and the utterance state, starts the label pieces and runs the first
 * duration block. That call, and later ones without text, then draw chunks through getNextWav,
 * which pulls the remaining stages on demand. A chunk shorter than the capacity marks the end and
 * frees the utterance buffers.
 */
#include "wrapper/tts_nnmodel.h"

#include "common/log.h"
#include "wrapper/loader_guard.h"
#include "wrapper/wave_output.h"

#include <cblas.h>
#include <sys/time.h>

#include <cstring>
#include <system_error>
#include <thread>

namespace tts {

namespace {

// Header keys of the neural model data.
enum HeaderKey : int32_t { kAlpha = 0, kDurScale = 1, kVolumeScale = 2, kPitchScale = 3, kFrameSkip = 4, kDirectCepstrum = 5 };

// Only e, j and k pass through; any other code, such as 'x', selects the 'c' set.
char questionSetFor(char language) {
    return (language == 'e' || language == 'j' || language == 'k') ? language : 'c';
}

// Copies the bit pattern instead of casting a pointer, which would break the aliasing rules:
// 0x3F800000 gives 1.0.
float asFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

TTSNNModel::TTSNNModel() = default;

TTSNNModel::TTSNNModel(std::shared_ptr<const StageFactory> stages) : TTSBaseModel(std::move(stages)) {}

TTSNNModel::~TTSNNModel() {
    // finalize() normally did all of this; a voice destroyed without it must not leave threads running.
    if (vocoder) {
        // debugFile_ is declared after vocoder and so closes before the vocoder is destroyed;
        // detaching it first keeps the vocoder from holding a closed file.
        vocoder->setDebugFile(nullptr);
        vocoder->stop();
    }
}

int TTSNNModel::init(const char* front, long frontLength, const char* data, long dataLength, char languageCode,
                     std::string info) {
    information = std::move(info);
    language = languageCode;
    TTS_VLOG("blas num threads 1");
    // This setting belongs to OpenBLAS as a whole, so it holds for the process and not just for
    // this voice.
    openblas_set_num_threads(1);

    bool frontOk = false;
    bool modelOk = false;
    std::thread frontLoader([&] {
        frontOk = runLoader("front end loading", [&] { return init_text_model_from_buf_thread(this, front, frontLength); });
    });
    std::thread modelLoader;
    try {
        modelLoader = std::thread([&] {
            modelOk = runLoader("acoustic model loading", [&] { return init_nn_thread(this, data, dataLength); });
        });
    } catch (const std::system_error& e) {
        TTS_LOG("cannot start the acoustic model loader: %s", e.what());
        // Destroying a thread that is still joinable ends the program, and the front loader writes
        // to frontOk in this frame, so it must finish before the return.
        frontLoader.join();
        return 1;
    }
    modelLoader.join();
    // startVocoder passes on frameDim, which loadModelData sets, so it has to wait for the model
    // loader; the front end may still be loading meanwhile.
    const bool vocoderOk = modelOk && runLoader("vocoder start", [&] { return startVocoder(); });
    frontLoader.join();
    return (frontOk && modelOk && vocoderOk) ? 0 : 1;
}

bool TTSNNModel::startVocoder() {
    if (!stages().vocoder) {
        TTS_LOG("no vocoder is available in this build");
        return false;
    }
    vocoder = stages().vocoder();
    if (!vocoder || !vocoder->start(firstSegmentLength, vocoderThreads, frameDim)) {
        TTS_LOG("vocoder cannot be started");
        return false;
    }
    return true;
}

bool init_nn_thread(TTSNNModel* voice, const char* data, long dataLength) {
    return voice->loadModelData(data, dataLength);
}

// The order matters: the question count sizes the input buffers and the network shape, and the
// cursor must stand behind the header before the networks are read. The first step that fails
// returns false.
bool TTSNNModel::loadModelData(const char* data, long dataLength) {
    const StageFactory& factory = stages();
    if (!factory.questions) {
        TTS_LOG("no question set is available in this build");
        return false;
    }
    questions = factory.questions(questionSetFor(language));
    if (!questions || questions->count() <= 0) {
        TTS_LOG("question set for language %c cannot be built", questionSetFor(language));
        return false;
    }
    questionCount = questions->count();
    // An acoustic row is the q question answers plus 11 more floats, so 1286 questions give rows
    // of 1297.
    acousticInputDim = questionCount + 11;

    // A negative length becomes an empty range here, as the cast alone would turn it into a huge
    // size.
    Cursor cursor(data, dataLength > 0 ? static_cast<size_t>(dataLength) : 0);
    const int32_t records = cursor.i32();
    if (!cursor.ok()) {
        TTS_LOG("neural model data too short for its header");
        return false;
    }
    TTS_LOG("paranum %d", records);
    // Each record is a 32-bit key and 32 raw bits, taken as a float or an integer depending on the
    // key. Unknown keys are passed over. Checking the cursor in each round stops a record count
    // larger than the data.
    for (int32_t k = 0; k < records; ++k) {
        const int32_t key = cursor.i32();
        const uint32_t raw = cursor.u32();
        if (!cursor.ok()) {
            TTS_LOG("neural model header record %d lies past the model data", k);
            return false;
        }
        switch (key) {
            case kAlpha: TTS_LOG("new alpha %f", asFloat(raw)); break;
            case kDurScale: durScale = asFloat(raw); break;
            case kVolumeScale: volumeScale = asFloat(raw); break;
            case kPitchScale: pitchScale = asFloat(raw); break;
            case kFrameSkip:
                frameSkip = static_cast<int32_t>(raw);
                std::fprintf(stderr, "frameskip %d\n", frameSkip);
                break;
            case kDirectCepstrum: directCepstrum = static_cast<int32_t>(raw) == 1; break;
            default: break;
        }
    }

    if (!questions->compile()) {
        TTS_LOG("question set cannot be compiled");
        return false;
    }
    initMemAlloc();

    if (!factory.neuralModels) {
        TTS_LOG("no neural network reader is available in this build");
        return false;
    }
    NeuralModelShape shape;
    shape.flag = modelFlag;
    shape.batch = modelBatch;
    shape.blockLength = firstSegmentLength;
    shape.durationInputDim = questionCount;
    shape.acousticInputDim = acousticInputDim;
    // The networks begin where the header records ended, so their reader gets just the remaining
    // bytes.
    deepModel = factory.neuralModels(Cursor(cursor.here(), cursor.remaining()), shape);
    if (!deepModel) {
        TTS_LOG("duration and acoustic networks cannot be read");
        return false;
    }
    // Replaces the default of 48; the vocoder start and the slicing of the frame queue both depend
    // on it.
    frameDim = deepModel->acousticOutputDim();
    if (frameDim <= 0) {
        TTS_LOG("acoustic network has no output");
        return false;
    }
    resetEcho();
    return true;
}

// Needs questionCount and acousticInputDim. With the default lengths it makes 16 duration rows and
// 33 acoustic rows, while the stages copy in at most 16 and 32.
void TTSNNModel::initMemAlloc() {
    pendingSpeed = speed;
    TTS_LOG("%d", vocoderThreads);
    durationIn.assign(static_cast<size_t>(durationBlockLength) * questionCount, 0.0f);
    acousticIn.assign(static_cast<size_t>(firstSegmentLength + 1) * acousticInputDim, 0.0f);
}

void TTSNNModel::synthesis(const char* text, char* out, int& len) {
    try {
        synthesize(text, out, len);
    } catch (...) {
        // A stage failed in the middle of the utterance: drop it whole, so that no later call works on
        // half-updated buffers.
        releaseInterMemory();
        // With all counts back at zero, a later call without text finds readPos equal to
        // totalSamples and returns no bytes.
        vocoderData = VocoderData();
        labels.clear();
        pieces.clear();
        len = 0;
        throw;
    }
}

// A non-empty text starts a new utterance and drops what was left of the old one; a null or empty
// text continues the current one.
void TTSNNModel::synthesize(const char* text, char* out, int& len) {
    // The largest whole number of 16-bit samples in bytes: 4097 gives 4096, the same size that
    // getNextWav fills for a full chunk.
    const int capacity = len >= 2 ? len - (len % 2) : 0;
    if (text && *text) {
        TTS_LOG("start to do ta.");
        releaseInterMemory();
        speed = pendingSpeed;
        timeval start{};
        gettimeofday(&start, nullptr);
        TTS_LOG("current speed %f, current volume %f", speed, volume);
        vocoderVolume = volume * 0.5f * volumeScale;
        // A mulPitch of 2 gives 1 + 0.4 * 0.3 = 1.12, and the range -5 to 5 gives 0.7 to 1.3,
        // before the model's own scale.
        vocoderPitch = (1.0f + (static_cast<float>(mulPitch) / 5.0f) * 0.3f) * pitchScale;
        VocoderSettings settings;
        // Speed is already applied to the state durations in preDurNextBlock, so applying it here
        // would count it twice.
        settings.speed = 1.0f;
        settings.volume = vocoderVolume;
        settings.pitch = vocoderPitch;
        settings.directCepstrum = directCepstrum;
        settings.maxEchoDelay = maxEchoDelay;
        settings.rawGains = echoRawGains;
        settings.gains = echoGains;
        settings.delays = echoDelays;
        vocoder->reset(settings);

        vocoderData = VocoderData();
        // Zero tells preDurNextBlock that its next block is the utterance's first, which restarts
        // the frame and sample counts.
        labelsDone = 0;
        TTS_VLOG("synthesize %s, language = %c", text, language);
        TTS_LOG("synthesize [%s], language = %c", text, language);
        labels.clear();
        // A long text is analysed piece by piece as the duration stage reaches it: the first chunk
        // waits only for the first piece.
        pieces.start(frontEnd.get(), text, language, alignNext_);
        alignNext_ = false;
        const bool spoken = pieces.reach(0);
        TTS_LOG("Finish doing ta.");

        if (!spoken) {
            // One silent sample.
            vocoderData.samples.assign(1, 0);
            // No frames are pending, so getNextWav goes to its final branch and returns this
            // sample as 2 bytes.
            vocoderData.totalSamples = 1;
            vocoderData.writePos = 1;
        } else {
            // The one-hot rows are made block by block (preDurNextBlock): rows for the whole text
            // would take q floats per label at once, gigabytes for a long text.
            if (!questions->compiled()) questions->compile();
            deepModel->durationNet().reset();
            timeval now{};
            gettimeofday(&now, nullptr);
            TTS_VLOG("initial: text %f", getTimeLen(start, now));
            preDurNextBlock();
        }
    }
    getNextWav(out, len, vocoderData);
    // A rest that fills the capacity exactly does not count as the end; the next call then returns
    // 0 bytes and frees the buffers.
    if (len < capacity) {
        releaseInterMemory();
        TTS_LOG("finishing synthesizing, release inter memory.");
    }
}

// Spreads the time of the labels that passed the duration stage during this call evenly over their
// units: 48 new frames of 5 ms over 4 units give 0.06 s each.
void TTSNNModel::synthesis_align(const char* text, char* out, int& len, int units, std::vector<float>& times) {
    if (text && *text) {
        alignLabels = 0;
        alignUnits = 0;
        // totalFrames includes the dropped leading frames, which are never heard, so the first
        // unit's time starts after them.
        alignFrames = droppedFrames;
        alignNext_ = true;
    }
    synthesis(text, out, len);
    const int64_t d = labelsDone - alignLabels;
    const int64_t n = pieces.known();
    // A chunk served from frames already planned brings no new labels, and times stays as the
    // caller passed it.
    if (d <= 0 || n <= 0) return;
    int k = 0;
    // The duration stage always looks one block ahead, so labels remain exactly while some are known
    // beyond labelsDone or the text is not yet used up.
    if (labelsDone < n || !pieces.done()) {
        // The units of a piece go with its share of the text (all of them for a text spoken whole).
        k = static_cast<int>(static_cast<float>(units) * pieces.share(alignLabels, labelsDone));
    } else {
        // The last labels take all units not yet given out, which makes up for the fractions cut
        // off before: of 10 units with 3 and 3 given, 4 remain.
        k = units - alignUnits;
    }
    times.clear();
    if (k > 0) {
        const float v = static_cast<float>(vocoderData.totalFrames - alignFrames) * vocoder->secondsPerFrame() /
                        static_cast<float>(k);
        times.assign(static_cast<size_t>(k), v);
    }
    alignFrames = vocoderData.totalFrames;
    alignLabels = labelsDone;
    alignUnits += k;
}

// The total grows with each duration block, so until the text is used up it covers only the labels
// done so far.
float TTSNNModel::getTotalTime() { return static_cast<float>(static_cast<double>(vocoderData.totalSamples) / 16000.0); }

void TTSNNModel::closeDebugFile() {
    if (vocoder) vocoder->setDebugFile(nullptr);
    debugFile_.reset();
}

// The old file is closed before the new one is opened, so a failed open leaves no debug file set.
int TTSNNModel::set_debug_file(std::string path) {
    closeDebugFile();
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        std::fprintf(stderr, "error open %s\n", path.c_str());
        return -1;
    }
    debugFile_.reset(f);
    if (vocoder) vocoder->setDebugFile(f);
    return 1;
}

// pieces was given a raw pointer to the front end, so it is cleared before the front end goes.
void TTSNNModel::finalize() {
    closeDebugFile();
    if (vocoder) vocoder->stop();
    pieces.clear();
    frontEnd.reset();
    deepModel.reset();
    releaseInterMemory();
}

}  // namespace tts
