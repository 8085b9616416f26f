/*
 * Owns and runs a chain of layers, and builds it from a binary buffer. initNetFromBuf walks the
 * records and, through NetBuilder, appends one output tensor and one layer for each record that is
 * not an input record, so outputs stays one entry longer than layers. run depends on that offset:
 * layer i reads outputs[i] and writes outputs[i + 1]. A failed build empties the chain through
 * clear, which also serves the destructor and the start of a new build.
 */
#include "inference/inference_net.h"

#include <memory>

#include "inference/compressed_block.h"
#include "inference/cpu-layers/ElementwiseLayers.h"
#include "inference/cpu-layers/FullyConnectedLayer.h"
#include "inference/cpu-layers/LstmLayer.h"
#include "inference/cpu-layers/LstmSVDLayer.h"
#include "inference/cpu-layers/MultiLstmLayer.h"
#include "inference/net_builder.h"
#include "inference/net_limits.h"

using tts::inference::kMaxDim;
using tts::inference::kMaxUnbackedFloats;

InferenceNet::~InferenceNet() { clear(); }

void InferenceNet::clear() {
    // Starts at 1 because slot 0 holds the caller's tensor, which must not be deleted here. The
    // null slot put back afterwards keeps the first layer's output at index 1.
    for (size_t i = 1; i < outputs.size(); ++i) delete outputs[i];
    outputs.assign(1, nullptr);
    for (Layer* l : layers) delete l;
    layers.clear();
}

void InferenceNet::resetLayers() {
    for (Layer* l : layers) l->Reset();
}

DataDescriptor<float>* InferenceNet::run(DataDescriptor<float>* input) {
    // A net that was never built has no slot for the input yet. With no layers, run returns the
    // input tensor itself.
    if (outputs.empty()) outputs.push_back(nullptr);
    outputs[0] = input;
    for (size_t i = 0; i < layers.size(); ++i) {
        DataDescriptor<float>* in = outputs[i];
        DataDescriptor<float>* out = outputs[i + 1];
        // The third dimension keeps its built width. For an input of shape [2, 37, 1297], a layer
        // built for width 512 gets the output shape [2, 37, 512]. Nothing is reallocated, so the
        // input must stay within the built batch and length.
        for (size_t d = 0; d < 2 && d < in->shape.size() && d < out->shape.size(); ++d) out->shape[d] = in->shape[d];
        layers[i]->ForwardInference(in, out);
    }
    return outputs.back();
}

// ---- building -------------------------------------------------------------------------------------

bool NetBuilder::begin(int batch, int length) {
    net_.clear();
    net_.batch = batch;
    net_.length = length;
    unbacked_ = 0;
    // With each dimension capped at 32768, the product in addOutput is at most 2 to the power 45
    // and cannot overflow 64 bits.
    return batch >= 1 && length >= 1 && batch <= kMaxDim && length <= kMaxDim;
}

bool NetBuilder::addOutput(int dim) {
    const uint64_t n = static_cast<uint64_t>(net_.batch) * net_.length * static_cast<uint64_t>(dim);
    // Charged before allocating, so that an oversized tensor is refused without asking for its
    // memory. Batch 4, length 1000 and width 512 cost 2048000 floats, so 32 such tensors fit the
    // budget and a 33rd does not.
    if (!charge(n)) return false;
    auto t = std::make_unique<DataDescriptor<float>>();
    if (!t->allocate({net_.batch, net_.length, dim})) return false;
    net_.outputs.push_back(t.release());
    return true;
}

bool NetBuilder::fitsInput(int in) const {
    // Fewer than two entries means that no layer has been added yet. After an output of width 512,
    // a layer reading 400 floats is accepted and one reading 600 is refused, since it would read
    // past the row.
    return net_.outputs.size() < 2 || in <= net_.outputs.back()->shape[2];
}

bool NetBuilder::charge(uint64_t floats) {
    unbacked_ += floats;
    return unbacked_ <= kMaxUnbackedFloats;
}

void NetBuilder::addLayer(Layer* layer) { net_.layers.push_back(layer); }

void NetBuilder::abandon() { net_.clear(); }

namespace {

bool validDim(int32_t d) { return d >= 1 && d <= kMaxDim; }

// Bytes of the data a record must carry, when known before the layer is made (0 otherwise).
uint64_t recordDataBytes(int32_t type, uint64_t in, uint64_t dim, bool compressed) {
    // Uncompressed, with in = 3 and dim = 2, a fully connected record needs 24 + 8 = 32 bytes, and
    // an LSTM one, with K = 5 and G = 8, needs 160 + 32 = 192. A result of 0 lets the caller's
    // size test pass, which leaves running out of data to the layer's own read.
    switch (type) {
        case kLayerFc:
        case kLayerFcRelu:
        case kLayerZeroOneRelu:
            return compressed ? compressedBlockSize(static_cast<int>(in), static_cast<int>(dim), 0) +
                                    compressedBlockSize(1, static_cast<int>(dim), 0)
                              : 4 * in * dim + 4 * dim;
        case kLayerFcSigmoid:
            return 4 * in * dim + 4 * dim;
        case kLayerLstm: {
            const uint64_t K = in + dim, G = 4 * dim;
            return compressed ? 4 * G + G * K + 8 + 2 * G : 4 * K * G + 4 * G;
        }
        case kLayerZoneoutLstm: {
            const uint64_t K = in + dim, G = 4 * dim;
            return 4 + (compressed ? 4 * G + G * K + 8 + 2 * G : 4 * K * G + 4 * G);
        }
        case kLayerAddVector:
        case kLayerMulVector:
            return 16 * in;
        case kLayerLstmSvd:
            return 4 + 16 * dim;
        default:
            return 0;
    }
}

template <class L>
Layer* checked(L* l) {
    // Turns a layer that could not be set up into null, so that one test after the switch covers
    // them all.
    if (!l->ok()) {
        delete l;
        return nullptr;
    }
    return l;
}

}  // namespace

bool InferenceNet::initNetFromBuf(int, int batchRows, int len, tts::Cursor& cursor) {
    NetBuilder b(*this);
    // Failing the cursor as well stops the caller from reading on from the middle of a damaged
    // network.
    auto fail = [&] {
        b.abandon();
        cursor.fail();
        return false;
    };
    if (!b.begin(batchRows, len)) return fail();
    const char compressed = static_cast<char>(cursor.i8());
    const int32_t count = cursor.i32();
    if (!cursor.ok() || count < 0) return fail();
    if (count == 0) return true;
    // A record takes at least 8 bytes for its type and dim, so a count of 1000 with under 8000
    // bytes left is refused at once.
    if (static_cast<uint64_t>(count) > cursor.remaining() / 8) return fail();
    int32_t in = 0;
    bool haveInput = false;
    for (int32_t r = 0; r < count; ++r) {
        const int32_t type = cursor.i32();
        const int32_t dim = cursor.i32();
        if (!cursor.ok() || !validDim(dim)) return fail();
        if (type == kLayerInput) {
            in = dim;
            haveInput = true;
            continue;
        }
        if (!haveInput || !b.fitsInput(in)) return fail();
        const uint64_t need = recordDataBytes(type, static_cast<uint64_t>(in), static_cast<uint64_t>(dim), compressed);
        // Tested before the layer is made, so that large dimensions in a short buffer cannot
        // trigger a large allocation.
        if (need > cursor.remaining()) return fail();
        Layer* layer = nullptr;
        switch (type) {
            case kLayerFc: layer = checked(new FullyConnectedLayer(in, dim)); break;
            case kLayerFcRelu: layer = checked(new FullyConnectedLayerRelu(in, dim)); break;
            case kLayerZeroOneRelu: layer = checked(new ZeroOneReluLayer(in, dim)); break;
            case kLayerFcSigmoid: layer = checked(new FullyConnectedLayerSigmoid(in, dim)); break;
            case kLayerRelu: layer = new ReluLayer(in); break;
            case kLayerAddVector: layer = checked(new AddLayer(in)); break;
            case kLayerMulVector: layer = checked(new MulLayer(in)); break;
            case kLayerAddNoise:
                // Must come before the charge below, where a negative dim - in would wrap to a
                // huge unsigned value.
                if (dim < in) return fail();
                if (!b.charge(static_cast<uint64_t>(batch) * length * static_cast<uint64_t>(dim - in))) return fail();
                layer = checked(new AddNoiseLayer(in, dim, batch, length));
                break;
            case kLayerLstm: layer = checked(new LstmLayer(in, dim, batch, length)); break;
            case kLayerZoneoutLstm: layer = checked(new ZoneoutLstmLayer(in, dim, batch, length)); break;
            case kLayerLstmSvd: layer = checked(new LstmSVDLayer(in, dim, batch, length)); break;
            case kLayerMultiLstm: layer = new MultiLstmLayer(in, dim, batch, length); break;
            case kLayerZoneoutMultiLstm: layer = new ZoneoutMultiLstmLayer(in, dim, batch, length); break;
            default: return fail();
        }
        if (!layer) return fail();
        // Layers made from in alone can be wider than the record says, and would then write past
        // the rows of a tensor of width dim. The layer is not in the chain yet, so it is deleted
        // by hand.
        if (layer->outDim > dim || !b.addOutput(dim)) {
            delete layer;
            return fail();
        }
        // Added before its data is read, so that a failed read frees the layer together with the
        // chain.
        b.addLayer(layer);
        if (!layer->FromBuf(cursor, compressed) || !cursor.ok()) return fail();
        in = dim;
    }
    return true;
}
