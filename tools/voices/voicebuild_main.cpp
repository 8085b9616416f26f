// ttsengine-voicebuild: writes the built-in Mandarin, English, Japanese and Korean neural voices (and
// the Mandarin driver's front models) into a directory, or the Korean voices' hand-set break predictor
// into a file.
#include <iostream>
#include <string>

#include "voice_set.h"
#include "writers/byte_writer.h"
#include "writers/gru_model_writer.h"

namespace {

// Goes to standard output when help is asked for, and to standard error after a usage mistake.
constexpr const char* kUsage =
    "usage: ttsengine-voicebuild DICTIONARY OUTDIR [--mandarin FILE] [--english FILE] [--japanese FILE]\n"
    "       ttsengine-voicebuild --korean-predictor OUT\n"
    "  DICTIONARY: the Mandarin dictionary (tools/voices/data/mandarin_dict.txt.zst)\n"
    "  writes mandarin.front, mandarin.acoustic, english.front, english.acoustic, english-hmm.front,\n"
    "  japanese.acoustic and korean.acoustic into the existing directory OUTDIR; --mandarin, --english and\n"
    "  --japanese name trained neural model data (plain or zstd) for that voice's networks (an empty FILE\n"
    "  keeps the seeded networks)\n"
    "  --korean-predictor: writes the hand-set break predictor of the Korean front model into OUT\n";

// Returns 2 so that callers can tell a wrong command line from a failed build or write, which
// exits with 1.
int usageError(const std::string& what) {
    std::cerr << "ttsengine-voicebuild: " << what << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for among all arguments before anything else, so "DICTIONARY OUTDIR -h"
    // prints the text and writes nothing.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        }
    }
    // Recognised only as the first argument; further along it falls through to the option loop and
    // is refused as unknown.
    if (argc > 1 && std::string(argv[1]) == "--korean-predictor") {
        // Three counts the program name, the option and OUT.
        if (argc != 3) return usageError("--korean-predictor takes one file");
        const std::vector<char> part = tts::tools::write_gru_model(tts::tools::handset_gru_weights());
        // An empty model is reported with the same message as a failed write, and no file is
        // written for it.
        if (part.empty() || !tts::tools::writeFile(argv[2], part)) {
            std::cerr << "ttsengine-voicebuild: cannot write " << argv[2] << "\n";
            return 1;
        }
        return 0;
    }
    std::vector<std::string> positional;
    tts::voices::TrainedWeights weights;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Points at the weights field that the option fills, or is null for anything else. When an
        // option is repeated, the last file wins.
        std::string* into = a == "--mandarin" ? &weights.mandarin
                            : a == "--english" ? &weights.english
                            : a == "--japanese" ? &weights.japanese
                                                : nullptr;
        if (into) {
            // The next argument is taken as the file name whatever it looks like, and the loop
            // then steps past it. An empty one leaves the field empty, which selects the seeded
            // voice.
            if (i + 1 >= argc) return usageError(a + " needs a file");
            *into = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            // A lone "-" ends up here too, while an empty argument counts as positional.
            return usageError("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    // Tested after the loop, so options may stand before, between or after the two paths.
    if (positional.size() != 2) return usageError("a dictionary and an output directory are needed");
    std::string error;
    if (!tts::voices::writeVoiceSet(positional[0], positional[1], &error, weights)) {
        std::cerr << "ttsengine-voicebuild: " << error << "\n";
        return 1;
    }
    return 0;
}
