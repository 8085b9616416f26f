#include "label_syllables.h"

#include <map>
#include <utility>

#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"
#include "front/interface/interface.h"

namespace tts::readings {

namespace {

using PhonePair = std::pair<std::string, std::string>;  // initial ("0" for none), final

// Every toneless pinyin by the phones it splits into, with and without the erhua "r"; where two
// split alike the plain one, else the first in the inventory's order, names them. The tone does not change a split
// except for er, which is looked up with the tone it came with.
class PinyinNames {
public:
    PinyinNames() {
        // Plain syllables first: er with tone 4 splits as the erhua of a does.
        for (const bool erhua : {false, true}) {
            for (const char* p : rnn_cws::kSyllables) {
                const std::string plain(p);
                if (plain == "er_") continue;
                for (const int tone : {1, 2, 3, 4, 5}) add(erhua ? plain + "r" : plain, tone);
            }
        }
    }

    std::string name(const std::string& initial, const std::string& final, int tone) const {
        const auto it = names_.find({PhonePair{initial, final}, tone == 6 ? 3 : tone});
        if (it != names_.end()) return it->second;
        return "?" + initial + "+" + final;
    }

private:
    void add(const std::string& pinyin, int tone) {
        std::string initial, final;
        if (!g2p::g2p_model::separatePinyin(pinyin, tone, initial, final)) return;
        names_.emplace(std::make_pair(PhonePair{initial, final}, tone), pinyin);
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
