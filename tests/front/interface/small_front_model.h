// A legacy front model made by the writers: a converter, a segmenter that cuts by its lexicon
// (你好, 世界, and the punctuation ，。), a CRF that gives every word "B0", and readings of 你好世界.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"
#include "front/tn/tn_model.h"
#include "writers/crf_block_writer.h"
#include "writers/cws_block_writer.h"
#include "writers/front_model_writer.h"
#include "writers/g2p_block_writer.h"
#include "writers/t2s_block_writer.h"

namespace small_model {

inline void require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("cannot build the front model: " + what);
}

using tts::tools::ByteWriter;

inline std::string t2sBlock() {
    ByteWriter w;
    require(tts::tools::writeT2sBlock(w, {{"龍", 100}}), "converter");
    return w.str();
}

// A segmenter that cuts by its lexicon alone: one-wide embedding and GRU, the full tag set, `vocabRows`
// embedding rows (each one byte of the block).
inline std::string lexiconCwsBlock(std::vector<tts::tools::CwsLexiconWord> lexicon, uint32_t vocabRows = 3) {
    tts::tools::CwsBlock b;
    b.embeddingSize = 1;
    b.hidden = 1;
    b.classes = 66;
    b.vocabRows = vocabRows;
    b.codes.assign(vocabRows, 0);
    b.scale = {1.f};
    b.offset = {0.f};
    b.outputWeights.assign(2 * 66, 0.f);
    b.outputBias.assign(66, 0.f);
    b.forwardCell = tts::tools::GruCellFloats(1, 1).values;
    b.backwardCell = b.forwardCell;
    b.vocab = {{"_w", 2}, {"_n", 2}, {"_ns", 2}, {"_def", 2}};
    b.lexicon = std::move(lexicon);
    ByteWriter w;
    require(tts::tools::writeCwsBlock(w, b), "segmenter");
    return w.str();
}

inline std::string cwsBlock() { return lexiconCwsBlock({{"你好", 0, 26}, {"世界", 0, 26}, {"，", 0, 60}, {"。", 0, 60}}); }

// Four classes and no features: every word gets "B0".
inline std::string crfBlock() {
    tts::tools::CrfModelParts s;
    s.classes = {"B0", "B1", "B2", "PU"};
    s.templates = {"U00:%x[0,0]"};
    s.features = {{"U00:你好", 4}};
    s.weights.assign(16 + 4, 0.f);
    ByteWriter w;
    tts::tools::writeCrfBlock(w, s);
    return w.str();
}

inline std::string g2pBlock(const std::string& version) {
    const std::vector<std::string> inventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
    tts::tools::G2pBlock b;
    auto reading = [&](const char* text) {
        tts::tools::G2pReading r;
        require(tts::tools::parseG2pReading(text, inventory, r), text);
        return r;
    };
    b.chars["你"] = reading("ni3");
    b.chars["好"] = reading("hao3");
    b.chars["世"] = reading("shi4");
    b.chars["界"] = reading("jie4");
    b.words["你好"] = reading("ni3 hao3");
    b.words["世界"] = reading("shi4 jie4");
    // Blocks of these versions carry their polyphone rules (and classifiers, here none).
    if (version != "" && version != "v0.5.0") b.ruleText = g2p::builtin_polyphone_rules();
    ByteWriter w;
    require(tts::tools::writeG2pBlock(w, b), "pronunciation");
    return w.str();
}

// The built-in rule texts, as a versioned container carries them; the versions that carry number
// classifiers get a classifier section without classifiers.
inline std::string normalisationBlock(const std::string& version) {
    ByteWriter tn;
    tn.block32(tn::builtin_symbol_text());
    tn.block32(tn::builtin_normalization_text());
    if (tn::tn_model::hasClassifiers(version)) tn.u32(0).i32(0);
    return tn.str();
}

inline std::vector<char> frontModel(bool zstd, const std::string& version = "") {
    tts::tools::FrontModelBlocks b;
    b.version = version;
    b.t2s = t2sBlock();
    if (!version.empty()) b.normalisation = normalisationBlock(version);
    b.segmentation = cwsBlock();
    if (version != "v0.5.0") b.prosody = crfBlock();
    b.pronunciation = g2pBlock(version);
    ByteWriter w;
    require(tts::tools::writeFrontModel(w, b, zstd), "container");
    return w.take();
}

}  // namespace small_model
