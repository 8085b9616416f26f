// ttsengine-frontmodel: writes a front model container from sub-model block files, each as its own
// writer produced it, raw or zstd-wrapped.
#include <iostream>
#include <string>
#include <vector>

#include "writers/byte_writer.h"
#include "writers/front_model_writer.h"

namespace {

// Goes to standard output with status 0 for --help, and to standard error with status 2 after a
// bad command line.
constexpr const char* kUsage =
    "usage: ttsengine-frontmodel -o OUT [--version v0.5.0|v1.0.0|v2.0.0|v3.0.0|v3.1.0] [--zstd]\n"
    "                            --t2s FILE [--tn FILE] --cws FILE [--prosody FILE [--prosody-name N]]\n"
    "                            --g2p FILE\n"
    "  Without --version a legacy container is written (no version and no normalisation block).\n"
    "  --prosody is the CRF block (legacy, v1, v2) or the deep model data (v3.x, named by --prosody-name);\n"
    "  v0.5.0 has no prosody block.\n";

// Status 1 is for failures with the files or blocks, apart from the 2 of a bad command line.
int fail(const std::string& message) {
    std::cerr << "ttsengine-frontmodel: " << message << "\n";
    return 1;
}

// A bad command line: the reason and the usage on standard error, status 2.
int usageError(const std::string& message) {
    std::cerr << "ttsengine-frontmodel: " << message << "\n" << kUsage;
    return 2;
}

// An empty path succeeds and leaves out untouched, which is how an optional block that was not
// given stays empty. main has refused empty paths for the required blocks before it calls this.
bool load(const std::string& path, std::string& out) {
    if (path.empty()) return true;
    std::vector<char> bytes;
    if (!tts::tools::readFile(path, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, t2s, tn, cws, prosody, g2p;
    tts::tools::FrontModelBlocks blocks;
    bool zstd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--zstd") {
            zstd = true;
            continue;
        }
        // The options from here on take a value, so a last argument without one ends here even
        // when its name is unknown.
        if (i + 1 >= argc) return usageError("missing value after " + a);
        const std::string v = argv[++i];
        // A repeated option overwrites the earlier value, so the last one counts.
        if (a == "-o") out = v;
        else if (a == "--version") blocks.version = v;
        else if (a == "--t2s") t2s = v;
        else if (a == "--tn") tn = v;
        else if (a == "--cws") cws = v;
        else if (a == "--prosody") prosody = v;
        else if (a == "--prosody-name") blocks.prosodyName = v;
        else if (a == "--g2p") g2p = v;
        else return usageError("unknown option " + a);
    }
    if (out.empty() || t2s.empty() || cws.empty() || g2p.empty())
        return usageError("-o, --t2s, --cws and --g2p are required");
    // Only --tn is tied to the version here. Whether the blocks fit the version is decided by the
    // result of writeFrontModel.
    if (!blocks.version.empty() && tn.empty()) return usageError("a versioned container needs --tn");
    // The braced list holds copies of its pairs, so they carry pointers: load then writes straight
    // into the fields of blocks.
    for (auto [path, dst] : {std::pair{&t2s, &blocks.t2s}, std::pair{&tn, &blocks.normalisation},
                             std::pair{&cws, &blocks.segmentation}, std::pair{&prosody, &blocks.prosody},
                             std::pair{&g2p, &blocks.pronunciation}}) {
        if (!load(*path, *dst)) return fail("cannot read " + *path);
    }
    tts::tools::ByteWriter w;
    // The container is built in memory before the output is opened, so refused blocks leave an
    // existing OUT as it was.
    if (!tts::tools::writeFrontModel(w, blocks, zstd)) return fail("these blocks do not make a container of that version");
    if (!tts::tools::writeFile(out, w.take())) return fail("cannot write " + out);
    return 0;
}
