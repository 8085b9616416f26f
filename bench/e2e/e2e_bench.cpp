// End to end on the built-in voices, through the exported functions: load time of addNewModel, time
// to the first chunk, real-time factor of a whole utterance and its split by stage, peak resident set,
// for a 100-character Mandarin sentence, a 30-word English sentence, and 100-character Japanese and
// Korean sentences, each with a number and an English word.
//
// One core, as for the network benchmarks:
//   taskset -c 0 env OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 build/bench/e2e/e2e_bench --vocoder_workers=1
// (the voice itself sets the BLAS threads to 1; --vocoder_workers=N starts the vocoder with N workers
// instead of the voice's 2). Peak RSS is the process's (BM_Load's own zstd decoding and the voice it
// holds open count too): run one utterance benchmark alone to see a host with that voice, by its
// argument (0 mandarin, 1 english, 2 english-hmm, 3 japanese, 4 korean), e.g.
// --benchmark_filter=BM_Utterance/3.
//
// Goals: first chunk within 50 ms, RTF below 0.05 on one core (networks 0.02, vocoder 0.01), load
// within 200 ms; a Japanese or Korean load within 1.2 times zstd's own decoding of its front model
// (BM_Load's front_load_ms against zstd_ms: load_per_zstd, measured in the same run), and a peak resident set within the
// front model file, its dictionary images and 48 MB together (BM_Utterance's rss_budget_MB).
#include "ttsengine.h"

#include "timed_stages.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kVoices = TTS_VOICES_DIR;

// 100 characters (punctuation included).
const std::string kMandarin =
    "今天早上我和朋友一起去公园散步，看到很多老人在打太极拳，孩子们在草地上放风筝。中午我们在附近的小饭馆吃了面条和饺子，"
    "味道非常好。下午我们去图书馆看书，晚上回家以后大家都觉得有一点累，但是心里非常开心。";
// 30 words.
const std::string kEnglish =
    "Yesterday morning my friend and I walked through the quiet park, watched the children fly their bright kites, "
    "and then we shared a simple lunch at the small cafe nearby.";
// 100 characters each, with a number and an English word.
const std::string kJapanese =
    "今日は朝から友達と一緒に公園を散歩して、子供たちが凧を揚げているのを見ました。昼には近くの新しい店で2024年に開いた"
    "ばかりのラーメン屋に行き、Googleで調べた評判どおりとっても美味しかったです。";
const std::string kKorean =
    "오늘 아침에 친구와 함께 공원을 산책하면서 아이들이 연을 날리는 모습을 봤습니다. 점심에는 근처에 생긴 식당에서 "
    "3000원짜리 국수를 먹었고 Google 평점대로 정말 맛있었어요.";

struct Voice {
    std::string name;
    const std::string* text;
    std::vector<char> front, acoustic;
};

std::vector<char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Voice& voice(int index) {
    // 2: the English HMM voice, when the build converted it; 3 and 4 when the build made their front models.
    static Voice voices[] = {{"mandarin", &kMandarin, {}, {}},    {"english", &kEnglish, {}, {}},
                             {"english-hmm", &kEnglish, {}, {}}, {"japanese", &kJapanese, {}, {}},
                             {"korean", &kKorean, {}, {}}};
    Voice& v = voices[index];
    if (v.front.empty()) {
        v.front = readAll(kVoices + "/" + v.name + ".front");
        v.acoustic = readAll(kVoices + "/" + v.name + ".acoustic");
    }
    return v;
}

void* open(Voice& v) {
    return addNewModel(v.front.data(), static_cast<long>(v.front.size()), v.acoustic.data(),
                       static_cast<long>(v.acoustic.size()));
}

// Opens the benchmark's voice (range 0) and labels the run with its name; null (the run skipped) when
// it does not open.
void* openLabelled(benchmark::State& state, Voice& v) {
    state.SetLabel(v.name);
    void* h = open(v);
    if (!h) state.SkipWithError("voice does not open");
    return h;
}

// The decompressed size of a dictionary container (a Japanese or Korean front model), 0 for any other.
size_t imagesBytes(const Voice& v) {
    if (v.name != "japanese" && v.name != "korean") return 0;
    const unsigned long long n = ZSTD_getFrameContentSize(v.front.data(), v.front.size());
    return n == ZSTD_CONTENTSIZE_ERROR || n == ZSTD_CONTENTSIZE_UNKNOWN ? 0 : static_cast<size_t>(n);
}

// Seconds zstd itself takes to decode the front model once into a fresh buffer of its size, as a load
// must; 0 for a front model that is no dictionary container.
double zstdSeconds(const Voice& v) {
    const size_t n = imagesBytes(v);
    if (n == 0) return 0.0;
    // Into memory of the kind the loader decodes into (huge pages where the kernel gives them), so that
    // the ratio counts the loader's own work and not the page faults of a different buffer.
    const auto start = std::chrono::steady_clock::now();
    void* p = nullptr;
    if (posix_memalign(&p, size_t{2} << 20, n) != 0) return 0.0;
    const std::unique_ptr<char, void (*)(void*)> out(static_cast<char*>(p), std::free);
    madvise(p, n, MADV_HUGEPAGE);
    const size_t got = ZSTD_decompress(out.get(), n, v.front.data(), v.front.size());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ZSTD_isError(got) ? 0.0 : s;
}

double peakResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Reads the utterance to its end; returns its samples.
size_t speakWhole(void* h, const std::string& text, std::vector<char>& buf) {
    size_t samples = 0;
    const char* t = text.c_str();
    for (;;) {
        int len = static_cast<int>(buf.size());
        synthesis(h, t, buf.data(), len);
        t = "";
        if (len <= 0) break;
        samples += static_cast<size_t>(len) / 2;
    }
    return samples;
}

// addNewModel from buffers already in memory (the front model is read whole, the networks copied).
// Range 1: 1 holds an English voice open meanwhile, so that the load does not start the English front
// end (which the first text analyser of the process starts and the last one stops).
void BM_Load(benchmark::State& state) {
    Voice& v = voice(static_cast<int>(state.range(0)));
    state.SetLabel(state.range(1) ? v.name + " beside another voice" : v.name);
    void* other = state.range(1) ? open(voice(1)) : nullptr;
    e2ebench::resetStageTimers();
    double zstdTotal = 0.0;
    for (auto _ : state) {
        void* h = open(v);
        state.PauseTiming();
        if (!h) state.SkipWithError("voice does not open");
        finalize(h);
        // zstd's own decoding takes its turn after every load, so that both see the same machine.
        zstdTotal += zstdSeconds(v);
        state.ResumeTiming();
    }
    state.counters["front_MB"] = static_cast<double>(v.front.size()) / 1e6;
    state.counters["acoustic_MB"] = static_cast<double>(v.acoustic.size()) / 1e6;
    if (zstdTotal > 0.0 && state.iterations() > 0) {
        // The front model's share of the load (its front end made from it) against zstd's decoding of
        // the same front model, both the mean over the run's iterations.
        const double zstd = zstdTotal / static_cast<double>(state.iterations());
        const double front = e2ebench::stageSeconds(e2ebench::kFrontLoad) / static_cast<double>(state.iterations());
        state.counters["front_load_ms"] = front * 1e3;
        state.counters["zstd_ms"] = zstd * 1e3;
        state.counters["load_per_zstd"] = front / zstd;
        state.counters["images_MB"] = static_cast<double>(imagesBytes(v)) / 1e6;
    }
    finalize(other);
}
BENCHMARK(BM_Load)->ArgsProduct({{0, 1, 2, 3, 4}, {0}})->Args({3, 1})->Args({4, 1})->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The path form: the files read as well.
void BM_LoadFromFiles(benchmark::State& state) {
    Voice& v = voice(static_cast<int>(state.range(0)));
    state.SetLabel(v.name);
    const std::string front = kVoices + "/" + v.name + ".front", acoustic = kVoices + "/" + v.name + ".acoustic";
    for (auto _ : state) {
        void* h = addNewModel(front.c_str(), acoustic.c_str());
        state.PauseTiming();
        if (!h) state.SkipWithError("voice does not open");
        finalize(h);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadFromFiles)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The call with text: the whole text analysed and the first chunk (range 1: capacity in bytes) out.
void BM_FirstChunk(benchmark::State& state) {
    Voice& v = voice(static_cast<int>(state.range(0)));
    void* h = openLabelled(state, v);
    if (!h) return;
    std::vector<char> buf(static_cast<size_t>(state.range(1)));
    for (auto _ : state) {
        int len = static_cast<int>(buf.size());
        synthesis(h, v.text->c_str(), buf.data(), len);
        benchmark::DoNotOptimize(len);
    }
    finalize(h);
}
BENCHMARK(BM_FirstChunk)->ArgsProduct({{0, 1, 2, 3, 4}, {3200, 32000}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole utterance read in chunks of 3200 bytes (0.1 s): its real-time factor and, from the stage
// timers, the real-time factor of each stage; "other" is the rest (the voice's own copying and
// bookkeeping).
void BM_Utterance(benchmark::State& state) {
    Voice& v = voice(static_cast<int>(state.range(0)));
    void* h = openLabelled(state, v);
    if (!h) return;
    std::vector<char> buf(3200);
    speakWhole(h, *v.text, buf);  // warm-up
    e2ebench::resetStageTimers();
    size_t samples = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) samples = speakWhole(h, *v.text, buf);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    finalize(h);
    const double speech = static_cast<double>(samples) / 16000.0 * static_cast<double>(state.iterations());
    state.counters["speech_s"] = static_cast<double>(samples) / 16000.0;
    state.counters["rtf"] = wall / speech;
    double staged = 0.0;
    for (const char* stage : e2ebench::kStages) {
        const double s = e2ebench::stageSeconds(stage);
        staged += s;
        state.counters[std::string("rtf_") + stage] = s / speech;
    }
    state.counters["staged_s"] = staged / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = peakResidentMb();
    if (const size_t images = imagesBytes(v)) {
        state.counters["rss_budget_MB"] = static_cast<double>(v.front.size() + images) / (1 << 20) + 48.0;
    }
}
BENCHMARK(BM_Utterance)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    int workers = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--vocoder_workers=", 18) == 0) {
            workers = std::atoi(argv[i] + 18);
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc;
            --i;
        }
    }
    tts::registerStages(e2ebench::timedStages(workers));
    sg_log_level = 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The voices print progress lines on every utterance: keep them out of the report.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    benchmark::ConsoleReporter console;
    console.SetOutputStream(&std::cerr);
    console.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();
    return 0;
}
