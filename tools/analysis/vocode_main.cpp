// ttsengine-vocode: renders acoustic frames through the engine's streaming vocoder into a WAV file.
//
//   ttsengine-vocode [--direct-cepstrum] FRAMES.npy OUT.wav
//
// FRAMES.npy holds T frames of dim float32 values (8 <= dim <= 48) in the vocoder's frame layout:
// voicing, log F0 with its delta and delta-delta, three band aperiodicities, then the mel-cepstrum
// c0 .. c(dim-8) (or with --direct-cepstrum the direct conversion's input). The frames go through the
// vocoder as the neural voice pushes them (blocks of 32, volume 1, pitch 1); the result is 16 kHz mono
// 16-bit PCM. Input it cannot take is one line on standard error, status 1, and no file.
#include "npy_file.h"
#include "wav_file.h"
#include "wrapper/real_stages.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBlockFrames = 32;
constexpr int kWorkers = 2;
constexpr int kMinDim = 8;
constexpr int kMaxDim = 48;
constexpr int kRate = 16000;

int fail(const std::string& what) {
    std::fprintf(stderr, "ttsengine-vocode: %s\n", what.c_str());
    return 1;
}

int run(int argc, char** argv) {
    bool direct = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--direct-cepstrum") {
            direct = true;
        } else if (!a.empty() && a[0] == '-') {
            paths.clear();
            break;
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: ttsengine-vocode [--direct-cepstrum] FRAMES.npy OUT.wav\n");
        return 2;
    }
    std::ifstream in(paths[0], std::ios::binary);
    if (!in) return fail("cannot read " + paths[0]);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tts::features::NpyArray frames;
    std::string error;
    if (!tts::features::parseNpy(bytes, frames, error)) return fail(paths[0] + ": " + error);
    if (frames.rows == 0) return fail(paths[0] + ": no frames");
    if (frames.cols < static_cast<size_t>(kMinDim) || frames.cols > static_cast<size_t>(kMaxDim))
        return fail(paths[0] + ": frames of " + std::to_string(frames.cols) + " values (8 to 48 are rendered)");
    for (const float v : frames.values)
        if (!std::isfinite(v)) return fail(paths[0] + ": a value that is not a finite number");

    const int dim = static_cast<int>(frames.cols);
    std::unique_ptr<tts::StreamingVocoder> vocoder = tts::makeVocoder();
    if (!vocoder || !vocoder->start(kBlockFrames, kWorkers, dim)) return fail("the vocoder cannot be started");
    tts::VocoderSettings settings;
    settings.directCepstrum = direct;
    vocoder->reset(settings);
    std::vector<short> pcm;
    const size_t total = frames.rows;
    for (size_t at = 0; at < total; at += kBlockFrames) {
        const size_t n = std::min(total - at, static_cast<size_t>(kBlockFrames));
        vocoder->pushAndGet(frames.values.data() + at * frames.cols, static_cast<int>(n), pcm, at + n == total);
    }
    vocoder->stop();
    if (!tts::say::writeWav(paths[1], pcm, kRate)) {
        std::remove(paths[1].c_str());
        return fail("cannot write " + paths[1]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected failure");
    }
}
