// Layer: the abstract network layer, and the layer type ids shared by the network buffer, the
// configuration directory and every layer's `type` field.
#pragma once

#include <cstdint>

#include "common/cursor.h"
#include "inference/data_descriptor.h"

enum LayerType : int32_t {
    kLayerInput = -1,
    kLayerFc = 0,
    kLayerLstm = 1,
    kLayerAddNoise = 2,
    kLayerFcRelu = 3,
    kLayerAddVector = 4,
    kLayerMulVector = 5,
    kLayerFcSigmoid = 6,
    kLayerRelu = 7,
    kLayerLstmSvd = 8,
    kLayerMultiLstm = 9,
    kLayerZoneoutLstm = 10,
    kLayerZoneoutMultiLstm = 11,
    kLayerZeroOneRelu = 16,
};

class Layer {
public:
    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer() = default;

    // Reads `weights` from prefix + ".bin" and `bias` from prefix + ".bias.bin"; false when a file
    // cannot be opened (the message names it).
    virtual bool FromFile(const char* prefix);
    // Reads raw float32 `weights` then `bias` from the cursor (an empty shape counts one value);
    // `compressed` is not consulted. False when the cursor runs out.
    virtual bool FromBuf(tts::Cursor& cursor, char compressed);
    // Computes out's rows from in's rows (row count from in's shape); out's shape is the caller's.
    virtual void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) = 0;
    // Forgets carried state (recurrent layers); nothing here.
    virtual void Reset() {}

    int32_t type = 0;
    int32_t inDim = 0;
    int32_t outDim = 0;
    DataDescriptor<float> weights;
    DataDescriptor<float> bias;
};
