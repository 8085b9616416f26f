// Fuzz target: the network buffer reader (two networks back to back, as in a voice's model data),
// then one short run of whatever loaded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/cursor.h"
#include "inference/inference_net.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tts::Cursor cursor(data, size);
    for (int k = 0; k < 2; ++k) {
        InferenceNet net;
        if (!net.initNetFromBuf(0, 1, 4, cursor)) break;
        if (net.layers.empty()) continue;
        DataDescriptor<float> in;
        if (!in.allocate({1, 3, net.getInDim()})) break;
        for (size_t i = 0; i < in.count(); ++i) in.data[i] = static_cast<float>(i % 7) * 0.25f - 0.5f;
        net.resetLayers();
        net.run(&in);
        net.outputs[0] = nullptr;
    }
    return 0;
}
