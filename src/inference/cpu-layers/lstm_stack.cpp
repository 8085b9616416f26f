/*
 * Runs a chain of LSTMs as a pipeline, with one worker thread for each. Loading builds the
 * sub-LSTMs, links each output to the next one's input tensor and starts the workers, which must
 * be idle before the first call. A call hands every worker its frame count under that worker's
 * lock and then polls until all are idle again. Within a call a worker waits on its ready counter,
 * copies the new frames into its time rows, runs the steps, writes the outputs into the next input
 * tensor and raises the next counter, so later sub-LSTMs start before earlier ones finish.
 */
#include "inference/cpu-layers/lstm_stack.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include "common/log.h"
#include "inference/compressed_block.h"
#include "inference/cpu-layers/lstm_core.h"
#include "inference/cpu-layers/lstm_kernels.h"
#include "inference/net_limits.h"

namespace {

// Frame counters and idle flags are polled with this sleep; the condition variable only wakes a
// worker for a new call.
void pollSleep() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Copies frames t0 .. t0 + n - 1 of every batch row from the input tensor into the time rows.
void copyInputs(LstmData* d, int B, int T, int t0, int n) {
    const LstmCore& c = d->core;
    const int in = c.in, rw = c.rowWidth();
    for (int b = 0; b < B; ++b)
        for (int t = t0; t < t0 + n; ++t)
            std::memcpy(c.state.data + (static_cast<long>(b) * T + t) * rw,
                        d->inTensor->data + (static_cast<long>(b) * T + t) * in, sizeof(float) * in);
}

// Copies h_t of every batch row from the time rows into the output tensor.
void copyOutput(LstmData* d, DataDescriptor<float>* out, int B, int T, int t) {
    const LstmCore& c = d->core;
    const int in = c.in, h = c.h, rw = c.rowWidth();
    // Step t leaves its output in time row t + 1, hence the extra row in the source index. With T
    // = 10, step 9 of batch row 1 is read from time row 20 and goes to output row 19.
    for (int b = 0; b < B; ++b)
        std::memcpy(out->data + (static_cast<long>(b) * T + t) * h, c.state.data + (static_cast<long>(b) * T + t + 1) * rw + in,
                    sizeof(float) * h);
}

// Waits until the previous sub-LSTM has produced more than t frames; returns how many it has.
int awaitFrames(LstmData* d, int t) {
    // The acquire load pairs with the release store of the previous worker, so frames counted here
    // are fully written.
    int ready;
    while ((ready = d->ready.load(std::memory_order_acquire)) <= t) pollSleep();
    return ready;
}

// Processes one call of d->pending frames (the worker holds d->mtx): frame by frame with the step
// kernel on the per-step road, or in pieces of the frames at hand on the block road.
template <class Step, class Cell>
void processCall(LstmData* d, Step step, Cell cell) {
    LstmCore& c = d->core;
    int B, T;
    callDims(d->inTensor, B, T);
    const int in = c.in, h = c.h, rw = c.rowWidth();
    float* S = c.state.data;
    // Looked up anew in every call, because the last sub-LSTM writes into whatever tensor the
    // caller passed this time.
    DataDescriptor<float>* out = *d->outSlot;
    // The output and cell of the last call are moved before any step runs; lastLen is -1 while
    // there is nothing to carry.
    if (c.lastLen >= 1) c.carry(B, T);
    if (c.packed()) {
        for (int t0 = 0; t0 < d->pending;) {
            const int have = awaitFrames(d, t0) - t0;
            // Takes what is there, up to one block. The first sub-LSTM has all its frames at once,
            // so 150 frames run as 64, 64 and 22; later ones may get smaller pieces.
            const int n = have < LstmCore::kSubSteps ? have : LstmCore::kSubSteps;
            copyInputs(d, B, T, t0, n);
            // The sums are formed from the time rows, so the inputs must have been copied there
            // first.
            c.inputSums(B, T, t0, n);
            for (int t = t0; t < t0 + n; ++t) {
                // The gates of the whole batch are formed before the cell update: in a call of one
                // step, that update overwrites the h_{t-1} which the following batch row's gates
                // are made from.
                for (int b = 0; b < B; ++b)
                    c.stepGates(static_cast<long>(b) * T + t, static_cast<long>(b) * n + (t - t0), d->bias.data);
                cell(c, S + static_cast<long>(t) * rw + in, B, T * rw);
                copyOutput(d, out, B, T, t);
                // The count goes up only after the frame is in the output tensor, since the next
                // worker reads it as soon as it sees the count. The last sub-LSTM has no successor
                // and skips this.
                if (d->nextReady) d->nextReady->store(t + 1, std::memory_order_release);
            }
            t0 += n;
        }
        return;
    }
    for (int t = 0; t < d->pending; ++t) {
        awaitFrames(d, t);
        copyInputs(d, B, T, t, 1);
        // The step reads its input and previous state from time row t and puts its gates in time
        // row t + 1, behind the places for h and c.
        step(d, S + static_cast<long>(t) * rw, S + static_cast<long>(t + 1) * rw + in + 2 * h,
             S + static_cast<long>(t) * rw + in, B, T * rw);
        copyOutput(d, out, B, T, t);
        if (d->nextReady) d->nextReady->store(t + 1, std::memory_order_release);
    }
}

template <class Step, class Cell>
void workerLoop(LstmData* d, Step step, Cell cell) {
    // The lock is held except while waiting, so a new call, a reset or a stop has to wait until
    // the current call is done.
    std::unique_lock<std::mutex> lock(d->mtx);
    d->ready.store(0, std::memory_order_relaxed);
    while (d->running) {
        if (d->pending > 0) {
            processCall(d, step, cell);
            // Kept for the next call, whose carry needs to know where this one ended.
            d->core.lastLen = d->pending;
            d->pending = 0;
            // Cleared at the end of a call, not at the start of the next: by the time this worker
            // wakes, its predecessor may already have published frames, and clearing then would
            // lose them.
            d->ready.store(0, std::memory_order_relaxed);
            continue;
        }
        if (d->verbose) TTS_VLOG("thread wait");
        // Raised under the lock and after all outputs are written, so whoever sees it true can
        // read them.
        d->idle.store(true, std::memory_order_release);
        // No predicate is needed: the loop tests running and pending again after any wakeup, and
        // as both change under this lock, no change can slip in between test and wait. A call of
        // zero frames also passes through here, just to raise idle again.
        d->cv.wait(lock);
        if (d->verbose) TTS_VLOG("thread wake up");
    }
}

}  // namespace

void* lstm_infer_thread(LstmData* d) {
    workerLoop(
        d,
        [](LstmData* r, float* x, float* gates, float* hc, int B, int stride) {
            LstmCore& c = r->core;
            lstm_inference_blas(x, gates, hc, c.gateScratch.data, B, c.G(), c.K(), stride, c.rowWidth(),
                                c.weightsC.data(), c.weightScales.data(), r->bias.data, c.h, c.inputC.data());
        },
        [](LstmCore& c, float* hc, int B, int stride) {
            // Zoneout is off, so the two rates passed here have no effect.
            lstm_cell_rows(B, c.h, c.rowWidth(), stride, hc, false, 0.0f, 1.0f);
        });
    return nullptr;
}

void* lstm_infer_thread(ZoneoutLstmData* d) {
    // The lambdas capture d with its own type because the shared loop sees only the base type,
    // which does not carry the rates.
    workerLoop(
        d,
        [d](LstmData* r, float* x, float* gates, float* hc, int B, int stride) {
            LstmCore& c = r->core;
            zoneout_lstm_inference_blas(x, gates, hc, c.gateScratch.data, B, c.G(), c.K(), stride, c.rowWidth(),
                                        c.weightsC.data(), c.weightScales.data(), r->bias.data, c.h, c.inputC.data(),
                                        d->zoneoutRate, d->updateWeight);
        },
        [d](LstmCore& c, float* hc, int B, int stride) {
            lstm_cell_rows(B, c.h, c.rowWidth(), stride, hc, true, d->zoneoutRate, d->updateWeight);
        });
    return nullptr;
}

LstmStackLayer::LstmStackLayer(int layerType, bool zoneout, int in, int out, int batch, int maxLen)
    : zoneout_(zoneout), batch_(batch), maxLen_(maxLen) {
    type = layerType;
    inDim = in;
    outDim = out;
}

// The workers hold raw pointers into subData, so they must be joined before the members are
// destroyed.
LstmStackLayer::~LstmStackLayer() { stop(); }

// Clears running under each lock, so that no worker misses it on its way into the wait, then
// joins. A repeated call finds no threads left and does nothing more.
void LstmStackLayer::stop() {
    for (auto& d : subData) {
        {
            std::lock_guard<std::mutex> lock(d->mtx);
            d->running = false;
        }
        d->cv.notify_all();
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
    threads.clear();
}

bool LstmStackLayer::addSub(int inK, int hK) {
    std::unique_ptr<LstmData> d;
    if (zoneout_) {
        auto z = std::make_unique<ZoneoutLstmData>();
        // The rates are copied here, so later changes to the layer's own values do not reach this
        // sub-LSTM.
        z->zoneoutRate = zoneoutRate;
        z->updateWeight = updateWeight;
        d = std::move(z);
    } else {
        d = std::make_unique<LstmData>();
    }
    d->verbose = verbose_;
    const int K = inK + hK, G = 4 * hK;
    if (!d->weights.allocate({K, G}) || !d->bias.allocate({G}) || !d->core.init(inK, hK, batch_, maxLen_))
        return false;
    d->core.inputC.assign(static_cast<size_t>(K), 0);
    subData.push_back(std::move(d));
    logSubLstm();
    return true;
}

// Reads the zoneout rate (zoneout layers only), the number of sub-LSTMs, then for each its hidden
// size, weights and bias. The last hidden size is not stored but taken from outDim: three
// sub-LSTMs have two sizes in the buffer.
bool LstmStackLayer::FromBuf(tts::Cursor& cursor, char compressed) {
    if (zoneout_) {
        zoneoutRate = cursor.f32();
        updateWeight = 1.0f - zoneoutRate;
    }
    const int32_t n = cursor.i32();
    if (!cursor.ok() || n < 1 || n > kMaxSubLstms) {
        cursor.fail();
        return false;
    }
    int inK = inDim;
    for (int k = 0; k < n; ++k) {
        const int32_t hK = k + 1 < n ? cursor.i32() : outDim;
        if (!cursor.ok() || hK < 1 || hK > tts::inference::kMaxDim) {
            cursor.fail();
            return false;
        }
        // Sizes are computed in 64 bits so that the products do not overflow an int before they
        // are checked.
        const uint64_t K = static_cast<uint64_t>(inK) + hK, G = 4 * static_cast<uint64_t>(hK);
        const uint64_t bytes = compressed ? compressedBlockSize(static_cast<int>(G), static_cast<int>(K), 1) +
                                                compressedBlockSize(1, static_cast<int>(G), 0)
                                          : 4 * K * G + 4 * G;
        // Asks for the bytes before addSub allocates, so a truncated buffer is refused without
        // first reserving memory for it.
        if (!cursor.need(bytes)) return false;
        if (!addSub(inK, hK)) return false;
        LstmData& d = *subData.back();
        if (compressed) {
            d.core.weightsC.assign(static_cast<size_t>(G * K), 0);
            if (!readCompressData(cursor, d.core.weightsC.data(), static_cast<int>(G), static_cast<int>(K), 1,
                                  &d.core.weightScales, nullptr) ||
                !readCompressData(cursor, d.bias.data, 1, static_cast<int>(G), 0, nullptr, nullptr))
                return false;
        } else {
            if (!d.weights.readFrom(cursor) || !d.bias.readFrom(cursor)) return false;
            genWeightsC(d.core.weightsC, d.core.weightScales, d.weights);
        }
        d.weights.freeStorage();
        // Laid out only now that the reader's checks have passed; a shape the layout does not take
        // keeps the per-step road.
        d.core.pack();
        // The hidden size of this sub-LSTM is the input width of the next.
        inK = hK;
    }
    return finish();
}

bool LstmStackLayer::loadFiles(const std::vector<int>& dims, const std::vector<std::string>& names) {
    logConfigForm();
    // One name per hidden size is required, and the last size has to match the layer's output
    // width.
    if (dims.empty() || dims.size() != names.size() || dims.size() > static_cast<size_t>(kMaxSubLstms) ||
        dims.back() != outDim)
        return false;
    int inK = inDim;
    for (size_t k = 0; k < dims.size(); ++k) {
        const int hK = dims[k];
        if (hK < 1 || hK > tts::inference::kMaxDim) return false;
        DataDescriptor<float> w, b;
        if (!w.allocate({inK + hK, 4 * hK}) || !b.allocate({4 * hK})) return false;
        // Both files are read into local tensors first, so a failed read adds no sub-LSTM for this
        // entry.
        if (!w.FromFile(names[k].c_str())) return false;
        if (!b.FromFile((names[k] + ".bias").c_str())) return false;
        if (!addSub(inK, hK)) return false;
        LstmData& d = *subData.back();
        std::memcpy(d.bias.data, b.data, sizeof(float) * 4 * hK);
        genWeightsC(d.core.weightsC, d.core.weightScales, w);
        d.weights.freeStorage();
        d.core.pack();
        inK = hK;
    }
    return finish();
}

// The links have to be complete before the first thread starts, since the workers follow them
// without further setup.
bool LstmStackLayer::finish() {
    const int n = subCount();
    for (int k = 1; k < n; ++k) {
        auto t = std::make_unique<DataDescriptor<float>>();
        if (!t->allocate({batch_, maxLen_, subData[k - 1]->core.h})) return false;
        // The tensor is owned by intermediate_ through a unique_ptr, so this raw pointer stays
        // valid when the vector grows.
        subData[k]->inTensor = t.get();
        intermediate_.push_back(std::move(t));
    }
    for (int k = 0; k + 1 < n; ++k) {
        subData[k]->outSlot = &subData[k + 1]->inTensor;
        subData[k]->nextReady = &subData[k + 1]->ready;
    }
    subData[n - 1]->outSlot = &callOut_;
    try {
        for (int k = 0; k < n; ++k) {
            LstmData* d = subData[k].get();
            if (zoneout_)
                threads.emplace_back([d] { lstm_infer_thread(static_cast<ZoneoutLstmData*>(d)); });
            else
                threads.emplace_back([d] { lstm_infer_thread(d); });
        }
    } catch (const std::system_error&) {
        // If a thread cannot be started, those already running are stopped and joined. The thread
        // list is then empty, which makes ForwardInference return at once.
        stop();
        return false;
    }
    // Each worker clears its ready counter on starting. Waiting for idle here keeps that from
    // wiping out the frame count of a first call.
    for (auto& d : subData)
        while (!d->idle.load(std::memory_order_acquire)) pollSleep();
    return true;
}

void LstmStackLayer::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    if (subData.empty() || threads.size() != subData.size()) return;
    if (verbose_) TTS_VLOG("multi lstm forward enter");
    int B, T;
    callDims(in, B, T);
    // The time rows and the tensors between sub-LSTMs are sized for batch_ and maxLen_, so a
    // larger call is refused and leaves the output untouched.
    if (B < 0 || T < 0 || B > batch_ || T > maxLen_) return;
    if (verbose_) TTS_VLOG("multi lstm forward tag1");
    for (size_t k = 0; k < subData.size(); ++k) {
        LstmData& d = *subData[k];
        {
            std::lock_guard<std::mutex> lock(d.mtx);
            if (k == 0) {
                d.inTensor = in;
                // The whole input is present from the start, so the first sub-LSTM never waits for
                // frames.
                d.ready.store(T, std::memory_order_release);
            }
            if (k + 1 == subData.size()) callOut_ = out;
            // The tensors between sub-LSTMs were allocated at full size; the worker takes B and T
            // from the shape, so it is set for each call. One allocated as [1, 400, 256] becomes
            // [1, 37, 256] for 37 frames.
            if (d.inTensor->shape.size() >= 2) {
                d.inTensor->shape[0] = B;
                d.inTensor->shape[1] = T;
            }
            // Lowered before the lock is released, otherwise the poll below could see the flag of
            // the previous call and return too early.
            d.idle.store(false, std::memory_order_relaxed);
            d.pending = T;
        }
        d.cv.notify_all();
    }
    if (verbose_) TTS_VLOG("multi lstm forward tag2");
    int all = 0;
    // The call returns only when a single pass finds every worker idle; the acquire loads make
    // their outputs visible to the caller.
    do {
        pollSleep();
        all = 1;
        for (auto& d : subData)
            if (!d->idle.load(std::memory_order_acquire)) all = 0;
        if (verbose_) TTS_VLOG("multi lstm tag3 %d", all);
    } while (!all);
    if (verbose_) TTS_VLOG("multi lstm forward leave");
}

void LstmStackLayer::Reset() {
    for (auto& d : subData) {
        // The lock keeps the reset from falling into the middle of a worker's call.
        std::lock_guard<std::mutex> lock(d->mtx);
        d->core.reset();
    }
}
