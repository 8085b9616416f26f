// Real-time factor of one HMM voice (5 states, order-24 LSP, 16 kHz) on an utterance of about 30 s,
// segment by segment as the voice object drives it, on one core. Goal: RTF well below 0.05.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "htslib/hts_interface.h"
#include "writers/hts_toy_voice.h"

namespace {

void BM_HmmVoiceRealTimeFactor(benchmark::State& state) {
    // The engine's progress lines go to /dev/null while it runs.
    std::fflush(stdout);
    const int saved = dup(1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    tts::tools::HtsToyVoiceOptions o;  // 5 states, order 24, 16 kHz, 5 ms frames
    const std::vector<char> bytes = tts::tools::writeHtsVoice(tts::tools::makeToyHtsVoice(o));
    tts::hts::HTS_Global global;
    tts::hts::_HTS_ModelSet ms{};
    tts::hts::_HTS_Vocoder vocoder{};
    tts::hts::_HTS_Engine* none = nullptr;
    if (!tts::hts::init_hts(bytes.data(), bytes.size(), global, ms, none, vocoder)) {
        dup2(saved, 1);
        state.SkipWithError("voice did not load");
        return;
    }
    tts::hts::_HTS_Engine engine{};
    engine.global = &global;
    engine.ms = &ms;
    tts::hts::HTS_Engine_initialize(&engine, 0);
    tts::hts::_HTS_Engine* e = &engine;

    std::vector<std::string> phones{"pau"};
    const std::vector<std::string> cycle{"k", "a", "n", "i", "s", "o", "t", "u", "m", "e"};
    for (int i = 0; i < 260; ++i) {
        phones.push_back(cycle[i % cycle.size()]);
        if (i % 20 == 19) phones.push_back("pau");
    }
    phones.push_back("pau");
    const std::vector<std::string> labels = tts::tools::toyHtsLabels(phones);

    long long samples = 0;
    for (auto _ : state) {
        samples = 0;
        for (int first = 0; first < static_cast<int>(labels.size());) {
            int last = first;
            while (last + 1 < static_cast<int>(labels.size()) && labels[last].find("-pau+") == std::string::npos)
                ++last;
            tts::hts::hts_synthesis(labels, first, last, 1.0f, e, vocoder);
            samples += engine.gss.total_nsample;
            benchmark::DoNotOptimize(engine.gss.speech);
            tts::hts::HTS_Engine_refresh(&engine);
            first = last + 1;
        }
    }
    const double audio = static_cast<double>(samples) / global.sampling_rate;
    tts::hts::free_hts(global, ms, none, vocoder);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(devnull);
    state.counters["audio_s"] = audio;
    // Seconds of computing per second of audio.
    state.counters["rtf"] = benchmark::Counter(audio, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_HmmVoiceRealTimeFactor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
