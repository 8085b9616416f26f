// htswriter: writes a synthetic HMM voice data file.
//   htswriter OUT [--states N] [--order N] [--rate HZ] [--fperiod N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "writers/byte_writer.h"
#include "writers/hts_toy_voice.h"

namespace {

constexpr const char* kUsage =
    "usage: htswriter OUT [--states N] [--order N] [--rate HZ] [--fperiod N]\n"
    "  Writes a synthetic HMM voice data file to OUT.\n";

// Returns the exit status 2 for main to pass on, distinct from the 1 of a failed write.
int usageError(const std::string& message) {
    std::fprintf(stderr, "htswriter: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Accepts a decimal number only if it fills the whole string: "12x" stops at x and fails, and the
// *s test rejects an empty string. On failure out keeps its value.
bool parseInt(const char* s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < -2147483647L || v > 2147483647L) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for in every position before anything is validated, so it wins even over a
    // malformed command line.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (argc < 2) return usageError("OUT is required");
    if (argv[1][0] == '-') return usageError(std::string("the first argument is the output file, not ") + argv[1]);
    tts::tools::HtsToyVoiceOptions o;
    // Options come as name and value pairs, hence the step of two; a repeated option overwrites
    // its earlier value.
    for (int i = 2; i < argc; i += 2) {
        int* field = !std::strcmp(argv[i], "--states")    ? &o.nstate
                     : !std::strcmp(argv[i], "--order")   ? &o.order
                     : !std::strcmp(argv[i], "--rate")    ? &o.sampling_rate
                     : !std::strcmp(argv[i], "--fperiod") ? &o.fperiod
                                                          : nullptr;
        if (!field) return usageError(std::string("unknown option ") + argv[i]);
        // The bound is tested first, so a trailing option without a value never reaches parseInt.
        if (i + 1 >= argc || !parseInt(argv[i + 1], *field)) return usageError(std::string(argv[i]) + " takes a whole number");
    }
    // The voice is built in memory only after all options have parsed, so a usage error leaves OUT
    // untouched.
    const std::vector<char> data = tts::tools::writeHtsVoice(tts::tools::makeToyHtsVoice(o));
    if (!tts::tools::writeFile(argv[1], data)) {
        std::fprintf(stderr, "htswriter: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], data.size());
    return 0;
}
