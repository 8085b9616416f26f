// ttsengine-htsvoice: converts an HMM voice file of English or Japanese full-context labels into an
// acoustic model container of ours (model type 1, language 'e' or 'j' after the voice's labels).
//   ttsengine-htsvoice INPUT.htsvoice OUTPUT.acoustic [--order N] [--variance-target V]
//                      [--lf0-variance-target V] [--variances marginal|conditional] [--formant-emphasis B]
//                      [--mora-offset N] [--raw TABLES.f32]
// --order: LSP order (default 24); --variance-target, --lf0-variance-target: scale the spectrum's and
// the log F0's variances per dimension so that the smallest becomes V before quantisation (default: not
// scaled; variance_scaling.h); --variances: projection of the spectrum variances through the Jacobian
// (default marginal); --formant-emphasis: deepen each envelope's formants by 1 + B before the conversion
// (default 0; formant_emphasis.h); --mora-offset: a Japanese voice whose labels counted a mora's position
// in its accent phrase N higher than ours gets its questions on it rewritten (default 0); --raw also
// writes the distributions before quantisation (for measuring).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "htsvoice_convert.h"
#include "raw_tables.h"
#include "writers/byte_writer.h"
#include "writers/container_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: ttsengine-htsvoice INPUT.htsvoice OUTPUT.acoustic [--order N] [--variance-target V]\n"
    "       [--lf0-variance-target V] [--variances marginal|conditional] [--formant-emphasis B]\n"
    "       [--mora-offset N] [--raw TABLES.f32]\n";

// A bad command line: the usage on standard error, status 2.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (argc < 3 || argc % 2 == 0 || argv[1][0] == '-' || argv[2][0] == '-') return usage();
    tts::htsvoice::ConvertOptions options;
    std::string rawPath;
    for (int i = 3; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--order") == 0) options.order = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--raw") == 0) rawPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--variance-target") == 0) options.spectrumVarianceTarget = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--variances") == 0)
            options.projection = std::strcmp(argv[i + 1], "conditional") == 0
                                     ? tts::htsvoice::VarianceProjection::conditional
                                     : tts::htsvoice::VarianceProjection::marginal;
        else if (std::strcmp(argv[i], "--mora-offset") == 0) options.moraOffset = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--formant-emphasis") == 0) options.formantEmphasis = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--lf0-variance-target") == 0) options.lf0VarianceTarget = std::atof(argv[i + 1]);
        else return usage();
    if (options.order < 2 || options.order > 60) {
        std::fprintf(stderr, "ttsengine-htsvoice: --order must lie in 2..60\n");
        return 2;
    }
    tts::htsvoice::VoiceFile voice;
    std::string error;
    if (!tts::htsvoice::readVoiceFile(argv[1], voice, error)) {
        std::fprintf(stderr, "ttsengine-htsvoice: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    tts::tools::HtsVoiceData data;
    tts::htsvoice::ConvertReport report;
    if (!tts::htsvoice::convertVoice(voice, options, data, report, error)) {
        std::fprintf(stderr, "ttsengine-htsvoice: %s\n", error.c_str());
        return 1;
    }
    const std::vector<char> model = tts::tools::writeHtsVoice(data);
    tts::tools::ContainerParts parts;
    const bool japanese = report.language == 'j';
    parts.information = tts::tools::informationBlock(
        data.name, japanese ? "japanese-hmm-16k" : "english-hmm-16k", "1.0",
        japanese ? "Japanese HMM voice converted to 16 kHz line spectral pairs"
                 : "English HMM voice converted to 16 kHz line spectral pairs");
    parts.modelType = 1;
    parts.language = report.language;
    parts.modelData.assign(model.begin(), model.end());
    if (!tts::tools::writeFile(argv[2], tts::tools::writeContainer(parts))) {
        std::fprintf(stderr, "ttsengine-htsvoice: cannot write %s\n", argv[2]);
        return 1;
    }
    if (!rawPath.empty() && !tts::htsvoice::writeRawTables(data, rawPath)) {
        std::fprintf(stderr, "ttsengine-htsvoice: cannot write %s\n", rawPath.c_str());
        return 1;
    }
    std::string dropped;
    for (const std::string& s : report.droppedStreams) dropped += " " + s;
    std::printf("%s: %zu questions (%zu patterns twinned in our labels' form, %zu rewritten), %zu spectrum "
                "distributions%s%s\n",
                argv[2], report.questions, report.twinnedPatterns, report.shiftedPatterns, report.spectrumRows,
                dropped.empty() ? "" : ", left out:", dropped.c_str());
    return 0;
}
