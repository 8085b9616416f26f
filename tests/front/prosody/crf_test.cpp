// CRF phrasing: decoding against a brute-force search over every class sequence, template
// expansion, the code table, SSML adjustments and damaged blocks.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "front/prosody/tiny_crf.h"
#include "writers/crf_block_writer.h"

namespace {

using core_type::word;
using tiny_crf::tiny_crf_model;
using tts::tools::ByteWriter;
using tts::tools::CrfModelParts;
using SSMLInfo = vyn::tts::Putonghua::SSMLInfo;

// Each test describes a model as plain parts, serialises them to bytes, loads them through a
// cursor and compares the decoder's codes, scores or lookups with values worked out in the test.
// makeWord, blockOf, Model and fixedParts supply the words and models, while randomParts and
// featureTexts feed the comparison with exhaustive search. Two conventions link the helpers:
// transition weights come first in the weight table, with feature ids as offsets behind them, and
// a boundary starts at 99, a value that no expected code uses. A boundary still at 99 after a
// parse therefore means that no code was written.
word makeWord(const std::string& text, int chars, const std::string& pos) {
    word w;
    w.text = text;
    w.char_count = static_cast<uint8_t>(chars);
    w.pos = pos;
    w.boundary = 99;
    return w;
}

std::vector<char> blockOf(const CrfModelParts& parts) {
    ByteWriter out;
    tts::tools::writeCrfBlock(out, parts);
    return out.take();
}

// The bytes are a member, initialised before the constructor body runs, so the cursor reads
// storage that lives as long as the model and is destroyed after it. The atEnd check requires
// loading to consume the block exactly, with nothing left over.
struct Model {
    std::vector<char> bytes;
    std::unique_ptr<tiny_crf_model> crf;
    explicit Model(const CrfModelParts& parts) : bytes(blockOf(parts)) {
        tts::Cursor cur(bytes.data(), bytes.size());
        crf = std::make_unique<tiny_crf_model>(cur);
        EXPECT_TRUE(cur.ok());
        EXPECT_TRUE(cur.atEnd());
    }
};

// Feature strings of the fixture's templates, written out independently of the decoder.
const std::vector<std::string> kTemplates = {"U00:%x[0,0]", "U01:%x[-1,0]", "U02:%x[0,1]/%x[0,2]",
                                             "U03:%x[1,2]", "B"};
// Lists the feature strings that word t should produce, built without the template expander so
// that a mistake there cannot hide. Positions off the sentence become markers: for t = 0 the
// previous word is "_B-1", and for the last word the next tag is "_B+1". The "B" template
// contributes no string.
std::vector<std::string> featureTexts(const std::vector<word>& s, size_t t) {
    auto text = [&](long n) -> std::string {
        if (n < 0) return "_B" + std::to_string(n);
        if (n >= static_cast<long>(s.size())) return "_B+" + std::to_string(n - static_cast<long>(s.size()) + 1);
        return s[static_cast<size_t>(n)].text;
    };
    // No branch for negative positions is needed, because the only call asks for the word after t.
    auto pos = [&](long n) -> std::string {
        if (n >= static_cast<long>(s.size())) return "_B+" + std::to_string(n - static_cast<long>(s.size()) + 1);
        return s[static_cast<size_t>(n)].pos;
    };
    const long i = static_cast<long>(t);
    return {"U00:" + text(i), "U01:" + text(i - 1),
            "U02:" + std::string(1, static_cast<char>('0' + s[t].char_count)) + "/" + s[t].pos,
            "U03:" + pos(i + 1)};
}

// A model over a small vocabulary with weights in eighths, so that every sum is exact in float.
CrfModelParts randomParts(std::mt19937& rng, const std::vector<std::string>& classes, double cost,
                        std::map<std::string, int>& features) {
    CrfModelParts parts;
    parts.classes = classes;
    parts.templates = kTemplates;
    parts.cost_factor = cost;
    const int Y = static_cast<int>(classes.size());
    std::uniform_int_distribution<int> w8(-40, 40);
    // The first Y * Y weights are the transitions, stored by previous class and then current
    // class: with 4 classes, going from class 1 to class 2 is weight 1 * 4 + 2 = 6.
    for (int i = 0; i < Y * Y; ++i) parts.weights.push_back(w8(rng) / 8.0f);
    const std::vector<std::string> texts = {"我们", "喜欢", "音乐", "，", "很"};
    std::vector<std::string> keys;
    for (const auto& t : texts) keys.push_back("U00:" + t);
    for (const auto& t : texts) keys.push_back("U01:" + t);
    // The marker for the missing word before the first one is a learnable feature like any other,
    // so the edge of the sentence can carry weights too.
    keys.push_back("U01:_B-1");
    for (const char* k : {"U02:2/r", "U02:2/v", "U02:2/n", "U02:1/w", "U02:1/d", "U03:v", "U03:n", "U03:_B+1"})
        keys.push_back(k);
    for (const auto& k : keys) {
        // The skipped key is left out of both the model and the features map, so the decoder and
        // the exhaustive search must both treat it as adding nothing.
        if (rng() % 5 == 0) continue;  // some features unknown to the model
        // The id is the table size before this feature's Y weights are appended. With 4 classes
        // the first kept feature gets id 16 and the next one 20.
        features[k] = static_cast<int>(parts.weights.size());
        parts.features.push_back({k, features[k]});
        for (int j = 0; j < Y; ++j) parts.weights.push_back(w8(rng) / 8.0f);
    }
    return parts;
}

std::vector<word> randomSentence(std::mt19937& rng, size_t n) {
    // The last entry, 好 with tag "a", has no text key in randomParts, so sentences also contain
    // words whose own text the model has never seen.
    const std::vector<word> pool = {makeWord("我们", 2, "r"), makeWord("喜欢", 2, "v"), makeWord("音乐", 2, "n"),
                                    makeWord("，", 1, "w"), makeWord("很", 1, "d"), makeWord("好", 1, "a")};
    std::vector<word> s;
    for (size_t i = 0; i < n; ++i) s.push_back(pool[rng() % pool.size()]);
    return s;
}

TEST(CrfDecode, MatchesExhaustiveSearchOverAllClassSequences) {
    const std::vector<std::vector<std::string>> classSets = {{"B0", "B1", "B2", "PU"}, {"B0", "B1", "B2"}};
    int uniqueCases = 0;
    // The seed fixes the whole case: odd seeds use three classes and even seeds four, and the
    // length runs from 1 to 5 words. The search therefore visits at most 4^5 = 1024 sequences.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        const auto& classes = classSets[seed % 2];
        const double cost = seed % 3 == 0 ? 2.0 : 1.0;
        std::map<std::string, int> features;
        CrfModelParts parts = randomParts(rng, classes, cost, features);
        Model m(parts);
        ASSERT_TRUE(m.crf->ok());
        const int Y = static_cast<int>(classes.size());
        std::vector<word> sentence = randomSentence(rng, 1 + seed % 5);
        const size_t T = sentence.size();

        // node[t][j] is the expected score of class j at word t: the weights of the known
        // features, scaled by the cost factor. Transitions are added later, unscaled.
        std::vector<std::vector<double>> node(T, std::vector<double>(static_cast<size_t>(Y), 0.0));
        for (size_t t = 0; t < T; ++t)
            for (const std::string& f : featureTexts(sentence, t)) {
                auto it = features.find(f);
                if (it == features.end()) continue;
                for (int j = 0; j < Y; ++j) node[t][static_cast<size_t>(j)] += cost * parts.weights[it->second + j];
            }
        double best = -1e300;
        int bestCount = 0;
        std::vector<int> bestPath;
        std::vector<int> path(T, 0);
        // Walks through all Y^T sequences by counting with path as the digits, position 0 turning
        // fastest.
        for (;;) {
            double s = 0;
            for (size_t t = 0; t < T; ++t) {
                s += node[t][static_cast<size_t>(path[t])];
                if (t > 0) s += parts.weights[static_cast<size_t>(path[t - 1] * Y + path[t])];
            }
            if (s > best) {
                best = s;
                bestPath = path;
                bestCount = 1;
            } else if (s == best) {
                // Comparing doubles with == is sound here because the weights are eighths and the
                // cost is 1 or 2, so the sums carry no rounding error.
                ++bestCount;
            }
            // Advances the counter: a digit that reaches Y returns to 0 and carries into the next.
            // With Y = 3, {2, 0} becomes {0, 1}; when the carry runs past the last digit, k equals
            // T and the search is complete.
            size_t k = 0;
            while (k < T && ++path[k] == Y) path[k++] = 0;
            if (k == T) break;
        }

        std::vector<std::string> names;
        auto lattice = m.crf->score(tiny_crf_model::columnsOf(sentence));
        m.crf->viterbi(lattice, names);
        ASSERT_EQ(names.size(), T);
        std::vector<int> got(T);
        for (size_t t = 0; t < T; ++t)
            got[t] = static_cast<int>(std::find(classes.begin(), classes.end(), names[t]) - classes.begin());
        // Rescores the decoder's path with the test's own tables, so the optimum is checked even
        // when several sequences share the best score.
        double s = 0;
        for (size_t t = 0; t < T; ++t) {
            s += node[t][static_cast<size_t>(got[t])];
            if (t > 0) s += parts.weights[static_cast<size_t>(got[t - 1] * Y + got[t])];
        }
        EXPECT_EQ(s, best) << "seed " << seed;
        // Only a unique optimum fixes the path itself. With ties the decoder may pick another
        // sequence than the first one the search met.
        if (bestCount == 1) {
            ++uniqueCases;
            EXPECT_EQ(got, bestPath) << "seed " << seed;
            m.crf->parse(sentence);
            // In both class lists the index of a class equals its code, so the decoded index can
            // be compared directly with the boundary.
            for (size_t t = 0; t < T; ++t) EXPECT_EQ(sentence[t].boundary, got[t] < 4 ? got[t] : 99);
        }
    }
    // Keeps the path comparison above from being skipped for most seeds without anyone noticing.
    EXPECT_GT(uniqueCases, 40);
}

// Lays the weights out as the decoder expects: transitions first, then each feature's weights in
// order. With three classes and nine transitions, the first feature gets id 9 and the second id
// 12. Each feature needs one weight per class, which is not checked here.
CrfModelParts fixedParts(std::vector<std::string> classes, std::vector<std::pair<std::string, std::vector<float>>> feats,
                       std::vector<float> transitions, std::vector<std::string> templates = {"U00:%x[0,0]"}) {
    CrfModelParts parts;
    parts.classes = std::move(classes);
    parts.templates = std::move(templates);
    parts.weights = std::move(transitions);
    for (auto& f : feats) {
        parts.features.push_back({f.first, static_cast<int>(parts.weights.size())});
        parts.weights.insert(parts.weights.end(), f.second.begin(), f.second.end());
    }
    return parts;
}

TEST(CrfDecode, TiesNodeScoresAndUnknownClasses) {
    // No feature anywhere: all node scores 0; equal transitions make the lowest class win everywhere.
    {
        // The code follows the class name and not its index: the winner is class 0, named "B1", so
        // the boundary is 1.
        Model m(fixedParts({"B1", "B2", "PU"}, {}, std::vector<float>(9, 0.5f)));
        std::vector<word> s = {makeWord("甲", 1, "n"), makeWord("乙", 1, "n"), makeWord("丙", 1, "n")};
        m.crf->parse(s);
        for (const word& w : s) EXPECT_EQ(w.boundary, 1);
    }
    // One word: the best node score decides, transitions unused; a tie goes to the lower class.
    {
        // The transitions of 100 would swamp the node scores if a start transition were applied.
        // Classes 1 and 2 tie at 3, and class 1 wins.
        Model m(fixedParts({"B0", "B1", "B2"}, {{"U00:甲", {1.0f, 3.0f, 3.0f}}}, {0, 100, 100, 0, 0, 0, 0, 0, 0}));
        std::vector<word> s = {makeWord("甲", 1, "n")};
        m.crf->parse(s);
        EXPECT_EQ(s[0].boundary, 1);
    }
    // A fifth class whose name is not in the code table leaves the field as it was.
    {
        // 甲 scores 5 for "XX" and stays at 99. 乙 has no feature, so its scores are all 0 and the
        // tie gives "B0".
        Model m(fixedParts({"B0", "B1", "B2", "PU", "XX"}, {{"U00:甲", {0, 0, 0, 0, 5}}}, std::vector<float>(25, 0)));
        std::vector<word> s = {makeWord("甲", 1, "n"), makeWord("乙", 1, "n")};
        m.crf->parse(s);
        EXPECT_EQ(s[0].boundary, 99);
        EXPECT_EQ(s[1].boundary, 0);
    }
    // The cost factor scales node scores, not transitions.
    {
        CrfModelParts parts = fixedParts({"B0", "B1"}, {{"U00:甲", {0.0f, 1.5f}}}, {0, 0, 0, 0});
        parts.cost_factor = 2.0;
        Model m(parts);
        // The lattice is indexed by word and then class; 1.5 times the cost factor of 2 gives 3.
        auto lattice = m.crf->score(tiny_crf_model::columnsOf({makeWord("甲", 1, "n")}));
        EXPECT_EQ(lattice[0][1].score, 3.0f);
    }
}

TEST(CrfTemplates, ReferencesExpandOrStop) {
    CrfModelParts parts = fixedParts({"B0", "B1"}, {}, {0, 0, 0, 0});
    parts.columns = 3;
    Model m(parts);
    // The count field is given separately from the text, which lets the cases tell them apart: 丙
    // is one character but claims 3. A count of 10 expands to ':', the character ten places after
    // '0'.
    const std::vector<word> s = {makeWord("甲乙", 2, "n"), makeWord("十个字十个字十个字十", 10, "v"),
                                 makeWord("丙", 3, "")};
    const auto cols = tiny_crf_model::columnsOf(s);
    // out is the expected text even when expansion fails: what was written before the bad
    // reference stays and nothing after it is added. An offset of 8 is accepted and 9 is refused;
    // from word 2 of 3, offset 8 lands on position 10, which is 10 - 3 + 1 = 8 past the end.
    struct Case {
        const char* tmpl;
        unsigned long t;
        bool ok;
        const char* out;
    } cases[] = {
        {"A:%x[-1,0]", 0, true, "A:_B-1"},
        {"A:%x[-2,0]/%x[0,0]", 0, true, "A:_B-2/甲乙"},
        {"A:%x[1,2]", 2, true, "A:_B+1"},
        {"A:%x[8,0]", 2, true, "A:_B+8"},
        {"A:%x[0,1]", 1, true, "A::"},
        {"A:%x[0,1]", 2, true, "A:3"},
        {"A:%x[9,0]/x", 0, false, "A:"},
        {"A:%x[0,3]", 0, false, "A:"},
        {"A:%x[0,2]", 2, false, "A:"},  // empty part-of-speech tag
        {"A%y", 0, false, "A"},
        {"A:%x[0", 0, true, "A:甲乙"},   // the end of the text closes a reference
        {"A:%x[0,a]", 0, false, "A:"},
        {"A:%x(0,0)", 0, false, "A:"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(m.crf->applyRule(out, c.tmpl, c.t, cols, 3), c.ok) << c.tmpl;
        EXPECT_EQ(out, c.out) << c.tmpl;
    }
    // A column count of 2 makes column 2 out of range.
    std::string out;
    // The rows still hold three columns, so the refusal comes from the count passed in and not
    // from the size of the data.
    EXPECT_FALSE(m.crf->applyRule(out, "%x[0,2]", 0, cols, 2));
}

TEST(CrfBlock, WriterRoundTripAndCursorEnd) {
    // The empty class name must keep its place, since dropping it would shift "PU" to index 1 and
    // misalign the weights.
    CrfModelParts parts = fixedParts({"B0", "", "PU"}, {{"U00:甲", {1, 2, 3}}, {"U00:甲乙", {4, 5, 6}}},
                                  std::vector<float>(9, 0), {"U00:%x[0,0]", "B", "U01:%x[1,0]"});
    parts.template_padding = 3;
    ByteWriter out;
    tts::tools::writeCrfBlock(out, parts);
    out.bytes("tail");
    std::vector<char> bytes = out.take();
    tts::Cursor cur(bytes.data(), bytes.size());
    tiny_crf_model crf(cur);
    ASSERT_TRUE(crf.ok());
    EXPECT_EQ(crf.classNames(), (std::vector<std::string>{"B0", "", "PU"}));
    // The "B" template and the padding leave no entry in the list.
    EXPECT_EQ(crf.templates(), (std::vector<std::string>{"U00:%x[0,0]", "U01:%x[1,0]"}));
    // The four bytes of "tail" must remain, so that whatever follows the block can be read from
    // the same cursor.
    EXPECT_EQ(cur.remaining(), 4u);
    EXPECT_EQ(crf.exactMatchSearch("U00:甲"), 9);
    EXPECT_EQ(crf.exactMatchSearch("U00:甲乙"), 12);
    // "U00:" is a prefix of both stored keys without being a key, and the search must not report
    // it as a match.
    EXPECT_EQ(crf.exactMatchSearch("U00:"), -1);
    EXPECT_EQ(crf.exactMatchSearch("U00:甲乙丙"), -1);
    EXPECT_EQ(crf.exactMatchSearch(""), -1);
}

TEST(CrfBlock, DamagedBlocksAreRefusedWithoutReadingPastThem) {
    CrfModelParts parts = fixedParts({"B0", "B1"}, {{"U00:甲", {1, 2}}}, {0, 0, 0, 0});
    const std::vector<char> good = blockOf(parts);
    // Every truncation: the cursor fails (the block is shorter than its length) and nothing is decoded.
    for (size_t n = 0; n < good.size(); ++n) {
        tts::Cursor cur(good.data(), n);
        tiny_crf_model crf(cur);
        EXPECT_FALSE(crf.ok()) << n;
        std::vector<word> s = {makeWord("甲", 1, "n")};
        crf.parse(s);
        EXPECT_EQ(s[0].boundary, 99);
    }
    // A length field that cuts the model short: the cursor moves 4 + L on, the model is refused.
    for (uint32_t L : {0u, 10u, 40u, static_cast<uint32_t>(good.size() - 5)}) {
        std::vector<char> b = good;
        std::memcpy(b.data(), &L, 4);
        tts::Cursor cur(b.data(), b.size());
        tiny_crf_model crf(cur);
        EXPECT_FALSE(crf.ok()) << L;
        EXPECT_TRUE(cur.ok());
        EXPECT_EQ(cur.position(), 4u + L);
    }
    // Huge sizes inside the block.
    for (size_t field : {20u, 28u, 32u}) {
        std::vector<char> b = good;
        const uint32_t big = 0xFFFFFFF0u;
        std::memcpy(b.data() + field, &big, 4);
        tts::Cursor cur(b.data(), b.size());
        tiny_crf_model crf(cur);
        EXPECT_FALSE(crf.ok()) << field;
    }
    // Fewer weights than the transition matrix: refused.
    {
        // Three classes need 3 * 3 = 9 transitions, and only 4 weights are present.
        CrfModelParts small = fixedParts({"B0", "B1", "B2"}, {}, {0, 0, 0, 0});
        const auto b = blockOf(small);
        tts::Cursor cur(b.data(), b.size());
        EXPECT_FALSE(tiny_crf_model(cur).ok());
    }
}

TEST(CrfBlock, FeatureIdsAndUnitsOutsideTheModelAreIgnored) {
    // A feature whose weights would run past the table, and trie units that point outside the array.
    CrfModelParts parts = fixedParts({"B0", "B1"}, {{"U00:乙", {0, 7}}}, {0, 0, 0, 0});
    // Transitions take weights 0 to 3 and 乙 takes 4 and 5, so id 5 would need index 6, one past
    // the end. The feature is dropped as a whole, leaving a tie that class 0 wins.
    parts.features.push_back({"U00:甲", 5});  // weights 5 and 6, but M = 6
    Model m(parts);
    std::vector<word> s = {makeWord("甲", 1, "n")};
    m.crf->parse(s);
    EXPECT_EQ(s[0].boundary, 0);
    std::vector<word> s2 = {makeWord("乙", 1, "n")};
    m.crf->parse(s2);
    // The neighbouring valid feature still works: its weights 0 and 7 choose class 1.
    EXPECT_EQ(s2[0].boundary, 1);

    ByteWriter out;
    // Reserves the length field, which is patched once the body is complete. start lies after it
    // because the length counts only the body.
    out.u32(0);
    const size_t start = out.size();
    out.u32(100).u32(0).f64(1.0).u32(4).u32(3).u32(16).u32(6).bytes(std::string("B0\0B1\0", 6));
    out.u32(12).bytes(std::string("U00:%x[0,0]\0", 12));
    out.i32(2000000000).u32(0).i32(-5).u32(7);  // root base far past the units
    for (int i = 0; i < 4; ++i) out.f32(0.0f);
    out.patch32(0, static_cast<uint32_t>(out.size() - start));
    auto b = out.take();
    tts::Cursor cur(b.data(), b.size());
    tiny_crf_model crf(cur);
    // The sizes agree with each other, so the block loads. The bad base only matters during a
    // lookup, which must end in -1 instead of following it.
    ASSERT_TRUE(crf.ok());
    EXPECT_EQ(crf.exactMatchSearch("U00:甲"), -1);
    EXPECT_EQ(crf.exactMatchSearch(""), -1);
}

// SSML: records per character; break strengths and w elements adjust the decoded codes.
TEST(CrfSsml, BreaksAndWordElementsAdjustCodes) {
    // A template without references matches at every word: every word decodes to B1 (code 1).
    Model m(fixedParts({"B0", "B1"}, {{"UX", {0, 1}}}, {0, 0, 0, 0}, {"UX"}));
    // The seven characters map to records as 我们 0 to 1, the comma 2, 喜欢 3 to 4 and 音乐 5 to 6. A
    // break counts at a word's last character, so record 4 belongs to 喜欢 as a whole.
    auto sentence = [] {
        return std::vector<word>{makeWord("我们", 2, "r"), makeWord("，", 1, "w"), makeWord("喜欢", 2, "v"),
                                 makeWord("音乐", 2, "n")};
    };
    auto records = [](std::vector<std::pair<int, std::wstring>> breaks) {
        std::vector<SSMLInfo> r(7);
        for (auto& b : breaks) r[static_cast<size_t>(b.first)].brk.strength = b.second;
        return r;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::wstring>> breaks;
        std::vector<int> codes;
    } cases[] = {
        {"strong after a word", {{4, L"strong"}}, {1, 1, 12, 1}},
        {"x-weak and medium", {{1, L"x-weak"}, {6, L"medium"}}, {10, 1, 1, 11}},
        {"after a comma: the word before it", {{2, L"x-strong"}}, {12, 1, 1, 1}},
        {"none and empty", {{1, L"none"}, {4, L""}}, {1, 1, 1, 1}},
        {"inside a word: not at its last character", {{0, L"strong"}}, {1, 1, 1, 1}},
    };
    // Both the sentence and the records are rebuilt for each case, because parse writes its codes
    // into the words.
    for (const Case& c : cases) {
        auto s = sentence();
        m.crf->parse(s, records(c.breaks));
        for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].boundary, c.codes[i]) << c.what << " word " << i;
    }
    // A break before any non-punctuation word changes nothing.
    {
        std::vector<word> s = {makeWord("，", 1, "w"), makeWord("好", 1, "a")};
        std::vector<SSMLInfo> r(2);
        // Record 0 belongs to the comma, and there is no earlier word that could take the break.
        r[0].brk.strength = L"strong";
        m.crf->parse(s, r);
        EXPECT_EQ(s[0].boundary, 1);
        EXPECT_EQ(s[1].boundary, 1);
    }
    // A w element over 喜欢音乐: no boundary inside it, even after a break; one that ends at a word
    // boundary and is followed at once by another leaves the code.
    {
        auto s = sentence();
        auto r = records({{4, L"strong"}});
        // Records 3 to 6 are active with one begin at 3, so the cut between records 4 and 5 lies
        // inside a single element and the strong break there is overridden by 0.
        for (int i = 3; i < 7; ++i) r[static_cast<size_t>(i)].wActive = 1;
        r[3].wBegin = 1;
        m.crf->parse(s, r);
        EXPECT_EQ(s[2].boundary, 0);
        auto s2 = sentence();
        // A begin at record 5 turns the same span into two adjacent elements. The cut now falls
        // between them, so the break's code 12 stands.
        r[5].wBegin = 1;
        m.crf->parse(s2, r);
        EXPECT_EQ(s2[2].boundary, 12);
    }
    // Records are found by the words' texts: a word of 257 characters, whose 8-bit count field
    // reads 1, ends at record 256, not at record 0.
    {
        std::string longText;
        for (int i = 0; i < 257; ++i) longText += "好";
        std::vector<word> s = {makeWord(longText, 1, "a"), makeWord("音乐", 2, "n")};
        // 257 records for the long word and 2 for 音乐. The strong break on record 0 is a decoy:
        // using the 8-bit count would give the first word 12, and would also miss the medium break
        // at record 258.
        std::vector<SSMLInfo> r(259);
        r[0].brk.strength = L"strong";
        r[258].brk.strength = L"medium";
        m.crf->parse(s, r);
        EXPECT_EQ(s[0].boundary, 1);
        EXPECT_EQ(s[1].boundary, 11);
    }
    // One record short: the adjustment needing it is skipped, the mismatch reported, codes stay.
    {
        auto s = sentence();
        auto r = records({{6, L"strong"}});
        // Removes record 6, the last character of 音乐, together with its break. The word must keep
        // its decoded code without a read past the list.
        r.pop_back();
        testing::internal::CaptureStderr();
        m.crf->parse(s, r);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("check_length error"), std::string::npos);
        EXPECT_EQ(s[3].boundary, 1);
    }
}

}  // namespace
