// The sequence state shared by the LSTM layer kinds: time rows, gate scratch, the carry of the last
// output and cell from one call to the next, and the 8-bit gate weights.
#pragma once

#include <cstdint>
#include <vector>

#include "common/cursor.h"
#include "inference/cpu-layers/kernels_int8_packed.h"
#include "inference/data_descriptor.h"

struct LstmCore {
    int in = 0, h = 0, batch = 0, maxLen = 0;
    DataDescriptor<float> state;        // [batch, maxLen + 1, 6h + in]
    DataDescriptor<float> gateScratch;  // [8 * batch * h]
    int lastLen = -1;                   // T of the previous call; -1: nothing to carry
    std::vector<int8_t> weightsC;       // G * K codes, gate column after gate column
    std::vector<float> weightScales;    // G
    std::vector<int8_t> inputC;         // K

    // The gate product split for the block road, laid out from weightsC once it is read and checked:
    // the input columns (the first `in` codes of every gate column, wide: the block product reads
    // them from the first-level cache with rows widened once) and the recurrent ones (the last h,
    // narrow: they stream from the outer caches every step).
    tts::kernels::PackedI8 packedX, packedH;
    // The input half again in the narrow form, for the steps whose output raises the scale: they
    // multiply it one row at a time, streaming it from the outer caches like the recurrent half,
    // and the narrow form is half the bytes of the wide one.
    tts::kernels::PackedI8 packedXStep;
    // Input rows of up to kSubSteps steps of every batch row at a time (row b * n + i: step t0 + i of
    // batch row b), so that a long call needs no more than a block's worth of sums.
    static constexpr int kSubSteps = 64;
    std::vector<int8_t> blockCodes;     // [batch * kSubSteps][packedX.paddedN()] input codes
    std::vector<int16_t> blockWide;     // the same codes widened to 16 bits
    std::vector<float> blockMax;        // [batch * kSubSteps] the magnitude each row's scale is made of
    std::vector<int32_t> blockAcc;      // [batch * kSubSteps][G] input sums
    std::vector<int8_t> stepCodes;      // recurrent codes (packedH.paddedN()), then input codes (packedX's)
    std::vector<int32_t> stepAcc;       // [G] input sums of a step whose scale the output raised

    int rowWidth() const { return 6 * h + in; }
    int K() const { return in + h; }
    int G() const { return 4 * h; }

    // Allocates the zeroed state; false when it cannot be had.
    bool init(int inDim, int hidden, int batchRows, int maxSteps);
    void reset();

    // Weights and bias of the network buffer: raw float32 [K][G] and [G], then codes derived from the
    // floats; or (compressed) an 8-bit block of G columns and a 16-bit bias row. `weights` needs only
    // its shape: it gets storage for the floats while they are read and turned into codes, and gives
    // it back afterwards (the layers run on the codes).
    bool readBuf(tts::Cursor& cursor, char compressed, DataDescriptor<float>& weights, DataDescriptor<float>& bias);
    // prefix + ".bin" (K * G floats) and prefix + ".bias.bin" (G floats), then codes (`weights` as
    // above).
    bool readFiles(const char* prefix, DataDescriptor<float>& weights, DataDescriptor<float>& bias);

    // Lays the codes out for the block road; false (the per-step road stays) when it cannot.
    bool pack();
    bool packed() const { return !packedX.empty() && !packedH.empty(); }

    // The block road of a call, with the same results as forward() with the 8-bit step: the input
    // half of every step's gate product for all B * T rows at once (one matrix-matrix product), then
    // per step the recurrent half with the requantisation fused in, then cell(hc, batchStride) for the
    // cell update of all batch rows. The scale of a step's vector [x_t, h_{t-1}] is that of x_t
    // unless h_{t-1} holds a larger magnitude; then the step codes x_t again with the larger scale and
    // multiplies it on its own, as the per-step road does.
    template <class Cell>
    void forwardBlock(const DataDescriptor<float>* input, DataDescriptor<float>* output, const float* bias,
                      Cell cell);
    // Steps that took the block's input sums / all steps, since construction (the benchmark reports them).
    long blockSteps = 0, steps = 0;

    // One call over in's [B, T] rows; step(x, gates, hc, batchStride) runs one time step.
    // Writes B * T rows of h floats into out; T = 0 changes nothing.
    template <class Step>
    void forward(const DataDescriptor<float>* input, DataDescriptor<float>* output, Step step);

    // Moves the carried output and cell of every batch row to the start of a call of T steps.
    void carry(int B, int T);

    // The pieces of the block road, for callers that get their frames a few at a time (the multi-LSTM
    // workers). Codes the inputs of steps t0 .. t0 + n - 1 (n <= kSubSteps) of the B batch rows (of a
    // call of T steps), already in the time rows, and forms their input sums.
    void inputSums(int B, int T, int t0, int n);
    // The gate pre-activations of time row r + 1 from time row r, whose input sums are block row k.
    void stepGates(long r, long k, const float* bias);

private:
    // Copies the carry and the inputs into the time rows; false when the call is refused.
    bool beginCall(const DataDescriptor<float>* input, int& B, int& T);
    void endCall(DataDescriptor<float>* output, int B, int T);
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
    if (!beginCall(input, B, T)) return;
    const int rw = rowWidth();
    float* S = state.data;
    for (int t = 0; t < T; ++t)
        step(S + static_cast<long>(t) * rw, S + static_cast<long>(t + 1) * rw + in + 2 * h,
             S + static_cast<long>(t) * rw + in, T * rw);
    endCall(output, B, T);
}

template <class Cell>
void LstmCore::forwardBlock(const DataDescriptor<float>* input, DataDescriptor<float>* output, const float* bias,
                            Cell cell) {
    int B, T;
    if (!beginCall(input, B, T)) return;
    const int rw = rowWidth();
    for (int t0 = 0; t0 < T; t0 += kSubSteps) {
        const int n = T - t0 < kSubSteps ? T - t0 : kSubSteps;
        inputSums(B, T, t0, n);
        for (int t = t0; t < t0 + n; ++t) {
            for (int b = 0; b < B; ++b)
                stepGates(static_cast<long>(b) * T + t, static_cast<long>(b) * n + (t - t0), bias);
            cell(state.data + static_cast<long>(t) * rw + in, T * rw);
        }
    }
    endCall(output, B, T);
}
