/*
 * Keeps the LSTM's inputs, recurrent values and gates in one row-per-frame buffer, and computes
 * the gates from int8 weights. Loading codes the weights and packs them, which needs the sizes set
 * by init(). In a call, beginCall() brings over the last recurrent values and copies the input in,
 * inputSums() multiplies a block of frames ahead, stepGates() finishes one frame from those sums,
 * and endCall() copies the results out.
 */
#include "inference/cpu-layers/lstm_core.h"

#include <cfloat>
#include <cstring>
#include <new>
#include <string>

#include "inference/compressed_block.h"
#include "inference/cpu-layers/lstm_kernels.h"

bool LstmCore::init(int inDim, int hidden, int batchRows, int maxSteps) {
    in = inDim;
    h = hidden;
    batch = batchRows;
    maxLen = maxSteps;
    // The extra row is needed because frame r leaves its results in row r + 1, so the last frame
    // writes one row past the inputs.
    if (!state.allocate({batch, maxLen + 1, rowWidth()})) return false;
    if (!gateScratch.allocate({8 * batch * h})) return false;
    lastLen = -1;
    return true;
}

bool LstmCore::beginCall(const DataDescriptor<float>* input, int& B, int& T) {
    callDims(input, B, T);
    if (B <= 0 || T <= 0 || B > batch || T > maxLen || !state.data) return false;
    const int rw = rowWidth();
    float* S = state.data;
    // After init() or reset() lastLen is -1 and nothing is carried; reset() has also zeroed the
    // buffer, so the sequences then start from zeros.
    if (lastLen >= 1) carry(B, T);
    const long R = static_cast<long>(B) * T;
    for (long r = 0; r < R; ++r)
        for (int i = 0; i < in; ++i) S[r * rw + i] = input->data[r * in + i];
    return true;
}

void LstmCore::endCall(DataDescriptor<float>* output, int B, int T) {
    const int rw = rowWidth();
    const float* S = state.data;
    const long R = static_cast<long>(B) * T;
    for (long r = 0; r < R; ++r)
        for (int k = 0; k < h; ++k) output->data[r * h + k] = S[(r + 1) * rw + in + k];
    // The next carry() finds each sequence's final values through this length.
    lastLen = T;
}

bool LstmCore::pack() {
    packedX.clear();
    packedH.clear();
    packedXStep.clear();
    const size_t rows = static_cast<size_t>(batch) * static_cast<size_t>(maxLen < kSubSteps ? maxLen : kSubSteps);
    if (in < 1 || h < 1 || rows == 0 || weightsC.size() != static_cast<size_t>(G()) * K() ||
        weightScales.size() != static_cast<size_t>(G()))
        return false;
    try {
        // Each gate column of weightsC has its `in` input codes first and its h recurrent codes
        // after them. The input part is packed twice: wide for whole blocks, narrow for single
        // frames that must be coded again.
        if (!packedX.pack(weightsC.data(), in, G(), K(), true) || !packedH.pack(weightsC.data() + in, h, G(), K()) ||
            !packedXStep.pack(weightsC.data(), in, G(), K())) {
            packedX.clear();
            packedH.clear();
            packedXStep.clear();
            return false;
        }
        // The zero fill matters: codesOf writes only the first `in` or h codes of a row, while the
        // products read on to paddedN() and expect zeros there.
        blockCodes.assign(rows * static_cast<size_t>(packedX.paddedN()), 0);
        blockWide.assign(blockCodes.size(), 0);
        blockMax.assign(rows, 0.0f);
        blockAcc.assign(rows * static_cast<size_t>(G()), 0);
        stepCodes.assign(static_cast<size_t>(packedH.paddedN()) + static_cast<size_t>(packedX.paddedN()), 0);
        stepAcc.assign(static_cast<size_t>(G()), 0);
    } catch (const std::bad_alloc&) {
        packedX.clear();
        packedH.clear();
        packedXStep.clear();
        return false;
    }
    return true;
}

void LstmCore::inputSums(int B, int T, int t0, int n) {
    using namespace tts::kernels;
    const int rw = rowWidth();
    const long stride = packedX.paddedN();
    for (int b = 0; b < B; ++b)
        for (int i = 0; i < n; ++i) {
            // Block rows are packed by n, state rows by T: with T = 10, t0 = 4, n = 3, frame b =
            // 1, i = 2 is block row 5 and state row 16.
            const long k = static_cast<long>(b) * n + i;
            const float* x = state.data + (static_cast<long>(b) * T + t0 + i) * rw;
            // Starting from FLT_MIN keeps the magnitude above zero for a frame of zeros.
            const float m = largestMagnitudeOf(x, in, FLT_MIN);
            blockMax[static_cast<size_t>(k)] = m;
            codesOf(x, in, 1.0f / scaleOf(m), blockCodes.data() + k * stride);
        }
    const size_t codes = static_cast<size_t>(B) * static_cast<size_t>(n) * static_cast<size_t>(stride);
    widenCodes(blockCodes.data(), static_cast<int>(codes), blockWide.data());
    gemmI16(packedX, blockWide.data(), stride, B * n, blockAcc.data(), G());
}

void LstmCore::stepGates(long r, long k, const float* bias) {
    using namespace tts::kernels;
    const int rw = rowWidth();
    const float* x = state.data + r * rw;
    const float* hp = x + in;
    float* gates = state.data + (r + 1) * rw + in + 2 * h;
    const float mx = blockMax[static_cast<size_t>(k)];
    const float m = largestMagnitudeOf(hp, h, mx);
    const float s = scaleOf(m);
    const float inv = 1.0f / s;
    int8_t* hc = stepCodes.data();
    codesOf(hp, h, inv, hc);
    ++steps;
    // Input and recurrent sums can be added only if both were coded with one scale. The search
    // started at mx, so equality means no recurrent value exceeds the inputs and the block's sums
    // still fit: with mx = 0.8, a recurrent peak of 0.5 reuses them, while 0.9 makes the input be
    // coded and multiplied again.
    if (m == mx) {
        ++blockSteps;
        gemvI8Gates(packedH, hc, blockAcc.data() + k * G(), s, weightScales.data(), bias, gates);
        return;
    }
    int8_t* xc = hc + packedH.paddedN();
    codesOf(x, in, inv, xc);
    gemvI8(packedXStep, xc, stepAcc.data());
    gemvI8Gates(packedH, hc, stepAcc.data(), s, weightScales.data(), bias, gates);
}

void LstmCore::reset() {
    if (state.storage) std::memset(state.storage, 0, state.count() * sizeof(float));
    lastLen = -1;
}

void LstmCore::carry(int B, int T) {
    // The source rows (b + 1) * lastLen and the target rows b * T overlap when T != lastLen: read all
    // pairs (into the scratch, unused between steps) before writing any.
    const int rw = rowWidth();
    // For lastLen = 1 and T = 3, sequence 1 is written to row 3, which is also where sequence 2 is
    // read from; a direct copy would lose the latter.
    float* tmp = gateScratch.data;
    for (int b = 0; b < B; ++b)
        std::memcpy(tmp + static_cast<long>(b) * 2 * h, state.data + static_cast<long>(b + 1) * lastLen * rw + in,
                    sizeof(float) * 2 * h);
    for (int b = 0; b < B; ++b)
        std::memcpy(state.data + static_cast<long>(b) * T * rw + in, tmp + static_cast<long>(b) * 2 * h,
                    sizeof(float) * 2 * h);
}

bool LstmCore::readBuf(tts::Cursor& cursor, char compressed, DataDescriptor<float>& weights,
                       DataDescriptor<float>& bias) {
    if (compressed) {
        weightsC.assign(static_cast<size_t>(G()) * K(), 0);
        if (!readCompressData(cursor, weightsC.data(), G(), K(), 1, &weightScales, nullptr)) return false;
        if (!readCompressData(cursor, bias.data, 1, G(), 0, nullptr, nullptr)) return false;
    } else {
        // The float form is held only while its codes are made.
        if (!weights.storage && !weights.allocate(weights.shape)) return false;
        if (!weights.readFrom(cursor) || !bias.readFrom(cursor)) return false;
        genWeightsC(weightsC, weightScales, weights);
        weights.freeStorage();
    }
    inputC.assign(static_cast<size_t>(K()), 0);
    // Runs last because it checks the sizes of the codes and scales. If it fails, the packed
    // weights are left empty; the return value here reports only the reading.
    pack();
    return true;
}

bool LstmCore::readFiles(const char* prefix, DataDescriptor<float>& weights, DataDescriptor<float>& bias) {
    if (!weights.storage && !weights.allocate(weights.shape)) return false;
    if (!weights.FromFile(prefix)) return false;
    // The weights come from the file named by the prefix itself, the bias from that name with a
    // suffix.
    const std::string b = std::string(prefix) + ".bias";
    if (!bias.FromFile(b.c_str())) return false;
    genWeightsC(weightsC, weightScales, weights);
    weights.freeStorage();
    inputC.assign(static_cast<size_t>(K()), 0);
    pack();
    return true;
}
