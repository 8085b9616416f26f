// The stages a voice drives, each behind a narrow interface.
//
// A voice object holds its front end, question set, networks, vocoder or HMM engine only through these
// interfaces; they are created through the stage factory (stage_factory.h). Every stage instance
// belongs to one voice and is used by one thread at a time (the voice's loader thread while loading,
// the caller's thread afterwards), so implementations need no locking of their own, except around
// state they share with other instances.
//
// None of these operations may let an exception escape into the voice on the synthesis path; the
// voice catches exceptions at its loader threads and at every exported function, but a stage that
// throws in the middle of an utterance leaves that utterance cut short.
#pragma once

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tts {

// The length in bytes past which a cutter ends a piece at its last clause mark, or failing that at a
// character boundary, instead of waiting for the end of its sentence.
inline constexpr size_t kLongPiece = 4096;

// Cuts the text of one utterance into the pieces that a front end analyses one after another.
class TextCutter {
public:
    virtual ~TextCutter() = default;
    // The length in bytes (at least 1) of the next piece of `rest`, the part of the utterance's text not
    // yet cut; rest.size() takes it all.
    virtual size_t next(std::string_view rest) = 0;
};

// Text to full-context labels, with the word segmenter's user dictionary where the front end has one.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Replaces the content of `labels` with one full-context label per phone of the UTF-8 `text`
    // (plain text, or SSML where the front end reads it), in utterance order. `language` is the
    // voice's language code. A text with nothing to speak leaves `labels` empty.
    virtual void analyze(const std::string& text, char language, std::vector<std::string>& labels) = 0;

    // Piece by piece: a cutter of `text` into pieces that this front end analyses one after another
    // into the labels that each gets inside the whole text, once appendPiece has joined them. Null (the
    // default) keeps the text whole: a front end whose labels count over the whole utterance, or a
    // text that it cannot cut safely.
    virtual std::unique_ptr<TextCutter> cutter(std::string_view text, char language) const {
        (void)text;
        (void)language;
        return nullptr;
    }
    // Puts the labels of the next piece (`piece`, which may be left empty) after `labels`, the labels of
    // the text before it, as the analysis of the whole text would join them. The default appends.
    virtual void appendPiece(std::vector<std::string>& labels, std::vector<std::string>& piece) const {
        labels.insert(labels.end(), std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
        piece.clear();
    }
    // True when appendPiece may rewrite any label of the piece before the one it joins (always keeping
    // their number), not only the last: the labels of a piece are then final only once the piece after
    // it has been joined, or the text has no more. False (the default): only the last label may change.
    virtual bool rewritesPieceBefore() const { return false; }

    // User dictionary. Front ends without one (Japanese, Korean) keep these defaults, which do nothing.
    // addWords takes one line of words; buildUserDict builds the dictionary from the words added since
    // the last clearUserDict and switches its use on.
    virtual void clearUserDict() {}
    virtual void addWords(const std::string& line) { (void)line; }
    virtual void buildUserDict() {}
};

// A compiled question set: one 0/1 feature per question, answered against a full-context label.
class QuestionSet {
public:
    virtual ~QuestionSet() = default;

    // Number of questions q: the width of a one-hot row. Fixed for the life of the set.
    virtual int count() const = 0;
    // True once compile() has run.
    virtual bool compiled() const = 0;
    // Compiles the questions into their matching tables; false when the set cannot be compiled (it then
    // stays uncompiled).
    virtual bool compile() = 0;
    // Writes labels.size() rows of count() floats into `rows` (room provided by the caller), in label
    // order: element k of a row is 1.0 when question k holds for that label, else 0.0. Allocates nothing.
    virtual void oneHot(const std::vector<std::string>& labels, float* rows) = 0;
};

// One network (duration or acoustic). Recurrent state carries over from one forward() to the next
// until reset().
class NeuralNetwork {
public:
    virtual ~NeuralNetwork() = default;

    virtual void reset() = 0;
    // Runs the network on `rows` input rows of the network's input width, stored consecutively at
    // `input` (read only during the call). Returns `rows` output rows of the network's output width;
    // the memory stays the network's and is valid until the next forward() or reset().
    virtual const float* forward(const float* input, int rows) = 0;
};

// The shape for which a neural model is built: the two leading integers the model takes unchanged,
// the block length its buffers are sized for, and the input widths of both networks (q and q + 11).
struct NeuralModelShape {
    int flag = 0;
    int batch = 1;
    int blockLength = 32;
    int durationInputDim = 0;
    int acousticInputDim = 0;
};

// The duration and acoustic networks of a neural voice, with the two row builders between them.
class NeuralModels {
public:
    virtual ~NeuralModels() = default;

    // Duration network: 6 floats per label (the phone's duration in frames, then five state weights).
    virtual NeuralNetwork& durationNet() = 0;
    // Acoustic network: one acoustic frame of acousticOutputDim() floats per input row.
    virtual NeuralNetwork& acousticNet() = 0;
    virtual int acousticOutputDim() const = 0;

    // Resizes `durations` to 5 x n state durations (frames, at least 1 each) from the n duration rows at
    // `out`, with the phone durations scaled by `scale`. May change the rows (a single row's weights).
    virtual void stateDurations(float* out, std::vector<int>& durations, int n, float scale) = 0;
    // Replaces `rows` with one acoustic input row per frame of the n labels whose one-hot rows are at
    // `oneHot` and whose state durations are `durations` (5 per label); returns the number of frames
    // (the sum of the durations).
    virtual int acousticInput(const float* oneHot, int n, const std::vector<int>& durations,
                              std::vector<float>& rows) = 0;
};

// Per-utterance settings of the streaming vocoder.
struct VocoderSettings {
    float speed = 1.0f;
    float volume = 1.0f;
    float pitch = 1.0f;
    // The spectral part of a frame is a direct cepstrum to be converted as such; otherwise it is a
    // mel-cepstrum.
    bool directCepstrum = false;
    int maxEchoDelay = 0;
    std::vector<float> rawGains;
    std::vector<float> gains;
    std::vector<int> delays;
};

// Acoustic frames to 16-bit PCM, with worker threads of its own between start() and stop().
class StreamingVocoder {
public:
    virtual ~StreamingVocoder() = default;

    // Allocates the frame buffers and starts the worker threads; false when it cannot.
    virtual bool start(int blockFrames, int workers, int frameDim) = 0;
    // Starts an utterance: takes the settings and discards pending frames and samples.
    virtual void reset(const VocoderSettings& settings) = 0;
    // Takes n frames (frameDim floats each) and appends to `pcm` every sample it can produce so far;
    // with `last` set it flushes the utterance.
    virtual void pushAndGet(const float* frames, int n, std::vector<short>& pcm, bool last) = 0;
    // File for trace lines (appended, flushed line by line); null switches the trace off. The file
    // stays the caller's.
    virtual void setDebugFile(FILE* file) = 0;
    // Stops and joins the worker threads and frees the buffers. Runs before the vocoder is destroyed;
    // running it twice is harmless.
    virtual void stop() = 0;
    // Seconds of speech per frame (0.005 for 5 ms frames) and the frame period in milliseconds.
    virtual float secondsPerFrame() const = 0;
    virtual float framePeriodMs() const = 0;
};

// The HMM engine of an HMM voice: decision trees, parameter generation and waveform generation.
class HmmEngine {
public:
    virtual ~HmmEngine() = default;

    // The voice data's base volume, a factor of every sample.
    virtual float baseVolume() const = 0;
    // Starts an utterance: clears the waveform generator's filter buffer and its two counters.
    virtual void beginUtterance() = 0;
    // Synthesises labels first..last (both included). `speed` becomes the engine's speech speed when
    // 0 < speed <= 10, otherwise the normal speed stays. Returns the segment's samples (on the scale of
    // 16-bit PCM) and sets `count`; the memory stays the engine's and is valid until refresh().
    virtual const float* synthesize(const std::vector<std::string>& labels, int first, int last, float speed,
                                    int& count) = 0;
    // Counts one more synthesised segment.
    virtual void segmentDone() = 0;
    // Per-segment trace hook, with the trace file prefix and the utterance's volume factor.
    virtual void writeLog(const std::string& prefix, float volume) = 0;
    // Clears the per-segment state so that the next synthesize() starts from empty sets.
    virtual void refresh() = 0;
    // Releases the model set and the generator's buffers; running it twice is harmless.
    virtual void release() = 0;
};

}  // namespace tts
