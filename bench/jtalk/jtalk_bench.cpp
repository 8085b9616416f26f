// Japanese front end figures. Needs voices/japanese.front (open-jtalk-mecab-naist-jdic) and, for the
// reference, the mecab command.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <zstd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "front-japan/jtalk/dictionary_load.h"
#include "front-japan/jtalk/mecab_wrapper.h"
#include "front-japan/jtalk/open_jtalk.h"
#include "front-japan/jtalk/text2mecab.h"
#include "front-japan/jtalk/text_filter.h"
#include "front-japan/text_analyzer_jk.h"

namespace {

const std::string kFront = std::string(TTS_VOICES_DIR) + "/japanese.front";
constexpr const char* kNaist = "/var/lib/mecab/dic/open-jtalk/naist-jdic";

const std::vector<char>& front_bytes() {
  static const std::vector<char> bytes = [] {
    std::ifstream in(kFront, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

bool have_front(benchmark::State& state) {
  if (front_bytes().empty()) {
    state.SkipWithError(("needs " + kFront + " (open-jtalk-mecab-naist-jdic)").c_str());
    return false;
  }
  return true;
}

// A news-like paragraph, repeated to 2,000 characters.
std::string news_text() {
  const std::string paragraph =
      "政府は十五日、来年度の予算案を閣議決定した。一般会計の総額は過去最大となり、社会保障費と防衛費の伸びが"
      "目立つ。財務省によると、新たに発行する国債は前年度より減る見通しだが、歳出の三割以上を借金に頼る構図は"
      "変わらない。専門家からは財政健全化の道筋が見えないとの指摘が出ている。一方、東京都内では朝から冷たい雨が"
      "降り、最高気温は八度にとどまった。気象庁は週末にかけて関東地方の山沿いで雪が降るおそれがあるとして、"
      "交通機関への影響に注意するよう呼びかけている。大手自動車メーカー三社は同日、電気自動車の共同開発に"
      "向けた協議を始めると発表した。電池の調達費用を抑え、海外勢との価格競争に備える狙いがある。";
  std::string text;
  int characters = 0;
  while (characters < 2000) {
    for (std::size_t i = 0; i < paragraph.size() && characters < 2000;) {
      const auto b = static_cast<unsigned char>(paragraph[i]);
      const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      text.append(paragraph, i, n);
      i += n;
      ++characters;
    }
  }
  return text;
}

std::string prepared(const std::string& text);

// The sentences of the analyser tests' corpus, prepared as the pipeline prepares them.
std::vector<std::string> corpus() {
  std::ifstream in(std::string(TTS_TEST_DATA_DIR) + "/data/sentences/ja.txt");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(prepared(line));
  return lines;
}

std::string prepared(const std::string& text) {
  std::string filtered;
  jtalk::filter(text, filtered);
  return jtalk::text2mecab(filtered);
}

long max_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_ZstdDecodeOnly(benchmark::State& state) {
  if (!have_front(state)) return;
  const std::vector<char>& bytes = front_bytes();
  const unsigned long long size = ZSTD_getFrameContentSize(bytes.data(), bytes.size());
  for (auto _ : state) {
    // A fresh buffer each time, as every decode of a container into memory has.
    std::unique_ptr<char[]> out(new char[size]);
    const std::size_t n = ZSTD_decompress(out.get(), size, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(n);
  }
  state.counters["MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_ZstdDecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Construction and destruction of a facade from the container in memory (decode, validation,
// installation), with the peak resident set it adds.
void BM_FacadeConstruction(benchmark::State& state) {
  if (!have_front(state)) return;
  const std::vector<char>& bytes = front_bytes();
  // The peak resident set the first construction adds (later ones reuse what it reached).
  static const double added_mb = [&] {
    const long before = max_rss_kb();
    { tts::text_analyzer_jk facade(bytes.data(), static_cast<long>(bytes.size()), 'j', nullptr); }
    return static_cast<double>(max_rss_kb() - before) / 1024.0;
  }();
  for (auto _ : state) {
    tts::text_analyzer_jk facade(bytes.data(), static_cast<long>(bytes.size()), 'j', nullptr);
    if (!facade.ok()) state.SkipWithError("the container does not load");
  }
  state.counters["peak_rss_added_MB"] = added_mb;
  state.counters["dictionary_MB"] = static_cast<double>(ZSTD_getFrameContentSize(bytes.data(), bytes.size())) / 1048576.0;
}
BENCHMARK(BM_FacadeConstruction)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct Loaded {
  std::unique_ptr<tts::text_analyzer_jk> facade;
  Loaded() {
    const std::vector<char>& bytes = front_bytes();
    if (!bytes.empty())
      facade = std::make_unique<tts::text_analyzer_jk>(bytes.data(), static_cast<long>(bytes.size()), 'j', nullptr);
  }
};
Loaded& loaded() {
  static Loaded l;
  return l;
}

void BM_AnalyserBuildAndTeardown(benchmark::State& state) {
  if (!have_front(state)) return;
  loaded();
  for (auto _ : state) {
    Mecab m;
    Mecab_initialize(&m);
    if (Mecab_load(&m, "./none") != 1) state.SkipWithError("the analyser cannot be built");
    Mecab_clear(&m);
  }
}
BENCHMARK(BM_AnalyserBuildAndTeardown)->Unit(benchmark::kMicrosecond);

// Build, analysis of the 2,000-character text, teardown.
void BM_Analysis2000(benchmark::State& state) {
  if (!have_front(state)) return;
  loaded();
  const std::string text = prepared(news_text());
  for (auto _ : state) {
    Mecab m;
    Mecab_initialize(&m);
    Mecab_load(&m, "./none");
    Mecab_analysis(&m, text.c_str());
    benchmark::DoNotOptimize(Mecab_get_size(&m));
    Mecab_clear(&m);
  }
}
BENCHMARK(BM_Analysis2000)->Unit(benchmark::kMillisecond);

// Build, analysis of each corpus sentence, teardown (one analyser per sentence, as per call).
void BM_AnalysisCorpus(benchmark::State& state) {
  if (!have_front(state)) return;
  loaded();
  const std::vector<std::string> lines = corpus();
  for (auto _ : state) {
    for (const std::string& line : lines) {
      Mecab m;
      Mecab_initialize(&m);
      Mecab_load(&m, "./none");
      Mecab_analysis(&m, line.c_str());
      benchmark::DoNotOptimize(Mecab_get_size(&m));
      Mecab_clear(&m);
    }
  }
  state.counters["sentences"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_AnalysisCorpus)->Unit(benchmark::kMillisecond);

// The whole Japanese front end on the same text (labels).
void BM_Labels2000(benchmark::State& state) {
  if (!have_front(state)) return;
  loaded();
  std::string text = news_text();
  for (auto _ : state) {
    std::vector<std::string> labels;
    tts::text_analyzer_jk::ta(text, labels, 'j');
    benchmark::DoNotOptimize(labels.size());
  }
}
BENCHMARK(BM_Labels2000)->Unit(benchmark::kMillisecond);

// The mecab command on the same prepared text, its start-up taken out: runs over 1 and over 21 copies
// of the text, the difference per copy is the time of one analysis.
// Processor time (user and system) the finished children of this process have used so far.
double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall time of one run; *cpu (when given) gets the processor time the run used.
double mecab_seconds(const std::string& dir, const std::string& input, double* cpu = nullptr) {
  const std::string command = "/usr/bin/mecab -r " + dir + "/mecabrc -d " + dir + " " + input + " > /dev/null";
  const double cpu_before = children_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  if (cpu) *cpu = children_cpu_seconds() - cpu_before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A directory for the mecab command: links to the dictionary's files, its configuration, no user rc.
std::string mecab_directory() {
  char pattern[] = "/tmp/jtalk_bench_XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) return "";
  const std::string dir = made;
  for (const char* f : {"char.bin", "matrix.bin", "sys.dic", "unk.dic"})
    if (symlink((std::string(kNaist) + "/" + f).c_str(), (dir + "/" + f).c_str()) != 0) return "";
  std::ofstream(dir + "/dicrc") << "cost-factor = 800\nbos-feature = BOS/EOS,*,*,*,*,*,*,*,*\neval-size = 8\n"
                                   "unk-eval-size = 4\n";
  std::ofstream(dir + "/mecabrc");
  return dir;
}

// mecab over the corpus, its start-up (a run over one empty line) taken out.
void BM_MecabCommandCorpus(benchmark::State& state) {
  if (access("/usr/bin/mecab", X_OK) != 0) {
    state.SkipWithError("needs the package mecab (/usr/bin/mecab)");
    return;
  }
  const std::string dir = mecab_directory();
  if (dir.empty()) return;
  {
    std::ofstream empty(dir + "/empty.txt"), all(dir + "/corpus.txt");
    empty << '\n';
    for (const std::string& line : corpus()) all << line << '\n';
  }
  double seconds = 0;
  double cpu_seconds = 0;
  for (auto _ : state) {
    double corpus_cpu = 0, empty_cpu = 0;
    seconds = mecab_seconds(dir, dir + "/corpus.txt", &corpus_cpu) - mecab_seconds(dir, dir + "/empty.txt", &empty_cpu);
    state.SetIterationTime(seconds);
    cpu_seconds += corpus_cpu - empty_cpu;
  }
  // Processor time per run, comparable with the CPU column of the analyser's rows.
  if (state.iterations() > 0) state.counters["cpu_ms"] = cpu_seconds * 1e3 / static_cast<double>(state.iterations());
  std::system(("rm -rf " + dir).c_str());
}
BENCHMARK(BM_MecabCommandCorpus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MecabCommand2000(benchmark::State& state) {
  if (access("/usr/bin/mecab", X_OK) != 0) {
    state.SkipWithError("needs the package mecab (/usr/bin/mecab)");
    return;
  }
  const std::string dir = mecab_directory();
  if (dir.empty()) return;
  const std::string text = prepared(news_text());
  constexpr int kCopies = 21;
  {
    std::ofstream one(dir + "/one.txt"), many(dir + "/many.txt");
    one << text << '\n';
    for (int i = 0; i < kCopies; ++i) many << text << '\n';
  }
  double per_text = 0;
  for (auto _ : state) {
    const double one = mecab_seconds(dir, dir + "/one.txt");
    const double many = mecab_seconds(dir, dir + "/many.txt");
    per_text = (many - one) / (kCopies - 1);
    state.SetIterationTime(per_text);
  }
  state.counters["ms_per_text"] = per_text * 1e3;
  std::system(("rm -rf " + dir).c_str());
}
BENCHMARK(BM_MecabCommand2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
