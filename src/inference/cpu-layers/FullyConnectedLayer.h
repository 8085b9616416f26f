// Fully connected layers: rows x weights + bias, with an optional activation, and the 0/1-input
// shortcut of the question rows.
#pragma once

#include "inference/layer.h"

// out[r][j] = bias[j] + sum_i in[r][i] * W[i][j]; W is [inDim, outDim], row-major, inside a zeroed
// block of inDim rounded up to 16 by outDim rounded up to 12 floats.
class FullyConnectedLayer : public Layer {
public:
    FullyConnectedLayer(int in, int out);
    bool ok() const { return weights.storage && bias.storage; }
    // Floats of the weight block (inDim rounded up to 16 times outDim rounded up to 12).
    size_t weightBlockFloats() const { return blockFloats_; }
    // Raw float32 weights and bias, or (compressed) two 16-bit blocks: [inDim x outDim] and [1 x outDim].
    bool FromBuf(tts::Cursor& cursor, char compressed) override;
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;

protected:
    // bias into every row, then the product added onto it.
    void affine(DataDescriptor<float>* in, DataDescriptor<float>* out);

private:
    size_t blockFloats_ = 0;
};

// max(0, affine)
class FullyConnectedLayerRelu : public FullyConnectedLayer {
public:
    FullyConnectedLayerRelu(int in, int out);
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;
};

// relu(bias + the weight rows of the inputs that are exactly 1.0): the fully connected ReLU layer
// for rows of 0/1 answers, without a product.
class ZeroOneReluLayer : public FullyConnectedLayer {
public:
    ZeroOneReluLayer(int in, int out);
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;
};

// fastLogistic(affine); weights exactly [inDim, outDim], always read raw.
class FullyConnectedLayerSigmoid : public Layer {
public:
    FullyConnectedLayerSigmoid(int in, int out);
    bool ok() const { return weights.storage && bias.storage; }
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;
};
