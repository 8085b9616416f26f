// Deep phrasing: block loading, chunking, the label passes fed with given probabilities, the re-split
// and codes, SSML adjustments, and whole-model runs that must not depend on the thread count.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "front/prosody/pl_kernels.h"
#include "front/prosody/task_pool.h"
#include "front/prosody/zh_pl_deep_model.h"
#include "front/utils/tiny_utf8.h"
#include "writers/prosody_block_writer.h"

namespace {

using core_type::word;
using Sentence = ZhPlDeepModel::Sentence;
using SSMLInfo = vyn::tts::Putonghua::SSMLInfo;

word makeWord(const std::string& text, const std::string& pos = "n", bool syllables = false) {
    word w;
    w.text = text;
    w.pos = pos;
    w.boundary = 77;
    int n = 0;
    for (size_t i = 0; i < text.size(); i += static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(text[i]))) ++n;
    w.char_count = static_cast<uint8_t>(n);
    if (syllables) w.syllables.resize(static_cast<size_t>(n));
    return w;
}

std::string chars(int n, const char* ch = "字") {
    std::string s;
    for (int i = 0; i < n; ++i) s += ch;
    return s;
}

// A model with the standard label map and no networks: phrase() works from given probabilities.
struct Passes : ::testing::Test {
    ZhPlDeepModel model;
    Passes() {
        model.labels = {{0, "#0"}, {1, "#1"}, {2, "#3"}, {3, "O"}, {4, "X"}};
    }
    // One probability row per character: `p` on the label's class, the rest spread below it.
    static std::vector<float> rows(const std::vector<std::pair<std::string, float>>& parts) {
        const std::map<std::string, int> cls = {{"#0", 0}, {"#1", 1}, {"#3", 2}, {"O", 3}, {"X", 4}, {"?", 7}};
        std::vector<float> p;
        for (const auto& s : parts) {
            std::vector<float> r(8, (1.0f - s.second) / 8);
            r[static_cast<size_t>(cls.at(s.first))] = s.second;
            p.insert(p.end(), r.begin(), r.end());
        }
        return p;
    }
    std::vector<std::string> labelsOf(const std::vector<Sentence>& s, const std::vector<float>& p) {
        std::vector<std::string> out;
        for (const auto& c : model.labelCharacters(s, p)) out.push_back(c.label);
        return out;
    }
};

TEST_F(Passes, DecodingThresholdAndTies) {
    std::vector<Sentence> s = {{makeWord(chars(4)), makeWord("，", "w")}};
    std::vector<float> p = rows({{"#3", 0.69f}, {"#3", 0.7f}, {"#0", 0.9f}, {"?", 0.9f}, {"#0", 0.9f}});
    // Two equal largest probabilities: the lower class.
    for (int k = 0; k < 8; ++k) p[16 + static_cast<size_t>(k)] = k == 1 || k == 3 ? 0.4f : 0.02f;
    EXPECT_EQ(labelsOf(s, p), (std::vector<std::string>{"#1", "#3", "#1", "", "#0"}));
    model.phrase_threshold = 0.5f;
    EXPECT_EQ(labelsOf(s, rows({{"#3", 0.69f}, {"#0", 0.9f}, {"#0", 0.9f}, {"#0", 0.9f}, {"#0", 0.9f}}))[0], "#3");
}

TEST_F(Passes, SentenceEndsAndChunkSeams) {
    // A sentence not ending in punctuation ends in "#3" with probability 1; one ending in "w" keeps
    // its label.
    std::vector<Sentence> s = {{makeWord("我们"), makeWord("好")}, {makeWord("对"), makeWord("。", "w")}};
    auto L = model.labelCharacters(s, rows({{"#0", 0.9f}, {"#1", 0.9f}, {"#0", 0.6f}, {"#1", 0.8f}, {"#0", 0.9f}}));
    EXPECT_EQ(L[2].label, "#3");
    EXPECT_EQ(L[2].prob, 1.0f);
    EXPECT_EQ(L[4].label, "#0");

    // Two chunks: the first ends after the tenth word of ten characters; its last "#3" is lowered.
    Sentence longOne;
    for (int i = 0; i < 11; ++i) longOne.push_back(makeWord(chars(10)));
    std::vector<std::pair<std::string, float>> parts(110, {"#0", 0.9f});
    parts[99] = {"#3", 0.9f};
    parts[49] = {"#3", 0.9f};
    const auto L2 = labelsOf({longOne}, rows(parts));
    EXPECT_EQ(L2[99], "#1");
    EXPECT_EQ(L2[49], "#3");
    EXPECT_EQ(model.chunkRows({longOne}), (std::vector<int>{102, 12}));
}

TEST_F(Passes, ChunkRowCounts) {
    Sentence tenTens;
    for (int i = 0; i < 15; ++i) tenTens.push_back(makeWord(chars(10)));
    struct Case {
        std::vector<Sentence> s;
        std::vector<int> rows;
    } cases[] = {
        {{{makeWord(chars(98))}}, {100}},
        {{{makeWord(chars(99))}}, {101}},
        {{tenTens}, {102, 52}},
        {{{makeWord(chars(250))}}, {252}},
        {{{}, {makeWord("")}, {makeWord("a")}}, {3}},
    };
    for (const Case& c : cases) EXPECT_EQ(model.chunkRows(c.s), c.rows);
}

TEST_F(Passes, CloseMarksKeepTheLikelier) {
    struct Case {
        std::vector<Sentence> s;
        std::vector<std::pair<std::string, float>> in;
        std::vector<std::string> want;
    } cases[] = {
        {{{makeWord("甲乙丙"), makeWord("丁", "w")}},
         {{"#3", 0.9f}, {"#3", 0.8f}, {"#3", 0.95f}, {"#0", 0.9f}},
         {"#3", "#1", "#3", "#0"}},
        {{{makeWord("甲乙"), makeWord("丙丁"), makeWord("。", "w")}},
         {{"#0", 0.9f}, {"#3", 0.8f}, {"#3", 0.8f}, {"#0", 0.9f}, {"#0", 0.9f}},
         {"#0", "#3", "#1", "#0", "#0"}},
        // A comma right after a "#3" character is a gap of 0: the less likely one goes.
        {{{makeWord("甲乙"), makeWord("，", "w"), makeWord("丙"), makeWord("。", "w")}},
         {{"#0", 0.9f}, {"#3", 0.75f}, {"#3", 0.9f}, {"#0", 0.9f}, {"#0", 0.9f}},
         {"#0", "#1", "#3", "#0", "#0"}},
        // One non-punctuation character between them: both stay.
        {{{makeWord("甲乙丙"), makeWord("。", "w")}},
         {{"#3", 0.9f}, {"#0", 0.9f}, {"#3", 0.9f}, {"#0", 0.9f}},
         {"#3", "#0", "#3", "#0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(labelsOf(c.s, rows(c.in)), c.want);
}

TEST_F(Passes, NoBreakWordsAndResplit) {
    // A no-break word's inner boundaries become "#0".
    {
        word w = makeWord("甲乙丙");
        w.spare = 1;
        std::vector<Sentence> s = {{w, makeWord("。", "w")}};
        EXPECT_EQ(labelsOf(s, rows({{"#3", 0.9f}, {"#1", 0.9f}, {"#3", 0.9f}, {"#0", 0.9f}})),
                  (std::vector<std::string>{"#0", "#0", "#3", "#0"}));
    }
    // Words without syllables are cut after inner boundaries; each piece and the word get codes.
    {
        std::vector<Sentence> s = {{makeWord("甲乙丙丁"), makeWord("戊己庚辛"), makeWord("。", "w")}};
        std::vector<Sentence> out;
        model.phrase(s, rows({{"#0", .9f}, {"#1", .9f}, {"#0", .9f}, {"#3", .9f},
                              {"#1", .9f}, {"#0", .9f}, {"#0", .9f}, {"O", .9f}, {"X", .9f}}),
                     out);
        ASSERT_EQ(out.size(), 1u);
        std::vector<std::pair<std::string, int>> got;
        for (const word& w : out[0]) got.push_back({w.text, w.boundary});
        EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                           {"甲乙", 1}, {"丙丁", 2}, {"戊", 1}, {"己庚辛", 3}, {"。", 0}}));
        EXPECT_EQ(out[0][1].char_count, 2);
        EXPECT_EQ(out[0][3].char_count, 3);
        EXPECT_EQ(out[0][4].pos, "");  // a new word has an empty tag
        EXPECT_EQ(s[0][0].boundary, 2);
        EXPECT_EQ(s[0][1].boundary, 3);
        EXPECT_EQ(s[0][2].boundary, 77);  // "X" writes no code
    }
    // A word with syllables is never cut; only its last character's "#3" or "#1" sets the copy's code.
    {
        std::vector<Sentence> s = {{makeWord("甲乙丙", "n", true), makeWord("丁戊", "n", true), makeWord("。", "w")}};
        std::vector<Sentence> out = {{makeWord("old")}};
        model.phrase(s, rows({{"#3", .9f}, {"#0", .9f}, {"#1", .9f}, {"#3", .9f}, {"#0", .9f}, {"#0", .9f}}), out);
        ASSERT_EQ(out.size(), 2u);  // appended, never cleared
        ASSERT_EQ(out[1].size(), 3u);
        EXPECT_EQ(out[1][0].text, "甲乙丙");
        EXPECT_EQ(out[1][0].boundary, 1);
        EXPECT_EQ(out[1][1].boundary, 77);
        EXPECT_EQ(out[1][1].syllables.size(), 2u);
        EXPECT_EQ(s[0][0].boundary, 77);
    }
    // One list per sentence, also for a sentence without characters.
    {
        std::vector<Sentence> s = {{}, {makeWord("甲")}, {makeWord("")}};
        std::vector<Sentence> out;
        model.phrase(s, rows({{"#0", .9f}}), out);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_TRUE(out[0].empty());
        ASSERT_EQ(out[1].size(), 1u);
        EXPECT_EQ(out[1][0].boundary, 2);  // forced sentence end
        EXPECT_TRUE(out[2].empty());
        EXPECT_EQ(s[2][0].boundary, 2);  // no characters: the code of the label before it
    }
}

TEST_F(Passes, LabelsIndexedByTextNotByTheCharacterCountField) {
    // A word whose count field disagrees with its text, and more characters than probabilities:
    // nothing is read outside the label list.
    word w = makeWord("甲乙丙");
    w.char_count = 250;
    std::vector<Sentence> s = {{w, makeWord("丁")}};
    std::vector<Sentence> out;
    model.phrase(s, rows({{"#0", .9f}, {"#1", .9f}}), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][0].text, "甲乙");
    EXPECT_EQ(out[0][1].text, "丙");
    EXPECT_EQ(out[0][2].text, "丁");
}

TEST_F(Passes, SsmlBreaksAndWordElements) {
    auto phrased = [&] {
        std::vector<Sentence> s = {{makeWord("甲乙"), makeWord("丙丁"), makeWord("。", "w")}};
        std::vector<Sentence> out;
        model.phrase(s, rows({{"#0", .9f}, {"#1", .9f}, {"#0", .9f}, {"#3", .9f}, {"#0", .9f}}), out);
        return out;
    };
    struct Case {
        std::wstring strength;
        int code;
    } cases[] = {{L"strong", 12}, {L"x-weak", 10}, {L"medium", 11}, {L"none", 1}, {L"", 1}};
    for (const Case& c : cases) {
        auto out = phrased();
        std::vector<std::vector<SSMLInfo>> rec(1, std::vector<SSMLInfo>(5));
        rec[0][1].brk.strength = c.strength;
        ZhPlDeepModel::applySsml(rec, out, 0);
        EXPECT_EQ(out[0][0].boundary, c.code);
    }
    // Both sides of a cut inside one w element: code 0, even after a break; a w element that ends at
    // the cut followed at once by another leaves the code.
    auto out = phrased();
    std::vector<std::vector<SSMLInfo>> rec(1, std::vector<SSMLInfo>(5));
    for (int i = 0; i < 4; ++i) rec[0][static_cast<size_t>(i)].wActive = 1;
    rec[0][0].wBegin = 1;
    rec[0][1].brk.strength = L"strong";
    ZhPlDeepModel::applySsml(rec, out, 0);
    EXPECT_EQ(out[0][0].boundary, 0);
    auto out2 = phrased();
    rec[0][2].wBegin = 1;
    ZhPlDeepModel::applySsml(rec, out2, 0);
    EXPECT_EQ(out2[0][0].boundary, 12);
    // Fewer record lists than sentences, or short lists: only the adjustments that have records.
    auto out3 = phrased();
    std::vector<std::vector<SSMLInfo>> none;
    ZhPlDeepModel::applySsml(none, out3, 0);
    EXPECT_EQ(out3[0][0].boundary, 1);
}

// ---- whole model ----------------------------------------------------------------------------------

tts::tools::ProsodyModelParts parts(bool compressed, bool v31) {
    tts::tools::ProsodyModelParts s;
    s.compressed = compressed;
    s.with_threshold = v31;
    s.threshold = 0.55f;
    s.seed = compressed ? 7 : 8;
    s.vocab = {{"<unk>", 1}, {"<s>", 2}, {"</s>", 3}};
    const char* text[] = {"我", "们", "喜", "欢", "音", "乐", "今", "天", "天", "气", "很", "好", "，", "。"};
    int id = 10;
    for (const char* t : text) s.vocab.push_back({t, id++});
    s.labels = {{0, "#0"}, {1, "#1"}, {2, "#3"}, {3, "O"}, {4, "#0"}, {5, "#1"}, {6, "#3"}, {7, "O"}};
    return s;
}

struct Loaded {
    std::vector<char> bytes;
    ZhPlDeepModel model;
    bool ok;
    size_t left;
    Loaded(const tts::tools::ProsodyModelParts& s, const char* version, size_t cut = 0) {
        bytes = tts::tools::writeProsodyBlock(s);
        bytes.push_back('P');  // the next block of the container
        tts::Cursor cur(bytes.data(), bytes.size() - cut);
        ok = model.init_from_char_buf(cur, tts::tools::prosodyModelName(s).c_str(), version);
        left = cur.remaining();
    }
};

std::vector<Sentence> sampleSentences(int repeat) {
    std::vector<Sentence> out;
    for (int r = 0; r < repeat; ++r) {
        out.push_back({makeWord("我们"), makeWord("喜欢"), makeWord("音乐"), makeWord("，", "w"),
                       makeWord("今天"), makeWord("天气"), makeWord("很"), makeWord("好"), makeWord("。", "w")});
        Sentence longer;
        for (int i = 0; i < 37; ++i) longer.push_back(makeWord(i % 3 ? "天气" : "音乐好"));
        out.push_back(longer);
    }
    return out;
}

TEST(DeepModel, LoadsBothFormsAndVersions) {
    for (bool compressed : {true, false})
        for (const char* version : {"v3.0.0", "v3.1.0"}) {
            const bool v31 = std::string(version) == "v3.1.0";
            Loaded m(parts(compressed, v31), version);
            ASSERT_TRUE(m.ok);
            EXPECT_EQ(m.left, 1u);  // right behind the block
            EXPECT_EQ(m.model.phrase_threshold, v31 ? 0.55f : 0.7f);
            EXPECT_EQ(m.model.bos_token, v31 ? "<s>" : "<unk>");
            EXPECT_EQ(m.model.vocab.at("乐"), 15);
            EXPECT_EQ(m.model.labels.at(2), "#3");
        }
    // Layer records of the sizes the topology fixes.
    for (bool compressed : {true, false}) {
        const auto s = parts(compressed, false);
        size_t texts = 8;
        for (const auto& v : s.vocab) texts += v.first.size() + 2 + std::to_string(v.second).size();
        for (const auto& l : s.labels) texts += l.second.size() + 2 + std::to_string(l.first).size();
        const size_t layers = compressed ? 932656 + 2 * 401408 + 2 * 532480 + 131584 + 4128
                                         : 3509760 + 2 * 1183744 + 2 * 1708032 + 131584 + 4128;
        EXPECT_EQ(tts::tools::writeProsodyBlock(s).size(), texts + layers);
    }
    // A short block or an id outside the table: unusable, and inference leaves the words as they are.
    Loaded cut(parts(true, false), "v3.0.0", 1000);
    EXPECT_FALSE(cut.ok);
    auto bad = parts(true, false);
    bad.vocab.push_back({"坏", 6854});
    Loaded wrong(bad, "v3.0.0");
    EXPECT_FALSE(wrong.ok);
    std::vector<Sentence> s = sampleSentences(1), out;
    wrong.model.inference(s, out);
    ASSERT_EQ(out.size(), s.size());
    EXPECT_EQ(out[0], s[0]);
}

TEST(DeepModel, ResultsDoNotDependOnThreadsOrNeighbours) {
    Loaded m(parts(true, true), "v3.1.0");
    ASSERT_TRUE(m.ok);
    const std::vector<Sentence> sentences = sampleSentences(3);
    std::vector<float> base;
    m.model.setThreads(1);
    ASSERT_TRUE(m.model.characterProbabilities(sentences, base));
    size_t total = 0;
    for (const auto& s : sentences)
        for (const auto& w : s) total += static_cast<size_t>(utf8CharCount(w.text));
    ASSERT_EQ(base.size(), total * 8);
    for (size_t g = 0; g < total; ++g) {
        float sum = 0;
        for (int k = 0; k < 8; ++k) sum += base[g * 8 + static_cast<size_t>(k)];
        EXPECT_NEAR(sum, 1.0f, 1e-5);
    }
    for (int threads : {2, 4, 16}) {
        m.model.setThreads(threads);
        std::vector<float> p;
        ASSERT_TRUE(m.model.characterProbabilities(sentences, p));
        EXPECT_EQ(p, base) << threads;
    }
    // A sentence alone gives the probabilities it has inside a larger call (its sequences start from
    // zero either way; only the output product's blocking may differ in the last bits).
    std::vector<float> alone;
    ASSERT_TRUE(m.model.characterProbabilities({sentences[1]}, alone));
    const size_t skip = static_cast<size_t>(14) * 8;  // the first sentence's characters
    for (size_t i = 0; i < alone.size(); ++i) ASSERT_NEAR(alone[i], base[skip + i], 2e-5) << i;

    // Whole calls: same words and codes on 1 and 4 threads; every list ends in a boundary.
    std::vector<Sentence> a = sentences, b = sentences, outA, outB;
    m.model.setThreads(1);
    m.model.inference(a, outA);
    m.model.setThreads(4);
    m.model.inference(b, outB);
    EXPECT_EQ(outA, outB);
    EXPECT_EQ(a, b);
    ASSERT_EQ(outA.size(), sentences.size());
    EXPECT_EQ(outA[1].back().boundary, 2);
}

// The tagger's wiring written out with the model's own layers: begin and end rows, the reversed
// backward input, the level-2 inputs, the output rows and the softmax.
TEST(DeepModel, ProbabilitiesFollowTheBidirectionalWiring) {
    Loaded m(parts(false, true), "v3.1.0");
    ASSERT_TRUE(m.ok);
    ZhPlDeepModel& model = m.model;
    const std::vector<Sentence> sentences = {{makeWord("我们"), makeWord("喜欢"), makeWord("音乐"), makeWord("。", "w")},
                                             {makeWord("今天"), makeWord("坏"), makeWord("好")}};
    std::vector<float> probs;
    ASSERT_TRUE(model.characterProbabilities(sentences, probs));

    const int E = 128;
    auto embed = [&](const std::string& token) {
        auto it = model.vocab.find(token);
        const int id = it == model.vocab.end() ? model.vocab.at("<unk>") : it->second;
        return std::vector<float>(model.embedding->weights.data + id * E, model.embedding->weights.data + (id + 1) * E);
    };
    auto runLstm = [](PLLstmProjectionLayer& l, const std::vector<std::vector<float>>& rows) {
        const int T = static_cast<int>(rows.size()), in = static_cast<int>(rows[0].size());
        PLDataDescriptor<float> x({1, T, in}), y({1, T, 128});
        for (int t = 0; t < T; ++t) std::copy(rows[t].begin(), rows[t].end(), x.data + t * in);
        EXPECT_TRUE(l.ForwardInference(&x, &y));
        std::vector<std::vector<float>> out(static_cast<size_t>(T));
        for (int t = 0; t < T; ++t) out[t].assign(y.data + t * 128, y.data + (t + 1) * 128);
        return out;
    };
    auto concat = [](const std::vector<float>& a, const std::vector<float>& b) {
        std::vector<float> c = a;
        c.insert(c.end(), b.begin(), b.end());
        return c;
    };
    size_t g = 0;
    for (const Sentence& s : sentences) {
        std::vector<std::vector<float>> xf = {embed("<s>")};
        for (const word& w : s)
            for (size_t i = 0; i < w.text.size(); i += 3) xf.push_back(embed(w.text.substr(i, 3)));
        xf.push_back(embed("</s>"));
        const size_t T = xf.size();
        std::vector<std::vector<float>> xb(xf.rbegin(), xf.rend());
        const auto yf = runLstm(*model.fw_lstm1, xf), yb = runLstm(*model.bw_lstm1, xb);
        std::vector<std::vector<float>> x2f, x2b;
        for (size_t t = 0; t < T; ++t) {
            x2f.push_back(concat(yf[t], yb[T - 1 - t]));
            x2b.push_back(concat(yf[T - 1 - t], yb[t]));
        }
        const auto y2f = runLstm(*model.fw_lstm2, x2f), y2b = runLstm(*model.bw_lstm2, x2b);
        for (size_t t = 1; t + 1 < T; ++t, ++g) {
            PLDataDescriptor<float> h({1, 256}), z({1, 128}), sc({1, 8});
            const auto row = concat(y2f[t], y2b[T - 1 - t]);
            std::copy(row.begin(), row.end(), h.data);
            ASSERT_TRUE(model.fc_relu->ForwardInference(&h, &z));
            ASSERT_TRUE(model.fc_out->ForwardInference(&z, &sc));
            plsoftmax(1, 8, 8, sc.data);
            for (int k = 0; k < 8; ++k) EXPECT_NEAR(probs[g * 8 + k], sc.data[k], 2e-5) << g << " " << k;
        }
    }
    EXPECT_EQ(g * 8, probs.size());
}

TEST(DeepModel, TasksRunOnABoundedSetOfThreads) {
    for (int threads : {1, 3}) {
        std::mutex mu;
        std::set<std::thread::id> seen;
        std::vector<int> done(2000, 0);
        size_t onTeams = 0;
        EXPECT_TRUE(runBoundedTasks(done.size(), threads, [&](size_t i) {
            std::lock_guard<std::mutex> lock(mu);
            seen.insert(std::this_thread::get_id());
            ++done[i];
            // Every task, the calling thread's too, runs the layer kernels on its own thread.
            if (!PlWorkerScope::active()) ++onTeams;
            return true;
        }));
        EXPECT_LE(seen.size(), static_cast<size_t>(threads));
        EXPECT_EQ(std::count(done.begin(), done.end(), 1), 2000);
        EXPECT_EQ(onTeams, 0u);
        EXPECT_FALSE(PlWorkerScope::active()) << "the calling thread opens teams again afterwards";
    }
    EXPECT_FALSE(runBoundedTasks(5, 2, [](size_t i) { return i != 3; }));
    EXPECT_TRUE(runBoundedTasks(0, 4, [](size_t) { return false; }));
}

}  // namespace
