// Pronunciation throughput: get_phonemes on segmented sentences with the sample dictionary, the
// built-in polyphone rules and one classifier, per character of input.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"
#include "front/utils/tiny_utf8.h"
#include "front/utils/util_strings.h"
#include "writers/g2p_block_writer.h"

namespace {

// Builds a pronunciation model in memory and the tagged sentences to run through it. The
// constructor fills a block from the dictionary file, the rules and one classifier, serialises it
// into bytes, and opens the model from them.
struct Fixture {
    // Declared before model, so the bytes are destroyed after it.
    std::string bytes;
    std::unique_ptr<g2p::g2p_model> model;
    std::vector<g2p::Sentence> input;
    int chars = 0;

    Fixture() {
        const std::vector<std::string> inventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
        tts::tools::G2pBlock block;
        std::ifstream in(std::string(TTS_BENCH_SOURCE_DIR) + "/tests/front/g2p/data/sample_dict.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            util::split(f, line, "\t");
            // A dictionary line has three tab-separated fields: kind, text and reading. Lines with
            // another field count or a reading that does not parse are skipped.
            if (f.size() != 3) continue;
            tts::tools::G2pReading r;
            if (!tts::tools::parseG2pReading(f[2], inventory, r)) continue;
            if (f[0] == "c") {
                block.chars[f[1]] = r;
            } else {
                block.words[f[1]] = r;
            }
        }
        block.ruleText = g2p::builtin_polyphone_rules();
        tts::tools::MaxentBlob hang;
        hang.name = "行";
        hang.classes = {"xing2", "hang2"};
        hang.features.push_back({2, "业", {{1, 3.0f}}});
        block.classifiers.push_back(hang);
        tts::tools::ByteWriter w;
        tts::tools::writeG2pBlock(w, block);
        bytes = w.str();
        tts::Cursor c(bytes);
        model = std::make_unique<g2p::g2p_model>(c, "v3.0.0");
        // Each pair holds words and their tags, matched by position, so both strings must split
        // into the same number of items.
        const char* sentences[][2] = {
            {"我们 一起 去 银行 办事 。", "r d v n v wj"},
            {"这个 小孩儿 长大 以后 想 当 校长 。", "r n v f v v n wj"},
            {"请 你 把 书 还给 我 ， 我 还 没 看 完 。", "v r p n v r wd r d d v v wj"},
            {"公园 里 的 花 儿 开 得 很 好看 。", "n f u n n v u d a wj"},
            {"行人 走 在 路上 ， 觉得 有点 累 了 。", "n v p s wd v d a y wj"},
        };
        // Four rounds of the five sentences give 20 sentences. One round has 10 + 14 + 14 + 12 +
        // 14 = 64 characters with punctuation, so chars ends at 256.
        for (int rep = 0; rep < 4; ++rep) {
            for (const auto& s : sentences) {
                std::vector<std::string> words, tags;
                util::split(words, s[0], " ");
                util::split(tags, s[1], " ");
                g2p::Sentence sentence;
                for (size_t i = 0; i < words.size(); ++i) {
                    core_type::word word;
                    word.text = words[i];
                    word.char_count = static_cast<uint8_t>(tiny_utf8::tiny_utf8_len(words[i].c_str()));
                    word.pos = tags[i];
                    chars += word.char_count;
                    sentence.push_back(word);
                }
                input.push_back(sentence);
            }
        }
    }
};

void BM_GetPhonemes(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the model is built just once.
    static Fixture f;
    for (auto _ : state) {
        // get_phonemes works on the sentences passed to it, so each pass takes a fresh copy; the
        // copying is part of the measured time.
        std::vector<g2p::Sentence> s = f.input;
        f.model->get_phonemes(s);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * f.chars);
}
BENCHMARK(BM_GetPhonemes)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
