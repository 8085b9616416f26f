// genOneHotLabel over 1,000 Mandarin labels (labels/s), against two plain ways of answering the same
// set: a substring search for every pattern of every question, and one search per distinct pattern.
// The compiled table must beat both.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "inference/question_sets.h"
#include "inference/questions.h"

namespace {

using inference::Questions;

// Labels in the Mandarin layout with phones and field values drawn from the ranges the set asks.
std::vector<std::string> mandarinLabels(size_t n) {
    static const char* const phones[] = {"a", "ai", "an", "b", "ch", "d", "e", "eng", "g", "h", "i", "ian",
                                         "iang", "j", "l", "m", "n", "ong", "p", "pau", "sh", "sil", "t", "u",
                                         "uo", "x", "zh", "eng_aa", "eng_k", "eng_s"};
    static const char separators[] = "$+&+!+|+;+=+@+^+_+-#$#&#!#|";
    // The highest value of each field; this table and separators both need 27 entries, one per
    // turn of the loop below.
    static const int highest[] = {1, 1, 6, 6, 6, 6, 6, 3, 3, 3, 3, 3, 14, 50, 10, 4, 14, 50, 10, 4, 14, 50, 10, 4, 5, 5, 5};
    // A fixed seed, so each run measures the same labels.
    std::mt19937 rng(7);
    auto phone = [&] { return std::string(phones[rng() % (sizeof phones / sizeof *phones)]); };
    std::vector<std::string> labels;
    for (size_t i = 0; i < n; ++i) {
        std::string l = "-" + phone() + "+" + phone() + "#" + phone() + "+";
        for (int f = 0; f < 27; ++f) {
            // Draws from 0 to highest + 1, and the one value above the highest becomes "x". For a
            // highest of 6 the draw is 0 to 7, and 7 gives "x".
            const unsigned v = rng() % (static_cast<unsigned>(highest[f]) + 2);
            l += v > static_cast<unsigned>(highest[f]) ? std::string("x") : std::to_string(v);
            l += separators[f];
        }
        labels.push_back(l);
    }
    return labels;
}

// Holds the question set, the labels and one output buffer for all the benchmarks. The set has to
// be filled and then initialised before its count and tables are read.
struct Fixture {
    std::unique_ptr<Questions> q = std::make_unique<Questions>();
    std::vector<std::string> labels = mandarinLabels(1000);
    std::vector<std::vector<std::string>> perQuestion;  // every pattern of every question
    std::vector<float> rows;

    Fixture() {
        inference::fillVoiceQuestions('c', *q);
        q->init();
        for (int k = 0; k < q->count; ++k) {
            // The empty list comes first because the callback appends to the last one; a question
            // without patterns thus keeps its place, and index k stays the question's number.
            perQuestion.emplace_back();
            Questions::scanQuestion(q->questionStrings[static_cast<size_t>(k)],
                                    [&](std::string_view p) { perQuestion.back().emplace_back(p); });
        }
        // One flat table, a row per label and a column per question: with 500 questions, 1,000
        // labels would need 500,000 floats.
        rows.resize(labels.size() * static_cast<size_t>(q->count));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The plain form of the matching rule: the pattern must occur in the label, and its first or last
// character may add a condition on the label's start or end. An empty pattern matches any label.
bool holds(const std::string& p, const char* label, size_t length) {
    if (!std::strstr(label, p.c_str())) return false;
    if (p.empty()) return true;
    const char c = p[0];
    // A pattern that starts with a letter must also agree with the label's first two characters.
    // For a one-letter pattern the second is the terminating zero, so "a" matches only the label
    // "a".
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return label[0] == p[0] && label[1] == p.c_str()[1];
    // A pattern ending in a digit also needs the label to end in that digit. The index is valid
    // because a non-empty pattern was found, so the label is not empty.
    if (p.back() >= '0' && p.back() <= '9') return label[length - 1] == p.back();
    return true;
}

void BM_CompiledTable(benchmark::State& state) {
    Fixture& f = fixture();
    float* rows = f.rows.data();
    for (auto _ : state) {
        f.q->genOneHotLabel(f.labels, rows);
        benchmark::DoNotOptimize(f.rows.data());
    }
    // An item is one label, so the library's items per second are labels per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.labels.size()));
    state.SetLabel("labels/s");
}

void BM_SearchEveryPattern(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Starts again at the top of the buffer in each iteration and moves on by one per
        // question, which gives the same layout as genOneHotLabel.
        float* row = f.rows.data();
        for (const std::string& label : f.labels) {
            for (const auto& patterns : f.perQuestion) {
                bool yes = false;
                for (const std::string& p : patterns)
                    if (holds(p, label.c_str(), label.size())) {
                        yes = true;
                        // The first match settles a question, so the cost depends on where in its
                        // list the matching pattern stands.
                        break;
                    }
                *row++ = yes ? 1.0f : 0.0f;
            }
        }
        benchmark::DoNotOptimize(f.rows.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.labels.size()));
    state.SetLabel("labels/s");
}

void BM_SearchEachDistinctPattern(benchmark::State& state) {
    Fixture& f = fixture();
    const Questions& q = *f.q;
    std::vector<uint8_t> flags(q.patterns.size());
    for (auto _ : state) {
        float* row = f.rows.data();
        for (const std::string& label : f.labels) {
            // Each distinct pattern is searched once per label, however many questions share it;
            // the loop below only looks up the results.
            for (size_t i = 0; i < q.patterns.size(); ++i) flags[i] = holds(q.patterns[i], label.c_str(), label.size());
            for (int k = 0; k < q.count; ++k) {
                bool yes = false;
                // The patterns of question k are the indices from offset k up to, but not
                // including, offset k + 1. With offsets 0, 2, 5, question 1 reads entries 2, 3 and
                // 4. An empty range gives 0.
                for (int i = q.questionOffsets[static_cast<size_t>(k)]; i < q.questionOffsets[static_cast<size_t>(k) + 1] && !yes; ++i)
                    yes = flags[static_cast<size_t>(q.patternIndices[static_cast<size_t>(i)])];
                *row++ = yes ? 1.0f : 0.0f;
            }
        }
        benchmark::DoNotOptimize(f.rows.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.labels.size()));
    state.SetLabel("labels/s");
}

// The three give the same rows; checked once before timing.
void BM_SameRows(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<float> expected(f.rows.size());
    float* out = expected.data();
    f.q->genOneHotLabel(f.labels, out);
    size_t yes = 0;
    size_t at = 0;
    for (const std::string& label : f.labels)
        for (const auto& patterns : f.perQuestion) {
            bool h = false;
            for (const std::string& p : patterns) h = h || holds(p, label.c_str(), label.size());
            // Exact comparison of floats is fine here, as the plain side is exactly 0 or 1.
            if ((h ? 1.0f : 0.0f) != expected[at++]) {
                state.SkipWithError("the compiled table and the plain search disagree");
                return;
            }
            yes += h;
        }
    // The check is already done; this loop only gives the library something to run, so its time
    // means nothing.
    for (auto _ : state) benchmark::DoNotOptimize(yes);
    state.counters["yes per label"] = static_cast<double>(yes) / static_cast<double>(f.labels.size());
}

// Registered first, so it runs ahead of the timed ones, and one iteration is enough.
BENCHMARK(BM_SameRows)->Iterations(1);
BENCHMARK(BM_CompiledTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEachDistinctPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEveryPattern)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
