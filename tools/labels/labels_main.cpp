// ttsengine-labels: prints the full-context labels a voice would get, one per line.
//   --front FILE --lang c|e [TEXT]   the text analyser of that front model (plain text or SSML)
//   --lang e [--records] [TEXT]      the English front end alone: English labels (the part after
//                                    "AAA;"), or with --records its phone-info records
// Without TEXT the text is read from standard input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front/interface/interface.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: ttsengine-labels --front FILE --lang c|e [TEXT]\n"
                 "       ttsengine-labels --lang e [--records] [TEXT]\n");
    return 2;
}

int englishFrontEnd(const std::string& text, bool records) {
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

int analyser(const std::string& front, std::string text, char lang) {
    text_analyzer ta(front.c_str(), nullptr);
    if (!ta.ok()) {
        std::fprintf(stderr, "ttsengine-labels: cannot read the front model %s\n", front.c_str());
        return 1;
    }
    std::vector<core_type::fragment> fragments;
    std::vector<std::string> labels;
    front::Alignment alignment;
    ta.ta(text, 0, fragments, labels, lang, alignment, nullptr);
    for (const auto& l : labels) std::printf("%s\n", l.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string lang, text, front;
    bool records = false, haveText = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
            lang = argv[++i];
        } else if (std::strcmp(argv[i], "--front") == 0 && i + 1 < argc) {
            front = argv[++i];
        } else if (std::strcmp(argv[i], "--records") == 0) {
            records = true;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage();
        } else {
            text += (haveText ? " " : "") + std::string(argv[i]);
            haveText = true;
        }
    }
    if (!haveText) text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (!front.empty()) {
        if ((lang != "c" && lang != "e") || records) return usage();
        return analyser(front, text, lang[0]);
    }
    if (lang != "e") return usage();
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return englishFrontEnd(text, records);
}
