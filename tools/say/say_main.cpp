// ttsengine-say: speaks UTF-8 text into a WAV file through the library's exported functions.
#include "say_options.h"
#include "ttsengine.h"
#include "voice_catalog.h"
#include "wav_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef TTS_PROJECT_VERSION
#define TTS_PROJECT_VERSION "unknown"
#endif

namespace {

using tts::say::Options;

// Goes only into the WAV header. Nothing here resamples, so a value that differs from the rate of
// the samples would change their pitch and length on playback.
constexpr int kSampleRate = 16000;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// One clear line on standard error, then the failure status.
int fail(const std::string& message) {
    std::cerr << "ttsengine-say: " << message << "\n";
    return kFailure;
}

// Returns false when the file cannot be opened. An empty file counts as read and leaves bytes
// empty.
bool readWhole(const std::string& path, std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Words for the result of checkModelFile. A code without a case prints as "unknown result", and
// checkOrInfo still turns it into a failure status.
const char* checkMeaning(int code) {
    switch (code) {
        case 0: return "good container";
        case 1: return "bad information block or unsupported version";
        case 2: return "container too short or checksum mismatch";
        case 3: return "unknown model type";
        case 4: return "unknown language";
        case 5: return "the voice cannot be built from this container (unreadable model data, or a stage missing from this build)";
        case 10: return "payload length mismatch";
        default: return "unknown result";
    }
}

const char* languageName(char code) {
    switch (code) {
        case 'c': return "Mandarin";
        case 'e': return "English";
        case 'j': return "Japanese";
        case 'k': return "Korean";
        default: return "unknown";
    }
}

// Looks up each name on its own, so english and english-hmm are both listed, while builtinVoice
// stops at the first match. A voice present in both directories is printed once, from the
// directory searched first.
int listVoices() {
    const std::vector<std::string> dirs = tts::say::voiceDirectories();
    int found = 0;
    for (const char* name : {"mandarin", "english", "english-hmm", "japanese", "korean"}) {
        tts::say::BuiltinVoice voice;
        if (!tts::say::findVoice(dirs, {name}, voice)) continue;
        const tts::say::VoiceDescription d = tts::say::describeContainerFile(voice.acoustic);
        // A pair whose header cannot be read is skipped and not counted, so a run that meets only
        // such files ends in the failure below.
        if (!d.readable) continue;
        std::cout << voice.name << "\t" << d.language << " (" << languageName(d.language) << ")\t"
                  << (d.hmm ? "HMM" : "neural") << "\t" << (d.seeded ? "seeded placeholder" : "trained") << "\t"
                  << voice.acoustic << "\n";
        ++found;
    }
    if (found == 0) {
        std::string where;
        for (const std::string& dir : dirs) where += " " + dir;
        return fail("no built-in voices in" + where);
    }
    return 0;
}

int checkOrInfo(const Options& o) {
    if (o.acoustic.empty()) return fail("--check and --info need --acoustic FILE");
    std::vector<char> bytes;
    if (!readWhole(o.acoustic, bytes)) return fail("cannot read " + o.acoustic);
    // With both options the information comes first and the check decides the exit status. With
    // --info alone the status is 0 once the file has been read.
    if (o.info) std::cout << getModelFileInformation(bytes.data(), static_cast<long>(bytes.size())) << "\n";
    if (o.check) {
        const int code = checkModelFile(bytes.data(), static_cast<long>(bytes.size()));
        std::cout << "check " << code << ": " << checkMeaning(code) << "\n";
        return code == 0 ? 0 : kFailure;
    }
    return 0;
}

// Picks the built-in voice of the language: true with both paths set, or false with the reason.
bool builtinVoice(const std::string& language, std::string& front, std::string& acoustic, std::string& error) {
    // language must not be empty here; speak passes "c" when --lang was not given.
    const std::vector<std::string> names = tts::say::voiceNames(language[0]);
    const std::vector<std::string> dirs = tts::say::voiceDirectories();
    tts::say::BuiltinVoice voice;
    if (tts::say::findVoice(dirs, names, voice)) {
        front = voice.front;
        acoustic = voice.acoustic;
        return true;
    }
    // names is ordered best first, so the message names the last fallback: for "e" it asks for
    // english.front and english.acoustic, not the english-hmm pair.
    error = "no built-in voice for language '" + language + "': found no " + names.back() + ".front and " +
            names.back() + ".acoustic in";
    for (const std::string& dir : dirs) error += " " + dir;
    error += " (build the project, which writes them into voices/ of the build directory, or give --front FILE "
             "--acoustic FILE)";
    return false;
}

// Notes on standard error what the voice cannot do with the options given.
void warnAboutVoice(const Options& o) {
    // Only the header: the whole file is read once, by addNewModel (which names a file it cannot read).
    const tts::say::VoiceDescription d = tts::say::describeContainerFile(o.acoustic);
    // An unreadable header gives no warning; speak goes on to addNewModel, and a null voice from
    // it ends the run with an error.
    if (!d.readable) return;
    if (d.seeded) {
        std::cerr << "ttsengine-say: " << o.acoustic
                  << " is a seeded placeholder voice (untrained weights): it does not sound like speech\n";
    }
    // Tests whether the option was given, not its value, so the defaults in Options do not cause a
    // warning.
    if (d.hmm && o.volumeSet) std::cerr << "ttsengine-say: --volume has no effect on an HMM voice\n";
    if (d.hmm && o.pitchSet) std::cerr << "ttsengine-say: --pitch has no effect on an HMM voice\n";
}

// Takes Options by non-const reference because it fills in what the command line left out: the
// voice paths, then the text. Both are settled before the voice is opened, so a run without a
// voice or text stops early.
int speak(Options& o) {
    // Testing acoustic is enough: parseOptions has already refused a --front without its
    // --acoustic, and the reverse when speaking.
    if (o.acoustic.empty()) {
        std::string why;
        if (!builtinVoice(o.language.empty() ? "c" : o.language, o.front, o.acoustic, why)) return fail(why);
    }
    // Depends on haveText, not on the text being empty: an argument of "" does not fall back to
    // standard input but ends in "no text to speak".
    if (!o.haveText) {
        std::ostringstream all;
        all << std::cin.rdbuf();
        o.text = all.str();
    }
    if (o.text.find_first_not_of(" \t\r\n") == std::string::npos) return fail("no text to speak");
    warnAboutVoice(o);

    void* voice = addNewModel(o.front.c_str(), o.acoustic.c_str());
    if (!voice) {
        return fail("cannot open the voice from " + o.front + " and " + o.acoustic +
                    (o.verbose ? " (see the lines above)" : " (--verbose shows the library's reasons)"));
    }
    // Setters are called only for options that were given, so otherwise the library's own settings
    // stay in force.
    if (o.speedSet) setSpeed(voice, o.speed);
    if (o.volumeSet) setVolume(voice, o.volume);
    if (o.pitchSet) setMulPitch(voice, o.pitch);
    for (const tts::say::Echo& e : o.echoes) addEcho(voice, e.delay, e.gain);

    std::vector<short> samples;
    // Room for 8192 bytes, which is 4096 samples or 0.256 s at 16000 Hz per call.
    std::vector<char> buffer(8192);
    const char* text = o.text.c_str();
    for (;;) {
        // len carries the buffer's capacity into synthesis and the number of bytes produced out of
        // it, so it has to be reset on each pass.
        int len = static_cast<int>(buffer.size());
        synthesis(voice, text, buffer.data(), len);
        // The text is handed over once. Later calls pass an empty string and collect further audio
        // until len comes back as zero or less; passing the text again would submit it again.
        text = "";
        if (len <= 0) break;
        const size_t at = samples.size();
        // len counts bytes and samples takes two each. Both lines round down alike: a len of 5
        // adds 2 samples and copies 4 bytes, so the copy stays inside the resized vector.
        samples.resize(at + static_cast<size_t>(len) / 2);
        std::memcpy(samples.data() + at, buffer.data(), static_cast<size_t>(len / 2) * 2);
    }
    // Comes before the output is written, so the returns for a failed write below do not skip it.
    finalize(voice);
    if (o.output == "-") {
        if (!tts::say::writeWav(stdout, samples, kSampleRate)) return fail("cannot write to standard output");
    } else if (!tts::say::writeWav(o.output, samples, kSampleRate)) {
        return fail("cannot write " + o.output);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Options o;
        const std::string error = tts::say::parseOptions(argc, argv, o);
        // Parsing errors win over everything else: --help followed by an unknown option is still a
        // usage error with status 2.
        if (!error.empty()) {
            std::cerr << "ttsengine-say: " << error << "\n"
                      << "Try 'ttsengine-say --help' for more information.\n";
            return kUsageError;
        }
        // Nothing but errors on the terminal unless asked for: the library's progress lines are off.
        if (!o.verbose) sg_log_level = -1;
        // When several modes are given, the order of these tests decides: help, version, voice
        // list, check or info, then speaking.
        if (o.help) {
            std::cout << tts::say::kUsage;
            return 0;
        }
        if (o.version) {
            std::cout << "ttsengine-say " << TTS_PROJECT_VERSION << " (kernel " << getKernelVersion() << ")\n";
            return 0;
        }
        if (o.listVoices) return listVoices();
        if (o.check || o.info) return checkOrInfo(o);
        return speak(o);
    } catch (const std::exception& e) {
        // Standard exceptions, such as a failed allocation, end as one line and status 1, like
        // ordinary failures.
        return fail(e.what());
    }
}
