/*
 * Loads a low-rank pair of gate weights and evaluates the LSTM gates through them. FromFile reads
 * svd1 before svdProduct is sized, because the rank comes from svd1's file. ForwardInference gives
 * core.forward a callback that fills the gates with the bias, adds the two-stage product and then
 * runs lstm_m on them. If the factors are absent or their ranks differ, the product is skipped and
 * the bias stands alone.
 */
#include "inference/cpu-layers/LstmSVDLayer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "front/utils/myblas.h"
#include "inference/cpu-layers/lstm_kernels.h"
#include "inference/net_config.h"

LstmSVDLayer::LstmSVDLayer(int in, int h, int batch, int maxLen) {
    type = kLayerLstmSvd;
    inDim = in;
    outDim = h;
    ok_ = bias.allocate({4 * h}) && core.init(in, h, batch, maxLen);
}

namespace {
// Sizes a factor from its file: `fixed` is its known dimension (the rows of svd1, the columns of
// svd2), the other one is the file's float count divided by it. Prints the factor's shape, then reads it.
bool loadFactor(const std::string& name, int fixed, bool fixedIsRows, DataDescriptor<float>& t, const char* label) {
    const int64_t size = get_file_size(name.c_str());
    if (size < 0 || fixed <= 0) {
        std::printf("ERROR: Cannot open file %s\n", name.c_str());
        return false;
    }
    // Computed in 64 bits and bounded before it is narrowed to int; a remainder is dropped. With
    // fixed = 100, a file of 12800 bytes holds 3200 floats and gives 32.
    const int64_t other = (size / 4) / fixed;
    if (other > (1 << 24)) return false;
    const int o = static_cast<int>(other);
    if (fixedIsRows)
        std::printf("%s row %d, col %d\n", label, fixed, o);
    else
        std::printf("%s row %d, col %d\n", label, o, fixed);
    if (!t.allocate(fixedIsRows ? std::vector<int>{fixed, o} : std::vector<int>{o, fixed})) return false;
    return readRawFile(name.c_str(), t.storage, sizeof(float), t.count()) >= 0;
}
}  // namespace

bool LstmSVDLayer::FromFile(const char* prefix) {
    const std::string p(prefix);
    if (!bias.FromFile((p + ".bias").c_str())) return false;
    if (!loadFactor(p + ".svd1.bin", core.K(), true, svd1, "svd1")) return false;
    if (!svdProduct.allocate({core.batch, svd1.shape[1]})) return false;
    return loadFactor(p + ".svd2.bin", core.G(), false, svd2, "svd2");
}

void LstmSVDLayer::ForwardInference(DataDescriptor<float>* in, DataDescriptor<float>* out) {
    const int h = core.h, rw = core.rowWidth(), K = core.K(), G = core.G();
    const int r = svd1.shape.size() == 2 ? svd1.shape[1] : 0;
    const bool factors = r > 0 && svd2.shape.size() == 2 && svd2.shape[0] == r && svdProduct.data;
    core.forward(in, out, [&](float* x, float* gates, float* hc, int stride) {
        int B, T;
        callDims(in, B, T);
        for (int b = 0; b < B; ++b) std::memcpy(gates + static_cast<long>(b) * stride, bias.data, sizeof(float) * G);
        if (factors) {
            // sgemm adds into its output, so the gates start as the bias and this scratch starts
            // at zero; without the clearing, the previous step's product would leak into this one.
            std::memset(svdProduct.data, 0, sizeof(float) * B * r);
            myblas::sgemm(B, r, K, x, stride, svd1.data, svdProduct.data, r);
            myblas::sgemm(B, G, r, svdProduct.data, r, svd2.data, gates, stride);
        }
        lstm_m(B, h, rw, stride, hc, core.gateScratch.data);
    });
}
