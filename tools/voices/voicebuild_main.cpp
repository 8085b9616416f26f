// ttsengine-voicebuild: writes the built-in Mandarin and English voices into a directory.
#include <iostream>
#include <string>

#include "voice_set.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help") {
        std::cerr << "usage: ttsengine-voicebuild DICTIONARY OUTDIR\n"
                     "  DICTIONARY: the Mandarin dictionary (tools/voices/data/mandarin_dict.txt.zst)\n"
                     "  writes mandarin.front, mandarin.acoustic, english.front, english.acoustic and\n"
                     "  english-hmm.front into the existing directory OUTDIR\n";
        return argc == 2 ? 0 : 2;
    }
    std::string error;
    if (!tts::voices::writeVoiceSet(argv[1], argv[2], &error)) {
        std::cerr << "ttsengine-voicebuild: " << error << "\n";
        return 1;
    }
    return 0;
}
