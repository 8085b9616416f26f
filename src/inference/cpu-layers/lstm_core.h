// The sequence state shared by the LSTM layer kinds: time rows, gate scratch, the carry of the last
// output and cell from one call to the next, and the 8-bit gate weights.
#pragma once

#include <cstdint>
#include <vector>

#include "common/cursor.h"
#include "inference/data_descriptor.h"

struct LstmCore {
    int in = 0, h = 0, batch = 0, maxLen = 0;
    DataDescriptor<float> state;        // [batch, maxLen + 1, 6h + in]
    DataDescriptor<float> gateScratch;  // [8 * batch * h]
    int lastLen = -1;                   // T of the previous call; -1: nothing to carry
    std::vector<int8_t> weightsC;       // G * K codes, gate column after gate column
    std::vector<float> weightScales;    // G
    std::vector<int8_t> inputC;         // K

    int rowWidth() const { return 6 * h + in; }
    int K() const { return in + h; }
    int G() const { return 4 * h; }

    // Allocates the zeroed state; false when it cannot be had.
    bool init(int inDim, int hidden, int batchRows, int maxSteps);
    void reset();

    // Weights and bias of the network buffer: raw float32 [K][G] and [G], then codes derived from the
    // floats; or (compressed) an 8-bit block of G columns and a 16-bit bias row.
    bool readBuf(tts::Cursor& cursor, char compressed, DataDescriptor<float>& weights, DataDescriptor<float>& bias);
    // prefix + ".bin" (K * G floats) and prefix + ".bias.bin" (G floats), then codes.
    bool readFiles(const char* prefix, DataDescriptor<float>& weights, DataDescriptor<float>& bias);

    // One call over in's [B, T] rows; step(x, gates, hc, batchStride) runs one time step.
    // Writes B * T rows of h floats into out; T = 0 changes nothing.
    template <class Step>
    void forward(const DataDescriptor<float>* input, DataDescriptor<float>* output, Step step);

    // Moves the carried output and cell of every batch row to the start of a call of T steps.
    void carry(int B, int T);
};

// B and T of a layer input [B, T, ...]; a one-dimensional input is one row.
inline void callDims(const DataDescriptor<float>* in, int& B, int& T) {
    if (in->shape.size() >= 2) {
        B = in->shape[0];
        T = in->shape[1];
    } else {
        B = 1;
        T = 1;
    }
}

template <class Step>
void LstmCore::forward(const DataDescriptor<float>* input, DataDescriptor<float>* output, Step step) {
    int B, T;
    callDims(input, B, T);
    if (B <= 0 || T <= 0 || B > batch || T > maxLen || !state.data) return;
    const int rw = rowWidth();
    float* S = state.data;
    if (lastLen >= 1) carry(B, T);
    const long R = static_cast<long>(B) * T;
    for (long r = 0; r < R; ++r)
        for (int i = 0; i < in; ++i) S[r * rw + i] = input->data[r * in + i];
    for (int t = 0; t < T; ++t)
        step(S + static_cast<long>(t) * rw, S + static_cast<long>(t + 1) * rw + in + 2 * h,
             S + static_cast<long>(t) * rw + in, T * rw);
    for (long r = 0; r < R; ++r)
        for (int k = 0; k < h; ++k) output->data[r * h + k] = S[(r + 1) * rw + in + k];
    lastLen = T;
}
