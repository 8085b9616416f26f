// Applying the polyphone rules to one sentence: a word with a word section is decided as a whole,
// otherwise each character with a char section on its own; the first rule that applies wins.
#include "front/g2p/g2p.h"
#include "front/g2p/utf32_text.h"

namespace g2p {

using vyn::tts::Putonghua::NPolyphone::TPolyphoneRule;

namespace {

// The reading the rules give, or null when none applies. A rule with an alternative always applies.
const std::vector<core_type::syllable>* decide(const std::vector<TPolyphoneRule>& rules, const Sentence& sentence,
                                               int wordIndex, int charIndex) {
    for (const TPolyphoneRule& rule : rules) {
        if (rule.condition->evaluate(sentence, wordIndex, charIndex)) return &rule.pinyin;
        if (!rule.alternative.empty()) return &rule.alternative;
    }
    return nullptr;
}

}  // namespace

void g2p_model::process_polyphone(Sentence& sentence) const {
    const auto& wordRules = rules().wordRules();
    const auto& charRules = rules().charRules();
    for (size_t i = 0; i < sentence.size(); ++i) {
        core_type::word& word = sentence[i];
        if (word.pos == "i" || word.pos == "j" || word.pos == "nr" || word.pron_fixed) continue;
        const std::wstring text = widen_utf8(word.text);
        const auto entry = wordRules.find(text);
        if (entry != wordRules.end()) {
            if (const auto* reading = decide(entry->second, sentence, static_cast<int>(i), 0)) {
                word.pron_fixed = 1;
                word.syllables = *reading;
            }
            continue;
        }
        for (size_t k = 0; k < word.syllables.size() && k < text.size(); ++k) {
            const auto found = charRules.find(std::wstring(1, text[k]));
            if (found == charRules.end()) continue;
            const auto* reading = decide(found->second, sentence, static_cast<int>(i), static_cast<int>(k));
            if (!reading) continue;
            word.pron_fixed = 1;
            core_type::syllable& syl = word.syllables[k];
            syl.pinyin = reading->front().pinyin;
            syl.tone = reading->front().tone;
            syl.phonemes = reading->front().phonemes;
        }
    }
}

}  // namespace g2p
