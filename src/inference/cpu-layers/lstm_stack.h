// A stack of N LSTMs run as a pipeline over time: each sub-LSTM has its own worker thread for the
// layer's whole life, and sub-LSTM k computes frame t as soon as sub-LSTM k - 1 has produced it.
// The results equal the same LSTMs run one after the other, bit for bit.
//
// Each sub-LSTM takes the block road of LstmCore when its weights could be laid out: the frames its
// input holds when it looks (all of the call for sub-LSTM 0, what the previous worker has produced
// so far for the others, at most LstmCore::kSubSteps) have their input half multiplied in one
// matrix-matrix product, then each frame its recurrent half and cell update. Input sums depend on
// their own frame only, so how the frames fall into these pieces changes no bit.
//
// Hand-over: the calling thread writes a worker's work (input shape, pending frames, idle flag) or a
// stop request under the worker's mutex and notifies its condition variable; `ready` (frames available
// to a sub-LSTM) and `idle` are atomics, stored with release and polled with acquire every 1 ms.
// MultiLstmLayer and ZoneoutMultiLstmLayer are this class with their own type id and step kernel.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "inference/cpu-layers/lstm_core.h"
#include "inference/layer.h"

// The record shared by the layer and one sub-LSTM's worker (owned through a pointer to this base).
struct LstmData {
    LstmData() = default;
    LstmData(const LstmData&) = delete;
    LstmData& operator=(const LstmData&) = delete;
    virtual ~LstmData() = default;
    DataDescriptor<float> weights;      // [K, G], freed once the codes exist
    DataDescriptor<float> bias;         // [G]
    // Sizes (core.in, core.h), time rows, gate scratch, codes and scales, the laid-out weights and
    // the carry (core.lastLen: frames of the previous call, -1 when there is nothing to carry).
    LstmCore core;
    DataDescriptor<float>* inTensor = nullptr;   // the frames this sub-LSTM reads
    DataDescriptor<float>** outSlot = nullptr;   // where it finds its output tensor
    std::atomic<int> ready{0};          // frames of the call available to it
    int pending = 0;                    // frames to process in the current call
    std::atomic<int>* nextReady = nullptr;  // `ready` of the next sub-LSTM
    bool running = true;
    std::atomic<bool> idle{false};
    std::mutex mtx;
    std::condition_variable cv;
    bool verbose = false;               // the worker's verbose lines
};

struct ZoneoutLstmData : LstmData {
    float zoneoutRate = 0.0f;
    float updateWeight = 1.0f;
};

void* lstm_infer_thread(LstmData* d);
void* lstm_infer_thread(ZoneoutLstmData* d);

constexpr int kMaxSubLstms = 16;

class LstmStackLayer : public Layer {
public:
    ~LstmStackLayer() override;
    // Buffer data: [float32 rate, zoneout only] int32 N, then per sub-LSTM [int32 h_k, not for the
    // last] and its LSTM data. Starts the workers; false on bad data or when a worker cannot start.
    bool FromBuf(tts::Cursor& cursor, char compressed) override;
    // Everything is loaded by loadFiles.
    bool FromFile(const char*) override { return true; }
    // Configuration form: hidden sizes (the last equal to outDim) and file prefixes; starts the workers.
    bool loadFiles(const std::vector<int>& dims, const std::vector<std::string>& names);
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;
    void Reset() override;

    int subCount() const { return static_cast<int>(subData.size()); }
    // Sub-LSTM k's state and weights; touch only between calls (tests put a sub-LSTM on the per-step
    // road by clearing its core's packedX).
    LstmCore& subCore(int k) { return subData[static_cast<size_t>(k)]->core; }
    float zoneoutRate = 0.0f;
    float updateWeight = 1.0f;

protected:
    LstmStackLayer(int layerType, bool zoneout, int in, int out, int batch, int maxLen);
    virtual void logSubLstm() = 0;
    virtual void logConfigForm() = 0;
    bool verbose_ = false;

private:
    bool addSub(int inK, int hK);
    bool finish();  // links the records and starts the workers
    void stop();

    bool zoneout_;
    int batch_, maxLen_;
    std::vector<std::unique_ptr<LstmData>> subData;
    std::vector<std::unique_ptr<DataDescriptor<float>>> intermediate_;
    std::vector<std::thread> threads;
    DataDescriptor<float>* callOut_ = nullptr;
};
