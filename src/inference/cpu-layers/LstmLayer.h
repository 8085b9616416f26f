// LstmLayer: a unidirectional LSTM over the time steps of each call, carrying its output and cell from
// one call to the next until Reset, with the 8-bit gate product of lstm_kernels.h.
#pragma once

#include "inference/cpu-layers/lstm_core.h"
#include "inference/layer.h"

class LstmLayer : public Layer {
public:
    LstmLayer(int in, int h, int batch, int maxLen);
    bool ok() const { return ok_; }
    bool FromBuf(tts::Cursor& cursor, char compressed) override;
    bool FromFile(const char* prefix) override;
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;
    void Reset() override { core.reset(); }

    LstmCore core;

private:
    bool ok_ = false;
};

// The LSTM with the zoneout mix: each step keeps z of the previous cell and output. The buffer data
// is a float32 rate followed by the LSTM data.
class ZoneoutLstmLayer : public Layer {
public:
    ZoneoutLstmLayer(int in, int h, int batch, int maxLen, float rate = 0.0f);
    bool ok() const { return ok_; }
    // Reads the rate, then the LSTM data.
    bool FromBuf(tts::Cursor& cursor, char compressed) override;
    bool FromFile(const char* prefix) override;
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;
    void Reset() override { core.reset(); }
    void setRate(float rate) {
        zoneoutRate = rate;
        updateWeight = 1.0f - rate;
    }

    LstmCore core;
    float zoneoutRate = 0.0f;
    float updateWeight = 1.0f;

private:
    bool ok_ = false;
};
