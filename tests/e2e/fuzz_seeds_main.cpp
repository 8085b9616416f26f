// e2e_fuzz_seeds DIR: writes the seed corpora of the two end-to-end fuzz targets into
// DIR/e2e_acoustic_container_fuzz and DIR/e2e_front_model_fuzz (which must exist): small but complete
// models made by the writers, so that the fuzzers start from inputs that open and speak.
#include "small_front_model.h"

#include "acoustic_model_builder.h"
#include "writers/byte_writer.h"
#include "writers/container_writer.h"
#include "writers/hts_toy_voice.h"
#include "writers/hts_voice_writer.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<char> hmmVoice() {
    tts::tools::HtsToyVoiceOptions options;
    options.order = 12;
    options.exi_lperiod = 80;  // pitch periods of 80 to 200 samples keep the pulse tables small
    options.exi_hperiod = 200;
    const std::vector<char> data = tts::tools::writeHtsVoice(tts::tools::makeToyHtsVoice(options));
    tts::tools::ContainerParts parts;
    parts.information = tts::tools::informationBlock("seed", "1", "1.0", "toy HMM voice");
    parts.modelType = 1;
    parts.language = 'c';
    parts.modelData.assign(data.begin(), data.end());
    return tts::tools::writeContainer(parts);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: e2e_fuzz_seeds DIR\n";
        return 2;
    }
    const std::string acoustic = std::string(argv[1]) + "/e2e_acoustic_container_fuzz/";
    const std::string front = std::string(argv[1]) + "/e2e_front_model_fuzz/";
    // The smallest networks the builder makes: its hand-set units need 3 duration and 27 acoustic units.
    const tts::voices::NetworkSizes tiny{3, 3, 27, 27};
    const struct {
        std::string path;
        std::vector<char> bytes;
    } seeds[] = {
        {acoustic + "neural_mandarin", tts::voices::buildNeuralVoice('c', tiny)},
        {acoustic + "neural_english", tts::voices::buildNeuralVoice('e', tiny)},
        {acoustic + "hmm_toy", hmmVoice()},
        {front + "legacy", small_model::frontModel(false)},
        {front + "legacy_zstd", small_model::frontModel(true)},
        {front + "v1", small_model::frontModel(false, "v1.0.0")},
        {front + "v2_zstd", small_model::frontModel(true, "v2.0.0")},
    };
    for (const auto& s : seeds) {
        if (s.bytes.empty() || !tts::tools::writeFile(s.path, s.bytes)) {
            std::cerr << "e2e_fuzz_seeds: cannot write " << s.path << "\n";
            return 1;
        }
        std::cout << s.path << " " << s.bytes.size() << " bytes\n";
    }
    return 0;
}
