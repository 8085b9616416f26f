// The LSTMs of the built neural voices' duration and acoustic networks: however a sequence of rows is
// cut into calls (one row at a time, blocks of 63, 64 or 65 around the block of input sums, random
// runs), an LSTM's outputs are those of its per-step road one row at a time, bit for bit; and each
// whole network on the block road gives the per-step road's bits for the same calls. (The fully
// connected layers' products may round a row differently with the number of rows in the call, so whole
// networks are compared call for call.) The networks are taken from the voices as the library reads
// them, through a stage factory that keeps a copy of the network bytes each voice hands to the reader.
#include "e2e_voice.h"

#include "../inference/net_test_util.h"
#include "inference/cpu-layers/LstmLayer.h"
#include "inference/deepmodel.h"
#include "wrapper/real_stages.h"
#include "wrapper/stage_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <numeric>
#include <random>

namespace {

struct VoiceNetworks {
    std::vector<char> bytes;
    tts::NeuralModelShape shape;
};

// The network bytes and shape of a built voice, read while the voice opens through the exported
// functions; an empty result when the voice does not open.
VoiceNetworks networksOf(const std::string& voice) {
    VoiceNetworks got;
    std::mutex m;
    tts::StageFactory f = tts::realStages();
    const auto read = f.neuralModels;
    f.neuralModels = [&, read](tts::Cursor data, const tts::NeuralModelShape& shape) {
        {
            std::lock_guard<std::mutex> lock(m);
            got.bytes.assign(data.here(), data.here() + data.remaining());
            got.shape = shape;
        }
        return read(data, shape);
    };
    tts::registerStages(f);
    testing::internal::CaptureStdout();
    void* h = e2e::openVoice(voice);
    testing::internal::GetCapturedStdout();
    if (h) finalize(h);
    tts::registerStages(tts::realStages());
    if (!h) got.bytes.clear();
    return got;
}

// Rows of a sequence: question bits (one in twelve set) with, for the acoustic network, the eleven
// frame features in [0, 1] at the end of each row.
std::vector<float> rowsFor(int frames, int width, int features, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    std::vector<float> rows(static_cast<size_t>(frames) * width);
    for (int t = 0; t < frames; ++t)
        for (int i = 0; i < width; ++i)
            rows[static_cast<size_t>(t) * width + i] = i >= width - features ? d(rng) : (rng() % 12 == 0 ? 1.0f : 0.0f);
    return rows;
}

// Ways of cutting `frames` rows into calls of at most `longest`.
std::vector<std::vector<int>> partitions(int frames, int longest) {
    auto repeated = [frames](int n) {
        std::vector<int> calls;
        for (int left = frames; left > 0; left -= n) calls.push_back(std::min(n, left));
        return calls;
    };
    std::vector<std::vector<int>> all = {repeated(1), repeated(63), repeated(64), repeated(65), {longest, frames - longest},
                                         {65, 1, 64, 63, frames - 193}};
    std::mt19937 rng(17);
    for (int k = 0; k < 6; ++k) {
        std::vector<int> calls;
        for (int left = frames; left > 0;) {
            const int n = std::min(left, 1 + static_cast<int>(rng() % static_cast<unsigned>(longest)));
            calls.push_back(n);
            left -= n;
        }
        all.push_back(calls);
    }
    for (const auto& c : all) EXPECT_EQ(std::accumulate(c.begin(), c.end(), 0), frames);
    return all;
}

std::string describe(const std::vector<int>& calls) {
    std::string s;
    for (size_t i = 0; i < calls.size() && i < 12; ++i) s += (i ? "," : "") + std::to_string(calls[i]);
    return calls.size() > 12 ? s + ",... (" + std::to_string(calls.size()) + " calls)" : s;
}

// Puts every LSTM of the network on the per-step road; returns how many there are.
int stepRoad(InferenceNet& net) {
    int n = 0;
    for (Layer* l : net.layers)
        if (auto* lstm = dynamic_cast<LstmLayer*>(l)) {
            lstm->core.packedX.clear();
            ++n;
        }
    return n;
}

// Rows of one layer run alone, in calls of the given lengths.
std::vector<float> runLayer(Layer& layer, const std::vector<float>& rows, const std::vector<int>& calls) {
    std::vector<float> all;
    size_t at = 0;
    for (int n : calls) {
        DataDescriptor<float> in, out;
        in.allocate({1, n, layer.inDim});
        out.allocate({1, n, layer.outDim});
        std::memcpy(in.storage, rows.data() + at * layer.inDim, sizeof(float) * static_cast<size_t>(n) * layer.inDim);
        layer.ForwardInference(&in, &out);
        all.insert(all.end(), out.data, out.data + static_cast<size_t>(n) * layer.outDim);
        at += static_cast<size_t>(n);
    }
    return all;
}

TEST(VoiceNetworks, EveryCutOfASequenceGivesTheStepRoadsBits) {
    const std::vector<e2e::VoiceSentence> voices = e2e::builtNeuralVoices();
    if (voices.empty()) GTEST_SKIP() << "no neural voice was built";
    constexpr int kFrames = 260, kLongest = 200;
    for (const e2e::VoiceSentence& v : voices) {
        SCOPED_TRACE(v.voice);
        const VoiceNetworks nets = networksOf(v.voice);
        ASSERT_FALSE(nets.bytes.empty());
        const int q = nets.shape.durationInputDim;
        // Built for longer calls than the voice makes, so that calls reach past a block of input sums.
        auto model = [&] {
            tts::Cursor c(nets.bytes.data(), nets.bytes.size());
            return std::make_unique<inference::DeepModel>(nets.shape.flag, 1, kLongest, c, q, q + 11);
        };
        const auto block = model(), step = model();
        ASSERT_TRUE(block->ok() && step->ok());
        struct Net {
            const char* name;
            InferenceNet* block;
            InferenceNet* step;
            int features;
        };
        for (const Net& n : {Net{"duration", block->getDurNet(), step->getDurNet(), 0},
                             Net{"acoustic", block->getAcoNet(), step->getAcoNet(), 11}}) {
            SCOPED_TRACE(n.name);
            ASSERT_GE(stepRoad(*n.step), 1) << "a network without an LSTM";
            const std::vector<float> rows = rowsFor(kFrames, n.block->getInDim(), n.features, 5);
            const std::vector<std::vector<int>> cuts = partitions(kFrames, kLongest);
            for (const std::vector<int>& calls : cuts) {
                n.block->resetLayers();
                n.step->resetLayers();
                EXPECT_TRUE(nettest::sameBits(nettest::runSplit(*n.block, rows, calls),
                                              nettest::runSplit(*n.step, rows, calls)))
                    << "whole network, calls " << describe(calls);
            }
            for (size_t i = 0; i < n.block->layers.size(); ++i) {
                auto* lstm = dynamic_cast<LstmLayer*>(n.block->layers[i]);
                if (!lstm) continue;
                ASSERT_TRUE(lstm->core.packed()) << "layer " << i << " is not on the block road";
                // The rows the LSTM gets in the network: the output of the layer before it.
                std::vector<float> in;
                n.block->resetLayers();
                size_t at = 0;
                for (int c : {kLongest, kFrames - kLongest}) {
                    const std::vector<float> part(rows.begin() + static_cast<long>(at) * n.block->getInDim(),
                                                  rows.begin() + static_cast<long>(at + c) * n.block->getInDim());
                    nettest::run(*n.block, part, 1, c);
                    const DataDescriptor<float>* x = n.block->outputs[i];
                    in.insert(in.end(), x->data, x->data + static_cast<size_t>(c) * lstm->inDim);
                    at += static_cast<size_t>(c);
                }
                Layer& one = *n.step->layers[i];
                one.Reset();
                const std::vector<float> want = runLayer(one, in, std::vector<int>(kFrames, 1));
                for (const std::vector<int>& calls : cuts) {
                    lstm->Reset();
                    EXPECT_TRUE(nettest::sameBits(runLayer(*lstm, in, calls), want)) << "layer " << i << ", calls " << describe(calls);
                }
            }
        }
    }
}

}  // namespace
