// ttsengine-features: the rows a neural voice's networks are given, for training.
//
//   ttsengine-features --lang c|e|j|k [--front FILE] [--durations FILE] -o PREFIX [TEXT]
//   ttsengine-features --lang c|e|j|k --labels FILE [--durations FILE] -o PREFIX
//
// From TEXT (or standard input), through the language's front end on its front model (voices/ of the
// build directory unless --front names one), or from a label file (one label per line, or
// "start end label"), it writes
//   PREFIX.lab       the labels, one per line
//   PREFIX.dur.npy   the duration network's input: one row of q floats (0/1) per label
//   PREFIX.aco.npy   with --durations (five state durations in frames per label and line): the
//                    acoustic network's input, one row of q + 11 floats per 5 ms frame
// as float32 .npy arrays. Input it cannot take is one line on standard error, status 1, and no file.
#include "feature_rows.h"
#include "npy_file.h"
#include "writers/byte_writer.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using tts::features::Rows;

constexpr const char* kUsage =
    "usage: ttsengine-features --lang c|e|j|k [--front FILE] [--durations FILE] -o PREFIX [--] [TEXT]\n"
    "       ttsengine-features --lang c|e|j|k --labels FILE [--durations FILE] -o PREFIX\n";

// A bad command line: the usage on standard error, status 2.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "ttsengine-features: %s\n", what.c_str());
    return 1;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool readWhole(const std::string& path, std::string& out) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    out.clear();
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
    return !std::ferror(f.get());
}

// While it lives, what the library writes to standard error goes to standard output, so that the
// tool's standard error holds only its own line.
class LibraryChatterToStdout {
public:
    LibraryChatterToStdout() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        if (saved_ >= 0) ::dup2(1, 2);
    }
    ~LibraryChatterToStdout() {
        std::fflush(stdout);
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    LibraryChatterToStdout(const LibraryChatterToStdout&) = delete;
    LibraryChatterToStdout& operator=(const LibraryChatterToStdout&) = delete;

private:
    int saved_ = -1;
};

// voices/NAME of the build directory, seen from this program's place there (tools/features).
std::string builtinFront(const std::string& name) {
    std::vector<char> exe(4096);
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return "voices/" + name;
    std::string self(exe.data(), static_cast<size_t>(n));
    self.erase(self.find_last_of('/') + 1);
    return self + "../../voices/" + name;
}

int run(int argc, char** argv) {
    std::string lang, front, labelPath, durationPath, prefix, text;
    bool haveText = false;
    bool optionsEnded = false;  // after "--" every argument is text, even one that starts with '-'
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (optionsEnded) {
            text += (haveText ? " " : "") + a;
            haveText = true;
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--lang" && value) {
            lang = argv[++i];
        } else if (a == "--front" && value) {
            front = argv[++i];
        } else if (a == "--labels" && value) {
            labelPath = argv[++i];
        } else if (a == "--durations" && value) {
            durationPath = argv[++i];
        } else if (a == "-o" && value) {
            prefix = argv[++i];
        } else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return usage();
        } else {
            text += (haveText ? " " : "") + a;
            haveText = true;
        }
    }
    if (lang.size() != 1 || !tts::features::knownLanguage(lang[0]) || prefix.empty()) return usage();
    if (!labelPath.empty() && (haveText || !front.empty())) return usage();
    const char language = lang[0];

    std::vector<std::string> labels;
    std::string error;
    if (!labelPath.empty()) {
        std::string content;
        if (!readWhole(labelPath, content)) return fail("cannot read the label file " + labelPath);
        if (!tts::features::parseLabels(content, labels, error)) return fail(labelPath + ": " + error);
    } else {
        if (!haveText) text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (front.empty()) front = builtinFront(tts::features::frontFileName(language));
        std::string model;
        if (!readWhole(front, model)) return fail("cannot read the front model " + front);
        bool made = false;
        {
            const LibraryChatterToStdout quiet;
            made = tts::features::textLabels(language, model, text, labels, error);
        }
        if (!made) return fail(front + ": " + error);
    }

    std::vector<int> durations;
    if (!durationPath.empty()) {
        std::string content;
        if (!readWhole(durationPath, content)) return fail("cannot read the duration file " + durationPath);
        if (!tts::features::parseDurations(content, labels.size(), durations, error))
            return fail(durationPath + ": " + error);
    }

    Rows rows;
    bool built = false;
    {
        const LibraryChatterToStdout quiet;
        built = tts::features::buildRows(language, labels, durationPath.empty() ? nullptr : &durations, rows, error);
    }
    if (!built) return fail(error);

    std::string lab;
    for (const std::string& l : labels) lab += l + "\n";
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back(prefix + ".lab", lab);
    const size_t q = static_cast<size_t>(rows.questions);
    files.emplace_back(prefix + ".dur.npy", tts::features::npyBytes(rows.duration, labels.size(), q));
    if (!durationPath.empty()) {
        files.emplace_back(prefix + ".aco.npy", tts::features::npyBytes(rows.acoustic, static_cast<size_t>(rows.frames),
                                                                        q + tts::features::kPositionColumns));
    }
    if (!tts::tools::writeAllOrNone(files, &error)) return fail(error);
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
