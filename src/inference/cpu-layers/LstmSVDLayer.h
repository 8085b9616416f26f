// LstmSVDLayer: an LSTM whose gate weights are given as two factors, svd1 [K, r] and svd2 [r, G],
// read from files. Each step's gate pre-activations are the bias plus, when both factors are loaded
// with one rank, [x_t, h_{t-1}] * svd1 * svd2 (in float). The network buffer holds only the bias (after
// one unused float32), so a layer read from a buffer runs on its bias alone.
#pragma once

#include "inference/cpu-layers/lstm_core.h"
#include "inference/layer.h"

class LstmSVDLayer : public Layer {
public:
    LstmSVDLayer(int in, int h, int batch, int maxLen);
    bool ok() const { return ok_; }
    // prefix + ".bias.bin" (G values), prefix + ".svd1.bin" (K rows; the rank from its size) and
    // prefix + ".svd2.bin" (rows of G values).
    bool FromFile(const char* prefix) override;
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;
    void Reset() override { core.reset(); }
    // Reads nothing.
    virtual bool FromBuf(tts::Cursor&, float*) { return true; }
    using Layer::FromBuf;

    LstmCore core;
    DataDescriptor<float> svd2;        // [r2, G]
    DataDescriptor<float> svd1;        // [K, r]
    DataDescriptor<float> svdProduct;  // [batch, r]

private:
    bool ok_ = false;
};
