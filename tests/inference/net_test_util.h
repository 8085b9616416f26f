// Helpers of the network tests: deterministic weights, networks built with the writer, running a chain.
#pragma once

#include <cstring>
#include <random>
#include <vector>

#include "common/cursor.h"
#include "inference/inference_net.h"
#include "writers/network_writer.h"

namespace nettest {

inline std::vector<float> randomFloats(size_t n, unsigned seed, float lo = -1.0f, float hi = 1.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(n);
    for (float& x : v) x = d(rng);
    return v;
}

inline tts::tools::LstmWeights randomLstm(int in, int h, unsigned seed, float scale = 0.5f) {
    tts::tools::LstmWeights l;
    l.hidden = h;
    l.weights = randomFloats(static_cast<size_t>(in + h) * 4 * h, seed, -scale, scale);
    l.bias = randomFloats(static_cast<size_t>(4) * h, seed + 1, -scale, scale);
    return l;
}

// Loads a network from writer bytes; the test fails when it does not load.
inline bool load(InferenceNet& net, const std::vector<char>& bytes, int batch = 1, int length = 32) {
    tts::Cursor c(bytes.data(), bytes.size());
    return net.initNetFromBuf(0, batch, length, c) && c.atEnd();
}

// Runs the chain over rows ([b, n, inDim]) and returns b * n * outDim floats.
inline std::vector<float> run(InferenceNet& net, const std::vector<float>& rows, int b, int n) {
    DataDescriptor<float> in;
    in.allocate({b, n, net.getInDim()}, rows.size());
    if (!rows.empty()) std::memcpy(in.storage, rows.data(), rows.size() * sizeof(float));
    DataDescriptor<float>* out = net.run(&in);
    net.outputs[0] = nullptr;
    return std::vector<float>(out->data, out->data + static_cast<size_t>(b) * n * net.getOutDim());
}

// Runs a sequence of rows through the chain in calls of the given lengths (batch 1).
inline std::vector<float> runSplit(InferenceNet& net, const std::vector<float>& rows, const std::vector<int>& calls) {
    const int inDim = net.getInDim();
    std::vector<float> all;
    size_t at = 0;
    for (int n : calls) {
        std::vector<float> part(rows.begin() + at * inDim, rows.begin() + (at + n) * inDim);
        std::vector<float> o = run(net, part, 1, n);
        all.insert(all.end(), o.begin(), o.end());
        at += n;
    }
    return all;
}

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

}  // namespace nettest
