// ttsengine-readings: reads one request per line of standard input and writes, per request, one line
// "TEXT TAB SYLLABLES": the Mandarin fragments' texts after normalisation (joined by "|") and the
// Mandarin syllables that the labels carry (toneless pinyin and tone after sandhi, space-separated).
//   ttsengine-readings --front FILE
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "front/interface/interface.h"
#include "label_syllables.h"

namespace {

constexpr const char* kUsage = "usage: ttsengine-readings --front FILE < requests\n";

}  // namespace

int main(int argc, char** argv) {
    std::string front;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--front") == 0 && i + 1 < argc) {
            front = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (front.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    text_analyzer analyser(front.c_str(), nullptr);
    if (!analyser.ok()) {
        std::fprintf(stderr, "ttsengine-readings: cannot read the front model %s\n", front.c_str());
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        const tts::readings::Readings r = tts::readings::readings_of(analyser, line);
        std::string out = r.text;
        out += '\t';
        for (size_t i = 0; i < r.syllables.size(); ++i) {
            if (i) out += ' ';
            out += r.syllables[i];
        }
        std::printf("%s\n", out.c_str());
    }
    return 0;
}
