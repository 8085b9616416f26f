// ttsengine-pinyin: the initial and final phones that the Mandarin front end gives a toned pinyin.
//
//   ttsengine-pinyin < NAMES
//
// Reads one toned pinyin per line ("hao3", "lv4") and prints "NAME INITIAL FINAL", the initial being
// "0" for a syllable without one, as the pronunciation stage splits it; a name it cannot split is
// printed as "NAME - -". The training scripts map the front end's phones back to recordings with it.
#include "front/g2p/g2p.h"

#include <iostream>
#include <string>

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const char last = line.back();
        const int tone = (last >= '1' && last <= '6') ? last - '0' : 0;
        const std::string pinyin = tone ? line.substr(0, line.size() - 1) : line;
        std::string initial, final;
        if (tone && !pinyin.empty() && g2p::g2p_model::separatePinyin(pinyin, tone, initial, final)) {
            std::cout << line << ' ' << initial << ' ' << final << '\n';
        } else {
            std::cout << line << " - -\n";
        }
    }
    return 0;
}
