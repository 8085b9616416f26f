// ttsengine-labels --lang e [--records] ["TEXT"]: runs the English front end on the text (or on standard
// input) and prints one English full-context label per line (the part after "AAA;"), or with --records
// the phone-info records.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "front-english/eng_entry.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: ttsengine-labels --lang e [--records] [TEXT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string lang, text;
    bool records = false, haveText = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
            lang = argv[++i];
        } else if (std::strcmp(argv[i], "--records") == 0) {
            records = true;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage();
        } else {
            text += (haveText ? " " : "") + std::string(argv[i]);
            haveText = true;
        }
    }
    if (lang != "e") return usage();
    if (!haveText) text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (!InitEng()) {
        std::fprintf(stderr, "ttsengine-labels: the English voice could not be made\n");
        return 1;
    }
    int count = 0, tokenCount = 0;
    int* tokenWords = static_cast<int*>(std::calloc(1000, sizeof(int)));
    char** out = Flite_HTS_Engine_synthesize(nullptr, text.c_str(), &count, tokenWords, &tokenCount, records ? 'c' : 'e');
    for (int i = 0; out && i < count; ++i) {
        const char* s = out[i];
        if (!records) {
            const char* at = std::strstr(s, "AAA;");
            if (at) s = at + 4;
        }
        std::printf("%s\n", s);
        std::free(out[i]);
    }
    std::free(out);
    std::free(tokenWords);
    FreeEng();
    return 0;
}
