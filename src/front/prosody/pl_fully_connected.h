// Fully connected layers of the phrasing model: out = bias + in x weights for every input row, and the
// same followed by rectification.
//
// Buffer form (sizes from the constructor): compressed, the weights as an 8-bit min-range block of
// input_dim rows x output_dim columns; plain, input_dim x output_dim float32 (row = input unit); then
// output_dim float32 biases in both forms. File form: prefix + ".bin" (weights) and prefix +
// ".bias.bin" (biases), raw float32.
#pragma once

#include "common/cursor.h"
#include "front/prosody/pl_data_descriptor.h"

class PLFullyConnectedLayer {
public:
    PLFullyConnectedLayer(int input_dim, int output_dim);
    PLFullyConnectedLayer(const PLFullyConnectedLayer&) = delete;
    PLFullyConnectedLayer& operator=(const PLFullyConnectedLayer&) = delete;

    // False, with the cursor failed, when the layer's bytes are not all there.
    bool FromBuf(tts::Cursor& cursor, char compressed);
    // False after "ERROR: Cannot open file %s\n" when a file cannot be opened; a short file leaves the
    // rest of its tensor as it was.
    bool FromFile(const char* prefix);
    // One output row of output_dim per input row; the caller provides out->data with the room. False,
    // writing nothing, when the input's last dimension is not input_dim.
    bool ForwardInference(PLDataDescriptor<float>* in, PLDataDescriptor<float>* out);

    int input_dim;
    int output_dim;
    PLDataDescriptor<float> weights;  // {input_dim, output_dim}
    PLDataDescriptor<float> bias;     // {output_dim}
};

class PLFullyConnectedLayerRelu : public PLFullyConnectedLayer {
public:
    PLFullyConnectedLayerRelu(int input_dim, int output_dim) : PLFullyConnectedLayer(input_dim, output_dim) {}
    bool ForwardInference(PLDataDescriptor<float>* in, PLDataDescriptor<float>* out);
};

// Reads up to n floats of a raw file into dst. False after the "Cannot open" line when it cannot be opened.
bool plReadRawFloats(const char* path, float* dst, size_t n);
