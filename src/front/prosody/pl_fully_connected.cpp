/*
 * Loads the weights and biases of a dense layer and applies them to a batch of input rows. The
 * constructor allocates both tensors, FromBuf or FromFile fills their storage, and
 * ForwardInference reads them through data, which is why both loaders point data back at storage.
 * The rectifying variant runs the same product and then clears negatives in place.
 */
#include "front/prosody/pl_fully_connected.h"

#include <cstdio>
#include <string>

#include "front/prosody/pl_kernels.h"
#include "front/utils/myblas.h"

PLFullyConnectedLayer::PLFullyConnectedLayer(int in, int out)
    : input_dim(in), output_dim(out), weights({in, out}), bias({out}) {}

bool PLFullyConnectedLayer::FromBuf(tts::Cursor& cursor, char compressed) {
    // A null data pointer here means the constructor's allocation failed.
    if (!weights.data || !bias.data) {
        cursor.fail();
        return false;
    }
    if (compressed) {
        // Mode 0 expands the 8-bit codes to floats straight into storage; the two null pointers
        // decline the per-row range values.
        if (!pl_readCompressData(cursor, weights.storage, input_dim, 0, output_dim, 0, 0, nullptr, nullptr))
            return false;
    } else if (!cursor.readArray(weights.storage, weights.count())) {
        return false;
    }
    if (!cursor.readArray(bias.storage, bias.count())) return false;
    weights.data = weights.storage;
    bias.data = bias.storage;
    return true;
}

bool plReadRawFloats(const char* path, float* dst, size_t n) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::printf("ERROR: Cannot open file %s\n", path);
        return false;
    }
    size_t got = 0;
    if (n) got = std::fread(dst, sizeof(float), n, f);
    (void)got;  // a short file leaves the rest as it was
    std::fclose(f);
    return true;
}

// The weights are read first, so a missing bias file returns false with the weights already
// replaced.
bool PLFullyConnectedLayer::FromFile(const char* prefix) {
    const std::string p(prefix ? prefix : "");
    if (!plReadRawFloats((p + ".bin").c_str(), weights.storage, weights.count())) return false;
    if (!plReadRawFloats((p + ".bias.bin").c_str(), bias.storage, bias.count())) return false;
    weights.data = weights.storage;
    bias.data = bias.storage;
    return true;
}

bool PLFullyConnectedLayer::ForwardInference(PLDataDescriptor<float>* in, PLDataDescriptor<float>* out) {
    if (!in || !out || !in->data || !out->data || in->last() != input_dim) return false;
    const size_t rows = in->rows();
    // The output starts as the bias because the product is accumulated onto it. An input of shape
    // {2, 3, 4} counts as 6 rows of 4.
    for (size_t r = 0; r < rows; ++r)
        for (int j = 0; j < output_dim; ++j) out->data[r * output_dim + j] = bias.data[j];
    if (rows && output_dim && input_dim)
        myblas::sgemm(static_cast<int>(rows), output_dim, input_dim, in->data, input_dim, weights.data, out->data,
                      output_dim);
    return true;
}

// ForwardInference is not virtual: a call through a base pointer or reference runs the plain layer
// without rectification.
bool PLFullyConnectedLayerRelu::ForwardInference(PLDataDescriptor<float>* in, PLDataDescriptor<float>* out) {
    if (!PLFullyConnectedLayer::ForwardInference(in, out)) return false;
    pl_relu(static_cast<int>(in->rows()), output_dim, output_dim, out->data);
    return true;
}
