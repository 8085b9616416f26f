// Element-wise layers: ReLU, adding or multiplying one vector into every row, and appending fixed noise.
#pragma once

#include "inference/layer.h"

class ReluLayer : public Layer {
public:
    explicit ReluLayer(int dim);
    bool FromFile(const char*) override { return true; }
    bool FromBuf(tts::Cursor&, char) override { return true; }
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;
};

// Shared by AddLayer and MulLayer: one vector of inDim floats applied to every row.
class VectorLayer : public Layer {
public:
    VectorLayer(int layerType, int dim);
    bool ok() const { return vector.storage != nullptr; }
    // inDim float32 values, followed by 3 * inDim values that are skipped (16 bytes per element).
    bool FromBuf(tts::Cursor& cursor, char compressed) override;
    // inDim values from prefix + ".bin".
    bool FromFile(const char* prefix) override;

    DataDescriptor<float> vector;
};

class AddLayer : public VectorLayer {
public:
    explicit AddLayer(int dim) : VectorLayer(kLayerAddVector, dim) {}
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;
};

class MulLayer : public VectorLayer {
public:
    explicit MulLayer(int dim) : VectorLayer(kLayerMulVector, dim) {}
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;
};

// Appends outDim - inDim values of a noise table, drawn once from the C library's rand() at
// construction, to every input row (row r always gets noise row r). outDim must not be below inDim.
class AddNoiseLayer : public Layer {
public:
    AddNoiseLayer(int in, int out, int batch, int length);
    bool ok() const { return noise.storage != nullptr; }
    bool FromFile(const char*) override { return true; }
    bool FromBuf(tts::Cursor&, char) override { return true; }
    void ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) override;

    DataDescriptor<float> noise;
};
