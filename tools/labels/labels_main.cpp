// ttsengine-labels: prints the full-context labels a voice would get, one per line.
//   --front FILE --lang c|e [TEXT]   the text analyser of that front model (plain text or SSML)
//   --lang e [--records] [TEXT]      the English front end alone: English labels (the part after
//                                    "AAA;"), or with --records its phone-info records; SSML is
//                                    read by its text content
//   --lang j [--front FILE] [--stages] [TEXT]
//                                    the Japanese front end on a Japanese dictionary container (default
//                                    voices/japanese.front of the build directory); --stages first prints
//                                    the analyser's "surface,feature" lines, then the word list after
//                                    its passes in print form
//   --lang k [--front FILE] [--stages] [TEXT]
//                                    the Korean front end on a Korean dictionary container (default
//                                    voices/korean.front of the build directory); --stages first
//                                    prints the analysis, the tokens with tag and break level, and
//                                    the marked phone list
// Without TEXT the text is read from standard input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front-japan/jtalk/open_jtalk.h"
#include "front-japan/korea/korean_parse.h"
#include "front-japan/korea/src/image_set.h"
#include "front-japan/text_analyzer_jk.h"
#include "front/interface/english_text.h"
#include "front/interface/interface.h"

namespace {

constexpr const char* kUsage =
    "usage: ttsengine-labels --front FILE --lang c|e [TEXT]\n"
    "       ttsengine-labels --lang e [--records] [TEXT]\n"
    "       ttsengine-labels --lang j|k [--front FILE] [--stages] [TEXT]\n";

// A bad command line: the usage on standard error, status 2.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int englishFrontEnd(const std::string& text, bool records) {
    if (!InitEng()) {
        std::fprintf(stderr, "ttsengine-labels: the English voice could not be made\n");
        return 1;
    }
    int count = 0, tokenCount = 0;
    int* tokenWords = static_cast<int*>(std::calloc(1000, sizeof(int)));
    // SSML is read by its text content with its settings, as the Mandarin driver reads it.
    char** out = front::english_analyse(text, &count, tokenWords, &tokenCount, records ? 'c' : 'e');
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

// Korean: the facade loads the container into the Korean image set; the labels come from the facade,
// or with --stages from the driver on that set, which also reports its steps.
int koreanLabels(const std::string& front, std::string text, bool stages) {
    tts::text_analyzer_jk ta(front.c_str(), 'k', nullptr);
    if (!ta.ok()) {
        std::fprintf(stderr, "ttsengine-labels: cannot read the Korean front model %s\n", front.c_str());
        return 1;
    }
    std::vector<std::string> labels;
    if (!stages) {
        tts::text_analyzer_jk::ta(text, labels, 'k');
    } else {
        Krfront::KoreanStages seen;
        Krfront::korean_parse_on(text, KrMeCab::current_images(KrMeCab::Language::Korean), labels, &seen);
        std::printf("# analysis\n%s", seen.analysis.c_str());
        std::printf("# tokens\n");
        for (std::size_t i = 0; i < seen.tokens.size(); ++i)
            std::printf("[%s]\t%s\t%.1f\n", seen.tokens[i].c_str(), seen.token_tags[i].c_str(),
                        i < seen.levels.size() ? seen.levels[i] : 0.0f);
        std::printf("# phones\n");
        for (std::size_t i = 0; i < seen.marked.size(); ++i)
            std::printf("%s%s", i ? " " : "", seen.marked[i].c_str());
        std::printf("\n# labels\n");
    }
    for (const auto& l : labels) std::printf("%s\n", l.c_str());
    return 0;
}

// voices/NAME of the build directory, seen from this program's place there (tools/labels).
std::string builtinFront(const std::string& name) {
    std::vector<char> exe(4096);
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return "voices/" + name;
    std::string self(exe.data(), static_cast<size_t>(n));
    self.erase(self.find_last_of('/') + 1);
    return self + "../../voices/" + name;
}

// Japanese: the facade loads the container into the Japanese image set; with --stages the analyser's
// morphemes and the word list after the passes come first.
int japaneseLabels(const std::string& front, std::string text, bool stages) {
    tts::text_analyzer_jk ta(front.c_str(), 'j', nullptr);
    if (!ta.ok()) {
        std::fprintf(stderr, "ttsengine-labels: cannot read the Japanese front model %s\n", front.c_str());
        return 1;
    }
    if (stages) {
        _Open_JTalk record;
        Open_JTalk_initialize(&record);
        Open_JTalk_load(&record);
        std::printf("# analysis\n");
        const std::vector<std::string> morphemes = Open_JTalk_morphemes(&record, text.c_str());
        for (const std::string& m : morphemes) std::printf("%s\n", m.c_str());
        std::printf("# words\n");
        Open_JTalk_labels_of(&record, morphemes);
        NJD_fprint(&record.njd, stdout);
        NJD_refresh(&record.njd);
        Open_JTalk_clear(&record);
        std::printf("# labels\n");
    }
    std::vector<std::string> labels;
    tts::text_analyzer_jk::ta(text, labels, 'j');
    for (const auto& l : labels) std::printf("%s\n", l.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string lang, text, front;
    bool records = false, haveText = false, stages = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
            lang = argv[++i];
        } else if (std::strcmp(argv[i], "--front") == 0 && i + 1 < argc) {
            front = argv[++i];
        } else if (std::strcmp(argv[i], "--records") == 0) {
            records = true;
        } else if (std::strcmp(argv[i], "--stages") == 0) {
            stages = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage();
        } else {
            text += (haveText ? " " : "") + std::string(argv[i]);
            haveText = true;
        }
    }
    if (!haveText) text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (lang == "j") return records ? usage() : japaneseLabels(front.empty() ? builtinFront("japanese.front") : front, text, stages);
    if (lang == "k") return records ? usage() : koreanLabels(front.empty() ? builtinFront("korean.front") : front, text, stages);
    if (stages) return usage();
    if (!front.empty()) {
        if ((lang != "c" && lang != "e") || records) return usage();
        return analyser(front, text, lang[0]);
    }
    if (lang != "e") return usage();
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return englishFrontEnd(text, records);
}
