// ttsengine-container: writes an acoustic model container from an information block, model type,
// language and model data file; the checksum and lengths are computed.
#include "writers/byte_writer.h"
#include "writers/container_writer.h"

#include <iostream>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: ttsengine-container -o OUT --type neural|hmm --lang c|e|j|k --data FILE\n"
    "                           (--info-file FILE | --name N --id I --version V [--description D])\n"
    "  --info-file takes the JSON information block verbatim; the other form builds it\n"
    "  ({\"name\":...,\"id\":...,\"version\":...,\"description\":...}).\n";

int fail(const std::string& message) {
    std::cerr << "ttsengine-container: " << message << "\n";
    return 1;
}

// A bad command line: the reason and the usage on standard error, status 2.
int usageError(const std::string& message) {
    std::cerr << "ttsengine-container: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

// Options are read in pairs, a name and its value, and a repeated option keeps the last value. The
// exit status is 2 for a bad command line and 1 for a file that cannot be read or written.
int main(int argc, char** argv) {
    std::string out, type, lang, data, infoFile, name, id, version, description;
    bool haveName = false, haveVersion = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        // Only help stands without a value, so this test comes before the name is looked at: an
        // unknown option in last place is reported as missing its value.
        if (i + 1 >= argc) return usageError("missing value after " + a);
        const std::string v = argv[++i];
        if (a == "-o") {
            out = v;
        } else if (a == "--type") {
            type = v;
        } else if (a == "--lang") {
            lang = v;
        } else if (a == "--data") {
            data = v;
        } else if (a == "--info-file") {
            infoFile = v;
        } else if (a == "--name") {
            name = v;
            // The flag records that the option was given, so an empty name still selects the form
            // that builds the block.
            haveName = true;
        } else if (a == "--id") {
            id = v;
        } else if (a == "--version") {
            version = v;
            haveVersion = true;
        } else if (a == "--description") {
            description = v;
        } else {
            return usageError("unknown option " + a);
        }
    }
    if (out.empty()) return usageError("-o OUT is required");
    if (type != "neural" && type != "hmm") return usageError("--type takes neural or hmm");
    // The length is tested first, so lang[0] is read only from a one-character string.
    if (lang.size() != 1 || std::string("cejk").find(lang[0]) == std::string::npos)
        return usageError("--lang takes c, e, j or k");
    if (data.empty()) return usageError("--data FILE is required");
    // Equal sides mean both forms or neither. With --info-file and --name both sides are false,
    // with none of the options both are true, and either way the command line is refused.
    if (infoFile.empty() == !(haveName || haveVersion))
        return usageError("give either --info-file or --name/--id/--version");

    tts::tools::ContainerParts parts;
    parts.modelType = type == "neural" ? 0 : 1;
    parts.language = lang[0];
    // One buffer serves both files, so the model data must be copied into parts before the
    // information block is read over it.
    std::vector<char> bytes;
    if (!tts::tools::readFile(data, bytes)) return fail("cannot read " + data);
    parts.modelData.assign(bytes.begin(), bytes.end());
    if (!infoFile.empty()) {
        if (!tts::tools::readFile(infoFile, bytes)) return fail("cannot read " + infoFile);
        parts.information.assign(bytes.begin(), bytes.end());
    } else {
        parts.information = tts::tools::informationBlock(name, id, version, description);
    }
    // Writing comes last, so an input that cannot be read leaves OUT untouched.
    if (!tts::tools::writeFile(out, tts::tools::writeContainer(parts))) return fail("cannot write " + out);
    return 0;
}
