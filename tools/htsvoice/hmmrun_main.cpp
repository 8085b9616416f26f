// ttsengine-hmmrun: runs the HMM engine on a label file with a converted voice, outside the voice object.
//   ttsengine-hmmrun LABELFILE ACOUSTIC [--dump-dir D] [-o OUT.wav] [--gain G] [--repeat N] [--raw T.f32]
// --raw replaces the voice's decoded tables with the converter's unquantised ones (raw_tables.h).
// --dump-dir writes, per pause-delimited segment run to parameter generation at speed 1 before the
// pause halving of synthesis: leaves.txt (per label: duration leaf, then per state the leaves of
// stream 0 and stream 1), durations.txt (per label: frames per state), lf0.f32 (per frame, -1e10 where
// unvoiced), spectrum.f32 (per frame the static spectrum row) and segments.txt (first label, last label,
// frames). -o renders every segment as the voice does and writes 16-bit PCM scaled by G (default: the
// voice's output factor at full volume, 1.4 x its baseVolume). The last line gives the timing of the
// rendering (best of N runs).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hmm_run.h"
#include "raw_tables.h"
#include "wav_file.h"
#include "writers/byte_writer.h"

namespace {

constexpr float kFullVolumeFactor = 1.4f;  // the HMM voice's output factor at volume 9 of 9

constexpr const char* kUsage =
    "usage: ttsengine-hmmrun LABELFILE ACOUSTIC [--dump-dir D] [-o OUT.wav] [--gain G] [--repeat N] "
    "[--raw T.f32]\n";

// A bad command line: the usage on standard error, status 2.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool writeFloats(const std::string& path, const std::vector<float>& v) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(float)));
    return static_cast<bool>(out);
}

bool dump(tts::htsvoice::HmmVoice& voice, const std::vector<std::string>& labels, const std::string& dir) {
    std::ofstream leaves(dir + "/leaves.txt"), durations(dir + "/durations.txt"), segments(dir + "/segments.txt");
    std::vector<float> lf0, spectrum;
    const int S = voice.ms.nstate;
    for (const auto& [first, last] : tts::htsvoice::pauseSegments(labels)) {
        tts::htsvoice::SegmentTrace t;
        std::string error;
        if (!tts::htsvoice::traceSegment(voice, labels, first, last, t, error)) {
            std::fprintf(stderr, "ttsengine-hmmrun: %s\n", error.c_str());
            return false;
        }
        for (int i = 0; i <= last - first; ++i) {
            leaves << t.durationLeaves[static_cast<size_t>(i)];
            for (int k = 0; k < 2 * S; ++k) leaves << ' ' << t.streamLeaves[static_cast<size_t>(i * 2 * S + k)];
            leaves << '\n';
            for (int j = 0; j < S; ++j) durations << (j ? " " : "") << t.stateDurations[static_cast<size_t>(i * S + j)];
            durations << '\n';
        }
        segments << first << ' ' << last << ' ' << t.frames() << '\n';
        lf0.insert(lf0.end(), t.lf0.begin(), t.lf0.end());
        spectrum.insert(spectrum.end(), t.spectrum.begin(), t.spectrum.end());
    }
    return leaves && durations && segments && writeFloats(dir + "/lf0.f32", lf0) &&
           writeFloats(dir + "/spectrum.f32", spectrum);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (argc < 3 || argv[1][0] == '-' || argv[2][0] == '-') return usage();
    std::string dumpDir, wavPath, rawPath;
    float gain = -1.0f;
    int repeat = 1;
    for (int i = 3; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--dump-dir") == 0 && more) dumpDir = argv[++i];
        else if (std::strcmp(argv[i], "-o") == 0 && more) wavPath = argv[++i];
        else if (std::strcmp(argv[i], "--gain") == 0 && more) gain = std::strtof(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--raw") == 0 && more) rawPath = argv[++i];
        else if (std::strcmp(argv[i], "--repeat") == 0 && more) repeat = std::max(1, std::atoi(argv[++i]));
        else return usage();
    }
    std::vector<char> text, container, data;
    if (!tts::tools::readFile(argv[1], text)) {
        std::fprintf(stderr, "ttsengine-hmmrun: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::string> labels = tts::htsvoice::parseLabelText(std::string(text.begin(), text.end()));
    std::string error;
    if (!tts::tools::readFile(argv[2], container) || !tts::htsvoice::hmmVoiceData(container, data, error)) {
        std::fprintf(stderr, "ttsengine-hmmrun: %s: %s\n", argv[2], error.empty() ? "cannot read" : error.c_str());
        return 1;
    }
    tts::htsvoice::HmmVoice voice;
    if (!voice.load(std::move(data))) {
        std::fprintf(stderr, "ttsengine-hmmrun: %s: the voice data cannot be read\n", argv[2]);
        return 1;
    }
    if (!rawPath.empty() && !tts::htsvoice::overlayRawTables(voice.ms, rawPath, error)) {
        std::fprintf(stderr, "ttsengine-hmmrun: %s\n", error.c_str());
        return 1;
    }
    if (labels.empty()) {
        std::fprintf(stderr, "ttsengine-hmmrun: %s holds no labels\n", argv[1]);
        return 1;
    }
    if (!dumpDir.empty() && !dump(voice, labels, dumpDir)) return 1;
    if (wavPath.empty()) return 0;

    std::vector<float> samples;
    double best = 1e30, firstSegment = 0.0;
    int failed = 0;
    for (int r = 0; r < repeat; ++r) {
        std::vector<float> run;
        double first = 0.0;
        const auto start = std::chrono::steady_clock::now();
        failed = tts::htsvoice::renderLabels(voice, labels, run, &first);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) {
            best = seconds;
            firstSegment = first;
        }
        samples.swap(run);
    }
    if (gain < 0.0f) gain = kFullVolumeFactor * voice.global.baseVolume;
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float v = std::fmax(-32768.0f, std::fmin(32767.0f, gain * samples[i]));
        pcm[i] = static_cast<short>(v);
    }
    if (!tts::say::writeWav(wavPath, pcm, voice.global.sampling_rate)) {
        std::fprintf(stderr, "ttsengine-hmmrun: cannot write %s\n", wavPath.c_str());
        return 1;
    }
    const double audio = static_cast<double>(samples.size()) / voice.global.sampling_rate;
    std::printf("hmmrun: labels %zu segments %zu failed %d samples %zu audio_seconds %.4f synthesis_seconds %.6f "
                "rtf %.6f first_segment_seconds %.6f\n",
                labels.size(), tts::htsvoice::pauseSegments(labels).size(), failed, samples.size(), audio, best,
                audio > 0 ? best / audio : 0.0, firstSegment);
    return failed == 0 ? 0 : 1;
}
