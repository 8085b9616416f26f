/*
 * Turns the command line into an Options record in one pass from left to right, followed by checks
 * on combinations. Each option stores its value and, for the voice settings, a flag that it was
 * given, so that the caller can tell a default from a choice. Words that are not options are
 * gathered into the text. The first error ends the parse with its message, and the record may then
 * be partly filled.
 */
#include "say_options.h"

#include <cstdlib>

namespace tts::say {

// The ranges quoted here are separate literals in parseOptions, so a changed limit has to be
// changed in both places.
const char* const kUsage =
    "usage: ttsengine-say [--front FILE --acoustic FILE | --lang c|e|j|k] [-o FILE] [--speed S] [--volume V]\n"
    "                     [--pitch P] [--echo DELAY:GAIN]... [--verbose] [--] [TEXT...]\n"
    "       ttsengine-say --check|--info --acoustic FILE\n"
    "       ttsengine-say --list-voices | --version | --help\n"
    "  Speaks TEXT (several arguments are joined with blanks; standard input without any) into a 16-bit\n"
    "  mono WAV file, out.wav by default; -o - writes it to standard output.\n"
    "  Without --front and --acoustic the built-in voice of --lang speaks (c, Mandarin, by default; e,\n"
    "  English: the HMM voice english-hmm.* when it was built, else english.*; j, Japanese; k, Korean),\n"
    "  found in voices/ of the build directory or in share/ttsengine/voices of the installation.\n"
    "  --list-voices  prints each built-in voice with its language, kind and whether it is trained\n"
    "  --check        validates the --acoustic container and prints the meaning of the result\n"
    "  --info         prints the information block of the --acoustic container\n"
    "  --speed 0.7..1.3, --volume 0.0..2.0 and --pitch -5..5 (neural voices only),\n"
    "  --echo DELAY:GAIN with both in 0.0..1.0 (repeatable)\n"
    "  --verbose      shows the library's progress lines on standard error (quiet by default;\n"
    "                 --quiet is accepted and keeps it quiet)\n"
    "  Exit status: 0 done, 1 failure, 2 bad command line.\n";

namespace {

bool parseFloat(const std::string& s, float lo, float hi, float& out) {
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // The empty string needs its own test, since strtof then stops at the terminator as if all had
    // been read. "1.2x" fails because parsing stops at the x. The negated range test also refuses
    // NaN, for which both comparisons are false. out is left alone on failure.
    if (s.empty() || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

bool parseInt(const std::string& s, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // A number too large for long is clamped by strtol to its limits, which lie outside the small
    // range asked for here. "2.5" is refused because parsing stops at the point.
    if (s.empty() || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

void addText(Options& o, const std::string& word) {
    // Uses haveText and not the length of the text, so empty arguments still count: "" followed by
    // "a" gives " a".
    if (o.haveText) o.text += ' ';
    o.text += word;
    o.haveText = true;
}

}  // namespace

std::string parseOptions(int argc, char** argv, Options& o) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A lone "-" and an empty argument are text. Text may stand between options, and after
        // "--" a word such as "-x" is text too.
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            addText(o, a);
            continue;
        }
        // Takes the next argument whatever it looks like and moves the loop past it. This lets
        // --pitch accept -3, but also means that -o followed by --verbose names a file
        // "--verbose".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--") {
            optionsEnded = true;
        } else if (a == "--front") {
            if (!value(o.front)) return "--front needs a file";
        } else if (a == "--acoustic") {
            if (!value(o.acoustic)) return "--acoustic needs a file";
        } else if (a == "--lang") {
            // The length test is needed because find looks for substrings: "ej" would otherwise be
            // found in "cejk", and so would an empty value.
            if (!value(o.language) || o.language.size() != 1 || std::string("cejk").find(o.language) == std::string::npos)
                return "--lang takes c, e, j or k";
        } else if (a == "-o") {
            if (!value(o.output) || o.output.empty()) return "-o needs a file (- for standard output)";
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
            // A missing value is treated like a missing colon, so both give the same message.
            // "0.3:0.5" splits at index 3 into delay 0.3 and gain 0.5; "0.3:" fails on its empty
            // gain.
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
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--quiet") {
            // Of --verbose and --quiet, the later one wins.
            o.verbose = false;
        } else if (a == "--list-voices") {
            o.listVoices = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "-h" || a == "--help") {
            o.help = true;
        } else {
            return "unknown option " + a;
        }
    }
    // These modes need no voice files, so the combination checks below are skipped for them.
    if (o.help || o.version || o.listVoices) return "";
    // The first comparison is true when exactly one of the two is given. Checking and informing
    // accept --acoustic alone but not --front alone. Neither being given passes here; checkOrInfo
    // then asks for the file.
    if (o.front.empty() != o.acoustic.empty() && !((o.check || o.info) && !o.acoustic.empty())) {
        return "--front and --acoustic go together";
    }
    if (!o.language.empty() && !o.acoustic.empty()) return "give either --lang or --front and --acoustic";
    return "";
}

}  // namespace tts::say
