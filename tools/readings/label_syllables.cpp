#include "label_syllables.h"

#include <map>
#include <utility>

#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"
#include "front/interface/interface.h"

namespace tts::readings {

namespace {

using PhonePair = std::pair<std::string, std::string>;  // initial ("0" for none), final

// Every toneless pinyin by the phones it splits into, with and without the erhua "r". Where two
// split alike the phone set cannot tell them apart: a plain syllable wins over an erhua one (er with
// tone 4 splits as the erhua of a does), the later of two plain ones (o is spoken as ou) and the first
// of two erhua ones. The tone does not change a split except for er, so every tone is looked up.
class PinyinNames {
public:
    PinyinNames() {
        for (const bool erhua : {false, true}) {
            for (const char* p : rnn_cws::kSyllables) {
                const std::string plain(p);
                if (plain == "er_") continue;
                for (const int tone : {1, 2, 3, 4, 5}) add(erhua ? plain + "r" : plain, tone, erhua);
            }
        }
    }

    std::string name(const std::string& initial, const std::string& final, int tone) const {
        const auto it = names_.find({PhonePair{initial, final}, tone == 6 ? 3 : tone});
        if (it != names_.end()) return it->second;
        return "?" + initial + "+" + final;
    }

private:
    void add(const std::string& pinyin, int tone, bool erhua) {
        std::string initial, final;
        if (!g2p::g2p_model::separatePinyin(pinyin, tone, initial, final)) return;
        const auto key = std::make_pair(PhonePair{initial, final}, tone);
        if (erhua) {
            names_.emplace(key, pinyin);
        } else {
            names_[key] = pinyin;
        }
    }

    std::map<std::pair<PhonePair, int>, std::string> names_;
};

bool isEnglishPhone(const std::string& phone) { return phone.compare(0, 4, "eng_") == 0; }

}  // namespace

std::vector<std::string> syllables_of(const std::vector<front::Xlab>& records) {
    static const PinyinNames names;
    std::vector<std::string> out;
    std::string initial = "0";
    for (const front::Xlab& r : records) {
        if (front::is_pause_phone(r.phone) || isEnglishPhone(r.phone)) {
            initial = "0";
            continue;
        }
        // An initial carries no tone of its own and ends nothing; the final closes the syllable.
        if (r.break_level == 0) {
            initial = r.phone;
            continue;
        }
        const int tone = r.tone;
        out.push_back(names.name(initial, r.phone, tone) + (tone >= 0 ? std::to_string(tone) : std::string("?")));
        initial = "0";
    }
    return out;
}

Readings readings_of(text_analyzer& analyser, const std::string& text) {
    Readings result;
    std::string request = text;
    std::vector<core_type::fragment> fragments;
    std::vector<std::string> labels;
    std::vector<front::Xlab> records;
    front::Alignment alignment;
    analyser.ta(request, 0, fragments, labels, 'c', alignment, &records);
    for (const core_type::fragment& f : fragments) {
        if (f.is_english) continue;
        if (!result.text.empty()) result.text += '|';
        result.text += f.text;
    }
    result.syllables = syllables_of(records);
    return result;
}

}  // namespace tts::readings
