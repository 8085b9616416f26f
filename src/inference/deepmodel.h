// inference::DeepModel: a voice's duration and acoustic networks and the arithmetic between them.
//
// The duration network maps each phone's question row (q floats) to 6 floats: the phone's length in
// frames and the relative weights of its 5 states. genDurRes turns them into frame counts per state;
// genSingleAcoIndata expands the phones into one acoustic input row of q + 11 floats per 5 ms frame:
//   [0, q)        the phone's question row
//   q .. q+4      one-hot of the state
//   q+5, q+6      position in the state, forward and backward: j/(d-1), (d-1-j)/(d-1); 0 when d = 1
//   q+7, q+8      position in the phone, forward and backward: f/(D-1), (D-1-f)/(D-1); 0 when D = 1
//   q+9, q+10     the state's and the phone's length in frames
// The model does not run the block-wise networks itself: its users take them with getDurNet and
// getAcoNet. The whole-utterance inference (doInference and friends) runs both over batches of
// utterances.
#pragma once

#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/interface/xlab_record.h"
#include "inference/data_descriptor.h"
#include "inference/inference_net.h"

namespace inference {

// Most frames one state may last (10 s). Longer predictions are clamped.
constexpr int kMaxStateFrames = 2000;

// The context records of a batch's utterances, as the driver's ta gives them: (*xlabs)[i][j] belongs
// to phone j of utterance i. The duration pass reads three texts of each: ssml_rate, a factor on the
// phone's length (empty when none); ssml_break_time, seconds of a break (empty or "medium" when none
// given), taken by the pause phones "sil", "pau", "eng_sil" and "eng_sp"; and the phone's name.
using ContextRecords = std::vector<std::vector<front::Xlab>>;

class DeepModel {
public:
    // From the neural model data behind its header: the duration network's buffer, then the
    // acoustic network's. len is only logged. ok() tells whether both networks loaded, with input
    // widths durIndim and acoIndim and a duration output of 6 floats per phone.
    DeepModel(int flag, int batch, int length, const char* buf, long len, int durIndim, int acoIndim);
    // The same from a cursor, which is left behind the acoustic network (failed on a damaged buffer).
    DeepModel(int flag, int batch, int length, tts::Cursor& cursor, int durIndim, int acoIndim);
    // From two configuration directories.
    DeepModel(int flag, int batch, int length, const char*& durDir, const char*& acoDir, int durIndim, int acoIndim);
    // From a file holding both network buffers back to back.
    DeepModel(int flag, int batch, int length, const char*& path, int durIndim, int acoIndim);
    DeepModel(const DeepModel&) = delete;
    DeepModel& operator=(const DeepModel&) = delete;
    ~DeepModel() = default;

    bool ok() const { return ok_; }
    InferenceNet* getDurNet() { return &durNet; }
    InferenceNet* getAcoNet() { return &acoNet; }
    int getAcoIndim() const { return acoNet.getInDim(); }
    int getAcoOutdim() const { return acoNet.getOutDim(); }
    // traceDir becomes dir + "/".
    void setTraceDir(const char* dir);

    // Frame counts per state for n phones: durs gets 5n entries; when n is 1 the state weights
    // out[1..5] are first set to 5. For phone i, g = out[6i] / (sum of its 5 weights) * factor and
    // state s gets round(g * out[6i+s]) (halves away from zero), at least 1 and at most
    // kMaxStateFrames. A weight sum that is not a positive finite number splits the phone equally.
    // rows is not read.
    void genDurRes(float* out, std::vector<int>& durs, int n, float* rows, float factor);
    // One acoustic input row per frame for n phones (question rows `rows`, 5 durations per phone);
    // buf receives a new[] array the caller releases with delete[], frames its row count. n < 1 gives
    // no rows (buf null); negative durations count as 0.
    void genSingleAcoIndata(float*& buf, int& frames, int& n, float* rows, std::vector<int>& durs);
    // Only every step-th frame (frames 0, step, 2 step, ...; F / step rows).
    void genSingleAcoIndataWithStep(float*& buf, int& frames, int& n, float* rows, std::vector<int>& durs, int step);
    // Batch forms: bufs receives one new[] array per utterance (and the pointer array itself, new[]).
    void genAcoIndata(float**& bufs, std::vector<int>& frames, std::vector<int>& counts, float** rows,
                      std::vector<std::vector<int>>& durs);
    // An utterance with a non-null given[u] brings its own rows (a copy; size / (q + 11) frames).
    void genAcoIndata(float**& bufs, std::vector<int>& frames, std::vector<int>& counts, float** rows,
                      std::vector<std::vector<int>>& durs, std::vector<std::vector<float>*>& given);
    void genAcoIndataWithStep(float**& bufs, std::vector<int>& frames, std::vector<int>& counts, float** rows,
                              std::vector<std::vector<int>>& durs, int step);
    // n records of 4 float32: mean is the first, std the fourth. False when the file cannot be read.
    bool load_std_file(std::string path, float*& mean, float*& std, int n);

    // Whole-utterance inference (see whole_utterance.cpp). xlabs, when given, holds at most one list
    // per utterance, each read up to the utterance's phone count.
    void doDurInference(float**& rows, std::vector<int>& lens, std::vector<std::vector<int>>& durations,
                        std::vector<float> factors, ContextRecords* xlabs);
    void doDurInference(float**& rows, std::vector<int>& lens, std::vector<std::vector<int>>& durations,
                        float factor, ContextRecords* xlabs);
    void doInference(float**& rows, std::vector<int>& lens, std::vector<std::vector<float>>& results, float factor,
                     float*** acoRows, std::vector<int>* acoFrames, ContextRecords* xlabs);
    void doInference(float**& rows, std::vector<int>& lens, std::vector<std::vector<float>>& results, float factor,
                     std::vector<std::vector<float>*>& given, float*** acoRows, std::vector<int>* acoFrames);
    void doPredictDur(float* rows, int n, int* durations, std::string prefix);
    void doPredictAco(std::vector<std::string>& labels, float*& rows, int*& durations, std::vector<float>& output,
                      std::string prefix);

    int durIndim = 1286;
    int acoIndim = 1297;
    int acoOutdim = 48;
    int dropFrames = 16;
    DataDescriptor<float> durInput;
    DataDescriptor<float> acoInput;
    InferenceNet acoNet;
    InferenceNet durNet;
    int stateNum = 5;
    int batch = 0;
    int length = 0;
    std::string traceDir;
    int dumpCount = 0;

private:
    void loadFromCursor(tts::Cursor& cursor);
    // The rows of doPredictAco: as genSingleAcoIndata, with plain divisions for the state positions.
    void predictRows(float*& buf, int& frames, int n, const float* rows, const std::vector<int>& durs);
    bool allocateInputs();
    std::vector<char> fileBuf_;
    bool ok_ = false;
};

// The member computations without a model.
void genDurRes(float* out, std::vector<int>& durs, int n, float* rows, float factor);
// states must be 5 and width q + 11.
void genSingleAcoIndata(int states, int width, int q, float*& buf, int n, float* rows, std::vector<int>& durs,
                        int& frames);

// Runs one network over a batch of utterances in lockstep, segLen rows at a time, carrying the
// recurrent state from segment to segment; results[i] receives lens[i] rows of the net's output.
void doBatchInference(float**& rows, std::vector<int>& lens, std::vector<std::vector<float>>& results,
                      InferenceNet& net, DataDescriptor<float>& input, int margin, int segLen);

}  // namespace inference
