// Real-time factor of one HMM voice (5 states, order-24 LSP, 16 kHz) on an utterance of about 30 s,
// segment by segment as the voice object drives it, on one core. Goal: RTF well below 0.05.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <cstdlib>
#include <fstream>

#include "htslib/hts_interface.h"
#include "htsvoice_export.h"
#include "writers/hts_toy_voice.h"

namespace {

std::vector<std::string> utteranceLabels() {
    std::vector<std::string> phones{"pau"};
    const std::vector<std::string> cycle{"k", "a", "n", "i", "s", "o", "t", "u", "m", "e"};
    for (int i = 0; i < 260; ++i) {
        phones.push_back(cycle[i % cycle.size()]);
        if (i % 20 == 19) phones.push_back("pau");
    }
    phones.push_back("pau");
    return tts::tools::toyHtsLabels(phones);
}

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

    const std::vector<std::string> labels = utteranceLabels();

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
BENCHMARK(BM_HmmVoiceRealTimeFactor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference engine (Debian htsengine) on an export of the same voice and the same labels (its own
// filter vocoder renders the waveform; it keeps pauses whole, so its audio is a little longer), one
// process per utterance (its start-up is included; it is a few milliseconds).
void BM_ReferenceEngineRealTimeFactor(benchmark::State& state) {
    if (std::system("test -x /usr/bin/hts_engine") != 0) {
        state.SkipWithError("htsengine (hts_engine) is not installed");
        return;
    }
    std::fflush(stdout);
    const int saved = dup(1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    tts::tools::HtsToyVoiceOptions o;
    const std::vector<char> bytes = tts::tools::writeHtsVoice(tts::tools::makeToyHtsVoice(o));
    tts::hts::HTS_Global global;
    tts::hts::_HTS_ModelSet ms{};
    tts::hts::_HTS_Vocoder vocoder{};
    tts::hts::_HTS_Engine* none = nullptr;
    const bool loaded = tts::hts::init_hts(bytes.data(), bytes.size(), global, ms, none, vocoder);
    const std::string dir = "/tmp/hts_bench_" + std::to_string(getpid());
    const bool exported = loaded && tts::htsvoice::exportReferenceVoice(ms, global, dir + ".htsvoice");
    tts::hts::free_hts(global, ms, none, vocoder);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(devnull);
    if (!exported) {
        state.SkipWithError("voice did not export");
        return;
    }
    {
        std::ofstream lab(dir + ".lab");
        for (const auto& l : utteranceLabels()) lab << l << "\n";
    }
    const std::string cmd = "/usr/bin/hts_engine -m " + dir + ".htsvoice -jm 0 -jf 0 -or " + dir + ".raw " + dir +
                            ".lab 2>/dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("hts_engine failed");
    std::ifstream raw(dir + ".raw", std::ios::binary | std::ios::ate);
    const double audio = static_cast<double>(raw.tellg()) / 2.0 / 16000.0;  // 16-bit samples
    state.counters["audio_s"] = audio;
    state.counters["rtf"] =
        benchmark::Counter(audio, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (const char* ext : {".htsvoice", ".lab", ".raw"}) std::remove((dir + ext).c_str());
}
BENCHMARK(BM_ReferenceEngineRealTimeFactor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
