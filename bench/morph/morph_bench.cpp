// Characters per second of one tagger against the mecab command (its start-up subtracted) on the same
// sentences and dictionary, Korean and Japanese, one core; and one Korean entry call, with the rebuild
// of configuration, model and tagger measured apart from the analysis.
//
//   morph_bench [--benchmark_filter=...]
// Benchmarks whose dictionary or command is missing report an error and are skipped.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "front-japan/korea/src/image_files.h"
#include "front-japan/korea/src/krmecab_entry.h"
#include "front-japan/korea/src/lattice.h"
#include "front-japan/korea/src/param.h"
#include "front-japan/korea/src/profile.h"
#include "front-japan/korea/src/tagger.h"

namespace {

constexpr const char* kJapaneseDic = "/var/lib/mecab/dic/open-jtalk/naist-jdic";
constexpr const char* kReference = "/usr/bin/mecab";

struct Corpus {
  std::string path;
  std::vector<std::string> lines;
  long characters = 0;  // code points
};

const Corpus& corpus(const std::string& language) {
  static Corpus ko, ja;
  Corpus& c = language == "ko" ? ko : ja;
  if (c.path.empty()) {
    c.path = std::string(TTS_SENTENCES_DIR) + "/" + language + ".txt";
    std::ifstream f(c.path);
    for (std::string line; std::getline(f, line);) {
      for (unsigned char b : line) c.characters += (b & 0xC0) != 0x80;
      c.lines.push_back(line);
    }
  }
  return c;
}

std::string dictionary(const std::string& language) {
  return language == "ko" ? TTS_KOREAN_DIC_DIR : kJapaneseDic;
}

std::shared_ptr<const KrMeCab::ImageSet> images(const std::string& language) {
  static std::shared_ptr<const KrMeCab::ImageSet> ko, ja;
  auto& set = language == "ko" ? ko : ja;
  if (!set) {
    std::string error;
    set = KrMeCab::load_image_directory(dictionary(language), &error);
  }
  return set;
}

// The configuration the command gives the model: built-in profile, the penalty list emptied for
// Korean (as the reference has none).
bool configure(const KrMeCab::Profile& profile, bool korean, KrMeCab::Param* param) {
  param->open(KrMeCab::long_options);
  if (korean) param->set<std::string>("left-space-penalty-factor", "");
  return KrMeCab::load_dictionary_resource(param, profile.resources(), profile.rc_name);
}

void tagger_throughput(benchmark::State& state, const std::string& language) {
  const Corpus& c = corpus(language);
  const auto set = images(language);
  if (!set || c.lines.empty()) {
    state.SkipWithError("dictionary or corpus missing");
    return;
  }
  const bool korean = language == "ko";
  const KrMeCab::Profile& profile = korean ? KrMeCab::korean_profile() : KrMeCab::japanese_profile();
  KrMeCab::Param param;
  KrMeCab::ModelImpl model(profile, set);
  if (!configure(profile, korean, &param) || !model.open(param)) {
    state.SkipWithError(KrMeCab::getLastError());
    return;
  }
  const std::unique_ptr<KrMeCab::Tagger> tagger(model.createTagger());
  const std::unique_ptr<KrMeCab::Lattice> lattice(model.createLattice());
  for (auto _ : state) {
    for (const std::string& line : c.lines) {
      lattice->set_request_type(model.request_type());
      lattice->set_sentence(line.data(), line.size());
      if (!tagger->parse(lattice.get())) {
        state.SkipWithError(lattice->what());
        return;
      }
      benchmark::DoNotOptimize(lattice->toString());
    }
  }
  state.counters["chars/s"] = benchmark::Counter(static_cast<double>(c.characters) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

// Processor time (user and system) the finished children of this process have used so far.
double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall time of the command; *cpu gets the processor time it used (the tagger's figure is processor
// time too, which a loaded machine stretches less than wall time).
double seconds_of(const std::string& command, double* cpu) {
  const double cpu_before = children_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  *cpu = children_cpu_seconds() - cpu_before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void reference_throughput(benchmark::State& state, const std::string& language) {
  const Corpus& c = corpus(language);
  if (access(kReference, X_OK) != 0 || c.lines.empty() || !images(language)) {
    state.SkipWithError("needs Debian package mecab, the dictionary and the corpus");
    return;
  }
  // The Japanese images have no dicrc of their own; the built-in one is written next to links.
  std::string dir = dictionary(language);
  char tmp[] = "/tmp/ttsengine-morph-bench-XXXXXX";
  const bool linked = language == "ja" && mkdtemp(tmp);
  if (linked) {
    for (const char* f : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
      std::filesystem::create_symlink(dir + "/" + f, std::string(tmp) + "/" + f);
    std::ofstream(std::string(tmp) + "/dicrc") << "bos-feature = BOS/EOS,*,*,*,*,*,*,*,*\n";
    dir = tmp;
  }
  const std::string base = std::string(kReference) + " -r /dev/null -d " + dir;
  double cpu_seconds = 0;
  for (auto _ : state) {
    double full_cpu = 0, start_up_cpu = 0;
    const double full = seconds_of(base + " < " + c.path + " > /dev/null", &full_cpu);
    const double start_up = seconds_of(base + " < /dev/null > /dev/null", &start_up_cpu);
    if (full < 0 || start_up < 0) {
      state.SkipWithError("mecab failed");
      break;
    }
    state.SetIterationTime(full - start_up);
    cpu_seconds += full_cpu - start_up_cpu;
  }
  if (linked) std::filesystem::remove_all(tmp);
  state.counters["chars/s"] = benchmark::Counter(static_cast<double>(c.characters) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  if (cpu_seconds > 0)
    state.counters["cpu_chars/s"] = static_cast<double>(c.characters) * state.iterations() / cpu_seconds;
}

void BM_TaggerKorean(benchmark::State& s) { tagger_throughput(s, "ko"); }
void BM_TaggerJapanese(benchmark::State& s) { tagger_throughput(s, "ja"); }
void BM_MecabCommandKorean(benchmark::State& s) { reference_throughput(s, "ko"); }
void BM_MecabCommandJapanese(benchmark::State& s) { reference_throughput(s, "ja"); }
BENCHMARK(BM_TaggerKorean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MecabCommandKorean)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TaggerJapanese)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MecabCommandJapanese)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The one check a set of images gets when it is made (a facade construction runs it once).
void validation(benchmark::State& state, const std::string& language) {
  const auto set = images(language);
  if (!set) {
    state.SkipWithError("dictionary missing");
    return;
  }
  for (auto _ : state) {
    std::string error;
    if (!KrMeCab::validate_images(set->images(), &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
}
void BM_ValidateImagesKorean(benchmark::State& s) { validation(s, "ko"); }
void BM_ValidateImagesJapanese(benchmark::State& s) { validation(s, "ja"); }
BENCHMARK(BM_ValidateImagesKorean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateImagesJapanese)->Unit(benchmark::kMillisecond);

// One entry call per corpus sentence, with the default (built-in) configuration.
void BM_KrmecabDoKrCall(benchmark::State& state) {
  const Corpus& c = corpus("ko");
  const auto set = images("ko");
  if (!set || c.lines.empty()) {
    state.SkipWithError("Korean dictionary or corpus missing");
    return;
  }
  KrMeCab::install_images(KrMeCab::Language::Korean, set);
  std::vector<char> output(kKrmecabOutputSize);
  std::size_t i = 0;
  long characters = 0;
  for (auto _ : state) {
    std::string& line = const_cast<std::string&>(c.lines[i++ % c.lines.size()]);
    Krmecab_do_kr(line.data(), output.data());
    for (unsigned char b : line) characters += (b & 0xC0) != 0x80;
  }
  state.counters["chars/s"] = benchmark::Counter(static_cast<double>(characters), benchmark::Counter::kIsRate);
  KrMeCab::install_images(KrMeCab::Language::Korean, nullptr);
}
BENCHMARK(BM_KrmecabDoKrCall)->Unit(benchmark::kMicrosecond);

// The rebuild alone: what an entry call does besides analysing (configuration, model with its
// dictionaries, matrix and penalty list, tagger, lattice), then teardown.
void BM_KrmecabRebuild(benchmark::State& state) {
  const auto set = images("ko");
  if (!set) {
    state.SkipWithError("Korean dictionary missing");
    return;
  }
  const KrMeCab::Profile& profile = KrMeCab::korean_profile();
  for (auto _ : state) {
    KrMeCab::Param param;
    param.open(KrMeCab::long_options);
    KrMeCab::load_dictionary_resource(&param);
    KrMeCab::ModelImpl model(profile, set);
    if (!model.open(param)) {
      state.SkipWithError(KrMeCab::getLastError());
      break;
    }
    std::unique_ptr<KrMeCab::Tagger> tagger(model.createTagger());
    std::unique_ptr<KrMeCab::Lattice> lattice(model.createLattice());
    benchmark::DoNotOptimize(lattice.get());
  }
}
BENCHMARK(BM_KrmecabRebuild)->Unit(benchmark::kMicrosecond);

// The analysis alone on a tagger kept across calls, with the built-in configuration (penalty list on).
void BM_KrmecabAnalysis(benchmark::State& state) {
  const Corpus& c = corpus("ko");
  const auto set = images("ko");
  if (!set || c.lines.empty()) {
    state.SkipWithError("Korean dictionary or corpus missing");
    return;
  }
  KrMeCab::Param param;
  param.open(KrMeCab::long_options);
  KrMeCab::load_dictionary_resource(&param);
  KrMeCab::ModelImpl model(KrMeCab::korean_profile(), set);
  if (!model.open(param)) {
    state.SkipWithError(KrMeCab::getLastError());
    return;
  }
  const std::unique_ptr<KrMeCab::Tagger> tagger(model.createTagger());
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(tagger->parse(c.lines[i++ % c.lines.size()].c_str()));
}
BENCHMARK(BM_KrmecabAnalysis)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
