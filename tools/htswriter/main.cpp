// htswriter: writes a synthetic HMM voice data file.
//   htswriter OUT [--states N] [--order N] [--rate HZ] [--fperiod N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "writers/byte_writer.h"
#include "writers/hts_toy_voice.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT [--states N] [--order N] [--rate HZ] [--fperiod N]\n", argv[0]);
        return 2;
    }
    tts::tools::HtsToyVoiceOptions o;
    for (int i = 2; i + 1 < argc; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--states")) o.nstate = v;
        else if (!std::strcmp(argv[i], "--order")) o.order = v;
        else if (!std::strcmp(argv[i], "--rate")) o.sampling_rate = v;
        else if (!std::strcmp(argv[i], "--fperiod")) o.fperiod = v;
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    const std::vector<char> data = tts::tools::writeHtsVoice(tts::tools::makeToyHtsVoice(o));
    if (!tts::tools::writeFile(argv[1], data)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], data.size());
    return 0;
}
