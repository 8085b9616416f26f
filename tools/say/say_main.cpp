// ttsengine-say: speaks UTF-8 text into a WAV file through the library's exported functions.
#include "ttsengine.h"
#include "wav_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: ttsengine-say [--front FILE --acoustic FILE | --lang c|e|j|k] [-o out.wav] [--speed S] [--volume V]\n"
    "                     [--pitch P] [--echo DELAY:GAIN]... [--check] [--info] [TEXT]\n"
    "  Speaks TEXT (or standard input) into a 16-bit mono WAV file (out.wav by default).\n"
    "  Without --front and --acoustic the built-in voice of --lang speaks (c, Mandarin, by default; e,\n"
    "  English: the HMM voice english-hmm.* when it was built, else english.*; j, Japanese; k, Korean),\n"
    "  found in voices/ of the build directory (../../voices from this program).\n"
    "  --check  validates the --acoustic container and prints the meaning of the result\n"
    "  --info   prints the information block of the --acoustic container\n"
    "  --speed 0.7..1.3, --volume 0.0..2.0, --pitch -5..5, --echo DELAY:GAIN with both in 0.0..1.0\n";

constexpr int kSampleRate = 16000;

struct Echo {
    float delay;
    float gain;
};

struct Options {
    std::string front;
    std::string acoustic;
    std::string language;
    std::string output = "out.wav";
    float speed = 1.0f;
    float volume = 2.0f;
    int pitch = 0;
    bool speedSet = false, volumeSet = false, pitchSet = false;
    std::vector<Echo> echoes;
    bool check = false;
    bool info = false;
    bool haveText = false;
    std::string text;
};

// One clear line on standard error, then a non-zero status.
int fail(const std::string& message) {
    std::cerr << "ttsengine-say: " << message << "\n";
    return 1;
}

bool parseFloat(const std::string& s, float lo, float hi, float& out) {
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

bool parseInt(const std::string& s, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool readWhole(const std::string& path, std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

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

bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Directories that may hold the built-in voices: voices/ of the build directory, seen from this
// program's place there (build/tools/say).
std::vector<std::string> voiceDirectories() {
    std::vector<std::string> dirs;
    std::vector<char> exe(4096);
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n > 0) {
        std::string self(exe.data(), static_cast<size_t>(n));
        self.erase(self.find_last_of('/') + 1);
        dirs.push_back(self + "../../voices");
    }
    return dirs;
}

// Picks the built-in voice of the language: true with both paths set, or false with the reason.
bool builtinVoice(const std::string& language, std::string& front, std::string& acoustic, std::string& error) {
    const std::vector<std::string> names = language == "e"   ? std::vector<std::string>{"english-hmm", "english"}
                                           : language == "j" ? std::vector<std::string>{"japanese"}
                                           : language == "k" ? std::vector<std::string>{"korean"}
                                                             : std::vector<std::string>{"mandarin"};
    const std::vector<std::string> dirs = voiceDirectories();
    for (const std::string& dir : dirs) {
        for (const std::string& name : names) {
            const std::string f = dir + "/" + name + ".front", a = dir + "/" + name + ".acoustic";
            if (isFile(f) && isFile(a)) {
                front = f;
                acoustic = a;
                return true;
            }
        }
    }
    error = "no built-in voice for language '" + language + "': found no " + names.back() + ".front and " +
            names.back() + ".acoustic in";
    for (const std::string& dir : dirs) error += " " + dir;
    error += " (build the project, which writes them into voices/ of the build directory, or give --front FILE "
             "--acoustic FILE)";
    return false;
}

// Parses the command line; returns an error message, empty on success.
std::string parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--front") {
            if (!value(o.front)) return "--front needs a file";
        } else if (a == "--acoustic") {
            if (!value(o.acoustic)) return "--acoustic needs a file";
        } else if (a == "--lang") {
            if (!value(o.language) || o.language.size() != 1 || std::string("cejk").find(o.language) == std::string::npos)
                return "--lang takes c, e, j or k";
        } else if (a == "-o") {
            if (!value(o.output)) return "-o needs a file";
        } else if (a == "--speed") {
            if (!value(v) || !parseFloat(v, 0.7f, 1.3f, o.speed)) return "--speed takes a number from 0.7 to 1.3";
            o.speedSet = true;
        } else if (a == "--volume") {
            if (!value(v) || !parseFloat(v, 0.0f, 2.0f, o.volume)) return "--volume takes a number from 0.0 to 2.0";
            o.volumeSet = true;
        } else if (a == "--pitch") {
            if (!value(v) || !parseInt(v, -5, 5, o.pitch)) return "--pitch takes a whole number from -5 to 5";
            o.pitchSet = true;
        } else if (a == "--echo") {
            Echo e{};
            const size_t colon = value(v) ? v.find(':') : std::string::npos;
            if (colon == std::string::npos || !parseFloat(v.substr(0, colon), 0.0f, 1.0f, e.delay) ||
                !parseFloat(v.substr(colon + 1), 0.0f, 1.0f, e.gain)) {
                return "--echo takes DELAY:GAIN, both from 0.0 to 1.0";
            }
            o.echoes.push_back(e);
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--info") {
            o.info = true;
        } else if (a == "-h" || a == "--help") {
            return "help";
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return "unknown option " + a;
        } else if (o.haveText) {
            return "give the text as one argument (quote it)";
        } else {
            o.text = a;
            o.haveText = true;
        }
    }
    if (o.front.empty() != o.acoustic.empty() && !((o.check || o.info) && !o.acoustic.empty())) {
        return "--front and --acoustic go together";
    }
    if (!o.language.empty() && !o.acoustic.empty()) return "give either --lang or --front and --acoustic";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const std::string error = parse(argc, argv, o);
    if (error == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (!error.empty()) return fail(error);

    if (o.check || o.info) {
        if (o.acoustic.empty()) return fail("--check and --info need --acoustic FILE");
        std::vector<char> bytes;
        if (!readWhole(o.acoustic, bytes)) return fail("cannot read " + o.acoustic);
        if (o.info) std::cout << getModelFileInformation(bytes.data(), static_cast<long>(bytes.size())) << "\n";
        if (o.check) {
            const int code = checkModelFile(bytes.data(), static_cast<long>(bytes.size()));
            std::cout << "check " << code << ": " << checkMeaning(code) << "\n";
            return code == 0 ? 0 : 1;
        }
        return 0;
    }

    if (o.acoustic.empty()) {
        std::string why;
        if (!builtinVoice(o.language.empty() ? "c" : o.language, o.front, o.acoustic, why)) return fail(why);
    }

    if (!o.haveText) {
        std::ostringstream all;
        all << std::cin.rdbuf();
        o.text = all.str();
    }
    if (o.text.find_first_not_of(" \t\r\n") == std::string::npos) return fail("no text to speak");

    void* voice = addNewModel(o.front.c_str(), o.acoustic.c_str());
    if (!voice) return fail("cannot open the voice from " + o.front + " and " + o.acoustic + " (see the lines above)");
    if (o.speedSet) setSpeed(voice, o.speed);
    if (o.volumeSet) setVolume(voice, o.volume);
    if (o.pitchSet) setMulPitch(voice, o.pitch);
    for (const Echo& e : o.echoes) addEcho(voice, e.delay, e.gain);

    std::vector<short> samples;
    std::vector<char> buffer(8192);
    const char* text = o.text.c_str();
    for (;;) {
        int len = static_cast<int>(buffer.size());
        synthesis(voice, text, buffer.data(), len);
        text = "";
        if (len <= 0) break;
        const size_t at = samples.size();
        samples.resize(at + static_cast<size_t>(len) / 2);
        std::memcpy(samples.data() + at, buffer.data(), static_cast<size_t>(len / 2) * 2);
    }
    finalize(voice);
    if (!tts::say::writeWav(o.output, samples, kSampleRate)) return fail("cannot write " + o.output);
    return 0;
}
