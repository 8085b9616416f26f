#include "front_model_builder.h"

#include <algorithm>
#include <map>
#include <set>

#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"
#include "front/tn/tn_model.h"
#include "seeded_values.h"
#include "writers/crf_block_writer.h"
#include "writers/cws_block_writer.h"
#include "writers/front_model_writer.h"
#include "writers/g2p_block_writer.h"
#include "writers/normalization_block_writer.h"
#include "writers/t2s_block_writer.h"

namespace tts::voices {

namespace {

using tts::tools::ByteWriter;

bool setError(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

int tagIndex(const std::string& tag) {
    for (size_t i = 0; i < rnn_cws::kPosTagCount; ++i)
        if (tag == rnn_cws::kPosTags[i]) return static_cast<int>(i);
    return -1;
}

// The segmenter: every dictionary character and word, and the punctuation, are lexicon entries, so the
// greedy longest match cuts the text. A unit outside the lexicon goes through the tagger, whose output
// bias makes it a one-character noun; its cells are small seeded values that never outweigh that bias.
bool segmenterBlock(const MandarinDictionary& dict, std::string& out, std::string* error) {
    constexpr int kEmbedding = 16, kHidden = 16, kClasses = 66;
    tts::tools::CwsBlock b;
    b.embeddingSize = kEmbedding;
    b.hidden = kHidden;
    b.classes = kClasses;
    // Rows: 0 padding, 1 unknown unit, then the segmenter's fixed-unit markers ("_" + tag).
    b.vocab = {{"_w", 2}};
    for (size_t i = 0; i < rnn_cws::kPosTagCount; ++i)
        if (std::string(rnn_cws::kPosTags[i]) != "w")
            b.vocab.emplace_back(std::string("_") + rnn_cws::kPosTags[i], static_cast<int>(b.vocab.size()) + 2);
    b.vocabRows = static_cast<uint32_t>(b.vocab.size() + 2);
    SeededValues r(11);
    for (uint32_t i = 0; i < b.vocabRows * kEmbedding; ++i) b.codes.push_back(static_cast<uint8_t>(128 + r.uniform(127.0f)));
    b.scale.assign(kEmbedding, 1.0f / 128.0f);
    b.offset.assign(kEmbedding, -1.0f);
    b.outputWeights = r.uniform(static_cast<size_t>(2 * kHidden * kClasses), 0.02f);
    b.outputBias.assign(kClasses, 0.0f);
    b.outputBias[rnn_cws::kClassN] = 3.0f;
    tts::tools::GruCellFloats cell(kHidden, kEmbedding);
    for (float& v : cell.values) v = r.uniform(0.1f);
    b.forwardCell = cell.values;
    for (float& v : cell.values) v = r.uniform(0.1f);
    b.backwardCell = cell.values;

    std::set<std::string> seen;
    auto add = [&](const DictionaryEntry& e) {
        const int tag = tagIndex(e.tag);
        if (tag < 0) return setError(error, e.text + ": unknown tag " + e.tag);
        if (!seen.insert(e.text).second) return setError(error, e.text + ": listed twice");
        b.lexicon.push_back({e.text, 0, static_cast<uint8_t>(tag)});
        return true;
    };
    for (const DictionaryEntry& e : dict.chars)
        if (!add(e)) return false;
    for (const DictionaryEntry& e : dict.words)
        if (!add(e)) return false;
    for (const std::string& p : lexiconPunctuation())
        if (!add({p, {}, "w"})) return false;
    ByteWriter w;
    if (!tts::tools::writeCwsBlock(w, b)) return setError(error, "the segmenter's tries cannot be built");
    out = w.str();
    return true;
}

// Phrasing: a prosodic word ends after every word (B1), except that a particle joins the word before
// it and two one-character words join each other (B0); the word before punctuation or at the end of a
// sentence closes a phrase (B2) and punctuation itself is PU. The driver's repairs then enforce
// phrases of at least six characters.
std::string phrasingBlock() {
    enum { B0, B1, B2, PU, Y };
    tts::tools::CrfModelParts s;
    s.classes = {"B0", "B1", "B2", "PU"};
    s.templates = {"U00:%x[0,2]", "U01:%x[1,2]", "U02:%x[0,1]", "U03:%x[0,1]/%x[1,1]"};
    s.weights.assign(Y * Y, 0.0f);
    s.weights[B0 * Y + B0] = -1.5f;  // no run of three words without a boundary
    auto feature = [&](const std::string& name, int cls, float weight) {
        s.features.emplace_back(name, static_cast<int>(s.weights.size()));
        s.weights.resize(s.weights.size() + Y, 0.0f);
        s.weights[s.weights.size() - Y + static_cast<size_t>(cls)] = weight;
    };
    for (char n = '1'; n <= '9'; ++n) feature(std::string("U02:") + n, B1, 1.0f);
    feature("U00:w", PU, 4.0f);
    feature("U01:w", B2, 1.5f);
    feature("U01:_B+1", B2, 1.0f);
    feature("U01:u", B0, 2.0f);
    feature("U00:u", B1, 0.5f);
    feature("U03:1/1", B0, 1.2f);
    ByteWriter w;
    tts::tools::writeCrfBlock(w, s);
    return w.str();
}

bool pronunciationBlock(const MandarinDictionary& dict, std::string& out, std::string* error) {
    const std::vector<std::string> inventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
    tts::tools::G2pBlock b;
    auto reading = [&](const DictionaryEntry& e, tts::tools::G2pReading& r) {
        std::string text;
        for (const std::string& s : e.syllables) text += (text.empty() ? "" : " ") + s;
        if (!tts::tools::parseG2pReading(text, inventory, r)) return setError(error, e.text + ": reading " + text);
        return true;
    };
    for (const DictionaryEntry& e : dict.chars)
        if (!reading(e, b.chars[e.text])) return false;
    for (const DictionaryEntry& e : dict.words)
        if (!reading(e, b.words[e.text])) return false;
    b.ruleText = g2p::builtin_polyphone_rules();
    ByteWriter w;
    if (!tts::tools::writeG2pBlock(w, b)) return setError(error, "the pronunciation tries cannot be built");
    out = w.str();
    return true;
}

}  // namespace

const std::vector<std::string>& lexiconPunctuation() {
    static const std::vector<std::string> marks = {
        "，", "。", "！", "？", "；", "：", "、", "…", "—", "·", "“", "”", "‘", "’", "（", "）",
        "《", "》", "【", "】", "「", "」", "～", "＂", "＇", "－", "．", "／", "＜", "＞", "＿",
        ",", ".", "!", "?", ";", ":", "(", ")", "\"", "'", "-"};
    return marks;
}

bool buildFrontModel(const MandarinDictionary& dict, bool zstd, std::vector<char>& out, std::string* error) {
    tts::tools::FrontModelBlocks blocks;
    blocks.version = kFrontModelVersion;
    ByteWriter t2s;
    if (!tts::tools::writeT2sBlock(t2s, tts::tools::builtinT2sSources()))
        return setError(error, "the character conversion table cannot be written");
    blocks.t2s = t2s.str();
    ByteWriter tn;
    tts::tools::NormalizationBlock nb;
    nb.symbolRules = tn::builtin_symbol_text();
    nb.normalizationRules = tn::builtin_normalization_text();
    if (!tts::tools::writeNormalizationBlock(tn, nb, blocks.version)) return setError(error, "normalisation block");
    blocks.normalisation = tn.str();
    if (!segmenterBlock(dict, blocks.segmentation, error)) return false;
    blocks.prosody = phrasingBlock();
    if (!pronunciationBlock(dict, blocks.pronunciation, error)) return false;
    ByteWriter w;
    if (!tts::tools::writeFrontModel(w, blocks, zstd)) return setError(error, "the container cannot be written");
    out = w.take();
    return true;
}

}  // namespace tts::voices
