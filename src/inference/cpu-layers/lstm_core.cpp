#include "inference/cpu-layers/lstm_core.h"

#include <cstring>
#include <string>

#include "inference/compressed_block.h"
#include "inference/cpu-layers/lstm_kernels.h"

bool LstmCore::init(int inDim, int hidden, int batchRows, int maxSteps) {
    in = inDim;
    h = hidden;
    batch = batchRows;
    maxLen = maxSteps;
    if (!state.allocate({batch, maxLen + 1, rowWidth()})) return false;
    if (!gateScratch.allocate({8 * batch * h})) return false;
    lastLen = -1;
    return true;
}

void LstmCore::reset() {
    if (state.storage) std::memset(state.storage, 0, state.count() * sizeof(float));
    lastLen = -1;
}

void LstmCore::carry(int B, int T) {
    // The source rows (b + 1) * lastLen and the target rows b * T overlap when T != lastLen: read all
    // pairs (into the scratch, unused between steps) before writing any.
    const int rw = rowWidth();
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
        if (!weights.readFrom(cursor) || !bias.readFrom(cursor)) return false;
        genWeightsC(weightsC, weightScales, weights);
    }
    inputC.assign(static_cast<size_t>(K()), 0);
    return true;
}

bool LstmCore::readFiles(const char* prefix, DataDescriptor<float>& weights, DataDescriptor<float>& bias) {
    if (!weights.FromFile(prefix)) return false;
    const std::string b = std::string(prefix) + ".bias";
    if (!bias.FromFile(b.c_str())) return false;
    genWeightsC(weightsC, weightScales, weights);
    inputC.assign(static_cast<size_t>(K()), 0);
    return true;
}
