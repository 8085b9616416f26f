// Arbitrary bytes as a CRF model block followed by a sentence, and as FastSpeech labels of every
// format: nothing may read outside its input or crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "front/prosody/fastspeech_feat.h"
#include "front/prosody/tiny_crf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tts::Cursor cur(data, size);
    tiny_crf::tiny_crf_model crf(cur);
    // The bytes after the block make the words: text, character count and tag per NUL-ended field.
    std::vector<core_type::word> words;
    std::string field;
    int part = 0;
    core_type::word w;
    for (size_t i = cur.position(); i < size; ++i) {
        if (data[i] != 0) {
            field.push_back(static_cast<char>(data[i]));
            continue;
        }
        if (part == 0) w.text = field;
        if (part == 1) w.char_count = static_cast<uint8_t>(field.size());
        if (part == 2) {
            w.pos = field;
            words.push_back(w);
        }
        part = (part + 1) % 3;
        field.clear();
    }
    crf.parse(words);
    std::vector<vyn::tts::Putonghua::SSMLInfo> records(words.size() % 7);
    if (!records.empty()) {
        records[0].brk.strength = L"strong";
        records.back().wActive = 1;
    }
    crf.parse(words, records);

    // The whole input as labels, cut at newlines.
    std::vector<std::string> labels;
    std::string label;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            labels.push_back(label);
            label.clear();
        } else {
            label.push_back(static_cast<char>(data[i]));
        }
    }
    labels.push_back(label);
    std::vector<FastSpeechFeat> feats;
    gen_fastspeech_feat(labels, feats);
    gen_eng_fastspeech_feat(labels, feats);
    gen_japan_fastspeech_feat(labels, feats);
    gen_korea_fastspeech_feat(labels, feats);
    return 0;
}
