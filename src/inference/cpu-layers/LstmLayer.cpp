/*
 * Runs plain and zoneout LSTM layers on top of a shared LstmCore, which holds the coded weights
 * and scratch buffers and walks through the input. Each layer loads its weights through the core
 * and, on inference, hands it a callback with its own cell update. Whether the core is packed
 * decides if that callback does just the cell step or the gate computation as well.
 */
#include "inference/cpu-layers/LstmLayer.h"

#include "inference/cpu-layers/lstm_kernels.h"

namespace {
// The float weights get their shape only: the layer runs on their codes, and a float form that is
// read (uncompressed buffers, files) is held only while its codes are made.
bool initLstm(Layer& l, LstmCore& core, int type, int in, int h, int batch, int maxLen) {
    // Input and previous output together index the weight rows, and the four groups of h columns
    // match the bias: in = 80 and h = 256 give 336 x 1024 weights and 1024 biases.
    l.type = type;
    l.inDim = in;
    l.outDim = h;
    l.weights.shape = {in + h, 4 * h};
    return l.bias.allocate({4 * h}) && core.init(in, h, batch, maxLen);
}
}  // namespace

LstmLayer::LstmLayer(int in, int h, int batch, int maxLen) {
    ok_ = initLstm(*this, core, kLayerLstm, in, h, batch, maxLen);
}

bool LstmLayer::FromBuf(tts::Cursor& cursor, char compressed) {
    return core.readBuf(cursor, compressed, weights, bias);
}

bool LstmLayer::FromFile(const char* prefix) { return core.readFiles(prefix, weights, bias); }

void LstmLayer::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    // Without loaded codes the layer returns and leaves out as it was.
    if (core.weightsC.empty()) return;
    const int h = core.h, rw = core.rowWidth(), K = core.K(), G = core.G();
    int B, T;
    callDims(in, B, T);
    if (core.packed()) {
        // The bias goes to the core here, so the callback is left with the cell rows; false, 0 and
        // 1 are the plain LSTM's counterparts of the zoneout arguments used below.
        core.forwardBlock(in, out, bias.data,
                          [&](float* hc, int stride) { lstm_cell_rows(B, h, rw, stride, hc, false, 0.0f, 1.0f); });
        return;
    }
    // In this form the kernel gets the codes, their scales and the bias itself. The callback
    // refers to local variables and must not be kept beyond this call.
    core.forward(in, out, [&](float* x, float* gates, float* hc, int stride) {
        lstm_inference_blas(x, gates, hc, core.gateScratch.data, B, G, K, stride, rw, core.weightsC.data(),
                            core.weightScales.data(), bias.data, h, core.inputC.data());
    });
}

ZoneoutLstmLayer::ZoneoutLstmLayer(int in, int h, int batch, int maxLen, float rate) {
    ok_ = initLstm(*this, core, kLayerZoneoutLstm, in, h, batch, maxLen);
    setRate(rate);
}

bool ZoneoutLstmLayer::FromBuf(tts::Cursor& cursor, char compressed) {
    // The buffer stores the rate ahead of the weights, so it has to be consumed first. If it
    // cannot be read, the rate given at construction stays in force.
    const float z = cursor.f32();
    if (!cursor.ok()) return false;
    setRate(z);
    return core.readBuf(cursor, compressed, weights, bias);
}

// No rate is read from files; the one set earlier continues to apply.
bool ZoneoutLstmLayer::FromFile(const char* prefix) { return core.readFiles(prefix, weights, bias); }

void ZoneoutLstmLayer::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    if (core.weightsC.empty()) return;
    const int h = core.h, rw = core.rowWidth(), K = core.K(), G = core.G();
    int B, T;
    callDims(in, B, T);
    if (core.packed()) {
        // Follows the same two paths as LstmLayer, with zoneoutRate and updateWeight passed to the
        // cell step.
        core.forwardBlock(in, out, bias.data, [&](float* hc, int stride) {
            lstm_cell_rows(B, h, rw, stride, hc, true, zoneoutRate, updateWeight);
        });
        return;
    }
    core.forward(in, out, [&](float* x, float* gates, float* hc, int stride) {
        zoneout_lstm_inference_blas(x, gates, hc, core.gateScratch.data, B, G, K, stride, rw, core.weightsC.data(),
                                    core.weightScales.data(), bias.data, h, core.inputC.data(), zoneoutRate,
                                    updateWeight);
    });
}
