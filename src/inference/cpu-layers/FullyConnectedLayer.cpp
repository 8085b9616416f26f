/*
 * Computes affine layers by writing the bias into each output row and accumulating weighted inputs
 * on top, followed by ReLU or sigmoid where the layer has one. General inputs go through a matrix
 * product, while the layer for 0/1 inputs adds up the selected weight rows. Weights are loaded raw
 * or, for the layers derived from FullyConnectedLayer, also from 16-bit codes that are expanded to
 * floats on reading.
 */
#include "inference/cpu-layers/FullyConnectedLayer.h"

#include <cstring>

#include "front/utils/myblas.h"
#include "inference/compressed_block.h"
#include "inference/cpu-layers/kernels_elementwise.h"

namespace {

// Integer division drops the remainder: 17 rounded up to 16s is (17 + 15) / 16 * 16 = 32.
size_t roundUp(size_t v, size_t m) { return (v + m - 1) / m * m; }

void fillBias(const float* bias, int rows, int dim, float* out) {
    for (int r = 0; r < rows; ++r) std::memcpy(out + static_cast<size_t>(r) * dim, bias, sizeof(float) * dim);
}

// Takes a plain Layer so that the sigmoid layer, which does not derive from FullyConnectedLayer,
// can share it. The bias has to go in first, as it overwrites whatever out held and the product is
// added to it.
void affineProduct(const Layer& l, DataDescriptor<float>* in, DataDescriptor<float>* out) {
    const int rows = static_cast<int>(in->rows());
    if (rows <= 0) return;
    fillBias(l.bias.data, rows, l.outDim, out->data);
    myblas::sgemm(rows, l.outDim, l.inDim, in->data, l.inDim, l.weights.data, out->data, l.outDim);
}

}  // namespace

FullyConnectedLayer::FullyConnectedLayer(int in, int out) {
    type = kLayerFc;
    inDim = in;
    outDim = out;
    // For 20 inputs and 30 outputs the block is 32 * 36 = 1152 floats, while the weights fill the
    // first 600. Rows stay outDim apart; the padding is not spread between them.
    const size_t block = roundUp(static_cast<size_t>(in), 16) * roundUp(static_cast<size_t>(out), 12);
    blockFloats_ = block;
    // FromBuf fills the weights and the bias; the padding past the weights stays zero.
    weights.allocateToRead({in, out}, block);
    bias.allocateToRead({out});
}

bool FullyConnectedLayer::FromBuf(tts::Cursor& cursor, char compressed) {
    if (!compressed) return Layer::FromBuf(cursor, compressed);
    // The row offsets and steps are dropped, since the weights are kept as floats. The weights
    // must be read before the bias, matching their order in the buffer.
    return readCompressData(cursor, weights.data, inDim, outDim, 0, nullptr, nullptr) &&
           readCompressData(cursor, bias.data, 1, outDim, 0, nullptr, nullptr);
}

void FullyConnectedLayer::affine(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    affineProduct(*this, in, out);
}

void FullyConnectedLayer::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    affine(in, out);
}

FullyConnectedLayerRelu::FullyConnectedLayerRelu(int in, int out) : FullyConnectedLayer(in, out) {
    type = kLayerFcRelu;
}

void FullyConnectedLayerRelu::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    const int rows = static_cast<int>(in->rows());
    // affine() returns early by itself on an empty input; this test keeps relu() from being called
    // with no rows.
    if (rows <= 0) return;
    affine(in, out);
    relu(rows, outDim, outDim, out->data);
}

ZeroOneReluLayer::ZeroOneReluLayer(int in, int out) : FullyConnectedLayer(in, out) { type = kLayerZeroOneRelu; }

void ZeroOneReluLayer::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    const int rows = static_cast<int>(in->rows());
    if (rows <= 0) return;
    fillBias(bias.data, rows, outDim, out->data);
    for (int r = 0; r < rows; ++r) {
        const float* x = in->data + static_cast<size_t>(r) * inDim;
        float* y = out->data + static_cast<size_t>(r) * outDim;
        // Inputs 1, 0, 1 give bias + row 0 + row 2. The comparison is exact, so an input of 0.5
        // adds nothing, unlike in the general layer.
        for (int k = 0; k < inDim; ++k)
            if (x[k] == 1.0f) myblas::sxpy(outDim, weights.data + static_cast<size_t>(k) * outDim, y);
    }
    relu(rows, outDim, outDim, out->data);
}

// Allocates just in * out weights without the padded block, and inherits the base Layer's buffer
// reading.
FullyConnectedLayerSigmoid::FullyConnectedLayerSigmoid(int in, int out) {
    type = kLayerFcSigmoid;
    inDim = in;
    outDim = out;
    weights.allocate({in, out});
    bias.allocate({out});
}

void FullyConnectedLayerSigmoid::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    const int rows = static_cast<int>(in->rows());
    if (rows <= 0) return;
    affineProduct(*this, in, out);
    sigmoid(rows, outDim, outDim, out->data);
}
