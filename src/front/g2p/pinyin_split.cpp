// Splitting a toneless pinyin (optionally with the erhua "r") into the initial and final of the
// phone set: "0" for no initial, v for ü, ii after z/c/s, iii after zh/ch/sh/r, the contracted
// ui/iu/un written out, y/w forms undone, rhotacised finals folded into a smaller set.
#include "front/g2p/g2p.h"
#include "front/tn/engine/cmn/str.h"

namespace g2p {

namespace {

bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'v'; }

// Expects finals already in the phone set's spelling, with the r at the end: dianr arrives as ianr
// and becomes iar. Finals not listed pass unchanged. er becomes ar only without an initial and in
// tone 4, as in 二.
std::string foldErhua(const std::string& final, const std::string& initial, int tone) {
    if (final == "er") return initial == "0" && tone == 4 ? "ar" : final;
    if (final == "iir" || final == "iiir" || final == "enr") return "eir";
    if (final == "air" || final == "anr") return "ar";
    if (final == "ianr") return "iar";
    if (final == "inr") return "ir";
    if (final == "uair" || final == "uanr") return "uar";
    if (final == "uenr") return "ueir";
    if (final == "vnr") return "vr";
    return final;
}

std::string utf8(const std::wstring& s) { return s.empty() ? std::string() : vyn::str::wcstombs(s, vyn::str::eUTF8); }

}  // namespace

bool g2p_model::separatePinyin(const std::string& pinyin, int tone, std::string& initial, std::string& final) {
    if (pinyin == "lo") {
        initial = "l";
        final = "o";
        return true;
    }
    std::string ini, fin;
    if (!pinyin.empty() && pinyin[0] == 'y') {
        fin = "i" + pinyin.substr(1);
        // The y has become i by now. yuan goes from iuan to ivan and, with the i dropped, to van;
        // ying goes from iing to ing; ya simply stays ia. The u has to turn into v first, because
        // the next line tests for it.
        if (fin.size() >= 2 && fin[1] == 'u') fin[1] = 'v';
        if (fin.size() >= 2 && (fin[1] == 'i' || fin[1] == 'v')) fin.erase(0, 1);
        ini = "0";
    } else if (!pinyin.empty() && pinyin[0] == 'w') {
        // wu keeps just its u, while wei becomes uei and wen becomes uen.
        fin = pinyin.size() >= 2 && pinyin[1] == 'u' ? pinyin.substr(1) : "u" + pinyin.substr(1);
        ini = "0";
    } else {
        size_t v = 0;
        while (v < pinyin.size() && !isVowel(pinyin[v])) ++v;
        // A spelling without a vowel letter, such as ng, cannot be split; initial and final are
        // then left untouched.
        if (v == pinyin.size()) return false;
        ini = pinyin.substr(0, v);
        fin = pinyin.substr(v);
        // The r is taken off so that the rules below can compare plain finals, and put back
        // afterwards. zhir gives i, then iii, then iiir, which foldErhua turns into eir. A plain
        // er loses and regains its r the same way.
        const bool rhotic = fin.size() > 1 && fin.back() == 'r';
        if (rhotic) fin.pop_back();
        if (fin == "i") {
            if (ini == "z" || ini == "c" || ini == "s") fin = "ii";
            else if (ini == "zh" || ini == "ch" || ini == "sh" || ini == "r") fin = "iii";
        } else if (fin[0] == 'u' && (ini == "j" || ini == "q" || ini == "x")) {
            // After j, q and x a written u stands for ü. This is tested before un is expanded, so
            // jun gives vn, whereas dun gives uen.
            fin[0] = 'v';
        } else if (fin == "ui") {
            fin = "uei";
        } else if (fin == "iu") {
            fin = "iou";
        } else if (fin == "un") {
            fin = "uen";
        }
        if (rhotic) fin += 'r';
        if (ini.empty()) ini = "0";
    }
    if (!fin.empty() && fin.back() == 'r') {
        final = foldErhua(fin, ini, tone);
        initial = ini;
        return true;
    }
    // Applies only to a bare o; with an initial, as in bo, the final stays o.
    if (ini == "0" && fin == "o") fin = "ou";
    initial = ini;
    final = fin;
    return true;
}

// Works like makePhonemes in walking syllables and records together, but also copies the break
// strength and time, and appends phonemes to the word only, not to its syllables.
void g2p_model::separateWords(std::vector<Sentence>& sentences, std::vector<SsmlRecords>* infos) const {
    for (size_t s = 0; s < sentences.size(); ++s) {
        const SsmlRecords* records = infos && s < infos->size() ? &(*infos)[s] : nullptr;
        size_t k = 0;
        for (core_type::word& word : sentences[s]) {
            // Records belong to characters: a word without syllables passes over all of its own.
            if (word.syllables.empty()) {
                k += word.char_count;
                continue;
            }
            const size_t m = word.syllables.size();
            for (size_t i = 0; i < m; ++i) {
                core_type::syllable& syl = word.syllables[i];
                // The marker gets no phonemes because the syllable before it carries the r; an
                // index beyond the inventory has no spelling to split.
                if (syl.pinyin == kErhuaPinyin || syl.pinyin >= inventory_.size()) {
                    ++k;  // the 儿 of an erhua still has its record
                    continue;
                }
                std::string pinyin = inventory_[syl.pinyin];
                // Only a marker in last place counts, and only for the syllable right before it:
                // in a word of three syllables, that is the one at index 1.
                if (m >= 2 && i == m - 2 && word.syllables[m - 1].pinyin == kErhuaPinyin) {
                    pinyin += 'r';
                } else if (m == 1 && word.text == "\u5466") {  // 呦
                    syl.tone = 5;
                }
                std::string initial, final;
                if (!separatePinyin(pinyin, syl.tone, initial, final)) {
                    // The record is passed over even though nothing was made, or the syllables
                    // after this one would take their attributes from the wrong record.
                    ++k;
                    continue;
                }
                core_type::phoneme attrs;
                if (records && k < records->size()) {
                    const auto& r = (*records)[k];
                    attrs.extra1 = utf8(r.prosody.pitch);
                    attrs.extra2 = utf8(r.prosody.rate);
                    attrs.extra3 = utf8(r.prosody.volume);
                    attrs.extra4 = utf8(r.brk.strength);
                    attrs.extra5 = utf8(r.brk.time);
                    attrs.extra6 = utf8(r.actionType);
                }
                // An initial carries tone 0 but the same SSML attributes as its final, since both
                // start from attrs.
                if (initial != "0") {
                    core_type::phoneme ph = attrs;
                    ph.text = initial;
                    ph.tone = 0;
                    word.phonemes.push_back(std::move(ph));
                }
                core_type::phoneme ph = attrs;
                ph.text = final;
                ph.tone = syl.tone;
                word.phonemes.push_back(std::move(ph));
                ++k;
            }
        }
    }
}

void g2p_model::all_separate_pinyin(std::vector<Sentence>& sentences) const { separateWords(sentences, nullptr); }

void g2p_model::all_separate_pinyin(std::vector<Sentence>& sentences, std::vector<SsmlRecords>& infos) const {
    separateWords(sentences, &infos);
}

}  // namespace g2p
