// ttsengine-htsexport: writes the decoded tables of a converted HMM voice (as our engine holds them after
// loading) as a voice file of format 1.0, for the reference engine.
//   ttsengine-htsexport ACOUSTIC OUT.htsvoice [--raw T.f32]
// --raw exports the converter's unquantised tables instead of the decoded ones (raw_tables.h).
#include <cstdio>
#include <string>
#include <vector>

#include "hmm_run.h"
#include "htsvoice_export.h"
#include "raw_tables.h"
#include "writers/byte_writer.h"

namespace {

constexpr const char* kUsage = "usage: ttsengine-htsexport ACOUSTIC OUT.htsvoice [--raw T.f32]\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-h" || std::string(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    const bool raw = argc == 5 && std::string(argv[3]) == "--raw";
    if ((argc != 3 && !raw) || argv[1][0] == '-' || argv[2][0] == '-' || (raw && argv[4][0] == '-')) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<char> container, data;
    std::string error;
    if (!tts::tools::readFile(argv[1], container) || !tts::htsvoice::hmmVoiceData(container, data, error)) {
        std::fprintf(stderr, "ttsengine-htsexport: %s: %s\n", argv[1], error.empty() ? "cannot read" : error.c_str());
        return 1;
    }
    tts::htsvoice::HmmVoice voice;
    if (!voice.load(std::move(data))) {
        std::fprintf(stderr, "ttsengine-htsexport: %s: the voice data cannot be read\n", argv[1]);
        return 1;
    }
    if (raw && !tts::htsvoice::overlayRawTables(voice.ms, argv[4], error)) {
        std::fprintf(stderr, "ttsengine-htsexport: %s\n", error.c_str());
        return 1;
    }
    if (!tts::htsvoice::exportReferenceVoice(voice.ms, voice.global, argv[2])) {
        std::fprintf(stderr, "ttsengine-htsexport: cannot export to %s\n", argv[2]);
        return 1;
    }
    return 0;
}
