// Shared by the two network readers (buffer and configuration directory): output tensors, the
// unbacked-memory budget, and the clean-up of a half-built chain.
#pragma once

#include <cstdint>

#include "inference/inference_net.h"

class NetBuilder {
public:
    explicit NetBuilder(InferenceNet& net) : net_(net) {}
    bool begin(int batch, int length);
    // Appends an output tensor [batch, length, dim]; false past the budget or without memory.
    bool addOutput(int dim);
    // A layer reading rows of `in` floats fits the tensor the previous layer writes (the first layer
    // reads the caller's input).
    bool fitsInput(int in) const;
    // Counts floats against the budget; false once it is exceeded.
    bool charge(uint64_t floats);
    // The chain takes ownership.
    void addLayer(Layer* layer);
    void abandon();

private:
    InferenceNet& net_;
    uint64_t unbacked_ = 0;
};
