// ttsengine-voicebuild: writes the built-in Mandarin, English, Japanese and Korean neural voices (and
// the Mandarin driver's front models) into a directory, or the Korean voices' hand-set break predictor
// into a file.
#include <iostream>
#include <string>

#include "voice_set.h"
#include "writers/byte_writer.h"
#include "writers/gru_model_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: ttsengine-voicebuild DICTIONARY OUTDIR [MANDARIN_WEIGHTS]\n"
    "       ttsengine-voicebuild --korean-predictor OUT\n"
    "  DICTIONARY: the Mandarin dictionary (tools/voices/data/mandarin_dict.txt.zst)\n"
    "  writes mandarin.front, mandarin.acoustic, english.front, english.acoustic, english-hmm.front,\n"
    "  japanese.acoustic and korean.acoustic into the existing directory OUTDIR; with MANDARIN_WEIGHTS\n"
    "  (trained neural model data, plain or zstd) the Mandarin voice takes those networks\n"
    "  --korean-predictor: writes the hand-set break predictor of the Korean front model into OUT\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (!a.empty() && a[0] == '-' && !(i == 1 && a == "--korean-predictor")) {
            std::cerr << "ttsengine-voicebuild: unknown option " << a << "\n" << kUsage;
            return 2;
        }
    }
    if (argc != 3 && !(argc == 4 && first != "--korean-predictor")) {
        std::cerr << "ttsengine-voicebuild: two arguments (three with trained Mandarin weights) are needed\n" << kUsage;
        return 2;
    }
    if (first == "--korean-predictor") {
        const std::vector<char> part = tts::tools::write_gru_model(tts::tools::handset_gru_weights());
        if (part.empty() || !tts::tools::writeFile(argv[2], part)) {
            std::cerr << "ttsengine-voicebuild: cannot write " << argv[2] << "\n";
            return 1;
        }
        return 0;
    }
    std::string error;
    if (!tts::voices::writeVoiceSet(argv[1], argv[2], &error, argc == 4 ? argv[3] : "")) {
        std::cerr << "ttsengine-voicebuild: " << error << "\n";
        return 1;
    }
    return 0;
}
