// A versioned front model made by the writers from the real readings of
// tests/front/g2p/data/sample_dict.txt: the real conversion table, the built-in normalisation and
// polyphone rules, a
// segmenter that cuts by a lexicon of the dictionary's words and characters, and a CRF that gives
// every word "B0". Each number classifier knows one class: numbers are read as cardinals, times as
// clock times, fractions as fractions.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"
#include "front/tn/tn_model.h"
#include "front/utils/util_strings.h"
#include "small_front_model.h"
#include "writers/maxent_blob_writer.h"

namespace sample_model {

inline std::vector<char> frontModel() {
    using small_model::require;
    std::ifstream in(std::string(TTS_TEST_DATA_DIR) + "/front/g2p/data/sample_dict.txt");
    require(static_cast<bool>(in), "sample_dict.txt");
    const std::vector<std::string> inventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
    tts::tools::G2pBlock g2p;
    g2p.ruleText = g2p::builtin_polyphone_rules();
    std::vector<tts::tools::CwsLexiconWord> lexicon;
    constexpr uint8_t kNoun = 26, kPunct = 60;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        util::split(f, line, "\t");
        require(f.size() == 3, line);
        tts::tools::G2pReading r;
        require(tts::tools::parseG2pReading(f[2], inventory, r), line);
        (f[0] == "c" ? g2p.chars : g2p.words)[f[1]] = r;
        lexicon.push_back({f[1], 0, kNoun});
    }
    for (const char* p : {"，", "。", "？", "！", "、", "：", "；"}) lexicon.push_back({p, 0, kPunct});

    tts::tools::FrontModelBlocks b;
    b.version = "v2.0.0";
    tts::tools::ByteWriter t2s;
    require(tts::tools::writeT2sBlock(t2s, tts::tools::builtinT2sSources()), "converter");
    b.t2s = t2s.str();
    tts::tools::ByteWriter tn;
    tn.block32(tn::builtin_symbol_text());
    tn.block32(tn::builtin_normalization_text());
    const std::pair<const char*, std::vector<std::string>> classifiers[] = {
        {"time", {"T"}},
        {"fraction", {"F"}},
        {"number1", {"N"}},
        {"number2", {"N"}},
    };
    tn.u32(0).i32(4);
    for (const auto& [name, classes] : classifiers) {
        tts::tools::MaxentBlob blob;
        blob.name = name;
        blob.classes = classes;
        tts::tools::ByteWriter one;
        require(tts::tools::writeMaxentBlob(one, blob), name);
        tn.block32(one.str());
    }
    b.normalisation = tn.str();
    b.segmentation = small_model::lexiconCwsBlock(std::move(lexicon));
    b.prosody = small_model::crfBlock();
    tts::tools::ByteWriter pron;
    require(tts::tools::writeG2pBlock(pron, g2p), "pronunciation");
    b.pronunciation = pron.str();
    tts::tools::ByteWriter w;
    require(tts::tools::writeFrontModel(w, b, true), "container");
    return w.take();
}

}  // namespace sample_model
