// Readings fixed by SSML phoneme elements: a py attribute (toneless pinyin and a tone digit) replaces
// the syllable of every character it covers.
#include "common/log.h"
#include "front/g2p/g2p.h"
#include "front/tn/engine/cmn/str.h"

namespace g2p {

bool g2p_model::process_ssml(Sentence& words, const SsmlRecords& infos) const {
    int n = 0;
    for (const core_type::word& w : words) n += w.char_count;
    if (static_cast<size_t>(n) != infos.size()) {
        tts::log::progress("src/front/g2p/g2p", "process_ssml", 1912,
                           "sentence_char_num : %d is not equal to sentence_syls_ssml_info size: %d!!!\n", n,
                           static_cast<int>(infos.size()));
    }
    size_t g = 0;
    for (core_type::word& word : words) {
        for (int c = 0; c < word.char_count; ++c, ++g) {
            if (g >= infos.size() || static_cast<size_t>(c) >= word.syllables.size()) continue;
            const auto& tag = infos[g].phoneme;
            if (tag.py.empty() || tag.active == 0) continue;
            const std::string py = vyn::str::wcstombs(tag.py, vyn::str::eUTF8);
            const char digit = py.empty() ? '\0' : py.back();
            const int id = py.size() >= 2 ? pinyinIndex(py.substr(0, py.size() - 1)) : -1;
            // Anything but one inventory syllable with a tone digit is left out, never half applied.
            if (digit < '1' || digit > '6' || id < 0) {
                TTS_LOG("SSML pinyin \"%s\" is not one syllable with a tone digit; it is ignored", py.c_str());
                continue;
            }
            core_type::syllable& syl = word.syllables[static_cast<size_t>(c)];
            syl.pinyin = static_cast<uint16_t>(id);
            syl.tone = static_cast<uint8_t>(digit - '0');
            word.pron_fixed = 1;
        }
    }
    return true;
}

}  // namespace g2p
