// InferenceNet: one network, a chain of layers each writing its own output tensor.
//
// outputs[0] is the input tensor, stored by the caller before each run and not owned; outputs[i + 1]
// is layer i's output, [batch, length, dim], allocated once when the network is built. Running:
// before each layer the first two dimensions of its input's shape are copied to its output's shape.
//
// Network buffer (little-endian, unaligned): int8 compressed flag, int32 record count, then records of
// int32 type, int32 dim and the layer's data. The first record must be an input record (type -1).
#pragma once

#include <cstdint>
#include <vector>

#include "common/cursor.h"
#include "inference/data_descriptor.h"
#include "inference/layer.h"

class InferenceNet {
public:
    InferenceNet() = default;
    InferenceNet(const InferenceNet&) = delete;
    InferenceNet& operator=(const InferenceNet&) = delete;
    ~InferenceNet();

    // Builds the chain from the network buffer at the cursor and leaves the cursor behind its last
    // record. False, with an empty chain and a failed cursor, when the buffer is damaged: an unknown
    // type, a negative record count, a dimension out of 1..kMaxDim, a first record that is not an
    // input record, a noise width below its input, a multi-LSTM without sub-LSTMs, data running past
    // the buffer's end, or a layer whose rows would not fit the tensors around it (an input record
    // widening the rows between two layers; a vector or ReLU record narrower than its input).
    // The first argument is not used.
    bool initNetFromBuf(int, int batch, int length, tts::Cursor& cursor);
    // Builds the chain from a configuration directory (dir/conf and the weight files). False, with an
    // empty chain, when conf or a weight file cannot be opened or a line cannot be read.
    bool initNet(int, int batch, int length, const char* dir);

    int getInDim() const { return layers.empty() ? -1 : layers.front()->inDim; }
    int getOutDim() const { return layers.empty() ? -1 : layers.back()->outDim; }
    int getDownSampleFrameNum() const { return 1; }

    // Reset on every layer (start of an utterance).
    void resetLayers();
    // Runs the chain on input ([b, n, getInDim()], b <= batch, n <= length); returns the last output.
    DataDescriptor<float>* run(DataDescriptor<float>* input);

    std::vector<DataDescriptor<float>*> outputs;
    std::vector<Layer*> layers;
    int32_t batch = 0;
    int32_t length = 0;

private:
    friend class NetBuilder;
    void clear();
};
