// The acoustic side of opening a neural voice, stage by stage, on the built-in voices' acoustic files:
// the question set made and compiled, the duration and acoustic networks read and packed, the
// streaming vocoder started (and stopped), and the three in turn as a voice's acoustic loader runs
// them. Run on one core:
//   taskset -c 0 build/bench/inference/open_bench --benchmark_repetitions=5
// Argument: 0 mandarin, 1 english, 2 japanese.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "wrapper/acoustic_container.h"
#include "wrapper/real_stages.h"

namespace {

struct Voice {
    const char* name;
    char questionSet;
};
constexpr Voice kVoices[] = {{"mandarin", 'c'}, {"english", 'e'}, {"japanese", 'j'}};

// The model data of the voice's acoustic file (empty when the file is missing or not a neural voice).
const std::string& modelData(int voice) {
    static std::string data[std::size(kVoices)];
    static bool read[std::size(kVoices)] = {};
    if (!read[voice]) {
        read[voice] = true;
        std::ifstream in(std::string(TTS_VOICES_DIR) + "/" + kVoices[voice].name + ".acoustic", std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        tts::container::Header header;
        if (tts::container::readHeader(file, header) && header.modelType == tts::container::kNeural)
            data[voice] = std::string(header.modelData);
    }
    return data[voice];
}

// The model data after its header records, as the voice hands it to the network reader.
tts::Cursor networks(const std::string& data) {
    tts::Cursor c(data);
    const int32_t records = c.i32();
    for (int32_t k = 0; k < records && c.ok(); ++k) c.skip(8);
    return tts::Cursor(c.here(), c.remaining());
}

tts::NeuralModelShape shapeFor(int questions) {
    tts::NeuralModelShape s;
    s.flag = 0;
    s.batch = 1;
    s.blockLength = 32;
    s.durationInputDim = questions;
    s.acousticInputDim = questions + 11;
    return s;
}

bool haveVoice(benchmark::State& state, int voice) {
    state.SetLabel(kVoices[voice].name);
    if (!modelData(voice).empty()) return true;
    state.SkipWithError("the built-in voice's acoustic file is missing (build the builtin_voices target)");
    return false;
}

void BM_OpenQuestions(benchmark::State& state) {
    const int v = static_cast<int>(state.range(0));
    if (!haveVoice(state, v)) return;
    for (auto _ : state) {
        auto q = tts::makeQuestionSet(kVoices[v].questionSet);
        if (!q->compile()) state.SkipWithError("question set does not compile");
        benchmark::DoNotOptimize(q.get());
    }
}
BENCHMARK(BM_OpenQuestions)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenNetworks(benchmark::State& state) {
    const int v = static_cast<int>(state.range(0));
    if (!haveVoice(state, v)) return;
    const int questions = tts::makeQuestionSet(kVoices[v].questionSet)->count();
    for (auto _ : state) {
        auto models = tts::readNeuralModels(networks(modelData(v)), shapeFor(questions));
        if (!models) state.SkipWithError("networks do not load");
        benchmark::DoNotOptimize(models.get());
    }
}
BENCHMARK(BM_OpenNetworks)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Started with the voices' own block length and workers and the voice's frame width.
void BM_OpenVocoder(benchmark::State& state) {
    const int v = static_cast<int>(state.range(0));
    if (!haveVoice(state, v)) return;
    const int questions = tts::makeQuestionSet(kVoices[v].questionSet)->count();
    const auto models = tts::readNeuralModels(networks(modelData(v)), shapeFor(questions));
    if (!models) {
        state.SkipWithError("networks do not load");
        return;
    }
    for (auto _ : state) {
        auto vocoder = tts::makeVocoder();
        if (!vocoder->start(32, 2, models->acousticOutputDim())) state.SkipWithError("vocoder does not start");
        vocoder->stop();
    }
}
BENCHMARK(BM_OpenVocoder)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenAcousticSide(benchmark::State& state) {
    const int v = static_cast<int>(state.range(0));
    if (!haveVoice(state, v)) return;
    for (auto _ : state) {
        auto q = tts::makeQuestionSet(kVoices[v].questionSet);
        const bool compiled = q->compile();
        auto models = tts::readNeuralModels(networks(modelData(v)), shapeFor(q->count()));
        auto vocoder = tts::makeVocoder();
        if (!compiled || !models || !vocoder->start(32, 2, models->acousticOutputDim()))
            state.SkipWithError("the acoustic side does not open");
        vocoder->stop();
    }
}
BENCHMARK(BM_OpenAcousticSide)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
