/*
 * Implements layers that work on each value or row without a matrix product. The ReLU, add and
 * multiply layers copy the input to the output and then change the output in place, leaving the
 * input intact; the noise layer instead widens each row from a table filled at construction.
 */
#include "inference/cpu-layers/ElementwiseLayers.h"

#include <cstdlib>
#include <cstring>

#include "inference/cpu-layers/kernels_elementwise.h"

namespace {
// Copies all rows in one go, so they must lie back to back in both buffers, and the buffers must
// not overlap.
void copyRows(const DataDescriptor<float>* in, DataDescriptor<float>* out, size_t n) {
    if (n) std::memcpy(out->data, in->data, n * sizeof(float));
}
}  // namespace

ReluLayer::ReluLayer(int dim) {
    type = kLayerRelu;
    inDim = outDim = dim;
}

void ReluLayer::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    const int rows = static_cast<int>(in->rows());
    if (rows <= 0) return;
    copyRows(in, out, static_cast<size_t>(rows) * outDim);
    relu(rows, outDim, outDim, out->data);
}

VectorLayer::VectorLayer(int layerType, int dim) {
    type = layerType;
    inDim = outDim = dim;
    // The result is not checked here; callers learn of a failure through ok().
    vector.allocate({dim});
}

// The compressed flag has no effect. For a dim of 4 this reads 16 bytes and skips 48, which leaves
// the cursor at the data after this layer.
bool VectorLayer::FromBuf(tts::Cursor& cursor, char) {
    const size_t n = vector.count();
    return vector.readFrom(cursor) && cursor.skip(3 * n * sizeof(float));
}

bool VectorLayer::FromFile(const char* prefix) { return vector.FromFile(prefix) != 0; }

void AddLayer::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    const int rows = static_cast<int>(in->rows());
    if (rows <= 0) return;
    copyRows(in, out, static_cast<size_t>(rows) * outDim);
    add_vector(rows, outDim, out->data, vector.data);
}

void MulLayer::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    const int rows = static_cast<int>(in->rows());
    if (rows <= 0) return;
    copyRows(in, out, static_cast<size_t>(rows) * outDim);
    mul_vector(rows, outDim, out->data, vector.data);
}

AddNoiseLayer::AddNoiseLayer(int in, int out, int batch, int length) {
    type = kLayerAddNoise;
    inDim = in;
    outDim = out;
    // Leaves the noise table unallocated, so ok() reports the bad sizes.
    if (out < in) return;
    if (!noise.allocate({batch, length, out - in})) return;
    const size_t n = noise.count();
    for (size_t i = 0; i < n; ++i) {
        // The factor is 2^-31: where RAND_MAX is 2147483647, r lies in 0 to 1 and the stored noise
        // in 0 to 0.01. Each value takes one rand() call, so the table depends on the seed and on
        // earlier draws.
        const float r = static_cast<float>(std::rand()) * 4.656612873077393e-10f;
        noise.storage[i] = static_cast<float>(static_cast<double>(r) * 0.01);
    }
}

// The table has batch * length rows, and the input must not have more. Rows grow from inDim to
// outDim floats, hence the different strides for reading and writing.
void AddNoiseLayer::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    const int rows = static_cast<int>(in->rows());
    const int w = outDim - inDim;
    for (int r = 0; r < rows; ++r) {
        float* y = out->data + static_cast<size_t>(r) * outDim;
        std::memcpy(y, in->data + static_cast<size_t>(r) * inDim, sizeof(float) * inDim);
        if (w > 0) std::memcpy(y + inDim, noise.data + static_cast<size_t>(r) * w, sizeof(float) * w);
    }
}
